// Knot removal: a knot that does not change the shape goes again, one that
// would change it stays, and the single-piece case has nothing to do.
#include <gtest/gtest.h>

#include <cmath>

#include "curve_test_support.h"

namespace {

using curvetest::At;
using curvetest::Dist;
using curvetest::MakeCurve;

const std::vector<KVector3D> kCubic = {KVector3D(0, 0, 0, 1), KVector3D(1, 2, 0, 1),
                                       KVector3D(3, 2, 0, 1), KVector3D(4, 0, 0, 1)};

TEST(KnotRemovalTest, InsertedKnotsAreRemovedAgain) {
  auto original = MakeCurve(3, kCubic, {0, 0, 0, 0, 1, 1, 1, 1});
  struct Case {
    std::vector<double> inserted;
  } cases[] = {{{0.5}}, {{0.3, 0.7}}, {{0.5, 0.5}}, {{0.5, 0.5, 0.5}}};
  for (const auto& t : cases) {
    auto c = MakeCurve(3, kCubic, {0, 0, 0, 0, 1, 1, 1, 1});
    ASSERT_EQ(c->RefineKnots(t.inserted.data(), int32_t(t.inserted.size())), kCurveOk);
    ASSERT_EQ(c->GetControlPointCount(), 4 + int32_t(t.inserted.size()));
    ASSERT_EQ(c->RemoveKnots(0.01f), kCurveOk);
    EXPECT_EQ(c->GetControlPointCount(), 4);
    EXPECT_EQ(c->knots->count, 8);
    for (int i = 0; i < 4; ++i) {
      const KVector3D p = c->GetControlPointValue(i);
      EXPECT_POINT4(p, kCubic[i].x, kCubic[i].y, 0, 1, 1e-4);
    }
    for (int k = 0; k <= 10; ++k) {
      tuple_3d e = At(*original, k / 10.0), g = At(*c, k / 10.0);
      EXPECT_LT(Dist(g, e.x, e.y, e.z), 1e-4);
    }
  }
}

TEST(KnotRemovalTest, KnotsThatShapeTheCurveStay) {
  // Two cubic pieces whose middle point was pulled away: no single cubic
  // fits them, so the knot at 0.5 must stay.
  const std::vector<KVector3D> bent = {KVector3D(0, 0, 0, 1), KVector3D(1, 2, 0, 1),
                                       KVector3D(2, -3, 0, 1), KVector3D(3, 2, 0, 1),
                                       KVector3D(4, 0, 0, 1)};
  auto c = MakeCurve(3, bent, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
  ASSERT_EQ(c->RemoveKnots(0.01f), kCurveOk);
  EXPECT_EQ(c->GetControlPointCount(), 5);
  EXPECT_EQ(c->knots->count, 9);
  for (int i = 0; i < 5; ++i) EXPECT_POINT4(c->GetControlPointValue(i), bent[i].x, bent[i].y, 0, 1, 0);
  // A single piece has no interior knot to remove.
  auto single = MakeCurve(3, kCubic, {0, 0, 0, 0, 1, 1, 1, 1});
  ASSERT_EQ(single->RemoveKnots(0.01f), kCurveOk);
  EXPECT_EQ(single->GetControlPointCount(), 4);
}

TEST(KnotRemovalTest, RemovalBoundOfAFreeKnotIsZero) {
  auto c = MakeCurve(3, kCubic, {0, 0, 0, 0, 1, 1, 1, 1});
  const double X[1] = {0.4};
  ASSERT_EQ(c->RefineKnots(X, 1), kCurveOk);
  double bound = -1;
  ASSERT_EQ(c->RemovalBound(4, 1, bound), kCurveOk);
  EXPECT_NEAR(bound, 0.0, 1e-5);
}

}  // namespace

namespace {

using curvetest::At;
using curvetest::Dist;
using curvetest::MakeCurve;

TEST(KnotRemovalTest, RationalCurves) {
  // The circle's double knots carry its quarter points: none can go.
  const float w = std::sqrt(0.5f);
  const std::vector<KVector3D> circle = {
      KVector3D(1, 0, 0, 1),  KVector3D(w, w, 0, w),   KVector3D(0, 1, 0, 1),
      KVector3D(-w, w, 0, w), KVector3D(-1, 0, 0, 1),  KVector3D(-w, -w, 0, w),
      KVector3D(0, -1, 0, 1), KVector3D(w, -w, 0, w),  KVector3D(1, 0, 0, 1)};
  const std::vector<double> knots = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
  auto c = MakeCurve(2, circle, knots, 1);
  ASSERT_EQ(c->RemoveKnots(0.01f), kCurveOk);
  EXPECT_EQ(c->GetControlPointCount(), 9);
  // A knot inserted into the rational curve goes again.
  const double X[1] = {0.6};
  ASSERT_EQ(c->RefineKnots(X, 1), kCurveOk);
  ASSERT_EQ(c->GetControlPointCount(), 10);
  ASSERT_EQ(c->RemoveKnots(0.01f), kCurveOk);
  EXPECT_EQ(c->GetControlPointCount(), 9);
  for (int k = 0; k <= 40; ++k) EXPECT_NEAR(Dist(At(*c, k / 40.0), 0, 0, 0), 1.0, 1e-5);
}

}  // namespace
