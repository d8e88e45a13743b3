// Interactive camera moves on the current view's pinhole camera. The
// expectations are worked by hand from the geometry: the default frame
// has the eye at (1, 0, 0), the look-at point at the origin and up +z, so
// screen right (up x e) is +y.
#include <cmath>

#include "xv_fixture.h"

namespace {

using xvtest::KernelFixture;

struct Camera {
  CtPoint from, to;
  CtVector up;
  CtProj projection;
  CtDouble angle;
};

class VcManip : public KernelFixture {
 protected:
  static void set(CtPoint from, CtPoint to, CtVector up, CtProj projection, CtDouble angle) {
    ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, projection, angle), 0u);
  }
  static void set_default(CtProj projection = CV_PROJ_PERSPECTIVE, CtDouble angle = 90.0) {
    set({1, 0, 0}, {0, 0, 0}, {0, 0, 1}, projection, angle);
  }
  static Camera get() {
    Camera c{};
    EXPECT_EQ(CvViewGetPinhole(nullptr, &c.from, &c.to, &c.up, &c.projection, &c.angle), 0u);
    return c;
  }
  template <typename P>
  static void expect_point(const P &p, double x, double y, double z, double tol = 1e-5) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
  }
  static void expect_unchanged(const Camera &a, const Camera &b) {
    expect_point(a.from, b.from.x, b.from.y, b.from.z, 0);
    expect_point(a.to, b.to.x, b.to.y, b.to.z, 0);
    expect_point(a.up, b.up.x, b.up.y, b.up.z, 0);
    EXPECT_EQ(a.projection, b.projection);
    EXPECT_EQ(a.angle, b.angle);
  }
};

TEST_F(VcManip, OrbitTurnsTheEyeAboutTheLookAtPoint) {
  set_default();
  // A quarter turn about +z takes (1, 0, 0) to (0, 1, 0).
  ASSERT_EQ(CvViewOrbit(nullptr, 90, 0), 0u);
  expect_point(get().from, 0, 1, 0);
  expect_point(get().to, 0, 0, 0);
  // A whole turn returns the eye where it was, at the same distance.
  set({3, 1, 2}, {1, 1, 1}, {0, 0, 1}, CV_PROJ_PERSPECTIVE, 60);
  ASSERT_EQ(CvViewOrbit(nullptr, 360, 0), 0u);
  expect_point(get().from, 3, 1, 2, 1e-5);
}

TEST_F(VcManip, ElevationStopsShortOfThePoleOnlyWithFixedOrbit) {
  set_default();
  ASSERT_EQ(CvViewOrbit(nullptr, 0, 90), 0u);
  // 0.01 radians from the up axis, still on the +x side.
  expect_point(get().from, sin(0.01), 0, cos(0.01));
  expect_point(get().up, 0, 0, 1, 0);

  CtData off;
  CvDataSetBoolean(&off, 0);
  ASSERT_EQ(CvControlSet(CV_CONTROL_VIEW_FIXED_ORBIT, &off), 0u);
  set_default();
  ASSERT_EQ(CvViewOrbit(nullptr, 0, 120), 0u);
  // Over the pole: the eye at 120 degrees from +x in the x-z plane, and
  // up turned by the same 120 degrees about the side axis.
  const double c = cos(120 * M_PI / 180), s = sin(120 * M_PI / 180);
  expect_point(get().from, c, 0, s);
  expect_point(get().up, -s, 0, c);
}

TEST_F(VcManip, PanTurnsTheLookAtPointAboutTheEye) {
  set_default();
  // Turning right: the gaze turns from -x to screen right, +y.
  ASSERT_EQ(CvViewPan(nullptr, 90, 0), 0u);
  expect_point(get().from, 1, 0, 0);
  expect_point(get().to, 1, 1, 0);
}

TEST_F(VcManip, TrackAndRollUseTheViewFrame) {
  set_default();
  // 1 right (+y), 2 up (+z), 3 forward (-x).
  ASSERT_EQ(CvViewTrack(nullptr, 1, 2, 3), 0u);
  expect_point(get().from, -2, 1, 2);
  expect_point(get().to, -3, 1, 2);
  set_default();
  ASSERT_EQ(CvViewRoll(nullptr, 90), 0u);
  expect_point(get().up, 0, 1, 0);
}

TEST_F(VcManip, ZoomNarrowsTheAngleOrTheWidth) {
  set_default(CV_PROJ_PERSPECTIVE, 90);
  ASSERT_EQ(CvViewZoom(nullptr, 2), 0u);
  EXPECT_NEAR(get().angle, 53.130102, 1e-4); // 2 atan(1 / 2)
  const Camera before = get();
  EXPECT_EQ(CvViewZoom(nullptr, 0), 0x20000012u);
  expect_unchanged(get(), before);

  set_default(CV_PROJ_ORTHOGRAPHIC, 4);
  ASSERT_EQ(CvViewZoom(nullptr, -2), 0u);
  EXPECT_NEAR(get().angle, 2, 1e-6);
}

