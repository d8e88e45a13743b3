// Bezier decomposition, sub-curves and knot refinement: each must describe
// the same curve as the original, which is checked by evaluating both.
#include <gtest/gtest.h>

#include "curve_test_support.h"
#include "model/curves/BezierRoutines.h"

namespace {

using curvetest::At;
using curvetest::Dist;
using curvetest::MakeCurve;

// Evaluates the Bezier piece by de Casteljau on its own points.
tuple_3d BezierPoint(int32_t p, const KVector3D* P, double t) {
  // All four homogeneous coordinates are blended alike and the division by w comes once, at the
  // end; dividing earlier would give a wrong point for unequal weights.
  std::vector<double> x(p + 1), y(p + 1), z(p + 1), w(p + 1);
  for (int i = 0; i <= p; ++i) x[i] = P[i].x, y[i] = P[i].y, z[i] = P[i].z, w[i] = P[i].w;
  // Each round leaves one value fewer. Working in place is fine because i rises, so x[i + 1] still
  // holds the value of the previous round when x[i] is computed.
  for (int r = 1; r <= p; ++r)
    for (int i = 0; i <= p - r; ++i) {
      x[i] = (1 - t) * x[i] + t * x[i + 1];
      y[i] = (1 - t) * y[i] + t * y[i + 1];
      z[i] = (1 - t) * z[i] + t * z[i + 1];
      w[i] = (1 - t) * w[i] + t * w[i + 1];
    }
  return tuple_3d(x[0] / w[0], y[0] / w[0], z[0] / w[0], 1);
}

// Six points of degree 3 need 6 + 3 + 1 = 10 knots. The single knots at 0.3 and 0.6 make three
// spans, so decomposition has to insert knots here.
std::unique_ptr<VCNurbsCurve> CubicBSpline() {
  return MakeCurve(3,
                   {KVector3D(0, 0, 0, 1), KVector3D(1, 3, 0, 1), KVector3D(3, 4, 1, 1),
                    KVector3D(5, 1, 0, 1), KVector3D(7, 2, -1, 1), KVector3D(9, 0, 0, 1)},
                   {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1});
}

TEST(DecomposeTest, PiecesReproduceTheBSpline) {
  auto c = CubicBSpline();
  int32_t nb = 0;
  KVector3D** pieces = nullptr;
  ASSERT_EQ(c->Decompose(nb, pieces), kCurveOk);
  ASSERT_EQ(nb, 3);
  const double breaks[4] = {0, 0.3, 0.6, 1};
  for (int k = 0; k < nb; ++k)
    for (double t : {0.0, 0.25, 0.5, 0.8, 1.0}) {
      // Each piece runs over its own [0, 1], so t is mapped back to the curve's span: piece 1 at t
      // = 0.5 is compared with the curve at 0.45.
      tuple_3d expect = At(*c, breaks[k] + t * (breaks[k + 1] - breaks[k]));
      tuple_3d got = BezierPoint(3, pieces[k], t);
      EXPECT_NEAR(Dist(got, expect.x, expect.y, expect.z), 0.0, 1e-5) << k << " " << t;
    }
  // Decompose allocates the table and the caller releases it.
  FreeKVectorTable(pieces);
}

TEST(DecomposeTest, FullMultiplicityAndLinearCurvesNeedNoNewPoints) {
  // The third interior knot is off by 1e-13 and must count as equal to 0.5. The knot then has
  // multiplicity 3, the full degree, and the seven points already form two cubics.
  auto c = MakeCurve(3,
                     {KVector3D(0, 0, 0, 1), KVector3D(1, 1, 0, 1), KVector3D(2, 1, 0, 1),
                      KVector3D(3, 0, 0, 1), KVector3D(4, -1, 0, 1), KVector3D(5, -1, 0, 1),
                      KVector3D(6, 0, 0, 1)},
                     {0, 0, 0, 0, 0.5, 0.5, 0.5 + 1e-13, 1, 1, 1, 1});
  int32_t nb = 0;
  KVector3D** pieces = nullptr;
  ASSERT_EQ(c->Decompose(nb, pieces), kCurveOk);
  ASSERT_EQ(nb, 2);
  for (int i = 0; i < 4; ++i) {
    // The pieces share point 3: the first takes points 0 to 3 and the second 3 to 6. They are
    // copied rather than computed, so the tolerance is zero.
    EXPECT_POINT4(pieces[0][i], i, c->GetControlPointValue(i).y, 0, 1, 0);
    EXPECT_POINT4(pieces[1][i], 3 + i, c->GetControlPointValue(3 + i).y, 0, 1, 0);
  }
  FreeKVectorTable(pieces);

  // A joint of full multiplicity (two pieces side by side) splits as it is.
  auto joined = MakeCurve(3,
                          {KVector3D(0, 0, 0, 1), KVector3D(1, 1, 0, 1), KVector3D(2, 1, 0, 1),
                           KVector3D(3, 0, 0, 1), KVector3D(3, 0, 0, 1), KVector3D(4, -1, 0, 1),
                           KVector3D(5, -1, 0, 1), KVector3D(6, 0, 0, 1)},
                          {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2});
  ASSERT_EQ(joined->Decompose(nb, pieces), kCurveOk);
  ASSERT_EQ(nb, 2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pieces[0][i].x, joined->GetControlPointValue(i).x);
    // With a fourfold knot the joint is stored twice, so the second piece starts at point 4 and
    // not at 3.
    EXPECT_EQ(pieces[1][i].x, joined->GetControlPointValue(4 + i).x);
  }
  FreeKVectorTable(pieces);

