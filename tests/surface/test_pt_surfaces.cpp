// Patch surfaces and trimming curves: values against closed forms, the
// classes' agreement, meshes, rational weights and sharing.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "patch_fixture.h"
#include "pt_curve.h"
#include "pt_patch.h"

namespace {

using cvtest::PatchTest;

// The tolerance is absolute and applies per coordinate. A mismatch is reported at the lines of
// this helper and doesn't end the test, so a loop that calls it needs its own trace to tell which
// case failed.
void expect_point(const CtDouble p[3], double x, double y, double z, double tol = 1e-12) {
  EXPECT_NEAR(p[0], x, tol);
  EXPECT_NEAR(p[1], y, tol);
  EXPECT_NEAR(p[2], z, tol);
}

// Corners run with u fastest: three lie at z = 0 and the one at (1, 1) at z = 1. The bi-linear
// blend is therefore x = u, y = v, z = uv, with du = (1, 0, v) and dv = (0, 1, u).
const CtDouble kSaddle[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1};

TEST_F(PatchTest, BiLinearPatchPointAndDerivatives) {
  CtPrim p = keep(CvPrimitiveCreateBiLinearPatch(CV_FALSE, kSaddle));
  ASSERT_NE(p, nullptr);
  CtDouble pt[3], du[3], dv[3];
  derivs(p, 0.5, 0.5, pt, du, dv);
  expect_point(pt, 0.5, 0.5, 0.25);
  derivs(p, 0, 0, pt, du, dv);
  expect_point(du, 1, 0, 0);
  expect_point(dv, 0, 1, 0);
  derivs(p, 1, 1, pt, du, dv);
  expect_point(du, 1, 0, 1);
}

// 16 points of a wavy sheet.
std::vector<CtDouble> sheet() {
  std::vector<CtDouble> pts;
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) pts.insert(pts.end(), {i * 1.0, j * 1.0, std::sin(i + 2.0 * j)});
  return pts;
}

TEST_F(PatchTest, BezierPatchEqualsBiCubicWithBezierBases) {
  const auto pts = sheet();
  CtPrim bezier = keep(CvPrimitiveCreateBezierPatch(CV_FALSE, 4, 4, pts.data()));
  CtPrim cubic = keep(CvPrimitiveCreateBiCubicPatch(CV_FALSE, pts.data()));
  ASSERT_TRUE(bezier && cubic);
  for (double u : {0.0, 0.3, 0.71, 1.0}) {
    for (double v : {0.0, 0.5, 0.9}) {
      CtDouble a[3], b[3], au[3], bu[3], av[3], bv[3];
      derivs(bezier, u, v, a, au, av);
      derivs(cubic, u, v, b, bu, bv);
      expect_point(a, b[0], b[1], b[2], 1e-12);
      expect_point(au, bu[0], bu[1], bu[2], 1e-11);
      expect_point(av, bv[0], bv[1], bv[2], 1e-11);
    }
  }
  // The corners are the corner points.
  CtDouble c[3];
  derivs(cubic, 1, 1, c);
  expect_point(c, 3, 3, std::sin(9.0));
}

// The B-spline basis functions sum to 1 at each parameter and their derivatives sum to 0, so equal
// points give that point back with zero slope. A basis entry that upsets either sum shows here.
TEST_F(PatchTest, BSplineBasesOnSixteenCopiesOfAPointGiveThePoint) {
  std::vector<CtDouble> pts;
  for (int i = 0; i < 16; i++) pts.insert(pts.end(), {2, -1, 5});
  CtPrim p = keep(CvPrimitiveCreateBiCubicPatch(CV_FALSE, pts.data()));
  CtMatrix b;
  ASSERT_EQ(CvGetStandardCubicBasis(CV_PATCH_BASIS_BSPLINE, b), 0u);
  ASSERT_EQ(CvPrimitiveSetBases(p, b, b), 0u);
  for (double u : {0.0, 0.25, 1.0}) {
    CtDouble q[3], du[3], dv[3];
    derivs(p, u, 1 - u, q, du, dv);
    expect_point(q, 2, -1, 5);
    expect_point(du, 0, 0, 0);
  }
}

