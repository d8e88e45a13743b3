// Builders of elementary transforms, composition order and the life of
// shared transforms.
#include <cmath>

#include "xv_fixture.h"

namespace {

using xvtest::KernelFixture;

class XfCompose : public KernelFixture {};

CtPoint map(CtTransform t, CtPoint p) {
  CtPoint out{};
  EXPECT_EQ(CvTransformPoint(&out, &p, t), 0u);
  return out;
}

void expect_point(CtPoint got, double x, double y, double z) {
  EXPECT_NEAR(got.x, x, 1e-6);
  EXPECT_NEAR(got.y, y, 1e-6);
  EXPECT_NEAR(got.z, z, 1e-6);
}

// Row vectors: "A then B" maps p to (p A) B. Translate by (1, 0, 0) then
// rotate 90 degrees about z through the origin: (0, 0, 0) -> (1, 0, 0) ->
// (0, 1, 0). The other order gives (1, 0, 0).
TEST_F(XfCompose, AppendedBuildersApplyInOrder) {
  const CtDoubleVector shift = {1, 0, 0}, zaxis = {0, 0, 1};
  const CtDoublePoint origin = {0, 0, 0};
  CtTransform a = CvTransformCreate(), b = CvTransformCreate();
  ASSERT_EQ(CvTransformTranslate(a, &shift), 0u);
  ASSERT_EQ(CvTransformRotateAxis(a, &origin, &zaxis, 90.0), 0u);
  ASSERT_EQ(CvTransformRotateAxis(b, &origin, &zaxis, 90.0), 0u);
  ASSERT_EQ(CvTransformTranslate(b, &shift), 0u);
  expect_point(map(a, {0, 0, 0}), 0, 1, 0);
  expect_point(map(b, {0, 0, 0}), 1, 0, 0);
  CtMatrix m;
  ASSERT_EQ(CvTransformGetMatrix(a, m), 0u);
  // Translation row of A x B: (1, 0, 0) rotated = (0, 1, 0).
  EXPECT_NEAR(m[12], 0, 1e-12);
  EXPECT_NEAR(m[13], 1, 1e-12);
  CvTransformDestroy(a);
  CvTransformDestroy(b);
}

// Concatenate composes and reclassifies; the inverse follows along.
TEST_F(XfCompose, ConcatenateComposesAndInverts) {
  CtTransform t = CvTransformCreate(), u = CvTransformCreate();
  const CtDoubleVector shift = {0, 0, 2};
  ASSERT_EQ(CvTransformScale(t, 2, 3, 4), 0u);
  ASSERT_EQ(CvTransformTranslate(u, &shift), 0u);
  ASSERT_EQ(CvTransformConcatenate(t, u), 0u);
  expect_point(map(t, {1, 1, 1}), 2, 3, 6);
  CtPoint p = {2, 3, 6}, back;
  ASSERT_EQ(CvTransformInversePoint(&back, &p, t), 0u);
  expect_point(back, 1, 1, 1);
  ASSERT_EQ(CvTransformInvert(t), 0u);
  expect_point(map(t, {2, 3, 6}), 1, 1, 1);
  EXPECT_EQ(CvTransformConcatenate(t, nullptr), 0u);
  EXPECT_EQ(CvTransformConcatenate(nullptr, u), CV_STATUS_ERROR_ARGUMENT);
  CvTransformDestroy(t);
  CvTransformDestroy(u);
}

// Rotation by 90 degrees about the z axis through (1, 0, 0).
TEST_F(XfCompose, RotationAboutAnAxisThroughAPoint) {
  CtTransform t = CvTransformCreate();
  const CtDoublePoint p = {1, 0, 0};
  const CtDoubleVector z = {0, 0, 5};  // any length
  ASSERT_EQ(CvTransformRotateAxis(t, &p, &z, 90.0), 0u);
  expect_point(map(t, {1, 0, 0}), 1, 0, 0);
  expect_point(map(t, {2, 0, 0}), 1, 1, 0);
  expect_point(map(t, {1, 0, 7}), 1, 0, 7);
  const CtDoubleVector none = {0, 0, 0};
  EXPECT_EQ(CvTransformRotateAxis(t, &p, &none, 90.0), CV_STATUS_ERROR_ARGUMENT);
  CvTransformDestroy(t);
}

// Skew of a = y towards b = x: y turns by the angle towards x, x and z stay.
// Angles beyond the angle between a and b are refused, and so is the angle
// equal to it (it would need an unbounded shear), as are parallel a and b.
TEST_F(XfCompose, SkewAndItsRefusals) {
  const CtDoubleVector a = {0, 1, 0}, b = {1, 0, 0};
  CtTransform t = CvTransformCreate();
  ASSERT_EQ(CvTransformSkew(t, &a, &b, 30.0), 0u);
  expect_point(map(t, {0, 1, 0}), std::tan(M_PI / 6), 1, 0);
  expect_point(map(t, {1, 0, 0}), 1, 0, 0);
  expect_point(map(t, {0, 0, 1}), 0, 0, 1);
  CtPoint q = {(float)std::tan(M_PI / 6), 1, 0}, back;
  ASSERT_EQ(CvTransformInversePoint(&back, &q, t), 0u);
  expect_point(back, 0, 1, 0);

  CtMatrix before, after;
  CvTransformGetMatrix(t, before);
  struct Refused {
    CtDoubleVector a, b;
    double angle;
  };
  const Refused refused[] = {
      {a, b, 100.0},            // beyond the 90 degrees between them
      {a, b, 90.0},             // exactly the angle between them
      {a, b, -91.0},            // below t0 - 180
      {a, {0, 2, 0}, 10.0},     // parallel directions
      {{0, 0, 0}, b, 10.0},     // zero direction
  };
  for (const Refused &r : refused) {
    SCOPED_TRACE(r.angle);
    EXPECT_EQ(CvTransformSkew(t, &r.a, &r.b, r.angle), CV_STATUS_ERROR_ARGUMENT);
  }
  CvTransformGetMatrix(t, after);
  for (int k = 0; k < 16; k++) EXPECT_EQ(before[k], after[k]);
  CvTransformDestroy(t);
}

TEST_F(XfCompose, MirrorScaleAndAxes) {
  CtTransform m = CvTransformCreate();
  const CtDoublePoint on = {0, 0, 1};
  const CtDoubleVector up = {0, 0, 3};
  ASSERT_EQ(CvTransformMirror(m, &on, &up), 0u);  // the plane z = 1
  expect_point(map(m, {1, 2, 3}), 1, 2, -1);
  EXPECT_EQ(CvTransformIsReflective(m), CV_TRUE);

  CtTransform s = CvTransformCreate();
  EXPECT_EQ(CvTransformScale(s, 1, 0, 1), CV_STATUS_ERROR_ARGUMENT);
  ASSERT_EQ(CvTransformScale(s, -1, 2, 3), 0u);
  EXPECT_EQ(CvTransformIsReflective(s), CV_TRUE);

  CtTransform a = CvTransformCreate();
  const CtDoubleVector x = {1, 0, 0}, y = {0, 1, 0}, flip = {0, 0, -1}, x2 = {2, 0, 0},
                       y2 = {0, 2, 0}, z2 = {0, 0, 2};
  EXPECT_EQ(CvTransformRotateMatrix(a, &x2, &y2, &z2), CV_STATUS_ERROR_ARGUMENT);
  ASSERT_EQ(CvTransformRotateMatrix(a, &x, &y, &flip), 0u);
  EXPECT_EQ(CvTransformIsReflective(a), CV_TRUE);
  expect_point(map(a, {1, 2, 3}), 1, 2, -3);
  EXPECT_EQ(CvTransformTranslate(nullptr, &x), CV_STATUS_ERROR_ARGUMENT);
  CvTransformDestroy(m);
  CvTransformDestroy(s);
  CvTransformDestroy(a);
}

// Planes map with the inverse transpose: the plane z = 0 moved up by 2 is
// z - 2 = 0; points of the moved plane satisfy the mapped equation.
TEST_F(XfCompose, PlanesFollowThePoints) {
  CtTransform t = CvTransformCreate();
  const CtDoubleVector shift = {0, 0, 2}, axis = {1, 0, 0};
  const CtDoublePoint origin = {0, 0, 0};
  ASSERT_EQ(CvTransformScale(t, 1, 2, 1), 0u);
  ASSERT_EQ(CvTransformRotateAxis(t, &origin, &axis, 30.0), 0u);
  ASSERT_EQ(CvTransformTranslate(t, &shift), 0u);
  const CtPoint p = {0, 0, 0};
  const CtVector n = {0, 1, 1};  // plane y + z = 0
  CtHPoint plane;
  ASSERT_EQ(CvTransformPlane(&plane, &p, &n, t), 0u);
  const CtPoint on_plane[] = {{0, 1, -1}, {5, -2, 2}, {1, 0, 0}};
  for (const CtPoint &q : on_plane) {
    CtPoint m = map(t, q);
    EXPECT_NEAR(plane.x * m.x + plane.y * m.y + plane.z * m.z + plane.w, 0, 1e-5);
  }
  CvTransformDestroy(t);
}

// A copy is a record of its own that outlives the original.
TEST_F(XfCompose, CopiesOutliveTheOriginal) {
  CtTransform t = CvTransformCreate();
  const CtDoubleVector shift = {1, 2, 3};
  CvTransformTranslate(t, &shift);
  CtTransform c = CvTransformCopy(t);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(CvTransformDestroy(t), 0u);
  expect_point(map(c, {0, 0, 0}), 1, 2, 3);
  EXPECT_EQ(CvTransformDestroy(c), 0u);
  EXPECT_EQ(CvTransformDestroy(nullptr), 0u);
  EXPECT_EQ(CvTransformCopy(nullptr), nullptr);
}

}  // namespace

