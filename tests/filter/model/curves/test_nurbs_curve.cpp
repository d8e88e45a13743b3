// VCNurbsCurve: construction errors, control-point changes, evaluation of a
// rational circle, derivatives against finite differences and the frame.
#include <gtest/gtest.h>

#include <cmath>

#include "curve_test_support.h"

namespace {

using curvetest::At;
using curvetest::Dist;
using curvetest::MakeCurve;

// The unit circle as nine rational quadratic control points.
std::unique_ptr<VCNurbsCurve> UnitCircle() {
  // The points are homogeneous, with x, y and z already multiplied by the weight. (w, w, 0, w)
  // thus stands for the corner (1, 1), and w = cos 45 degrees is the weight that turns each
  // quadratic quarter into an exact arc.
  const float w = std::sqrt(0.5f);
  return MakeCurve(2,
                   {KVector3D(1, 0, 0, 1), KVector3D(w, w, 0, w), KVector3D(0, 1, 0, 1),
                    KVector3D(-w, w, 0, w), KVector3D(-1, 0, 0, 1), KVector3D(-w, -w, 0, w),
                    KVector3D(0, -1, 0, 1), KVector3D(w, -w, 0, w), KVector3D(1, 0, 0, 1)},
                   {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, 1);
}

std::unique_ptr<VCNurbsCurve> PlainCubic() {
  // One inner knot at 0.4 gives two spans, and 5 + 3 + 1 = 9 knots in all. The z values differ so
  // that the derivative test has a third coordinate to compare.
  return MakeCurve(3,
                   {KVector3D(0, 0, 0, 1), KVector3D(1, 2, 0, 1), KVector3D(3, 3, 1, 1),
                    KVector3D(4, 0, 2, 1), KVector3D(6, -1, 0, 1)},
                   {0, 0, 0, 0, 0.4, 1, 1, 1, 1});
}

TEST(NurbsCurveTest, BadInputGivesTheCurveCodesAndKeepsTheOldCurve) {
  auto c = PlainCubic();
  KVector3D pts[4];
  const double seven[7] = {0, 0, 0, 0, 1, 1, 1};
  const double eight[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  const double decreasing[8] = {0, 0, 0, 0.5, 0.2, 1, 1, 1};
  const double tooMany[8] = {0, 0, 0, 0, 0.5, 1, 1, 1};  // 0 four times for degree 2
  struct Case {
    // p, n and k are the degree, the point count and the knot count. Only the first case breaks k
    // = n + p + 1, with 7 knots where 4 + 3 + 1 = 8 are needed. The others keep that sum at 8, so
    // it is the degree or the knot values that get them refused.
    int32_t p, n, k;
    const double* knots;
    int32_t code;
  } cases[] = {
      {3, 4, 7, seven, kCurveKnotCountMismatch},
      {4, 3, 8, eight, kCurveBadDegree},  // degree too high for the points
      {5, 2, 8, eight, kCurveBadDegree},
      {0, 7, 8, eight, kCurveBadDegree},
      {2, 5, 8, decreasing, kCurveBadParameter},  // knots go backwards
      {2, 5, 8, tooMany, kCurveBadParameter},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(c->Set(t.p, t.n, pts, t.k, t.knots, 0), t.code) << t.p << " " << t.n;
    EXPECT_EQ(c->GetControlPointCount(), 5);  // the old curve stays
    EXPECT_EQ(c->Check(), kCurveOk);
  }
  // Too few points: no curve is left at all.
  EXPECT_EQ(c->Set(-1, 0, pts, 0, eight, 0), kCurveBadCount);
  EXPECT_EQ(c->GetControlPointCount(), 0);
  KVector3D p;
  EXPECT_EQ(c->GetControlPoint(0, p), kCurveBadCount);
  // The degree is reported first, even though both pointers are null as well.
  EXPECT_EQ(CheckCurve(0, nullptr, nullptr), kCurveBadDegree);
  VCNurbsCurve empty;
  EXPECT_EQ(empty.GetControlPoint(0, p), kCurveBadCount);
  tuple_3d out;
  // Only a failure is required of a curve that was never set; the exact code is left open.
  EXPECT_NE(empty.PointAt(0.5, true, out), kCurveOk);
}

TEST(NurbsCurveTest, RationalCircleHasRadiusOneEverywhere) {
  auto c = UnitCircle();
  // Steps of 1/200 land on both ends and on the joints 0.25, 0.5 and 0.75, where the evaluation
  // changes span.
  for (int k = 0; k <= 200; ++k) {
    const double u = k / 200.0;
    EXPECT_NEAR(Dist(At(*c, u), 0, 0, 0), 1.0, 2e-6) << u;
  }
  tuple_3d p;
  // Parameters outside the knot range are refused, not clamped to the nearer end.
  EXPECT_EQ(c->PointAt(1.1, true, p), kCurveBadParameter);
  EXPECT_EQ(c->PointAt(-0.1, true, p), kCurveBadParameter);
}

TEST(NurbsCurveTest, DerivativesMatchFiniteDifferences) {
  auto circle = UnitCircle();
  auto cubic = PlainCubic();
  for (VCNurbsCurve* c : {circle.get(), cubic.get()}) {
    // Each u lies more than h = 0.001 from the joints of both curves (0.25, 0.5, 0.75 and 0.4), so
    // u - h and u + h fall in the same span. A difference taken across a joint could mix two
    // polynomials.
    for (double u : {0.1, 0.3, 0.37, 0.6, 0.9}) {
      const double h = 1e-3;
      KVector3D D[3], Dm[3], Dp[3];
      ASSERT_EQ(c->Derivatives(u, true, 2, D), kCurveOk);
      ASSERT_EQ(c->Derivatives(u - h, true, 2, Dm), kCurveOk);
      ASSERT_EQ(c->Derivatives(u + h, true, 2, Dp), kCurveOk);
      // The first derivative is checked against differences of points, and the second against
      // differences of the first, so a fault in D[1] can show up in both.
      tuple_3d a = At(*c, u - h), b = At(*c, u + h), m = At(*c, u);
      EXPECT_NEAR(D[0].x, m.x, 1e-5);
      EXPECT_NEAR(D[0].y, m.y, 1e-5);
      // Rounding errors in the points are divided by 2h = 0.002, that is, magnified 500 times. The
      // tolerance therefore grows with the size of the derivative.
      const double scale = 1.0 + std::fabs(D[1].x) + std::fabs(D[1].y) + std::fabs(D[1].z);
      EXPECT_NEAR(D[1].x, (b.x - a.x) / (2 * h), 1e-3 * scale) << u;
      EXPECT_NEAR(D[1].y, (b.y - a.y) / (2 * h), 1e-3 * scale) << u;
      EXPECT_NEAR(D[1].z, (b.z - a.z) / (2 * h), 1e-3 * scale) << u;
      const double scale2 = 1.0 + std::fabs(D[2].x) + std::fabs(D[2].y);
      EXPECT_NEAR(D[2].x, (Dp[1].x - Dm[1].x) / (2 * h), 1e-2 * scale2) << u;
      EXPECT_NEAR(D[2].y, (Dp[1].y - Dm[1].y) / (2 * h), 1e-2 * scale2) << u;
      EXPECT_NEAR(D[1].w, 0.0, 1e-5);  // the derivative of the constant 1
    }
  }
}

TEST(NurbsCurveTest, FrameOnTheCircleAndOnALine) {
  auto c = UnitCircle();
  KVector3D point, t, n, b;
  // 0.125 is the middle of the first quarter, the point at 45 degrees.
  ASSERT_EQ(c->FrameAt(0.125, true, point, t, n, b), kCurveOk);
  const double r = Dist(point, 0, 0, 0);
  EXPECT_NEAR(r, 1.0, 1e-5);
  EXPECT_NEAR(n.x, -point.x, 1e-4);  // the normal points to the centre
  EXPECT_NEAR(n.y, -point.y, 1e-4);
  EXPECT_NEAR(t.x * point.x + t.y * point.y, 0.0, 1e-5);
  EXPECT_NEAR(b.z, 1.0, 1e-5);  // counter-clockwise in the x-y plane
  auto line = MakeCurve(1, {KVector3D(0, 0, 0, 1), KVector3D(10, 0, 0, 1)}, {0, 0, 1, 1});
  // A line has no curvature to give a normal, so a fixed one is expected: z for a tangent along x.
  // The binormal is t x n = (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
  ASSERT_EQ(line->FrameAt(0.5, true, point, t, n, b), kCurveOk);
  EXPECT_POINT4(t, 1, 0, 0, 1, 1e-6);
  EXPECT_POINT4(n, 0, 0, 1, 1, 1e-6);
  EXPECT_POINT4(b, 0, -1, 0, 1, 1e-6);
}

TEST(NurbsCurveTest, ControlPointChanges) {
  auto closed = UnitCircle();
  // On a closed curve the first and last points are the same place, so writing point 0 must write
  // point 8 too, or the outline would open. The open curve below keeps its last point.
  ASSERT_EQ(closed->SetControlPoint(0, KVector3D(2, 0, 0, 1)), kCurveOk);
  EXPECT_POINT4(closed->GetControlPointValue(8), 2, 0, 0, 1, 0);
  auto open = PlainCubic();
  ASSERT_EQ(open->SetControlPoint(0, KVector3D(2, 0, 0, 1)), kCurveOk);
  EXPECT_POINT4(open->GetControlPointValue(4), 6, -1, 0, 1, 0);
  ASSERT_EQ(open->SetControlPoint(1, KVector3D(2, 4, 6, 2)), kCurveOk);
  // The shift is in real space, so it is multiplied by the weight before it is added: x goes from
  // 2 to 2 + 1 * 2 = 4. Translate does the same to y below, 4 + 1 * 2 = 6.
  ASSERT_EQ(open->MoveControlPoint(1, vector_3d(1, 0, 0, 1)), kCurveOk);
  EXPECT_POINT4(open->GetControlPointValue(1), 4, 4, 6, 2, 0);
  // Five points have the indices 0 to 4, so 5 is the first one out of range.
  EXPECT_EQ(open->MoveControlPoint(5, vector_3d(1, 0, 0, 1)), kCurveBadCount);
  open->Translate(vector_3d(0, 1, 0, 1));
  EXPECT_POINT4(open->GetControlPointValue(1), 4, 6, 6, 2, 0);
  open->ComputeLength();
  // The drawing data is built first so that the next Translate has something to discard. A pointer
  // to it must not be kept across a change of the curve.
  ASSERT_EQ(open->BuildDrawingData(0.01), kCurveOk);
  ASSERT_NE(open->drawingData, nullptr);
  open->Translate(vector_3d(0, 1, 0, 1));
  EXPECT_EQ(open->drawingData, nullptr);  // derived data goes with a change
}

}  // namespace

#include "model/curves/VCurveSegment.h"

namespace {

TEST(NurbsCurveTest, SegmentTestoidPassesOnlyForwardSegments) {
  VCNurbsCurve curve;
  VCurveSegmentTestoid test;
  VCurveSegment forward, empty;
  forward.start = 0.2, forward.end = 0.5;
  // Equal ends are the boundary case: a segment of no extent does not pass.
  empty.start = empty.end = 0.5;
  // The curve travels as the list's generic argument, so the compiler cannot check that its type
  // is the one the test object expects.
  EXPECT_TRUE(test(&forward, reinterpret_cast<KListArgument>(&curve)));
  EXPECT_FALSE(test(&empty, reinterpret_cast<KListArgument>(&curve)));
}

}  // namespace