// A homogeneous point (2x, 2y, 2z, 2) stands for (x, y, z). The blended weight is 2 over the whole
// patch and its derivative is 0, so the division and the quotient rule must both cancel the
// factor.
TEST_F(PatchTest, RationalWeightsOfTwoEvaluateLikeThePlainPatch) {
  const auto pts = sheet();
  std::vector<CtDouble> h;
  for (size_t i = 0; i < pts.size(); i += 3)
    h.insert(h.end(), {2 * pts[i], 2 * pts[i + 1], 2 * pts[i + 2], 2});
  // 4 points of order 3 need 4 + 3 = 7 knots. The knot at 0.5 makes two spans, and u = 0.5 below
  // lands right on it, where a span has to be chosen.
  const CtDouble knots[] = {0, 0, 0, 0.5, 1, 1, 1};
  CtPrim plain = keep(
      CvPrimitiveCreateBSplinePatch(CV_FALSE, 4, 3, knots, 0, 1, 4, 3, knots, 0, 1, pts.data()));
  CtPrim rational =
      keep(CvPrimitiveCreateBSplinePatch(CV_TRUE, 4, 3, knots, 0, 1, 4, 3, knots, 0, 1, h.data()));
  ASSERT_TRUE(plain && rational);
  for (double u : {0.0, 0.2, 0.5, 0.8, 1.0}) {
    CtDouble a[3], b[3], au[3], bu[3], av[3], bv[3];
    derivs(plain, u, 0.3, a, au, av);
    derivs(rational, u, 0.3, b, bu, bv);
    expect_point(b, a[0], a[1], a[2]);
    expect_point(bu, au[0], au[1], au[2], 1e-11);
    expect_point(bv, av[0], av[1], av[2], 1e-11);
  }
}

// A flat rectangle, x = 3u, y = 2v at z = 1, as a rational bi-cubic patch
// (Bezier bases) with one corner weighted 1e10 to 1e30, each corner in
// turn, at seeded parameters down to 1e-12 from either end: the point is
// the closed form's, from the Bernstein weights as products of u and
// 1 - u. Each weight vanishing at an end keeps its digits there; summed as
// rounding left from terms near 1, the heavy corner's weight lands a point
// at a far corner outside the rectangle.
TEST_F(PatchTest, ARationalBiCubicPatchWithAHeavyCornerStaysOnItself) {
  std::mt19937 rng(1061);
  std::uniform_real_distribution<double> exponent(1, 12);
  // Products keep tiny weights accurate: at t = 1e-12, b[3] is 1e-36. With corner 1 weighing 1e30
  // and v near 0, that corner adds about 1e-6 to a sum near 1. An error of 1e-16 in b[3] would add
  // 1e14 instead and pull the point to x = 3.
  auto bernstein = [](double t, double b[4]) {
    const double s = 1 - t;
    b[0] = s * s * s, b[1] = 3 * t * s * s, b[2] = 3 * t * t * s, b[3] = t * t * t;
  };
  auto near_end = [&](int end) {
    const double d = std::pow(10.0, -exponent(rng));
    return end ? 1 - d : d;
  };
  for (double heavy : {1e10, 1e20, 1e30})
    for (int corner = 0; corner < 4; corner++) {
      double w[16];
      std::vector<CtDouble> h;
      for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++) {
          // Bit 0 of corner picks the u end and bit 1 the v end: corner 2 is i = 3 * 0 = 0, j = 3
          // * 1 = 3.
          const bool at = i == 3 * (corner & 1) && j == 3 * (corner >> 1);
          w[i + 4 * j] = at ? heavy : 1;
          // Evenly spaced control points give x = 3u, y = 2v while the weights are equal. A heavy
          // corner shifts points within the rectangle, so the expected place is computed from the
          // weights below and not read off u and v.
          const double x = i, y = 2 * j / 3.0, c = w[i + 4 * j];
          h.insert(h.end(), {x * c, y * c, c, c});
        }
      CtPrim p = keep(CvPrimitiveCreateBiCubicPatch(CV_TRUE, h.data()));
      ASSERT_NE(p, nullptr);
      for (int trial = 0; trial < 40; trial++) {
        const double u = near_end(trial & 1), v = near_end((trial >> 1) & 1);
        double bu[4], bv[4], sum = 0, x = 0, y = 0;
        bernstein(u, bu);
        bernstein(v, bv);
        for (int j = 0; j < 4; j++)
          for (int i = 0; i < 4; i++) {
            const double c = w[i + 4 * j] * bu[i] * bv[j];
            sum += c, x += c * i, y += c * 2 * j / 3.0;
          }
        CtDouble q[3];
        derivs(p, u, v, q);
        SCOPED_TRACE(::testing::Message()
                     << "corner " << corner << " weighing " << heavy << " at " << u << ", " << v);
        expect_point(q, x / sum, y / sum, 1, 1e-9);
      }
    }
}