namespace {

// Infinite and NaN arguments are refused and leave the transform as it was.
TEST_F(XfCompose, NonFiniteArgumentsAreRefused) {
  const double nan = NAN, inf = INFINITY;
  CtTransform t = CvTransformCreate();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(CvTransformScale(t, 2, 2, 2), 0u);
  CtMatrix before;
  ASSERT_EQ(CvTransformGetMatrix(t, before), 0u);
  const CtDoubleVector bad_offset = {nan, 0, 0}, axis = {0, 0, 1};
  const CtDoublePoint origin = {0, 0, 0}, bad_point = {0, inf, 0};
  EXPECT_EQ(CvTransformTranslate(t, &bad_offset), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvTransformScale(t, 1, inf, 1), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvTransformRotateAxis(t, &origin, &axis, nan), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvTransformRotateAxis(t, &bad_point, &axis, 30), CV_STATUS_ERROR_ARGUMENT);
  CtMatrix after;
  ASSERT_EQ(CvTransformGetMatrix(t, after), 0u);
  for (int i = 0; i < 16; i++) EXPECT_EQ(after[i], before[i]) << i;
  CvTransformDestroy(t);

  CtMatrix m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, nan, 0, 0, 1};
  EXPECT_EQ(CvTransformDefine(m), nullptr);
}

} // namespace
