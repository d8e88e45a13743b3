// Bezier pieces: de Casteljau splitting, extraction, the adaptive length,
// degree elevation (by one and by two) and the handles.
#include <gtest/gtest.h>

#include <cmath>

#include "curve_test_support.h"
#include "model/curves/BezierRoutines.h"
#include "model/curves/VBezierCurve.h"

namespace {

// Checks the free Bezier routines, then VBezierCurve and VBezierHandle, against values worked out
// by hand. Splitting and extraction share this arch-shaped cubic, and the routines write their
// results into arrays of the test, which are compared as homogeneous points. The last test ties a
// curve, a handle and loose points together and follows one move through all of them.
const KVector3D kP[4] = {KVector3D(0, 0, 0, 1), KVector3D(1, 2, 0, 1), KVector3D(3, 2, 0, 1),
                         KVector3D(4, 0, 0, 1)};

TEST(BezierTest, SplitAtHalfByHand) {
  KVector3D left[4], right[4];
  ASSERT_EQ(SplitBezier(3, kP, 0.5, left, right), kCurveOk);
  // Repeated midpoints of kP: (0.5,1), (2,2), (3.5,1), then (1.25,1.5), (2.75,1.5), then (2,1.5).
  // The left piece takes the first point of each round and the right piece the last, so both hold
  // (2,1.5).
  const double L[4][2] = {{0, 0}, {0.5, 1}, {1.25, 1.5}, {2, 1.5}};
  const double R[4][2] = {{2, 1.5}, {2.75, 1.5}, {3.5, 1}, {4, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_POINT4(left[i], L[i][0], L[i][1], 0, 1, 1e-6);
    EXPECT_POINT4(right[i], R[i][0], R[i][1], 0, 1, 1e-6);
  }
  // A parameter this near 0 counts as the end itself: the left piece collapses onto the first
  // point and the right one is kP unchanged. The zero tolerance needs this, since plain blending
  // would leave left[1].x at 1e-13.
  ASSERT_EQ(SplitBezier(3, kP, 1e-13, left, right), kCurveOk);
  for (int i = 0; i < 4; ++i) {
    EXPECT_POINT4(left[i], 0, 0, 0, 1, 0);
    EXPECT_POINT4(right[i], kP[i].x, kP[i].y, 0, 1, 0);
  }
  // NaN has to be refused as well, although it compares false with both limits.
  for (double t : {1.5, -0.1, double(NAN)}) EXPECT_EQ(SplitBezier(3, kP, t, left, right), kCurveBadSplit);
  EXPECT_EQ(SplitBezier(3, nullptr, 0.5, left, right), kCurveBadSplit);
}

TEST(BezierTest, ExtractedSegmentMatchesTheCurve) {
  KVector3D piece[4];
  ASSERT_EQ(ExtractBezierSegment(3, kP, 0.25, 0.75, piece), kCurveOk);
  // Ends of the piece are the curve at 0.25 and 0.75 (Bernstein form).
  auto B = [](double t, int c) {
    // c picks the coordinate, 0 for x and 1 for y. The weights of kP are all 1, so no division is
    // needed. At t = 0.25 this gives x = 0.90625 and y = 1.125.
    const double s = 1 - t;
    const double v[4] = {c ? kP[0].y : kP[0].x, c ? kP[1].y : kP[1].x, c ? kP[2].y : kP[2].x,
                         c ? kP[3].y : kP[3].x};
    return s * s * s * v[0] + 3 * s * s * t * v[1] + 3 * s * t * t * v[2] + t * t * t * v[3];
  };
  EXPECT_NEAR(piece[0].x, B(0.25, 0), 1e-6);
  EXPECT_NEAR(piece[0].y, B(0.25, 1), 1e-6);
  EXPECT_NEAR(piece[3].x, B(0.75, 0), 1e-6);
  EXPECT_NEAR(piece[3].y, B(0.75, 1), 1e-6);
  // The order is right here, but a range only 0.00005 wide is refused; the next call has a wide
  // enough range with its ends reversed.
  EXPECT_EQ(ExtractBezierSegment(3, kP, 0.99995, 1.0, piece), kCurveBadSplit);
  EXPECT_EQ(ExtractBezierSegment(3, kP, 0.6, 0.4, piece), kCurveBadSplit);
}

TEST(BezierTest, LengthOfLineAndQuarterCircle) {
  // The uneven spacing varies the speed along the line, yet the points never turn back, so the
  // length is just the distance 6 between the ends.
  const KVector3D line[4] = {KVector3D(0, 0, 0, 1), KVector3D(1, 0, 0, 1), KVector3D(2, 0, 0, 1),
                             KVector3D(6, 0, 0, 1)};
  double len = 0;
  ASSERT_EQ(BezierLength(3, line, 1e-6, len), kCurveOk);
  EXPECT_NEAR(len, 6.0, 1e-6);
  const float w = std::sqrt(0.5f);
  // The middle point is stored multiplied by its weight: (3w, 3w, w) stands for the corner (3,3),
  // which with w = sqrt(0.5) gives an exact arc of radius 3 and length 3 * pi / 2.
  const KVector3D quarter[3] = {KVector3D(3, 0, 0, 1), KVector3D(3 * w, 3 * w, 0, w),
                                KVector3D(0, 3, 0, 1)};
  double previous = 0;
  for (double tol : {1e-2, 1e-4, 1e-6}) {
    ASSERT_EQ(BezierLength(2, quarter, tol, len), kCurveOk);
    // The fixed 1e-5 leaves room for float control points, which matters once 10 * tol is just as
    // small.
    EXPECT_NEAR(len, 3 * M_PI / 2, 10 * tol + 1e-5) << tol;
    previous = len;
  }
  EXPECT_NEAR(previous, 3 * M_PI / 2, 1e-4);
  // A tolerance that can never be met is refused rather than chased.
  EXPECT_EQ(BezierLength(2, quarter, 0.0, len), kCurveBadParameter);
  EXPECT_EQ(BezierLength(2, quarter, -1.0, len), kCurveBadParameter);
}

TEST(BezierTest, DegreeElevation) {
  const KVector3D seg[2] = {KVector3D(0, 0, 0, 1), KVector3D(3, 0, 0, 1)};
  KVector3D out[4];
  // Raising a line by two degrees spaces its four points evenly, here at x = 0, 1, 2 and 3.
  ASSERT_EQ(ElevateBezierDegree(1, 2, seg, out), kCurveOk);
  for (int i = 0; i < 4; ++i) EXPECT_POINT4(out[i], i, 0, 0, 1, 1e-6);
  // Elevation blends x and w alike: out[1] is 2/3 of the first point plus 1/3 of the second, so x
  // = 2 and w = 4/3.
  const KVector3D weighted[2] = {KVector3D(0, 0, 0, 1), KVector3D(6, 0, 0, 2)};
  ASSERT_EQ(ElevateBezierDegree(1, 2, weighted, out), kCurveOk);
  EXPECT_POINT4(out[1], 2, 0, 0, 4.0 / 3, 1e-6);
  EXPECT_POINT4(out[2], 4, 0, 0, 5.0 / 3, 1e-6);
  // By one degree (as the ellipse pieces are raised): the quadratic
  // (A, B, C) becomes (A, (A + 2B)/3, (2B + C)/3, C), and the curve is kept.
  const KVector3D quad[3] = {KVector3D(0, 0, 0, 1), KVector3D(3, 3, 0, 1), KVector3D(6, 0, 0, 1)};
  ASSERT_EQ(ElevateBezierDegree(2, 1, quad, out), kCurveOk);
  EXPECT_POINT4(out[0], 0, 0, 0, 1, 1e-6);
  EXPECT_POINT4(out[1], 2, 2, 0, 1, 1e-6);
  EXPECT_POINT4(out[2], 4, 2, 0, 1, 1e-6);
  EXPECT_POINT4(out[3], 6, 0, 0, 1, 1e-6);
  KVector3D same[3];
  // Raising by zero degrees is a plain copy, hence the zero tolerance below.
  ASSERT_EQ(ElevateBezierDegree(2, 0, quad, same), kCurveOk);
  EXPECT_POINT4(same[1], 3, 3, 0, 1, 0);
  EXPECT_EQ(ElevateBezierDegree(2, -1, quad, same), kCurveBadParameter);
}

TEST(BezierTest, CurvesAndHandles) {
  VBezierCurve c;
  EXPECT_EQ(c.runMark, kRunUnmarked);
  int32_t error = 0;
  auto* three = new VCurveCtrlPoints(error, 3, kP);
  // A cubic needs four points, so three are refused. A refused set stays with the caller, which is
  // why it is deleted here while the accepted one below is not.
  EXPECT_EQ(c.SetBezier(3, three, 0), kCurveKnotCountMismatch);
  EXPECT_EQ(c.SetBezier(0, three, 0), kCurveBadDegree);
  delete three;
  auto* four = new VCurveCtrlPoints(error, 4, kP);
  ASSERT_EQ(c.SetBezier(3, four, 0), kCurveOk);
  EXPECT_EQ(c.Check(), kCurveOk);
  // Indices 3 and 4 are where the four zeros end and the four ones begin.
  EXPECT_EQ(c.knots->values[3], 0.0);
  EXPECT_EQ(c.knots->values[4], 1.0);

  KVector3D anchor(2, 4, 6, 2), in(0, 0, 0, 1), out(2, 2, 2, 2), mirror;
  VBezierHandle h;
  EXPECT_EQ(h.Set(&anchor, &in, nullptr, nullptr, nullptr), kCurveHandleMissing);
  ASSERT_EQ(h.Set(&anchor, &in, &out, &c, &mirror), kCurveOk);
  // Built before the move, because the last check expects the curve to hold no drawing data
  // afterwards.
  c.BuildDrawingData(0.01);
  h.MoveTo(KVector3D(2, 2, 3, 1));  // Cartesian anchor (1,2,3) moves by (1,0,0)
  EXPECT_POINT4(anchor, 4, 4, 6, 2, 1e-6);
  EXPECT_POINT4(in, 1, 0, 0, 1, 1e-6);
  // The Cartesian shift is multiplied by each point's own weight: out has w = 2, so its x grows by
  // 2, while in has w = 1 and grows by 1.
  EXPECT_POINT4(out, 4, 2, 2, 2, 1e-6);
  EXPECT_POINT4(mirror, 4, 4, 6, 2, 1e-6);
  EXPECT_EQ(c.drawingData, nullptr);
}

}  // namespace