// Order 3 means pieces of degree 2, for which a central difference is exact inside a span, apart
// from rounding. The second derivative may jump at the knot 0.4, so the parameters stay clear of
// it by far more than h.
TEST_F(PatchTest, BSplineDerivativeMatchesDifferences) {
  const auto pts = sheet();
  const CtDouble knots[] = {0, 0, 0, 0.4, 1, 1, 1};
  CtPrim p = keep(
      CvPrimitiveCreateBSplinePatch(CV_FALSE, 4, 3, knots, 0, 1, 4, 3, knots, 0, 1, pts.data()));
  const double h = 1e-6;
  for (double u : {0.1, 0.6}) {
    CtDouble q[3], du[3], dv[3], a[3], b[3];
    derivs(p, u, 0.7, q, du, dv);
    derivs(p, u + h, 0.7, a);
    derivs(p, u - h, 0.7, b);
    for (int c = 0; c < 3; c++) EXPECT_NEAR(du[c], (a[c] - b[c]) / (2 * h), 1e-6);
    derivs(p, u, 0.7 + h, a);
    derivs(p, u, 0.7 - h, b);
    for (int c = 0; c < 3; c++) EXPECT_NEAR(dv[c], (a[c] - b[c]) / (2 * h), 1e-6);
  }
}

// A quarter circle in x, y as a rational quadratic, swept along z.
const double kS = std::sqrt(0.5);

// The middle point (1, 1) has weight kS. At u = 0.5 the blend is 1/4, 1/2, 1/4: x is 0.25 + 0.5 *
// 0.7071 = 0.6036, the weight 0.8536, and the quotient 0.7071. Without the division the radius
// there would be about 0.854.
TEST_F(PatchTest, RationalQuarterCircleSweptAlongZKeepsRadiusOne) {
  const double w[3] = {1, kS, 1};
  const double xy[3][2] = {{1, 0}, {1, 1}, {0, 1}};
  std::vector<CtDouble> h;
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 3; i++)
      h.insert(h.end(), {w[i] * xy[i][0], w[i] * xy[i][1], w[i] * j, w[i]});
  const CtDouble ku[] = {0, 0, 0, 1, 1, 1}, kv[] = {0, 0, 1, 1};
  // v has order 2, a straight blend between rows at z = 0 and z = 1 whose weights match, hence z =
  // v and dv = (0, 0, 1) all along the arc.
  CtPrim p = keep(CvPrimitiveCreateBSplinePatch(CV_TRUE, 3, 3, ku, 0, 1, 2, 2, kv, 0, 1, h.data()));
  ASSERT_NE(p, nullptr);
  for (double u = 0; u <= 1.0001; u += 0.05) {
    for (double v : {0.0, 0.5, 1.0}) {
      CtDouble q[3], du[3], dv[3];
      derivs(p, u, v, q, du, dv);
      EXPECT_NEAR(std::hypot(q[0], q[1]), 1, 1e-12) << u;
      EXPECT_NEAR(q[2], v, 1e-12);
      // The tangent is perpendicular to the radius.
      EXPECT_NEAR(q[0] * du[0] + q[1] * du[1], 0, 1e-12);
      expect_point(dv, 0, 0, 1);
    }
  }
}

