// View matrices in a 100 x 100 view with the default camera (at (0, 0, 30)
// looking at the origin, field of view 1 radian): window points to view and
// world points, rays, spheres and lines, against hand-worked values.
#include <cmath>
#include <limits>

#include "Q3FrameworkTest.h"
#include "SceneViewer.h"
#include "framework/DOrthographicCamera.h"
#include "framework/K3DViewMatrix.h"

namespace {

// An absolute tolerance. The values compared here stay below about 60, where neighbouring floats
// lie some 4e-6 apart, so it leaves room for a number of rounding steps.
constexpr float kTolerance = 1e-4f;

// Holds the viewer and the loop for one test. Nothing is captured during SetUp, so a test must
// call Capture before it asks the loop for a point, and call it again after changing the camera.
class ViewMatrix : public Q3FrameworkTest {
protected:
    void SetUp() override {
        Q3FrameworkTest::SetUp();
        // Made after the base's SetUp and, in TearDown, released before the base's teardown, so
        // the rig lives wholly inside what the base provides.
        rig_ = std::make_unique<ViewerRig>(100, 100);
    }
    void TearDown() override {
        rig_.reset();
        Q3FrameworkTest::TearDown();
    }
    // The loop captured with a viewer of the camera kind.
    void Capture(std::int32_t kind) {
        // The loop gets a bare pointer, so viewer_ has to live as long as the loop is used. A
        // second Capture replaces the viewer and passes the new one on at once.
        viewer_ = std::make_unique<SceneViewer>(rig_->viewer, kind);
        loop_.SetViewer(viewer_.get());
    }

    std::unique_ptr<ViewerRig> rig_;
    std::unique_ptr<SceneViewer> viewer_;
    K3DViewMatrix loop_;
};

// Leaves w out; a test that cares about it checks it separately.
void ExpectNear(const KVector3D& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, kTolerance);
    EXPECT_NEAR(v.y, y, kTolerance);
    EXPECT_NEAR(v.z, z, kTolerance);
}

// Half the field of view is 0.5 radian, so at 30 from the eye the view reaches 30 * tan(0.5) to
// each side. The view is square, so the same number serves for x and y.
const float kHalfWidthAt30 = 30.0f * std::tan(0.5f); // 16.389

