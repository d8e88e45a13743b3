// Small builders and comparisons shared by the curve tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "model/curves/VCNurbsCurve.h"

namespace curvetest {

// Builds curves and evaluates them for the tests, reporting refusals through EXPECT, so a test
// runs on after a failure. MakeCurve hands points and knots to Set with counts taken from the
// vectors, and returns the curve even if Set refused it. At then evaluates it, and Dist measures
// the result against expected x, y and z, ignoring w.
inline std::unique_ptr<VCNurbsCurve> MakeCurve(int32_t p, const std::vector<KVector3D>& points,
                                               const std::vector<double>& knots,
                                               int32_t closed = 0) {
  auto c = std::make_unique<VCNurbsCurve>();
  EXPECT_EQ(c->Set(p, static_cast<int32_t>(points.size()), points.data(),
                   static_cast<int32_t>(knots.size()), knots.data(), closed),
            kCurveOk);
  return c;
}

inline tuple_3d At(const VCNurbsCurve& c, double u) {
  // NaN makes a point that was never written fail any later EXPECT_NEAR.
  tuple_3d p(NAN, NAN, NAN, 1);
  EXPECT_EQ(c.PointAt(u, true, p), kCurveOk) << "u = " << u;
  return p;
}

inline double Dist(const tuple_3d& a, double x, double y, double z) {
  return std::sqrt((a.x - x) * (a.x - x) + (a.y - y) * (a.y - y) + (a.z - z) * (a.z - z));
}

// Homogeneous points compared on all four floats.
#define EXPECT_POINT4(p, X, Y, Z, W, tol)  \
  do {                                     \
    EXPECT_NEAR((p).x, (X), (tol));        \
    EXPECT_NEAR((p).y, (Y), (tol));        \
    EXPECT_NEAR((p).z, (Z), (tol));        \
    EXPECT_NEAR((p).w, (W), (tol));        \
  } while (0)

}  // namespace curvetest
