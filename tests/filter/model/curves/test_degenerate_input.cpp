// Random curves with repeated knots, coincident points and odd weights run
// through every operation: each must end (no hang), stay inside its arrays
// (the sanitizer build checks that) and answer either success with finite
// results or one of the curve codes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "curve_test_support.h"
#include "model/curves/InterpolateNurbsCurve.h"

namespace {

// Generates 600 random curves and sends each one that Set accepts through length, sampling,
// decomposition, sub-curve, derivative and knot removal calls, then interpolates its points. Codes
// are checked for range only, since either success or refusal is acceptable. Finite results are
// required of the length and of the interpolated curve.
bool Finite(const tuple_3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Relies on kCurveOk and kCurveBadSplit being the lowest and highest codes; a code added beyond
// them would fail here.
void ExpectCode(int32_t code) {
  EXPECT_GE(code, kCurveOk);
  EXPECT_LE(code, kCurveBadSplit);
}

TEST(DegenerateInputTest, EveryOperationEndsWithAResultOrACode) {
  // The fixed seed makes a failing curve come up again on the next run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-3, 3);
  std::uniform_int_distribution<int> pick(0, 5);
  int built = 0;
  for (int iter = 0; iter < 600; ++iter) {
    // Degree 1 to 4, with between p + 1 and p + 6 points.
    const int p = 1 + pick(rng) % 4, n = p + 1 + pick(rng);
    std::vector<KVector3D> pts;
    for (int i = 0; i < n; ++i)
      pts.emplace_back(coord(rng), coord(rng), pick(rng) == 0 ? 0 : coord(rng),
                       pick(rng) == 0 ? 0.5f + pick(rng) : 1.0f);
    // About one curve in six has all its points, weights included, in one place.
    if (pick(rng) == 0)
      for (auto& q : pts) q = pts[0];
    std::vector<double> U(n + p + 1);
    for (int i = 0; i <= p; ++i) U[i] = 0, U[n + i] = 1;
    double u = 0;
    for (int i = p + 1; i < n; ++i) {
      // Each step covers 30% of what is left (0.3, 0.51, 0.657), so u never reaches the end knot
      // 1.
      if (pick(rng) > 1) u += (1 - u) * 0.3;
      U[i] = u;  // often repeated, sometimes equal to the start
    }
    VCNurbsCurve c;
    const int32_t setCode = c.Set(p, n, pts.data(), n + p + 1, U.data(), 0);
    ExpectCode(setCode);
    if (setCode) continue;
    ++built;
    EXPECT_TRUE(std::isfinite(c.ComputeLength()));
    KVector3D a, b, e, f;
    c.FrameAtLength(c.length * 0.5f, a, b, e, f);
    c.TangentAtLength(c.length * 0.99f, a);
    float d2;
    double pu;
    const int32_t nearCode = c.NearestSample(0, 0, 0, d2, pu);
    ExpectCode(nearCode);
    int32_t nb;
    KVector3D** table = nullptr;
    const int32_t decCode = c.Decompose(nb, table);
    ExpectCode(decCode);
    if (!decCode) FreeKVectorTable(table);
    double len;
    ExpectCode(c.CurveLength(0, 0, 1e-3, len));
    int32_t code;
    delete c.SubCurve(0.2, 0.7, code);
    ExpectCode(code);
    KVector3D D[4];
    ExpectCode(c.Derivatives(0.3, true, 3, D));
    ExpectCode(c.FrameAt(0.5, true, a, b, e, f));
    // Removal changes the curve, so it comes after the other operations, and Check confirms that
    // what remains is consistent.
    ExpectCode(c.RemoveKnots(0.5f));
    EXPECT_EQ(c.Check(), kCurveOk);
    std::vector<tuple_3d> Q;
    for (auto& q : pts) Q.emplace_back(q.x / q.w, q.y / q.w, q.z / q.w, 1);
    VCNurbsCurve* out = nullptr;
    const int32_t interpCode = InterpolateNurbsCurve(
        Q.data(), n, tuple_3d(1, 0, 0, 1), tuple_3d(0, 1, 0, 1), pick(rng) % 3, &out);
    ExpectCode(interpCode);
    if (!interpCode) {
      for (int k = 0; k <= 4; ++k) EXPECT_TRUE(Finite(curvetest::At(*out, k / 4.0)));
    }
    delete out;
  }
  // Guards against a run in which nearly all curves are refused and the loop tests nothing.
  EXPECT_GT(built, 100);
}

}  // namespace
