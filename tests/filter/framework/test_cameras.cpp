// Camera wrappers: the angle-aspect camera's field of view and aspect, view
// edits of the placement with save and restore, and the orthographic zoom.
#include <cmath>

#include "Q3FrameworkTest.h"
#include "framework/DAngleAspectCamera.h"
#include "framework/FailureCodes.h"
#include "framework/DOrthographicCamera.h"
#include "framework/DViewPlaneCamera.h"

namespace {

using Cameras = Q3FrameworkTest;

// Checks the camera wrappers by changing them and then reading back two copies of the state: the
// wrapper's own values and the data of the Quesa camera it drives. Most edits must reach both, and
// a refused edit must reach neither. Restore returns to the last saved state, and construction
// already counts as a save. Expected numbers build on the defaults seen here: an eye at (0, 0, 30)
// looking at the origin, and an orthographic frame of 100 by 70.
void ExpectVectorNear(const KVector3D& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
}

// Reads what the Quesa camera holds rather than what the wrapper remembers. The status is not
// checked, and the data starts zeroed.
TQ3ViewAngleAspectCameraData AngleAspectData(const DCameraObject& camera) {
    TQ3ViewAngleAspectCameraData data{};
    Q3ViewAngleAspectCamera_GetData(camera.GetQ3Object(), &data);
    return data;
}

TEST_F(Cameras, AWindowGivesTheAspectAndOneRadian) {
    DAngleAspectCamera camera(DArea(0.0f, 0.0f, 400.0f, 300.0f));
    EXPECT_EQ(camera.GetKind(), 1);
    EXPECT_NEAR(camera.GetAspectRatio(), 1.3333f, 1e-4f);
    EXPECT_NEAR(AngleAspectData(camera).aspectRatioXToY, 1.3333f, 1e-4f);
    EXPECT_EQ(AngleAspectData(camera).fov, 1.0f);
    // One radian in degrees.
    EXPECT_NEAR(camera.GetFieldOfView(), 57.2958f, 1e-3f);

    // The first area has height 0, the second has top and bottom swapped and so height -300; both
    // fall back to an aspect of 1.
    for (const DArea& flat : {DArea(0.0f, 0.0f, 400.0f, 0.0f), DArea(0.0f, 300.0f, 400.0f, 0.0f)}) {
        DAngleAspectCamera squashed(flat);
        EXPECT_EQ(squashed.GetAspectRatio(), 1.0f);
        squashed.SetFrame(flat);
        EXPECT_EQ(squashed.GetAspectRatio(), 1.0f) << "a frame of no height counts as square";
        EXPECT_EQ(AngleAspectData(squashed).aspectRatioXToY, 1.0f);
    }
    // Only the size counts, not the position: 200 by 100 gives 2.
    camera.SetFrame(DArea(10.0f, 10.0f, 210.0f, 110.0f));
    EXPECT_EQ(camera.GetAspectRatio(), 2.0f);
    EXPECT_EQ(AngleAspectData(camera).aspectRatioXToY, 2.0f);
}

TEST_F(Cameras, FieldOfViewSpansTheLongerSide) {
    DAngleAspectCamera wide(DArea(0.0f, 0.0f, 200.0f, 100.0f));
    // The 60 degrees span the longer side, here the width, while the camera stores the angle of
    // the shorter one. The angle itself is divided by the aspect, 60 / 2 = 30 degrees or 0.5236
    // radians; dividing the tangent would give about 32.2 degrees.
    wide.SetFieldOfView(60.0f);
    EXPECT_NEAR(wide.GetFieldOfViewRadians(), 0.5236f, 1e-4f);
    EXPECT_NEAR(AngleAspectData(wide).fov, 0.5236f, 1e-4f);
    // The getter returns the stored angle, not the one that was set. Passing its result back to
    // the setter on a wide frame would narrow the view further.
    EXPECT_NEAR(wide.GetFieldOfView(), 30.0f, 1e-4f);

    DAngleAspectCamera tall(DArea(0.0f, 0.0f, 75.0f, 100.0f));
    // At an aspect of 0.75 the height is the longer side, so the 60 degrees are stored undivided
    // as 1.0472 radians.
    tall.SetFieldOfView(60.0f);
    EXPECT_NEAR(AngleAspectData(tall).fov, 1.0472f, 1e-4f);
    EXPECT_NEAR(tall.GetFieldOfView(), 60.0f, 1e-4f);

    // The aspect alone is only stored until the next change.
    tall.SetAspectRatio(3.0f);
    EXPECT_EQ(tall.GetAspectRatio(), 3.0f);
    EXPECT_EQ(AngleAspectData(tall).aspectRatioXToY, 0.75f);
    // Restore sends the wrapper's values to the camera again, which is how the stored aspect of 3
    // gets there; the field of view is unchanged.
    tall.Restore();
    EXPECT_EQ(AngleAspectData(tall).aspectRatioXToY, 3.0f);
    EXPECT_NEAR(AngleAspectData(tall).fov, 1.0472f, 1e-4f);
}

TEST_F(Cameras, ScaleMovesTheDefaultCameraCloser) {
    DAngleAspectCamera camera;
    // Scaling the scene up by 2 is done by dividing the eye position: 30 / 2 = 15.
    camera.Scale(KVector3D(2.0f, 2.0f, 2.0f));
    KVector3D location(0.0f, 0.0f, 0.0f, 3.0f);
    camera.GetLocation(location);
    ExpectVectorNear(location, 0.0f, 0.0f, 15.0f);
    // GetLocation writes x, y and z and leaves the caller's w alone.
    EXPECT_EQ(location.w, 3.0f);
    TQ3CameraData data{};
    Q3Camera_GetData(camera.GetQ3Object(), &data);
    EXPECT_NEAR(data.placement.cameraLocation.z, 15.0f, 1e-4f);

    // A zero factor has to be skipped: the point of interest is at 0, and 0 / 0 would give a value
    // that is not a number and spoils each later edit.
    camera.Scale(KVector3D(0.0f, 1.0f, 1.0f));
    camera.GetLocation(location);
    ExpectVectorNear(location, 0.0f, 0.0f, 15.0f);
    EXPECT_FALSE(std::isnan(camera.GetData().placement.pointOfInterest.x))
        << "a zero factor divided out";
}

TEST_F(Cameras, RotationsAreUndoneByRestore) {
    DAngleAspectCamera camera(DArea(0.0f, 0.0f, 400.0f, 300.0f));
    // The identity must leave the eye where it is, which also fixes the starting point for the
    // turns below.
    camera.Rotate(kIdentityMatrix);
    ExpectVectorNear(camera.GetLocationPoint(), 0.0f, 0.0f, 30.0f);

    // A quarter turn about the view's Y axis carries the eye from +Z to -X
    // (the camera turns by the inverse of the matrix).
    KMatrix4x4 turn;
    turn.SetAxisRotation(1, 1.5707963f);
    camera.Rotate(turn);
    ExpectVectorNear(camera.GetLocationPoint(), -30.0f, 0.0f, 0.0f);
    KVector3D up;
    camera.GetUpVector(up);
    ExpectVectorNear(up, 0.0f, 1.0f, 0.0f);
    KMatrix4x4 tilt;
    tilt.SetAxisRotation(0, 0.4f);
    camera.Rotate(tilt);
    KMatrix4x4 accumulated;
    camera.GetRotation(accumulated);
    // The sum of three off-diagonal entries is 0 for the identity, so a value above 0.5 shows that
    // the turns really were accumulated.
    EXPECT_GT(std::fabs(accumulated.m[0][1]) + std::fabs(accumulated.m[1][2]) +
                  std::fabs(accumulated.m[0][2]),
              0.5f);

    // No Save was made in this test, so this goes back to the placement from construction.
    camera.Restore();
    ExpectVectorNear(camera.GetLocationPoint(), 0.0f, 0.0f, 30.0f);
    KVector3D interest;
    camera.GetPointOfInterest(interest);
    ExpectVectorNear(interest, 0.0f, 0.0f, 0.0f);
    camera.GetUpVector(up);
    ExpectVectorNear(up, 0.0f, 1.0f, 0.0f);
    camera.GetRotation(accumulated);
    // Compared exactly: the matrix is expected to be set back to the identity, since undoing the
    // turns by multiplication could leave rounding errors.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(accumulated.m[r][c], kIdentityMatrix.m[r][c]);
    TQ3CameraData data{};
    Q3Camera_GetData(camera.GetQ3Object(), &data);
    EXPECT_EQ(data.placement.cameraLocation.z, 30.0f);
}

TEST_F(Cameras, TranslateMovesLocationAndInterestInViewSpace) {
    DAngleAspectCamera camera;
    KMatrix4x4 move;
    move.SetTranslation(-5.0f, 0.0f, 0.0f); // the camera goes the other way: +5 in x
    camera.Translate(move);
    ExpectVectorNear(camera.GetLocationPoint(), 5.0f, 0.0f, 30.0f);
    KVector3D interest;
    camera.GetPointOfInterest(interest);
    ExpectVectorNear(interest, 5.0f, 0.0f, 0.0f);
    // Makes the moved placement the one Restore returns to. Without this call the eye would end at
    // x = 0 instead of 5.
    camera.Save();
    camera.SetLocation(KVector3D(0.0f, 10.0f, 10.0f));
    camera.SetRange(1.0f, 50.0f);
    TQ3CameraData data{};
    Q3Camera_GetData(camera.GetQ3Object(), &data);
    EXPECT_EQ(data.placement.cameraLocation.y, 10.0f);
    EXPECT_EQ(data.range.yon, 50.0f);
    camera.Restore();
    ExpectVectorNear(camera.GetLocationPoint(), 5.0f, 0.0f, 30.0f);
}

TEST_F(Cameras, OrthographicZoom) {
    DOrthographicCamera camera;
    EXPECT_EQ(camera.GetKind(), 2);
    float zx = 0, zy = 0;
    // A factor of 0 leaves its axis alone, and the other divides the stored zoom: 1 / 2 = 0.5. The
    // stored value multiplies the frame, so a smaller number shows the scene larger.
    camera.ScaleZoom(0.0f, 2.0f);
    camera.GetZoom(zx, zy);
    EXPECT_EQ(zx, 1.0f);
    EXPECT_EQ(zy, 0.5f);
    TQ3OrthographicCameraData data{};
    Q3OrthographicCamera_GetData(camera.GetQ3Object(), &data);
    EXPECT_EQ(data.left, -50.0f);
    // Half the default height times the zoom: 35 * 0.5 = 17.5.
    EXPECT_EQ(data.top, 17.5f);
    EXPECT_EQ(data.bottom, -17.5f);

    // SetZoom replaces the old zoom by the reciprocal, 1 / 0.5 = 2, and again skips the axis given
    // as 0, so y keeps its 0.5.
    camera.SetZoom(0.5f, 0.0f);
    camera.GetZoom(zx, zy);
    EXPECT_EQ(zx, 2.0f);
    EXPECT_EQ(zy, 0.5f);
    Q3OrthographicCamera_GetData(camera.GetQ3Object(), &data);
    // 50 * 2 = 100.
    EXPECT_EQ(data.right, 100.0f);

    float left = 0, top = 0, right = 0, bottom = 0;
    // GetFrame returns the frame before zooming, so it still gives the default -50 and 35 although
    // the camera's own edges have changed.
    camera.GetFrame(left, top, right, bottom);
    EXPECT_EQ(left, -50.0f);
    EXPECT_EQ(top, 35.0f);
    // Chooses the zoom that makes the frame cover the given size: 50 / 100 = 0.5 across and 140 /
    // 70 = 2 down.
    camera.FitZoom(50.0f, 140.0f);
    camera.GetZoom(zx, zy);
    EXPECT_EQ(zx, 0.5f);
    EXPECT_EQ(zy, 2.0f);

    camera.Restore();
    camera.GetZoom(zx, zy);
    EXPECT_EQ(zx, 1.0f) << "the zoom saved at construction";
    Q3OrthographicCamera_GetData(camera.GetQ3Object(), &data);
    EXPECT_EQ(data.top, 35.0f);

    // The frame is centred on the origin with y pointing up, so 40 by 20 gives a left edge of -20
    // and a top of 10.
    camera.SetFrame(DArea(0.0f, 0.0f, 40.0f, 20.0f));
    camera.GetFrame(left, top, right, bottom);
    EXPECT_EQ(left, -20.0f);
    EXPECT_EQ(top, 10.0f);

    DOrthographicCamera sized(DArea(0.0f, 0.0f, 200.0f, 100.0f));
    sized.GetFrame(left, top, right, bottom);
    EXPECT_EQ(right, 100.0f);
    EXPECT_EQ(bottom, -50.0f);
}

// A change the 3D system refuses throws and leaves the wrapper and its
// camera as they were; the next valid change works.
TEST_F(Cameras, RefusedChangesLeaveTheCameraAsItWas) {
    DAngleAspectCamera perspective(DArea(0.0f, 0.0f, 400.0f, 300.0f));
    // A rectangle of negative width: aspect -2.
    EXPECT_EQ(ThrownCode([&] { perspective.SetFrame(DArea(200.0f, 0.0f, 0.0f, 100.0f)); }),
              kFailQ3Status);
    // Checking the wrapper and the Quesa camera separately catches a new value that was stored
    // before the camera refused it.
    EXPECT_NEAR(perspective.GetAspectRatio(), 400.0f / 300.0f, 1e-6f);
    EXPECT_NEAR(AngleAspectData(perspective).aspectRatioXToY, 400.0f / 300.0f, 1e-6f);
    // A field of view of no angle.
    EXPECT_EQ(ThrownCode([&] { perspective.SetFieldOfView(0.0f); }), kFailQ3Status);
    EXPECT_EQ(perspective.GetFieldOfViewRadians(), 1.0f);
    EXPECT_EQ(AngleAspectData(perspective).fov, 1.0f);
    // A valid change straight after the two refusals shows that nothing was left half done.
    perspective.SetFrame(DArea(0.0f, 0.0f, 200.0f, 100.0f));
    EXPECT_EQ(perspective.GetAspectRatio(), 2.0f);
    EXPECT_EQ(AngleAspectData(perspective).aspectRatioXToY, 2.0f);

    DOrthographicCamera orthographic;
    float zx = 0, zy = 0;
    // Zooms of 1 / infinity: a frame of no size.
    EXPECT_EQ(ThrownCode([&] { orthographic.FitZoom(0.0f, 0.0f); }), kFailQ3Status);
    // A zoom of 0 stored in the wrapper would spoil later relative changes, so the old 1 has to be
    // back on both axes.
    orthographic.GetZoom(zx, zy);
    EXPECT_EQ(zx, 1.0f);
    EXPECT_EQ(zy, 1.0f);
    TQ3OrthographicCameraData data{};
    Q3OrthographicCamera_GetData(orthographic.GetQ3Object(), &data);
    EXPECT_EQ(data.left, -50.0f);
    EXPECT_EQ(data.top, 35.0f);
    // A window of no size: the frame and the camera stay.
    EXPECT_EQ(ThrownCode([&] { orthographic.SetFrame(DArea(0.0f, 0.0f, 0.0f, 0.0f)); }),
              kFailQ3Status);
    float left = 0, top = 0, right = 0, bottom = 0;
    orthographic.GetFrame(left, top, right, bottom);
    EXPECT_EQ(left, -50.0f);
    EXPECT_EQ(bottom, -35.0f);
    Q3OrthographicCamera_GetData(orthographic.GetQ3Object(), &data);
    EXPECT_EQ(data.right, 50.0f);
    EXPECT_EQ(data.bottom, -35.0f);
    // Gives 0.5 and 2 only if the frame is still 100 by 70 after the refused SetFrame; the
    // camera's edges then become 50 * 0.5 = 25 and 35 * 2 = 70.
    orthographic.FitZoom(50.0f, 140.0f);
    orthographic.GetZoom(zx, zy);
    EXPECT_EQ(zx, 0.5f);
    EXPECT_EQ(zy, 2.0f);
    Q3OrthographicCamera_GetData(orthographic.GetQ3Object(), &data);
    EXPECT_EQ(data.right, 25.0f);
    EXPECT_EQ(data.top, 70.0f);
}

TEST_F(Cameras, ViewPlaneCameraAndBaseAnswers) {
    DViewPlaneCamera camera;
    EXPECT_EQ(camera.GetKind(), 3);
    TQ3ViewPlaneCameraData data{};
    ASSERT_EQ(Q3ViewPlaneCamera_GetData(camera.GetQ3Object(), &data), kQ3Success);
    EXPECT_EQ(data.viewPlane, 30.0f);
    EXPECT_EQ(data.halfWidthAtViewPlane, 50.0f);
    // This camera has no field of view or aspect of its own, so it gives the fixed answers 45 and
    // 1.
    EXPECT_EQ(camera.GetFieldOfView(), 45.0f);
    EXPECT_EQ(camera.GetAspectRatio(), 1.0f);
    // The setter is accepted without effect and without an exception, so callers must not expect
    // the value to be kept.
    camera.SetFieldOfView(80.0f);
    EXPECT_EQ(camera.GetFieldOfView(), 45.0f);
}

} // namespace