TEST_F(PatchTest, MeshCellsAndTheirClampedEdges) {
  // A 4 x 2 bi-linear mesh: 3 sub-patches along u over x = 0, 1, 3, 6.
  const CtDouble pts[] = {0, 0, 0, 1, 0, 0, 3, 0, 0, 6, 0, 0, 0, 1, 0, 1, 1, 0, 3, 1, 0, 6, 1, 0};
  // 3u gives the sub-patch and its local parameter. u = 0.5 is 1.5: sub-patch 1 at 0.5, x = 1 +
  // 0.5 * 2 = 2, slope 2 * 3 = 6. u = 1.5 is 4.5, clamped to sub-patch 2 at 2.5: x = 3 + 2.5 * 3 =
  // 10.5.
  CtPrim p = keep(CvPrimitiveCreateBiLinearMesh(CV_FALSE, 4, CV_FALSE, 2, CV_FALSE, pts));
  ASSERT_NE(p, nullptr);
  const struct {
    double u, v, x, y, dxdu;
  } kCases[] = {
      {1.0, 0.5, 6, 0.5, 9},     // u = 1: sub-patch 2 at u' = 1
      {0.5, 0.5, 2, 0.5, 6},     // sub-patch 1 at u' = 0.5
      {0.0, 0.0, 0, 0, 3},       // the first corner
      {-0.5, 0.5, -1.5, 0.5, 3}, // before the range: sub-patch 0 continued
      {1.5, 1.5, 10.5, 1.5, 9},  // beyond it: the last sub-patch continued
  };
  for (const auto &c : kCases) {
    CtDouble q[3], du[3], dv[3];
    derivs(p, c.u, c.v, q, du, dv);
    expect_point(q, c.x, c.y, 0);
    EXPECT_NEAR(du[0], c.dxdu, 1e-12) << c.u;
    EXPECT_NEAR(dv[1], 1, 1e-12);
  }
}

// The patch counts its users: the copy callback raises the count to 2, and destroying the
// primitive gives back one. The primitive isn't handed to keep, because the test destroys it
// itself.
TEST_F(PatchTest, CopyThenTwoDestroysFreeThePatchOnTheSecond) {
  warm_up();
  const size_t before = purged_blocks();
  CtPrim p = CvPrimitiveCreateBiLinearPatch(CV_FALSE, kSaddle);
  auto *patch = instance<PtPatch>(p);
  CtSurfClass cls = surface_class(p);
  ((CtSurfCopyFunc)cls->slot[CV_SURF_CLASS_FUNC_COPY])(patch);
  EXPECT_EQ(patch->references, 2);
  CvPrimitiveDestroy(p);
  EXPECT_EQ(patch->references, 1);
  ((CtSurfDestroyFunc)cls->slot[CV_SURF_CLASS_FUNC_DESTROY])(patch);
  // The last reference is gone, so the patch must not be read from here on; the block count shows
  // that it was freed.
  EXPECT_EQ(purged_blocks(), before);
}

TEST_F(PatchTest, EvaluationWithoutMemoryAnswersOutOfMemory) {
  // Order 40 needs basis values beyond the in-place room.
  std::vector<CtDouble> knots(80), pts;
  for (int i = 0; i < 80; i++) knots[i] = i < 40 ? 0 : 1;
  // The knots have no inner values, so u is one polynomial of degree 39. Control points evenly
  // spaced in x make it reproduce x = u, hence 0.5 at the middle.
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 40; i++) pts.insert(pts.end(), {i / 39.0, 1.0 * j, 0});
  const CtDouble kv[] = {0, 0, 1, 1};
  CtPrim p = keep(CvPrimitiveCreateBSplinePatch(CV_FALSE, 40, 40, knots.data(), 0, 1, 2, 2, kv, 0,
                                                1, pts.data()));
  ASSERT_NE(p, nullptr);
  const CtDouble uv[2] = {0.5, 0.5};
  CtDouble q[3], du[3], dv[3];
  auto fn = (CtSurfDerivs1Func)surface_class(p)->slot[CV_SURF_CLASS_FUNC_DERIVS1];
  EXPECT_EQ(fn(instance<void>(p), uv, q, du, dv), 0u);
  expect_point(q, 0.5, 0.5, 0, 1e-9);
  // The same call has just succeeded, so the error that follows comes from the failed allocation
  // and not from the patch or its arguments.
  mm_fail_after(0);
  EXPECT_EQ(fn(instance<void>(p), uv, q, du, dv), CV_STATUS_ERROR_MEMORY);
  mm_fail_after(-1);
  // A non-rational patch evaluates through the homogeneous buffer.
  CtPrim bl = keep(CvPrimitiveCreateBiLinearPatch(CV_FALSE, kSaddle));
  CvSystemPurge();
  mm_fail_after(0);
  auto point = (CtSurfPointFunc)surface_class(bl)->slot[CV_SURF_CLASS_FUNC_POINT];
  EXPECT_EQ(point(instance<void>(bl), uv, q), CV_STATUS_ERROR_MEMORY);
}

