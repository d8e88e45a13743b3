// Cubic interpolation: the curve passes through every data point at its
// knot, has the given end derivatives, and degenerate data never divides by
// zero.
#include <gtest/gtest.h>

#include <cmath>

#include "curve_test_support.h"
#include "model/curves/InterpolateNurbsCurve.h"

namespace {

using curvetest::At;
using curvetest::Dist;

// Interpolates a list of points and checks the returned curve at the knot of each data point and
// its first derivative at both ends. The tests feed it several point counts and all three
// parameter modes, then look separately at two points, a closed circle and degenerate data. A
// successful call hands over a curve that the caller must delete, while the refused calls leave
// the pointer null.
void ExpectInterpolates(const std::vector<tuple_3d>& Q, const tuple_3d& D0, const tuple_3d& DN,
                        int32_t mode) {
  const int32_t N = static_cast<int32_t>(Q.size());
  VCNurbsCurve* raw = nullptr;
  ASSERT_EQ(InterpolateNurbsCurve(Q.data(), N, D0, DN, mode, &raw), kCurveOk);
  std::unique_ptr<VCNurbsCurve> c(raw);
  ASSERT_EQ(c->GetControlPointCount(), N + 2);
  // The two end derivatives add two points to the N given ones, and a cubic with N + 2 points has
  // N + 6 knots.
  ASSERT_EQ(c->knots->count, N + 6);
  const double* U = c->knots->values;
  for (int32_t i = 0; i < N; ++i) {
    // After the four start knots, point i belongs to knot 3 + i. The ends are written out as
    // exactly 0 and 1.
    const double u = i == 0 ? 0.0 : (i == N - 1 ? 1.0 : U[3 + i]);
    EXPECT_NEAR(Dist(At(*c, u), Q[i].x, Q[i].y, Q[i].z), 0.0, 2e-5) << "N " << N << " i " << i;
  }
  // Order 1 fills two entries: the point in D[0] and the first derivative in D[1].
  KVector3D D[2];
  ASSERT_EQ(c->Derivatives(0.0, true, 1, D), kCurveOk);
  EXPECT_NEAR(D[1].x, D0.x, 1e-4);
  EXPECT_NEAR(D[1].y, D0.y, 1e-4);
  EXPECT_NEAR(D[1].z, D0.z, 1e-4);
  ASSERT_EQ(c->Derivatives(1.0, true, 1, D), kCurveOk);
  EXPECT_NEAR(D[1].x, DN.x, 1e-4);
  EXPECT_NEAR(D[1].y, DN.y, 1e-4);
  EXPECT_NEAR(D[1].z, DN.z, 1e-4);
}

TEST(InterpolateTest, PassesThroughEverySampleWithTheEndTangents) {
  // Two points leave no interior knot and three leave one, the smallest cases for the solver.
  for (int32_t N : {2, 3, 4, 7, 20}) {
    std::vector<tuple_3d> Q;
    for (int32_t i = 0; i < N; ++i) {
      // The quadratic term widens the steps as i grows, so from three points on the chords differ
      // and the three modes do not share the same knots.
      const double x = 3.0 * i / (N - 1) + 0.1 * i * i;
      Q.emplace_back(x, std::sin(x), 0.2 * x, 1);
    }
    for (int32_t mode : {kParamUniform, kParamChordLength, kParamCentripetal})
      ExpectInterpolates(Q, tuple_3d(1, 2, 0.5, 1), tuple_3d(2, -1, 0, 1), mode);
  }
}

TEST(InterpolateTest, TwoPointsGiveTheBezierWithTheseTangents) {
  const tuple_3d Q[2] = {tuple_3d(0, 0, 0, 1), tuple_3d(3, 0, 0, 1)};
  VCNurbsCurve* raw = nullptr;
  ASSERT_EQ(InterpolateNurbsCurve(Q, 2, tuple_3d(0, 3, 0, 1), tuple_3d(0, -6, 0, 1), 1, &raw),
            kCurveOk);
  std::unique_ptr<VCNurbsCurve> c(raw);
  // A cubic Bezier starts with derivative 3 * (P1 - P0), so P1 = (0,0) + (0,3) / 3 = (0,1). At the
  // other end P2 = (3,0) - (0,-6) / 3 = (3,2).
  EXPECT_POINT4(c->GetControlPointValue(1), 0, 1, 0, 1, 1e-6);
  EXPECT_POINT4(c->GetControlPointValue(2), 3, 2, 0, 1, 1e-6);
  EXPECT_EQ(c->closed, 0);
}

TEST(InterpolateTest, EqualChordsOnACircleGiveUniformKnotsAndAClosedCurve) {
  std::vector<tuple_3d> Q;
  const int32_t N = 20;
  for (int32_t i = 0; i < N; ++i) {
    const double a = 2 * M_PI * i / (N - 1);
    Q.emplace_back(std::cos(a), std::sin(a), 0, 1);
  }
  // sin(2 * pi) does not come out as exactly 0, so the first point is copied to make the ends
  // coincide.
  Q.back() = Q.front();
  for (int32_t mode : {kParamChordLength, kParamCentripetal}) {
    VCNurbsCurve* raw = nullptr;
    ASSERT_EQ(InterpolateNurbsCurve(Q.data(), N, tuple_3d(0, 6, 0, 1), tuple_3d(0, 6, 0, 1), mode,
                                    &raw),
              kCurveOk);
    std::unique_ptr<VCNurbsCurve> c(raw);
    // 20 points have 19 equal chords, so chord length and centripetal spacing both put interior
    // knot i at i / 19.
    for (int32_t i = 1; i <= N - 2; ++i)
      EXPECT_NEAR(c->knots->values[3 + i], double(i) / (N - 1), 1e-6);
    EXPECT_EQ(c->closed, 1);
  }
}

TEST(InterpolateTest, DegenerateDataIsAnsweredWithCodes) {
  // All points in one place: no chord length to share, so uniform knots.
  std::vector<tuple_3d> same(5, tuple_3d(1, 1, 1, 1));
  VCNurbsCurve* raw = nullptr;
  ASSERT_EQ(InterpolateNurbsCurve(same.data(), 5, tuple_3d(0, 0, 0, 1), tuple_3d(0, 0, 0, 1),
                                  kParamChordLength, &raw),
            kCurveOk);
  std::unique_ptr<VCNurbsCurve> c(raw);
  for (int32_t i = 1; i <= 3; ++i) EXPECT_NEAR(c->knots->values[3 + i], i / 4.0, 1e-12);
  // With zero end derivatives nothing pulls the curve away, so it stays on the one point
  // throughout.
  for (int k = 0; k <= 10; ++k) EXPECT_NEAR(Dist(At(*c, k / 10.0), 1, 1, 1), 0.0, 1e-6);

  // c owns the earlier curve by now; raw has to be null again for the checks below to show that a
  // refused call returns nothing.
  raw = nullptr;
  EXPECT_EQ(InterpolateNurbsCurve(same.data(), 1, tuple_3d(), tuple_3d(), 0, &raw),
            kCurveBadCount);
  EXPECT_EQ(InterpolateNurbsCurve(same.data(), 0, tuple_3d(), tuple_3d(), 0, &raw),
            kCurveBadCount);
  EXPECT_EQ(raw, nullptr);
  // Neighbours in one place under chord length share a knot: no solution.
  std::vector<tuple_3d> twins = {tuple_3d(0, 0, 0, 1), tuple_3d(1, 0, 0, 1), tuple_3d(1, 0, 0, 1),
                                 tuple_3d(1, 0, 0, 1), tuple_3d(2, 0, 0, 1)};
  // The chords are 1, 0, 0 and 1, which puts the three middle points all at parameter 0.5. Which
  // code comes back is left open; only success is ruled out.
  const int32_t code = InterpolateNurbsCurve(twins.data(), 5, tuple_3d(1, 0, 0, 1),
                                             tuple_3d(1, 0, 0, 1), kParamChordLength, &raw);
  EXPECT_NE(code, kCurveOk);
  EXPECT_EQ(raw, nullptr);
}

}  // namespace