TEST_F(VcManip, MoveScalesTheEyeDistance) {
  set({4, 0, 0}, {0, 0, 0}, {0, 0, 1}, CV_PROJ_PERSPECTIVE, 60);
  ASSERT_EQ(CvViewMove(nullptr, 0.5), 0u);
  expect_point(get().from, 2, 0, 0);
  // Closer than 0.001 is held at 0.001 on the same side.
  ASSERT_EQ(CvViewMove(nullptr, 1e-6), 0u);
  expect_point(get().from, 0.001, 0, 0, 1e-7);
  // A negative factor puts the eye on the other side.
  set({4, 0, 0}, {0, 0, 0}, {0, 0, 1}, CV_PROJ_PERSPECTIVE, 60);
  ASSERT_EQ(CvViewMove(nullptr, -0.5), 0u);
  expect_point(get().from, -2, 0, 0);
  // Factor 0 has no direction to keep: refused, nothing changes.
  const Camera before = get();
  EXPECT_EQ(CvViewMove(nullptr, 0), 0x20000012u);
  expect_unchanged(get(), before);
}

TEST_F(VcManip, FitShowsTheBoundingSphereInSixtyDegrees) {
  set({5, 0, 0}, {0, 0, 0}, {0, 0, 1}, CV_PROJ_PERSPECTIVE, 30);
  CtFloat cube[6] = {-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f};
  ASSERT_EQ(CvViewFit(nullptr, cube), 0u);
  // r = sqrt(3) / 2; a sphere of radius r fills 60 degrees at 2 r.
  expect_point(get().to, 0, 0, 0);
  expect_point(get().from, sqrt(3.0), 0, 0);
  EXPECT_NEAR(get().angle, 60, 1e-4);

  // An eye on the look-at point takes the default direction (3, 2, 4).
  set({1, 1, 1}, {1, 1, 1}, {0, 0, 1}, CV_PROJ_ORTHOGRAPHIC, 1);
  CtFloat box[6] = {0, 2, 0, 2, 0, 2};
  ASSERT_EQ(CvViewFit(nullptr, box), 0u);
  const double k = 2 * sqrt(3.0) / sqrt(29.0);
  expect_point(get().from, 1 + 3 * k, 1 + 2 * k, 1 + 4 * k);
  EXPECT_NEAR(get().angle, 2 * sqrt(3.0), 1e-5);
}

TEST_F(VcManip, ProjectionSwitchKeepsTheVisibleExtent) {
  set({5, 0, 0}, {0, 0, 0}, {0, 0, 1}, CV_PROJ_PERSPECTIVE, 90);
  ASSERT_EQ(CvViewSetClipping(nullptr, 1, 100), 0u);
  ASSERT_EQ(CvViewSetProjection(nullptr, CV_PROJ_PERSPECTIVE), 0u); // same: nothing
  ASSERT_EQ(CvViewSetProjection(nullptr, CV_PROJ_ORTHOGRAPHIC), 0u);
  EXPECT_EQ(get().projection, CV_PROJ_ORTHOGRAPHIC);
  EXPECT_NEAR(get().angle, 2, 1e-6); // 2 near tan 45

  // Back: the eye moves away by width / (2 tan 30) - near, the angle is
  // 60 degrees, and the completed switch answers 0.
  ASSERT_EQ(CvViewSetProjection(nullptr, CV_PROJ_PERSPECTIVE), 0u);
  expect_point(get().from, 5 + 2 / (2 * tan(M_PI / 6)) - 1, 0, 0);
  EXPECT_NEAR(get().angle, 60, 1e-4);
  EXPECT_EQ(CvViewSetProjection(nullptr, 7), 0x20000012u);
}

TEST_F(VcManip, DegenerateCamerasAreRefusedUnchanged) {
  // Eye on the look-at point, and up along the view axis.
  const struct {
    CtPoint from;
    CtVector up;
  } cases[] = {{{0, 0, 0}, {0, 0, 1}}, {{0, 0, 3}, {0, 0, 1}}};
  for (const auto &c : cases) {
    set(c.from, {0, 0, 0}, c.up, CV_PROJ_PERSPECTIVE, 60);
    const Camera before = get();
    EXPECT_EQ(CvViewOrbit(nullptr, 10, 10), 0x20000012u);
    EXPECT_EQ(CvViewPan(nullptr, 10, 0), 0x20000012u);
    EXPECT_EQ(CvViewTrack(nullptr, 1, 0, 0), 0x20000012u);
    EXPECT_EQ(CvViewRoll(nullptr, 10), 0x20000012u);
    expect_unchanged(get(), before);
  }
  // A matrix camera is not a pinhole camera.
  CtDouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ASSERT_EQ(CvViewSetMatrices(nullptr, identity, nullptr), 0u);
  EXPECT_EQ(CvViewZoom(nullptr, 2), 0x20000012u);
  EXPECT_EQ(CvViewFit(nullptr, nullptr), 0x20000012u);
}

} // namespace
