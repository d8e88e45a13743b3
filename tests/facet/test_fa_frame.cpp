// Completing local frames around their W axis.
#include <gtest/gtest.h>

#include <cmath>

#include "fa_frame.h"

namespace {

// The tolerance is absolute and only a few rounding steps of a double near 1, so it suits
// components of unit vectors.
void expect_vector(const CtDouble a[3], double x, double y, double z) {
  EXPECT_NEAR(a[0], x, 1e-15);
  EXPECT_NEAR(a[1], y, 1e-15);
  EXPECT_NEAR(a[2], z, 1e-15);
}

TEST(Frame, DefaultAxesAroundW) {
  FaFrame f = {};
  f.w[2] = 1;
  ASSERT_TRUE(fa_frame_set_default_u_axis(&f));
  expect_vector(f.u, 1, 0, 0);
  expect_vector(f.v, 0, 1, 0);
  // Every branch of the choice gives a right-handed orthonormal frame.
  const CtDouble ws[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
  for (const auto &w : ws) {
    FaFrame g = {};
    for (int k = 0; k < 3; k++) g.w[k] = w[k];
    ASSERT_TRUE(fa_frame_set_default_u_axis(&g));
    const CtDouble *u = g.u, *v = g.v;
    // The length of V is not checked by itself: it follows from U being a unit vector across V and
    // U x V being the unit vector W.
    EXPECT_NEAR(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], 0, 1e-15);
    EXPECT_NEAR(u[0] * u[0] + u[1] * u[1] + u[2] * u[2], 1, 1e-15);
    // U x V = W
    EXPECT_NEAR(u[1] * v[2] - u[2] * v[1], w[0], 1e-15);
    EXPECT_NEAR(u[2] * v[0] - u[0] * v[2], w[1], 1e-15);
    EXPECT_NEAR(u[0] * v[1] - u[1] * v[0], w[2], 1e-15);
  }
}

TEST(Frame, UDirectionIsThePartOfXAcrossW) {
  FaFrame f = {};
  f.w[2] = 1;
  const CtDouble along[3] = {0, 0, 5};
  // A direction along W has no part across it to normalise, so it is refused.
  EXPECT_FALSE(fa_frame_set_u_direction(&f, along));
  const CtDouble x[3] = {0, 3, 7};
  // Dropping the 7 along W leaves (0, 3, 0), which normalises to (0, 1, 0); V = W x U is then (-1,
  // 0, 0).
  ASSERT_TRUE(fa_frame_set_u_direction(&f, x));
  expect_vector(f.u, 0, 1, 0);
  expect_vector(f.v, -1, 0, 0);
  const CtDouble point[3] = {2, 0, 1};
  f.origin[2] = 1;
  // From the origin (0, 0, 1) to the point is (2, 0, 0), so U is +x; the flag reverses it.
  ASSERT_TRUE(fa_frame_set_axis_from_points(&f, point, CV_FALSE));
  expect_vector(f.u, 1, 0, 0);
  ASSERT_TRUE(fa_frame_set_axis_from_points(&f, point, CV_TRUE));
  expect_vector(f.u, -1, 0, 0);
  EXPECT_FALSE(fa_frame_set_axis_from_points(&f, f.origin, CV_FALSE));
}

} // namespace
