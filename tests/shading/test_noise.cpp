// Noise, turbulence and colour splines against values worked from the
// tables' definition (rebuilt here from the kernel's generator) and from
// the spline's algebra.
#include <cmath>

#include "core/ss_rand.h"
#include "shading_fixture.h"

using namespace shtest;

namespace {

// The tables as their definition gives them.
struct Tables {
  float g[2048 + 4] = {};
  int p[512] = {};
  Tables() {
    ss_rand_seed(1);
    for (int r = 0; r < 512; r++) {
      double a = ss_rand_real(), b = ss_rand_real(), c = ss_rand_real(), d = ss_rand_real();
      double l = std::sqrt(a * a + b * b + c * c);
      g[4 * r] = (float)(a / l);
      g[4 * r + 1] = (float)(b / l);
      g[4 * r + 2] = (float)(c / l);
      g[4 * r + 3] = (float)d;
    }
    for (int i = 0; i < 512; i++) p[i] = i;
    for (int i = 0; i < 512; i++) std::swap(p[i], p[(int)(ss_rand_real() * 511.0)]);
  }
  int q3(int x, int y, int z) const { return p[(p[(p[z & 511] + y) & 511] + x) & 511]; }
  int q2(int x, int y) const { return p[(p[y & 511] + x) & 511]; }
};

} // namespace

TEST_F(ShadingTest, NoiseAtLatticePointsIsTheFirstGradientComponent) {
  Tables t;
  const int points[][3] = {{0, 0, 0}, {3, 7, 11}, {100, 2, 511}, {37, 400, 5}};
  for (const auto &pt : points) {
    CtPoint p = {(float)pt[0], (float)pt[1], (float)pt[2]};
    EXPECT_FLOAT_EQ(si_noise3(&p), t.g[t.q3(pt[0], pt[1], pt[2])]) << pt[0] << " " << pt[1];
    EXPECT_FLOAT_EQ(si_noise2(pt[0], pt[1]), t.g[t.q2(pt[0], pt[1])]) << pt[0] << " " << pt[1];
  }
}

TEST_F(ShadingTest, NoiseIsPeriodicAndWrapsNegativeCoordinates) {
  const CtPoint points[] = {{0.3f, 1.7f, 2.25f}, {10.5f, 0.125f, 7.75f}, {3.1f, 4.2f, 5.3f}};
  for (const CtPoint &p : points) {
    CtPoint shifted = {p.x + 512, p.y, p.z + 512};
    EXPECT_NEAR(si_noise3(&p), si_noise3(&shifted), 1e-4) << p.x;
    EXPECT_NEAR(si_noise2(p.x, p.y), si_noise2(p.x, p.y + 512), 1e-4) << p.x;
  }
  CtPoint neg = {-0.25f, 1.5f, 2.5f}, pos = {511.75f, 1.5f, 2.5f};
  EXPECT_FLOAT_EQ(si_noise3(&neg), si_noise3(&pos));
  // Between lattice points the value is not the lattice value: the noise varies.
  CtPoint a = {0.5f, 0.5f, 0.5f}, b = {0.5f, 0.5f, 1.5f};
  EXPECT_NE(si_noise3(&a), si_noise3(&b));
}

TEST_F(ShadingTest, TurbulenceSumsOctavesWithAmplitudesAddingToOne) {
  CtPoint p = {1.3f, 2.6f, 0.7f};
  EXPECT_EQ(si_turbulence(&p, 0), 0.0f);
  EXPECT_FLOAT_EQ(si_turbulence(&p, 1), std::fabs(si_noise3(&p)));
  CtPoint p2 = {2.6f, 5.2f, 1.4f};
  EXPECT_NEAR(si_turbulence(&p, 2),
              std::fabs(si_noise3(&p)) * 2.0 / 3.0 + std::fabs(si_noise3(&p2)) / 3.0, 1e-6);
  EXPECT_EQ(si_turbulence(&p, 25), si_turbulence(&p, 10));
  EXPECT_EQ(si_turbulence(&p, -3), si_turbulence(&p, 10));
  for (int n = 1; n <= 10; n++) {
    double a = si_state->amplitudes[n], sum = 0;
    for (int k = 0; k < n; k++, a /= 2) sum += a;
    EXPECT_NEAR(sum, 1.0, 1e-6) << n;
  }
}

TEST_F(ShadingTest, ColourSplinePassesThroughInnerKnots) {
  const CtColour knots[] = {{0, 9, 1}, {1, 2, 1}, {2, 4, 1}, {3, 6, 1}, {4, 8, 1}, {9, 0, 1}};
  CtColour out = {-1, -1, -1};
  EXPECT_EQ(si_colour_spline(&out, 0.5, 3, knots), 0);
  EXPECT_EQ(si_colour_spline(&out, -0.1, 6, knots), 0);
  EXPECT_EQ(si_colour_spline(&out, 1.1, 6, knots), 0);
  // Not a number is not within [0, 1] either: no knot index is made from it.
  EXPECT_EQ(si_colour_spline(&out, std::nan(""), 6, knots), 0);
  EXPECT_EQ(out.red, -1.0f); // untouched
  struct Case {
    double x;
    CtColour expected;
  };
  // n = 6: three segments through knots 1..4. Red is linear along the
  // inner knots (1, 2, 3, 4) but not at the ends (0, 9).
  const Case cases[] = {
      {0.0, {1, 2, 1}},
      {1.0 / 3.0, {2, 4, 1}},
      {0.5, {2.5f, 5, 1}}, // middle of the middle segment: linear data stays linear
      {1.0, {4, 8, 1}},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(si_colour_spline(&out, c.x, 6, knots), 1) << c.x;
    EXPECT_NEAR(out.red, c.expected.red, 1e-5) << c.x;
    EXPECT_NEAR(out.green, c.expected.green, 1e-5) << c.x;
    EXPECT_NEAR(out.blue, c.expected.blue, 1e-5) << c.x;
  }
  // A point of the first segment (t = 0.5), worked by hand. Red knots
  // (0, 1, 2, 3) are linear, so the cubic gives 1.5.
  ASSERT_EQ(si_colour_spline(&out, 0.5 / 3.0, 6, knots), 1);
  EXPECT_NEAR(out.red, 1.5, 1e-5);
  // Green (9, 2, 4, 6): 2 + 0.5 (0.5 (0.5 (6 + 2 - 9 - 4) + (4 + 14 - 6)) + (4 - 9))
  // = 2 + 0.5 (0.5 x 9.5 - 5) = 1.875.
  EXPECT_NEAR(out.green, 1.875, 1e-5);
}