TEST_F(PatchTest, LinearCurveSegmentsAndEnds) {
  const CtDouble t[] = {0, 1, 3}, pts[] = {0, 0, 1, 0, 1, 2};
  // The curve goes from (0, 0) to (1, 0) over t = 0..1, then to (1, 2) over t = 1..3. At t = 2.5,
  // v is 2 * 1.5 / 2 = 1.5. The breakpoint t = 1 takes the slope of the segment before it, and
  // parameters outside 0..3 continue the end segments: t = 4 gives v = 3.
  PtLinearCurve *c = pt_linear_curve_create(3, t, pts);
  const PtCurveOps *ops = pt_curve_ops(PT_LINEAR_CURVE);
  const struct {
    double t, u, v, du, dv;
  } kCases[] = {
      {2, 1, 1, 0, 1}, {1, 1, 0, 1, 0},   {0, 0, 0, 1, 0}, {0.5, 0.5, 0, 1, 0},
      {3, 1, 2, 0, 1}, {-1, -1, 0, 1, 0}, {4, 1, 3, 0, 1}, {2.5, 1, 1.5, 0, 1},
  };
  for (const auto &k : kCases) {
    CtDouble uv[2], d[2];
    ops->deriv(c, k.t, uv, d);
    EXPECT_NEAR(uv[0], k.u, 1e-12) << k.t;
    EXPECT_NEAR(uv[1], k.v, 1e-12) << k.t;
    EXPECT_NEAR(d[0], k.du, 1e-12) << k.t;
    EXPECT_NEAR(d[1], k.dv, 1e-12) << k.t;
  }
  ops->destroy(c);
}

TEST_F(PatchTest, BSplineCurvesPlainAndRational) {
  const CtDouble knots[] = {0, 0, 1, 1};
  const CtDouble plain[] = {0, 0, 2, 4};
  PtBSplineCurve *c = pt_bspline_curve_create(CV_FALSE, 2, 2, knots, plain);
  const PtCurveOps *ops = pt_curve_ops(PT_BSPLINE_CURVE);
  CtDouble uv[2], d[2];
  ops->deriv(c, 0.5, uv, d);
  EXPECT_NEAR(uv[0], 1, 1e-12);
  EXPECT_NEAR(uv[1], 2, 1e-12);
  EXPECT_NEAR(d[0], 2, 1e-12);
  EXPECT_NEAR(d[1], 4, 1e-12);
  ops->destroy(c);
  // The second point is (1, 1) with weight 2. Halfway the blend is (1, 1, 1.5), so both
  // coordinates are 1 / 1.5 = 2/3: the heavier end pulls the point past the middle.
  const CtDouble homogeneous[] = {0, 0, 1, 2, 2, 2};
  c = pt_bspline_curve_create(CV_TRUE, 2, 2, knots, homogeneous);
  ops->point(c, 0.5, uv);
  EXPECT_NEAR(uv[0], 2.0 / 3, 1e-12);
  EXPECT_NEAR(uv[1], 2.0 / 3, 1e-12);
  ops->destroy(c);
  // The quarter circle stays on the unit circle.
  const CtDouble arc[] = {1, 0, 1, kS, kS, kS, 0, 1, 1};
  const CtDouble k3[] = {0, 0, 0, 1, 1, 1};
  c = pt_bspline_curve_create(CV_TRUE, 3, 3, k3, arc);
  for (double t = 0; t <= 1.0001; t += 0.1) {
    ops->deriv(c, t, uv, d);
    EXPECT_NEAR(std::hypot(uv[0], uv[1]), 1, 1e-12) << t;
    // A constant radius makes the derivative perpendicular to the position. A quotient rule that
    // left out the weight's own derivative would fail this.
    EXPECT_NEAR(uv[0] * d[0] + uv[1] * d[1], 0, 1e-12);
  }
  ops->destroy(c);
}

} // namespace