TEST_F(ViewMatrix, WindowPointsMapToTheViewAtADepth) {
    Capture(1);
    EXPECT_EQ(viewer_->passHooks, 1) << "a capture is a full drawing pass";
    KVector3D world;
    // The depth is a z in view coordinates, negative in front of the camera. With the eye at z =
    // 30, depth -30 is the world plane z = 0, and the middle of the window lands on the origin.
    loop_.WindowPointToWorld(WPoint{50, 50}, world, -30.0f);
    ExpectNear(world, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(world.w, 1.0f);

    KVector3D view;
    // WPoint takes the vertical coordinate first: {50, 100} is the middle of the right edge, hence
    // a full half width in x and 0 in y.
    loop_.MapWindowPointToView(WPoint{50, 100}, view, -30.0f);
    EXPECT_NEAR(view.x, kHalfWidthAt30, kTolerance);
    EXPECT_NEAR(view.x, 16.389f, 1e-3f);
    EXPECT_NEAR(view.y, 0.0f, kTolerance);
    EXPECT_NEAR(view.z, -30.0f, kTolerance);
    // The middle of the top edge at twice the depth, so the reach doubles to about 32.78, and y is
    // positive although the window coordinate is 0.
    loop_.MapWindowPointToView(WPoint{0, 50}, view, -60.0f);
    EXPECT_NEAR(view.y, 2.0f * kHalfWidthAt30, kTolerance) << "window y runs down";

    KVector3D corner(3.0f, -2.0f, 0.0f);
    EXPECT_NEAR(loop_.ViewDepth(corner), -30.0f, kTolerance);
    // Overwrites corner with window coordinates. Its y is the vertical one and so goes first into
    // the WPoint below.
    loop_.WorldToWindow(corner);
    KVector3D back;
    loop_.WindowPointToWorld(WPoint{static_cast<std::int16_t>(std::lround(corner.y)),
                                    static_cast<std::int16_t>(std::lround(corner.x))},
                             back, -30.0f);
    // Rounding to a whole pixel loses up to half a pixel. At this depth a pixel is 2 * 16.389 /
    // 100 = 0.328 wide, so the error can reach 0.164, which 0.2 allows.
    EXPECT_NEAR(back.x, 3.0f, 0.2f);
    EXPECT_NEAR(back.y, -2.0f, 0.2f);

    KVector3D c1;
    KVector3D c2;
    // The first corner gets the left and bottom sides and the second the right and top, because
    // vertical directions are opposite in window and world. Horizontal 50 and vertical 50 give (0,
    // 0); horizontal 100 and vertical 0 give plus a half width in both.
    loop_.WindowRectCorners(WPoint{0, 50}, WPoint{50, 100}, c1, c2, -30.0f);
    ExpectNear(c1, 0.0f, 0.0f, 0.0f);
    ExpectNear(c2, kHalfWidthAt30, kHalfWidthAt30, 0.0f);
}

TEST_F(ViewMatrix, AnOrthographicViewKeepsTheDepthAndAViewPlaneViewNothing) {
    DOrthographicCamera orthographic(DArea(0.0f, 0.0f, 100.0f, 100.0f));
    rig_->viewer.SetCamera(&orthographic);
    Capture(2);
    for (const WPoint p : {WPoint{0, 0}, WPoint{50, 50}, WPoint{99, 13}}) {
        // The depth must come back unchanged, hence the exact comparison, even for 7.5, which lies
        // behind the eye.
        for (const float depth : {-1.0f, -30.0f, 7.5f}) {
            KVector3D view;
            loop_.MapWindowPointToView(p, view, depth);
            EXPECT_EQ(view.z, depth);
        }
    }
    KVector3D centre;
    loop_.MapWindowPointToView(WPoint{50, 50}, centre, -5.0f);
    EXPECT_NEAR(centre.x, 0.0f, kTolerance);

    rig_->viewer.SetCamera(&rig_->camera);
    Capture(3);
    // Four distinct values, so a write to one of the components would show. A caller gets no sign
    // that nothing was mapped and has to start from a usable value.
    KVector3D untouched(1.0f, 2.0f, 3.0f, 4.0f);
    loop_.MapWindowPointToView(WPoint{10, 10}, untouched, -30.0f);
    EXPECT_EQ(untouched, KVector3D(1.0f, 2.0f, 3.0f, 4.0f));
}

TEST_F(ViewMatrix, ARayMeetsASphereTwiceOrTouchesItOnce) {
    Capture(1);
    KVector3D far;
    KVector3D near;
    // The ray runs from z = 30 down the z axis, entering the unit sphere at z = 1 and leaving at z
    // = -1. The far point comes first in the argument list.
    loop_.IntersectWindowRayWithSphere(WPoint{50, 50}, KVector3D(0.0f, 0.0f, 0.0f), 1.0f, far,
                                       near);
    ExpectNear(far, 0.0f, 0.0f, -1.0f);
    ExpectNear(near, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(vector_3d(far - near).Length(), 2.0f, kTolerance);

    // The corner ray passes about 18 from the centre and misses the sphere. Both outputs are then
    // the same point, so a caller cannot tell a miss from a touch by them; the z check places that
    // point ahead of the eye.
    loop_.IntersectWindowRayWithSphere(WPoint{0, 0}, KVector3D(0.0f, 0.0f, 0.0f), 1.0f, far, near);
    EXPECT_NEAR(vector_3d(far - near).Length(), 0.0f, kTolerance);
    EXPECT_LT(far.z, 30.0f);
}

TEST_F(ViewMatrix, TheNearestPointOfALineToTheRay) {
    Capture(1);
    KVector3D out(7.0f, 7.0f, 7.0f);
    // Both run along z, so no single point is nearest. The call answers false and leaves out as it
    // was, which the sevens show.
    EXPECT_FALSE(loop_.ClosestPointOnLineToWindowRay(WPoint{50, 50}, KVector3D(1.0f, 0.0f, 0.0f),
                                                     KVector3D(0.0f, 0.0f, 1.0f, 0.0f), out))
        << "a line parallel to the eye ray";
    EXPECT_EQ(out, KVector3D(7.0f, 7.0f, 7.0f));
    ASSERT_TRUE(loop_.ClosestPointOnLineToWindowRay(WPoint{50, 100}, KVector3D(0.0f, 0.0f, 0.0f),
                                                    KVector3D(1.0f, 0.0f, 0.0f, 0.0f), out));
    ExpectNear(out, kHalfWidthAt30, 0.0f, 0.0f);
}

TEST_F(ViewMatrix, HowFarTheRayPassesFromALine) {
    Capture(1);
    // Here the distance is infinity and not 0, so a caller looking for the closest line will not
    // choose one that runs through the eye.
    EXPECT_EQ(loop_.DistanceFromWindowRayToLine(WPoint{50, 50}, KVector3D(0.0f, 0.0f, 30.0f),
                                                KVector3D(1.0f, 0.0f, 0.0f, 0.0f)),
              std::numeric_limits<float>::infinity())
        << "a line through the eye";
    EXPECT_NEAR(loop_.DistanceFromWindowRayToLine(WPoint{50, 100}, KVector3D(0.0f, 0.0f, 0.0f),
                                                  KVector3D(1.0f, 0.0f, 0.0f, 0.0f)),
                0.0f, kTolerance)
        << "a line the ray crosses";
    // The centre ray runs along the z axis and the line lies at y = 2, so the gap is 2.
    EXPECT_NEAR(loop_.DistanceFromWindowRayToLine(WPoint{50, 50}, KVector3D(0.0f, 2.0f, 0.0f),
                                                  KVector3D(1.0f, 0.0f, 0.0f, 0.0f)),
                2.0f, kTolerance);

    // A line beside the slanted ray through the right edge, parallel to it,
    // 1 away: its point lies 5 ray lengths along the ray and 1 up.
    KVector3D eye;
    KVector3D ray;
    // At depth -1 the ray vector is about (0.546, 0, -1), with length sqrt(0.298 + 1) = 1.14. It
    // is not normalized, so the distance must not depend on the direction having length 1.
    loop_.WindowPointToWorldRay(WPoint{50, 100}, -1.0f, eye, ray);
    ExpectNear(eye, 0.0f, 0.0f, 30.0f);
    EXPECT_GT(vector_3d(ray).Length(), 1.1f);
    // The ray's y is 0, because vertical 50 is the middle of the window, so only x and z advance
    // along it. The step of 1 in y is then at right angles to the ray and is the whole distance.
    const KVector3D beside(eye.x + 5.0f * ray.x, eye.y + 1.0f, eye.z + 5.0f * ray.z);
    EXPECT_NEAR(loop_.DistanceFromWindowRayToLine(WPoint{50, 100}, beside, ray), 1.0f, kTolerance);
}

TEST_F(ViewMatrix, ThePlainFormsAgreeWithTheLoopWithoutAViewTransform) {
    Capture(1);
    KVector3D p(1.0f, 2.0f, 3.0f);
    KVector3D q = p;
    loop_.WorldToView(p);
    loop_.WorldToViewPlain(q);
    EXPECT_EQ(p, q);
    // The camera only shifts z: 3 - 30 = -27.
    ExpectNear(p, 1.0f, 2.0f, -27.0f);
    float length = 2.0f;
    float plain = 2.0f;
    loop_.ScaleLengthToView(length);
    loop_.ScaleLengthToViewPlain(plain);
    EXPECT_NEAR(length, 2.0f, kTolerance);
    EXPECT_EQ(length, plain);
    KVector3D a;
    KVector3D b;
    // The point is off centre both ways, so a mix-up of the two axes or of a sign in one form
    // would show.
    loop_.WindowPointToWorld(WPoint{20, 70}, a, -10.0f);
    loop_.WindowPointToWorldPlain(WPoint{20, 70}, b, -10.0f);
    EXPECT_EQ(a, b);
    TQ3Matrix4x4 m;
    loop_.GetWorldToView(&m);
    // The translation is in the last row, as fits row vectors.
    EXPECT_EQ(m.value[3][2], -30.0f);
}

} // namespace