  // At degree 1 a single interior knot already has full multiplicity, so each piece is one edge of
  // the polygon.
  auto poly = MakeCurve(1, {KVector3D(0, 0, 0, 1), KVector3D(1, 2, 0, 1), KVector3D(3, 2, 0, 1)},
                        {0, 0, 0.5, 1, 1});
  ASSERT_EQ(poly->Decompose(nb, pieces), kCurveOk);
  ASSERT_EQ(nb, 2);
  EXPECT_POINT4(pieces[0][1], 1, 2, 0, 1, 0);
  EXPECT_POINT4(pieces[1][0], 1, 2, 0, 1, 0);
  EXPECT_POINT4(pieces[1][1], 3, 2, 0, 1, 0);
  FreeKVectorTable(pieces);
}

TEST(DecomposeTest, SubCurveAndRefinementKeepTheShape) {
  auto c = CubicBSpline();
  // The ranges cover cuts inside different spans, reversed ends, cuts exactly on knots, a cut
  // within one span, the whole curve and a range touching the end.
  struct Range {
    double a, b;
  } ranges[] = {{0.1, 0.8}, {0.8, 0.1}, {0.3, 0.6}, {0.35, 0.5}, {0, 1}, {0.6, 1}};
  for (const auto& r : ranges) {
    int32_t code = -1;
    // The caller owns the returned curve, so it goes straight into a unique_ptr.
    std::unique_ptr<VCNurbsCurve> sub(c->SubCurve(r.a, r.b, code));
    ASSERT_EQ(code, kCurveOk) << r.a << " " << r.b;
    ASSERT_NE(sub, nullptr);
    // Reversed ends select the same range without turning the curve round: its knots still rise
    // from the smaller value to the larger.
    const double lo = std::min(r.a, r.b), hi = std::max(r.a, r.b);
    double u0, u1;
    sub->GetKnotRange(u0, u1);
    EXPECT_DOUBLE_EQ(u0, lo);
    EXPECT_DOUBLE_EQ(u1, hi);
    for (int k = 0; k <= 10; ++k) {
      const double u = lo + (hi - lo) * k / 10;
      // The sub-curve keeps the original parameters, so both curves are evaluated at the same u
      // without mapping.
      tuple_3d e = At(*c, u), g = At(*sub, u);
      EXPECT_NEAR(Dist(g, e.x, e.y, e.z), 0.0, 1e-4) << r.a << " " << r.b << " u " << u;
    }
  }
  int32_t code = 0;
  // A range of no width, and one that leaves the curve's [0, 1], give a null pointer together with
  // a code.
  EXPECT_EQ(c->SubCurve(0.4, 0.4, code), nullptr);
  EXPECT_EQ(code, kCurveBadParameter);
  EXPECT_EQ(c->SubCurve(-0.5, 0.4, code), nullptr);
  EXPECT_EQ(code, kCurveBadParameter);

  auto refined = CubicBSpline();
  // 0.3 is already a knot, so inserting it raises its multiplicity to 2. Each inserted knot adds
  // one point, 6 + 3 = 9.
  const double X[3] = {0.2, 0.3, 0.75};
  ASSERT_EQ(refined->RefineKnots(X, 3), kCurveOk);
  EXPECT_EQ(refined->GetControlPointCount(), 9);
  for (int k = 0; k <= 20; ++k) {
    tuple_3d e = At(*c, k / 20.0), g = At(*refined, k / 20.0);
    EXPECT_NEAR(Dist(g, e.x, e.y, e.z), 0.0, 1e-4) << k;
  }
}

TEST(DecomposeTest, BezierCurveFromPointsIsClampedOnZeroOne) {
  KVector3D P[4] = {KVector3D(0, 0, 0, 1), KVector3D(1, 2, 0, 1), KVector3D(3, 2, 0, 1),
                    KVector3D(4, 0, 0, 1)};
  // The degree is one less than the number of points, so four give a cubic and a single point,
  // tried last, gives no curve.
  std::unique_ptr<VCNurbsCurve> c(BezierCurveFromPoints(4, P));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->degree, 3);
  EXPECT_NEAR(Dist(At(*c, 0), 0, 0, 0), 0, 1e-7);
  EXPECT_NEAR(Dist(At(*c, 1), 4, 0, 0), 0, 1e-7);
  EXPECT_NEAR(Dist(At(*c, 0.5), 2, 1.5, 0), 0, 1e-6);  // (P0 + 3P1 + 3P2 + P3) / 8
  EXPECT_EQ(BezierCurveFromPoints(1, P), nullptr);
}

}  // namespace
