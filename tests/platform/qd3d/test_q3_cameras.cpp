// Camera matrices in the exact conventions the filter's window-to-view
// arithmetic and the kernel's camera conversion rely on: view space looks
// down -Z; the frustum spans -1..1 in x and y and 0 (hither) .. 1 (yon).
#include "q3_test_support.h"

#include <cmath>
#include <string>

namespace {

using CamerasTest = Q3Test;

// Up is fixed at +Y, so a sight line along y has no valid placement. The viewport starts at the
// top left (-1, 1) and is 2 x 2, which covers the full frustum square.
TQ3CameraData Placement(TQ3Point3D from, TQ3Point3D to, float hither, float yon) {
    TQ3CameraData d{};
    d.placement = {from, to, {0, 1, 0}};
    d.range = {hither, yon};
    d.viewPort = {{-1, 1}, 2, 2};
    return d;
}

// (p, 1) x M divided by w.
TQ3Point3D Map(TQ3CameraObject camera, TQ3Point3D p, bool toFrustum) {
    // The two matrices take different input: with toFrustum set, p must already be in view space,
    // otherwise it is a world point. The world-to-view step is not chained in. Since p is a copy,
    // it can be transformed in place.
    TQ3Matrix4x4 m;
    if (toFrustum)
        EXPECT_EQ(Q3Camera_GetViewToFrustum(camera, &m), kQ3Success);
    else
        EXPECT_EQ(Q3Camera_GetWorldToView(camera, &m), kQ3Success);
    Q3Point3D_Transform(&p, &m, &p);
    return p;
}

TEST_F(CamerasTest, WorldToViewPutsTheEyeAtTheOriginLookingDownMinusZ) {
    TQ3ViewAngleAspectCameraData data = {Placement({10, 0, 0}, {0, 0, 0}, 1, 100), 1.0f, 1.0f};
    Q3Hold camera(Q3ViewAngleAspectCamera_New(&data));
    ASSERT_NE(camera.object, nullptr);
    // Looking from +X towards the origin, up +Y: the view's right is world -Z.
    ExpectPointNear(Map(camera, {0, 0, 0}, false), 0, 0, -10);
    // Sight is -X and up is +Y, so right is their cross product, (0, 0, -1). One unit along world
    // -Z therefore becomes view x = 1, still 10 in front of the eye.
    ExpectPointNear(Map(camera, {0, 0, -1}, false), 1, 0, -10);
    // A point 3 above the eye keeps its height and has no depth.
    ExpectPointNear(Map(camera, {10, 3, 0}, false), 0, 3, 0);
    TQ3Matrix4x4 m;
    Q3Camera_GetWorldToView(camera, &m);
    // Points are row vectors, so the last column produces w; 0 here and 1 at [3][3] belong to a
    // transform without perspective.
    EXPECT_EQ(m.value[0][3], 0.0f);
    EXPECT_EQ(m.value[3][3], 1.0f) << "a rigid transform";
}

TEST_F(CamerasTest, PerspectiveFrustumMapsTheAxisAndCornersAsWrittenDown) {
    const float hither = 1, yon = 11;
    // At 90 degrees the smaller half extent is tan(45) = 1 at distance 1, and the other follows
    // from aspect = width / height: aspect 2 gives 2 x 1, aspect 0.5 gives 1 x 2.
    struct Case {
        float aspect;
        float halfX, halfY; // the view's half extents at distance 1
    } cases[] = {{2.0f, 2.0f, 1.0f}, {0.5f, 1.0f, 2.0f}, {1.0f, 1.0f, 1.0f}}; // fov 90 degrees spans the smaller side
    for (const auto &c : cases) {
        TQ3ViewAngleAspectCameraData data = {Placement({0, 0, 5}, {0, 0, 0}, hither, yon), 1.5707963f, c.aspect};
        Q3Hold camera(Q3ViewAngleAspectCamera_New(&data));
        ASSERT_NE(camera.object, nullptr);
        ExpectPointNear(Map(camera, {0, 0, -hither}, true), 0, 0, 0);
        ExpectPointNear(Map(camera, {0, 0, -yon}, true), 0, 0, 1);
        // The extents grow with distance. For aspect 2 the near corner is (2, 1, -1) and the
        // opposite far corner below is (-22, -11, -11); after the division by w they must land on
        // (1, 1, 0) and (-1, -1, 1).
        ExpectPointNear(Map(camera, {c.halfX * hither, c.halfY * hither, -hither}, true), 1, 1, 0);
        ExpectPointNear(Map(camera, {-c.halfX * yon, -c.halfY * yon, -yon}, true), -1, -1, 1);
        TQ3Matrix4x4 m;
        Q3Camera_GetViewToFrustum(camera, &m);
        EXPECT_EQ(m.value[2][3], -1.0f) << "w = -z";
        // Zeros here mean that depth does not shift x or y, so the frustum is centred on the sight
        // line.
        EXPECT_EQ(m.value[2][0], 0.0f);
        EXPECT_EQ(m.value[2][1], 0.0f);
    }
}

TEST_F(CamerasTest, WindowPointsMapBackToTheEyeRayAtTheRequestedDepth) {
    // The filter's arithmetic: window (h, v, 1) through the inverse of the
    // frustum-to-window matrix, x / [0][0] x [2][3], y / [1][1] x [2][3],
    // all times the (negative) depth, gives the view point at that depth.
    TQ3ViewAngleAspectCameraData data = {Placement({0, 0, 10}, {0, 0, 0}, 0.5f, 50), 1.0f, 4.0f / 3.0f};
    Q3Hold camera(Q3ViewAngleAspectCamera_New(&data));
    const float width = 400, height = 300;
    TQ3Matrix4x4 frustumToWindow;
    Q3Matrix4x4_SetIdentity(&frustumToWindow);
    // Maps x from -1..1 to 0..400 as 200x + 200, and y as -150y + 150, because window v grows
    // downwards: frustum y = 1 is v = 0. The z row and column keep their identity values.
    frustumToWindow.value[0][0] = width / 2;
    frustumToWindow.value[3][0] = width / 2;
    frustumToWindow.value[1][1] = -height / 2;
    frustumToWindow.value[3][1] = height / 2;
    TQ3Matrix4x4 windowToFrustum, viewToFrustum;
    ASSERT_NE(Q3Matrix4x4_Invert(&frustumToWindow, &windowToFrustum), nullptr);
    Q3Camera_GetViewToFrustum(camera, &viewToFrustum);

    const TQ3Point3D viewPoint = {0.8f, -0.3f, -4.0f};
    TQ3Point3D window = Map(camera, viewPoint, true);
    Q3Point3D_Transform(&window, &frustumToWindow, &window);
    // The projected depth is dropped and replaced by 1. The inverse leaves z alone, so multiplying
    // by the wanted depth later gives exactly that depth.
    TQ3Point3D back = {window.x, window.y, 1.0f};
    Q3Point3D_Transform(&back, &windowToFrustum, &back);
    EXPECT_NEAR(back.z, 1.0f, 1e-6f) << "z passes through";
    const float depth = viewPoint.z;
    // Dividing by [0][0] undoes the scale, and [2][3] = -1 times the depth of -4 restores the
    // distance of 4. Here [0][0] is about 1.373, so frustum x is about 0.2746; that gives 0.2,
    // then 0.8, the x we started from.
    back.x = back.x / viewToFrustum.value[0][0] * viewToFrustum.value[2][3] * depth;
    back.y = back.y / viewToFrustum.value[1][1] * viewToFrustum.value[2][3] * depth;
    back.z = back.z * depth;
    // The tolerance is wider than the default because rounding adds up over the projection, the
    // window mapping and the way back.
    ExpectPointNear(back, viewPoint.x, viewPoint.y, viewPoint.z, 1e-4f);
}

TEST_F(CamerasTest, OrthographicAndViewPlaneFramesMapToTheSquare) {
    // The sides are given in the order left, top, right, bottom, so this frame is 100 wide and 70
    // high about the axis.
    TQ3OrthographicCameraData ortho = {Placement({0, 0, 10}, {0, 0, 0}, 1, 21), -50, 35, 50, -35};
    Q3Hold flat(Q3OrthographicCamera_New(&ortho));
    ASSERT_NE(flat.object, nullptr);
    ExpectPointNear(Map(flat, {50, 35, -1}, true), 1, 1, 0);
    ExpectPointNear(Map(flat, {-50, -35, -21}, true), -1, -1, 1);
    TQ3Matrix4x4 m;
    Q3Camera_GetViewToFrustum(flat, &m);
    EXPECT_EQ(m.value[3][0], 0.0f) << "a centred frame has no offset";
    // No depth goes into w, so w stays 1 and size does not change with distance.
    EXPECT_EQ(m.value[2][3], 0.0f);

    // Left and bottom are both 0, so the view axis itself is the frame's lower left corner and
    // must map to (-1, -1), not to the middle.
    TQ3OrthographicCameraData offCentre = {Placement({0, 0, 10}, {0, 0, 0}, 1, 21), 0, 5, 10, 0};
    Q3Hold shifted(Q3OrthographicCamera_New(&offCentre));
    ExpectPointNear(Map(shifted, {0, 0, -1}, true), -1, -1, 0);

    // Distance 10, half sizes 5 x 2.5, centre (1, 0) on the view plane.
    TQ3ViewPlaneCameraData plane = {Placement({0, 0, 10}, {0, 0, 0}, 1, 100), 10, 5, 2.5f, 1, 0};
    Q3Hold planeCamera(Q3ViewPlaneCamera_New(&plane));
    ASSERT_NE(planeCamera.object, nullptr);
    // The right edge on the plane is centre 1 plus half width 5, so x = 6 maps to 1; the top edge
    // is 0 + 2.5.
    TQ3Point3D corner = Map(planeCamera, {6, 2.5f, -10}, true);
    EXPECT_NEAR(corner.x, 1, 1e-5f);
    EXPECT_NEAR(corner.y, 1, 1e-5f);
    // At distance 20, twice that of the view plane, the centre offset of 1 has grown to 2.
    TQ3Point3D centre = Map(planeCamera, {2, 0, -20}, true); // on the ray through the centre
    EXPECT_NEAR(centre.x, 0, 1e-5f);
}

TEST_F(CamerasTest, AViewportSelectsPartOfTheFrustum) {
    TQ3OrthographicCameraData ortho = {Placement({0, 0, 10}, {0, 0, 0}, 1, 21), -1, 1, 1, -1};
    ortho.cameraData.viewPort = {{-1, 1}, 1, 1}; // the top-left quarter
    Q3Hold camera(Q3OrthographicCamera_New(&ortho));
    ASSERT_NE(camera.object, nullptr);
    // The selected part is x -1..0 and y 0..1, and it is stretched over the full square. Its
    // middle (-0.5, 0.5) therefore maps to 0, and its lower right corner (0, 0) to (1, -1).
    TQ3Point3D centreOfQuarter = Map(camera, {-0.5f, 0.5f, -1}, true);
    EXPECT_NEAR(centreOfQuarter.x, 0, 1e-6f);
    EXPECT_NEAR(centreOfQuarter.y, 0, 1e-6f);
    TQ3Point3D corner = Map(camera, {0, 0, -1}, true);
    EXPECT_NEAR(corner.x, 1, 1e-6f);
    EXPECT_NEAR(corner.y, -1, 1e-6f);
}

TEST_F(CamerasTest, DegenerateCamerasAreRefusedAndChangesChecked) {
    // Each entry breaks one rule: no sight direction, an up vector parallel to the sight line, a
    // near plane at the eye, and an angle of 3.2, just over pi.
    TQ3ViewAngleAspectCameraData same = {Placement({0, 0, 0}, {0, 0, 0}, 1, 10), 1, 1};
    TQ3ViewAngleAspectCameraData upAlongSight = {Placement({0, 5, 0}, {0, 0, 0}, 1, 10), 1, 1};
    TQ3ViewAngleAspectCameraData zeroHither = {Placement({0, 0, 5}, {0, 0, 0}, 0, 10), 1, 1};
    TQ3ViewAngleAspectCameraData wideOpen = {Placement({0, 0, 5}, {0, 0, 0}, 1, 10), 3.2f, 1};
    for (const auto *d : {&same, &upAlongSight, &zeroHither, &wideOpen})
        EXPECT_EQ(Q3ViewAngleAspectCamera_New(d), nullptr);

    TQ3ViewAngleAspectCameraData good = {Placement({0, 0, 5}, {0, 0, 0}, 1, 10), 1, 1};
    Q3Hold camera(Q3ViewAngleAspectCamera_New(&good));
    // Hither 10 lies beyond yon 1, so the range is refused as a whole and yon must still read 10.
    TQ3CameraRange backwards = {10, 1};
    EXPECT_EQ(Q3Camera_SetRange(camera, &backwards), kQ3Failure);
    TQ3CameraRange range{};
    Q3Camera_GetRange(camera, &range);
    EXPECT_EQ(range.yon, 10.0f) << "a refused change keeps the old data";
    // A valid change must still go through after a refused one.
    EXPECT_EQ(Q3ViewAngleAspectCamera_SetFOV(camera, 0.5f), kQ3Success);
    float fov = 0;
    Q3ViewAngleAspectCamera_GetFOV(camera, &fov);
    EXPECT_EQ(fov, 0.5f);
    EXPECT_EQ(Q3Camera_GetType(camera), kQ3CameraTypeViewAngleAspect);
    Q3Error_Get(nullptr);
}

// An orthographic camera's sides are finite numbers: NaN or infinity on any
// side is refused when made and when changed.
TEST_F(CamerasTest, OrthographicSidesThatAreNotFiniteAreRefused) {
    const float nan = std::nanf(""), inf = INFINITY;
    TQ3OrthographicCameraData good = {Placement({0, 0, 10}, {0, 0, 0}, 1, 21), -1, 1, 1, -1};
    Q3Hold camera(Q3OrthographicCamera_New(&good));
    ASSERT_NE(camera.object, nullptr);
    // Pointers to members let one loop spoil each side in turn while the other three stay valid.
    float TQ3OrthographicCameraData::*sides[] = {&TQ3OrthographicCameraData::left, &TQ3OrthographicCameraData::top,
                                                 &TQ3OrthographicCameraData::right, &TQ3OrthographicCameraData::bottom};
    for (auto side : sides)
        for (float value : {nan, inf, -inf}) {
            // Starting again from the good data keeps one bad side per try. An ordering test alone
            // would not catch them all: -1 < infinity holds, so an infinite right side would pass
            // it.
            TQ3OrthographicCameraData bad = good;
            bad.*side = value;
            EXPECT_EQ(Q3OrthographicCamera_New(&bad), nullptr) << value;
            EXPECT_EQ(Q3OrthographicCamera_SetData(camera, &bad), kQ3Failure) << value;
        }
    TQ3OrthographicCameraData kept{};
    Q3OrthographicCamera_GetData(camera, &kept);
    EXPECT_EQ(kept.left, -1.0f) << "a refused change keeps the old data";
    Q3Error_Get(nullptr);
}

// A camera's range, placement and view plane centre are finite numbers:
// NaN or an infinity in any of them is refused by every setter that takes
// it, and the camera keeps what it had (its frustum stays finite).
TEST_F(CamerasTest, RangesPlacementsAndCentresThatAreNotFiniteAreRefused) {
    const float nan = std::nanf(""), inf = INFINITY;
    TQ3ViewAngleAspectCameraData angle = {Placement({0, 0, 5}, {0, 0, 0}, 1, 10), 1, 1};
    TQ3OrthographicCameraData ortho = {Placement({0, 0, 10}, {0, 0, 0}, 1, 21), -1, 1, 1, -1};
    TQ3ViewPlaneCameraData plane = {Placement({0, 0, 10}, {0, 0, 0}, 1, 21), 10, 2, 2, 0, 0};
    // The order matters, since the view plane camera is used below as cameras[2]. Q3Hold can be
    // neither copied nor moved, so the elements must be built in place from temporaries, as C++17
    // guarantees.
    Q3Hold cameras[] = {Q3Hold(Q3ViewAngleAspectCamera_New(&angle)), Q3Hold(Q3OrthographicCamera_New(&ortho)),
                        Q3Hold(Q3ViewPlaneCamera_New(&plane))};
    struct Case {
        const char *what;
        // Lambdas without captures convert to this plain function pointer; each one overwrites a
        // single field with the value it is given.
        void (*spoil)(TQ3CameraData &, float);
    };
    const Case cases[] = {
        {"yon", [](TQ3CameraData &d, float v) { d.range.yon = v; }},
        {"hither", [](TQ3CameraData &d, float v) { d.range.hither = v; }},
        {"camera location", [](TQ3CameraData &d, float v) { d.placement.cameraLocation.x = v; }},
        {"point of interest", [](TQ3CameraData &d, float v) { d.placement.pointOfInterest.y = v; }},
        {"up vector", [](TQ3CameraData &d, float v) { d.placement.upVector.z = v; }},
    };
    for (Q3Hold &camera : cameras) {
        ASSERT_NE(camera.object, nullptr);
        TQ3CameraData good{};
        // The starting data is read back from the camera because the three differ in eye position
        // and yon.
        ASSERT_EQ(Q3Camera_GetData(camera, &good), kQ3Success);
        for (const Case &c : cases)
            for (float value : {nan, inf, -inf}) {
                SCOPED_TRACE(std::string(c.what) + " " + std::to_string(value));
                TQ3CameraData bad = good;
                c.spoil(bad, value);
                EXPECT_EQ(Q3Camera_SetData(camera, &bad), kQ3Failure);
                // SetRange sees only the range, so it must succeed when the spoiled field is in
                // the placement. A NaN bound compares unequal to the good one, so failure is
                // expected for it just as for an infinity.
                EXPECT_EQ(
                    Q3Camera_SetRange(camera, &bad.range),
                    bad.range.yon == good.range.yon && bad.range.hither == good.range.hither ? kQ3Success : kQ3Failure);
                TQ3CameraData kept{};
                Q3Camera_GetData(camera, &kept);
                // This holds after a successful SetRange too, since that call wrote the same good
                // range back.
                EXPECT_EQ(kept.range.yon, good.range.yon) << "a refused change keeps the old data";
                EXPECT_EQ(kept.placement.cameraLocation.x, good.placement.cameraLocation.x);
            }
    }
    // The plane centre is not part of the common camera data, so it needs the view plane camera's
    // own calls and a separate loop.
    for (float value : {nan, inf, -inf})
        for (int centre = 0; centre < 2; ++centre) {
            SCOPED_TRACE(std::to_string(value) + (centre ? " centre y" : " centre x"));
            TQ3ViewPlaneCameraData bad = plane;
            (centre ? bad.centerYOnViewPlane : bad.centerXOnViewPlane) = value;
            // The same data is tried both for making a camera and for changing one; the existing
            // camera must still have its centre at (0, 0).
            EXPECT_EQ(Q3ViewPlaneCamera_New(&bad), nullptr);
            EXPECT_EQ(Q3ViewPlaneCamera_SetData(cameras[2], &bad), kQ3Failure);
            TQ3ViewPlaneCameraData kept{};
            Q3ViewPlaneCamera_GetData(cameras[2], &kept);
            EXPECT_EQ(kept.centerXOnViewPlane, 0.0f);
            EXPECT_EQ(kept.centerYOnViewPlane, 0.0f);
        }
    Q3Error_Get(nullptr);
}

// A viewport lies at a finite place and has a finite size, and a view angle
// camera's aspect ratio is a finite number: every kind of camera refuses
// the others when its viewport changes, and keeps what it had.
TEST_F(CamerasTest, ViewportsAndAspectRatiosThatAreNotFiniteAreRefused) {
    const float nan = std::nanf(""), inf = INFINITY;
    TQ3ViewAngleAspectCameraData angle = {Placement({0, 0, 5}, {0, 0, 0}, 1, 10), 1, 1};
    TQ3OrthographicCameraData ortho = {Placement({0, 0, 10}, {0, 0, 0}, 1, 21), -1, 1, 1, -1};
    TQ3ViewPlaneCameraData plane = {Placement({0, 0, 10}, {0, 0, 0}, 1, 21), 10, 2, 2, 0, 0};
    Q3Hold cameras[] = {Q3Hold(Q3ViewAngleAspectCamera_New(&angle)), Q3Hold(Q3OrthographicCamera_New(&ortho)),
                        Q3Hold(Q3ViewPlaneCamera_New(&plane))};
    struct Case {
        const char *what;
        TQ3CameraViewPort port;
    };
    // One number is spoiled per case; the rest describe the full viewport the cameras were made
    // with, so a refusal can only come from that number.
    const Case cases[] = {{"NaN origin x", {{nan, 1}, 2, 2}},     {"NaN origin y", {{-1, nan}, 2, 2}},
                          {"infinite origin", {{-inf, 1}, 2, 2}}, {"infinite origin y", {{-1, inf}, 2, 2}},
                          {"infinite width", {{-1, 1}, inf, 2}},  {"infinite height", {{-1, 1}, 2, inf}},
                          {"NaN width", {{-1, 1}, nan, 2}}};
    for (Q3Hold &camera : cameras) {
        ASSERT_NE(camera.object, nullptr);
        for (const Case &c : cases) {
            EXPECT_EQ(Q3Camera_SetViewPort(camera, &c.port), kQ3Failure) << c.what;
            TQ3CameraViewPort kept{};
            Q3Camera_GetViewPort(camera, &kept);
            // Width 2 and origin x -1 are the values from Placement, which is why the valid
            // quarter viewport is set only after these cases have run.
            EXPECT_EQ(kept.width, 2.0f) << c.what << ": a refused change keeps the old viewport";
            EXPECT_EQ(kept.origin.x, -1.0f) << c.what;
        }
        // A finite port is accepted, which shows that the refusals depend on the values and not on
        // the call.
        const TQ3CameraViewPort quarter = {{-1, 1}, 1, 1};
        EXPECT_EQ(Q3Camera_SetViewPort(camera, &quarter), kQ3Success);
    }
    // Zero is finite but is refused as well, since a ratio of 0 would leave the view without
    // width. After each refusal the camera must still report the 1 it was made with.
    for (float ratio : {nan, inf, -inf, 0.0f}) {
        EXPECT_EQ(Q3ViewAngleAspectCamera_SetAspectRatio(cameras[0], ratio), kQ3Failure) << ratio;
        float kept = 0;
        Q3ViewAngleAspectCamera_GetAspectRatio(cameras[0], &kept);
        EXPECT_EQ(kept, 1.0f) << ratio;
    }
    EXPECT_EQ(Q3ViewAngleAspectCamera_SetAspectRatio(cameras[0], 1.5f), kQ3Success);
    Q3Error_Get(nullptr);
}

} // namespace