namespace {

using cvtest::PatchTest;

// Every patch and curve class prints its head, flags, own fields and
// points with texts that fit their arguments.
TEST_F(PatchTest, DebugPrintsFitTheirTexts) {
  cvtest::install_recorder();
  std::vector<CtDouble> pts;
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 7; i++) pts.insert(pts.end(), {1.0 * i, 1.0 * j, 0, 1});
  // 7 points with step 3 give (7 - 4) / 3 + 1 = 2 sub-patches along u, and 4 points give one along
  // v. That explains the counts below: 2 * 16 = 32 points and 2 * 2 = 4 matrices.
  CtPrim mesh =
      keep(CvPrimitiveCreateBiCubicMesh(CV_TRUE, 7, 3, CV_FALSE, 4, 1, CV_FALSE, pts.data()));
  const CtDouble knots[] = {0, 0, 0, 0.5, 1, 1, 1};
  CtPrim spline = keep(CvPrimitiveCreateBSplinePatch(CV_FALSE, 4, 3, knots, 0, 1, 4, 3, knots, 0, 1,
                                                     sheet().data()));
  cvtest::clear_log();
  for (CtPrim p : {mesh, spline})
    ((CtSurfDebugFunc)surface_class(p)->slot[CV_SURF_CLASS_FUNC_DEBUG])(instance<void>(p));
  const auto n = cvtest::numbers();
  // The mesh: its head and flags, then per sub-patch 424 and the
  // sub-patch's head, flags, two matrices, 421 and 16 points of 4 values.
  ASSERT_GE(n.size(), 4u);
  EXPECT_EQ(n[0], 410);
  EXPECT_EQ(n[1], 411);
  EXPECT_EQ(n[2], 424);
  EXPECT_EQ(std::count(n.begin(), n.end(), 423), 32);
  EXPECT_EQ(std::count(n.begin(), n.end(), 415), 4);
  // The B-spline: 416 and 417 with their knots in groups, and 16 points.
  EXPECT_EQ(std::count(n.begin(), n.end(), 416), 1);
  EXPECT_EQ(std::count(n.begin(), n.end(), 420), 4);
  EXPECT_EQ(std::count(n.begin(), n.end(), 418), 2);
  // The spline has no weights, so its points are counted under 422 while the mesh's four-valued
  // ones come under 423; one log can hold both without mixing them.
  EXPECT_EQ(std::count(n.begin(), n.end(), 422), 16);
  // Trimming curves print too.
  const CtDouble t[] = {0, 1}, uv[] = {0, 0, 1, 1};
  PtLinearCurve *c = pt_linear_curve_create(2, t, uv);
  pt_curve_ops(PT_LINEAR_CURVE)->debug(c);
  pt_curve_ops(PT_LINEAR_CURVE)->destroy(c);
  const CtDouble homogeneous[] = {0, 0, 1, 2, 2, 2}, k2[] = {0, 0, 1, 1};
  PtBSplineCurve *b = pt_bspline_curve_create(CV_TRUE, 2, 2, k2, homogeneous);
  pt_curve_ops(PT_BSPLINE_CURVE)->debug(b);
  pt_curve_ops(PT_BSPLINE_CURVE)->destroy(b);
  // The log still holds the patches' prints, so the curves are checked by the presence of their
  // own numbers and not by the whole sequence.
  const auto m = cvtest::numbers();
  for (int number : {439, 440, 437, 438}) EXPECT_NE(std::count(m.begin(), m.end(), number), 0);
  EXPECT_FALSE(cvtest::log().pieces.empty());
  for (const auto &piece : cvtest::log().pieces)
    EXPECT_EQ(piece.find('?'), std::string::npos) << piece;
}

} // namespace
