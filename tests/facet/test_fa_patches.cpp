// Patch primitives through the faceting main path: their facets lie on the
// surface, trims cut holes (in implicit surfaces too), and a class that cannot evaluate ends the run
// with its status and no facets.
#include <array>
#include <cmath>

#include "core/mm_alloc.h"
#include "core/ss_modules.h"
#include "cv_implicit.h"
#include "cv_patch.h"
#include "fa_facets.h"
#include "facet_fixture.h"
#include "patch_facets.h"
#include "support/kernel_fixture.h"
#include "surface/sf_props.h"

namespace {

using cvtest::PatchFacets;

// A quarter cylinder of radius 1 and height 1 as a rational B-spline.
CtPrim quarter_cylinder() {
  const double s = std::sqrt(0.5), w[3] = {1, s, 1}, xy[3][2] = {{1, 0}, {1, 1}, {0, 1}};
  std::vector<CtDouble> h;
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 3; i++)
      h.insert(h.end(), {w[i] * xy[i][0], w[i] * xy[i][1], w[i] * j, w[i]});
  const CtDouble ku[] = {0, 0, 0, 1, 1, 1}, kv[] = {0, 0, 1, 1};
  return CvPrimitiveCreateBSplinePatch(CV_TRUE, 3, 3, ku, 0, 1, 2, 2, kv, 0, 1, h.data());
}

TEST_F(PatchFacets, RationalCylinderFacetsLieOnTheCylinder) {
  CtPrim p = keep(quarter_cylinder());
  ASSERT_NE(p, nullptr);
  refine(p, 0.001);
  ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u);
  const auto pts = points(facets_of(p));
  EXPECT_GT(pts.size(), 10u); // refined along the arc
  for (const auto &q : pts) {
    EXPECT_NEAR(std::hypot(q[0], q[1]), 1, 1e-6);
    EXPECT_GE(q[2], -1e-6);
    EXPECT_LE(q[2], 1 + 1e-6);
  }
}

TEST_F(PatchFacets, TrimmedMeshHasNoVertexInsideItsHole) {
  std::vector<CtDouble> pts;
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) pts.insert(pts.end(), {i / 3.0, j / 3.0, 0.1 * i * j});
  CtPrim p = keep(CvPrimitiveCreateBiLinearMesh(CV_FALSE, 4, CV_FALSE, 4, CV_FALSE, pts.data()));
  ASSERT_NE(p, nullptr);
  // A clockwise square hole over (0.3, 0.7)^2 of the parameter square.
  const CtNat32 counts[] = {5};
  const CtDouble hole[] = {0.3, 0.3, 0.3, 0.7, 0.7, 0.7, 0.7, 0.3, 0.3, 0.3};
  ASSERT_EQ(CvPrimitiveLinearTrimming(p, 1, counts, hole), 0u);
  refine(p, 0.01);
  ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u);
  for (const auto &q : points(facets_of(p))) {
    // x and y are u and v here.
    const bool inside =
        q[0] > 0.3 + 1e-4 && q[0] < 0.7 - 1e-4 && q[1] > 0.3 + 1e-4 && q[1] < 0.7 - 1e-4;
    EXPECT_FALSE(inside) << q[0] << ", " << q[1];
  }
}

// The area of a facet primitive's polygons, each fanned from its first
// vertex.
double facet_area(CtPrim facets) {
  double area = 0;
  for (const auto &ring : cvtest::polygons_of(facets)) {
    const CtFloat *a = cvtest::field<CtFloat>(facets, ring[0], CV_PROP_VERT_WORLD);
    for (size_t k = 1; k + 1 < ring.size(); k++) {
      const CtFloat *b = cvtest::field<CtFloat>(facets, ring[k], CV_PROP_VERT_WORLD);
      const CtFloat *c = cvtest::field<CtFloat>(facets, ring[k + 1], CV_PROP_VERT_WORLD);
      const double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double f[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double n[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2],
                           e[0] * f[1] - e[1] * f[0]};
      area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
  }
  return area;
}

TEST_F(PatchFacets, AnImplicitSphereTakesBothKindsOfTrim) {
  // The unit sphere's u is the turn about z from x, v the latitude from the
  // south pole (z = -cos(pi v)). The clockwise square (0.3, 0.7)^2 cuts the
  // band |z| < cos(0.3 pi) between the turns 0.3 and 0.7: its area is
  // 0.4 (2 pi) x 2 cos(0.3 pi), of 4 pi.
  const double zmax = std::cos(0.3 * M_PI);
  const double expected = 4 * M_PI - 0.8 * M_PI * 2 * zmax;
  const CtDouble centre[3] = {0, 0, 0};
  const CtNat32 counts[] = {5};
  const CtDouble hole[] = {0.3, 0.3, 0.3, 0.7, 0.7, 0.7, 0.7, 0.3, 0.3, 0.3};
  // The same square as one B-spline of order 2 through its corners.
  const CtNat32 curves[] = {1}, n[] = {5}, k[] = {2};
  const CtDouble knots[] = {0, 0, 1, 2, 3, 4, 4}, t0[] = {0}, t1[] = {4};
  double areas[2];
  for (int way = 0; way < 2; way++) {
    SCOPED_TRACE(way ? "B-spline trim" : "linear trim");
    CtPrim sphere = keep(CvPrimitiveCreateSphere(centre, 1));
    ASSERT_NE(sphere, nullptr);
    ASSERT_EQ(
        way ? CvPrimitiveBSplineTrimming(sphere, CV_FALSE, 1, curves, n, k, knots, t0, t1, hole)
            : CvPrimitiveLinearTrimming(sphere, 1, counts, hole),
        0u);
    refine(sphere, 0.002);
    ASSERT_EQ(CvPrimitiveCreateFacets(sphere, nullptr), 0u);
    const CtPrim facets = facets_of(sphere);
    for (const auto &q : points(facets)) {
      double turn = std::atan2(q[1], q[0]) / (2 * M_PI);
      if (turn < 0) turn += 1;
      const bool inside = turn > 0.3 + 1e-3 && turn < 0.7 - 1e-3 && std::fabs(q[2]) < zmax - 1e-3;
      EXPECT_FALSE(inside) << q[0] << ", " << q[1] << ", " << q[2];
    }
    areas[way] = facet_area(facets);
    // Chords of sag 0.002 lose well under 1% of the area; the hole is 23%.
    EXPECT_NEAR(areas[way], expected, 0.01 * expected);
  }
  EXPECT_NEAR(areas[0], areas[1], 1e-3 * expected);
}

// A plane class whose evaluations fail once a budget is spent.
int g_budget = 0;
CtStatus budget_point(CtPointer, const CtDouble uv[2], CtDouble p[3]) {
  p[0] = uv[0], p[1] = uv[1], p[2] = std::sin(3 * uv[0]) * uv[1];
  return --g_budget < 0 ? CV_STATUS_ERROR_MEMORY : 0;
}
CtStatus budget_derivs(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble du[3],
                       CtDouble dv[3]) {
  du[0] = 1, du[1] = 0, du[2] = 3 * std::cos(3 * uv[0]) * uv[1];
  dv[0] = 0, dv[1] = 1, dv[2] = std::sin(3 * uv[0]);
  return budget_point(data, uv, p);
}

// Rational patches over a table of weights and corners: a patch with a
// weight near zero (a point at infinity, whatever its coordinates hold) or
// weights of both signs (its surface passes through infinity) is refused;
// every patch that is made facets to finite vertices inside its control
// points' box. The unit square's corners carry the weights, x scaled by s.
TEST_F(PatchFacets, RationalPatchesAreRefusedOrFacetToFiniteVertices) {
  struct Case {
    const char *what;
    double w[4];    // the corners' weights (u fastest)
    double far = 1; // the first corner's x before it is weighted
    bool made;
  };
  const Case cases[] = {
      {"unit weights", {1, 1, 1, 1}, 1, true},
      {"all negative", {-1, -2, -1, -0.5}, 1, true},
      {"one small weight", {1e-3, 1, 1, 1}, 1, true},
      {"a weight of 1e-9", {1e-9, 1, 1, 1}, 1, true},
      {"a weight of 1e-6 at 1e6", {1e-6, 1, 1, 1}, 1e6, true},
      {"uneven", {5, 0.01, 1, 200}, 1, true},
      {"weight 0 at the first corner", {0, 1, 1, 1}, 1, false},
      {"weight 0 at the last corner", {1, 1, 1, 0}, 1, false},
      {"weight -0", {1, -0.0, 1, 1}, 1, false},
      {"a weight of 1e-30 at 1e30", {1e-30, 1, 1, 1}, 1e30, false},
      {"a weight of 1e-11", {1, 1, 1e-11, 1}, 1, false},
      {"weights of both signs", {1, 1, -1, 1}, 1, false},
      {"one negative among small", {1e-3, 1e-3, 1e-3, -1e-3}, 1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A bilinear patch, a Bezier patch of order 3 x 2 (middle column
    // weighted as the mean of its neighbours), a B-spline patch on the same
    // points, and a bilinear mesh of 2 x 2.
    std::vector<CtDouble> corners, bezier;
    for (int j = 0; j < 2; j++)
      for (int i = 0; i < 2; i++) {
        const double w = c.w[i + 2 * j], x = i + j == 0 ? c.far : i;
        corners.insert(corners.end(), {w * x, w * j, w * 0.25 * (i + j), w});
      }
    for (int j = 0; j < 2; j++)
      for (int i = 0; i < 3; i++) {
        const double *a = &corners[8 * j], *b = &corners[4 + 8 * j];
        if (i == 1)
          for (int k = 0; k < 4; k++) bezier.push_back(0.5 * (a[k] + b[k]));
        else
          bezier.insert(bezier.end(), i == 0 ? a : b, (i == 0 ? a : b) + 4);
      }
    const CtDouble ku[] = {0, 0, 0, 1, 1, 1}, kv[] = {0, 0, 1, 1};
    const CtPrim prims[] = {
        keep(CvPrimitiveCreateBiLinearPatch(CV_TRUE, corners.data())),
        keep(CvPrimitiveCreateBezierPatch(CV_TRUE, 3, 2, bezier.data())),
        keep(CvPrimitiveCreateBSplinePatch(CV_TRUE, 3, 3, ku, 0, 1, 2, 2, kv, 0, 1, bezier.data())),
        keep(CvPrimitiveCreateBiLinearMesh(CV_TRUE, 2, CV_FALSE, 2, CV_FALSE, corners.data())),
    };
    for (CtPrim p : prims) {
      EXPECT_EQ(p != nullptr, c.made);
      if (!p) continue;
      SfBox bounds;
      sf_read(p, CV_PROP_PRIM_BOUNDS, &bounds);
      const float *box = bounds.b;
      refine(p, 0.01);
      // A weight far below the others crowds the points of a whole side
      // into the first cells by the maximum level, where the run may say
      // they are coarser than asked (a warning, facets kept).
      const CtStatus made = CvPrimitiveCreateFacets(p, nullptr);
      ASSERT_TRUE(made == 0u || made == FA_STATUS_STOPPED_SHORT) << std::hex << made;
      const auto pts = points(facets_of(p));
      EXPECT_GE(pts.size(), 4u);
      for (const auto &q : pts)
        for (int k = 0; k < 3; k++) {
          ASSERT_TRUE(std::isfinite(q[k])) << k;
          const float slack = 1e-5f * (std::fabs(box[2 * k]) + std::fabs(box[2 * k + 1]) + 1);
          EXPECT_GE(q[k], box[2 * k] - slack) << k;
          EXPECT_LE(q[k], box[2 * k + 1] + slack) << k;
        }
    }
  }
}

// Rational trimming curves the same way: a weight near zero or weights of
// both signs make no face edge; NaN or infinite values make none either.
TEST_F(PatchFacets, RationalTrimCurvesWithAPointAtInfinityAreRefused) {
  const CtDouble knots[] = {0, 0, 0, 1, 1, 1};
  const struct {
    const char *what;
    double w[3];
    bool made;
  } cases[] = {{"unit", {1, 1, 1}, true},      {"negative", {-1, -0.5, -1}, true},
               {"small", {1e-4, 1, 1}, true},  {"zero", {1, 0, 1}, false},
               {"tiny", {1e-20, 1, 1}, false}, {"both signs", {1, -0.5, 1}, false},
               {"NaN", {1, NAN, 1}, false},    {"infinite", {1, INFINITY, 1}, false}};
  const double uv[3][2] = {{0.2, 0.2}, {0.5, 0.8}, {0.8, 0.2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CtDouble> pts;
    for (int i = 0; i < 3; i++)
      pts.insert(pts.end(), {c.w[i] * uv[i][0], c.w[i] * uv[i][1], c.w[i]});
    CtFaceEdge edge = CvFaceEdgeCreateBSpline(CV_TRUE, 3, 3, knots, 0, 1, pts.data());
    EXPECT_EQ(edge != nullptr, c.made);
    if (edge) {
      CtFaceLoop loop = nullptr;
      EXPECT_EQ(CvFaceLoopAddFaceEdge(&loop, edge), 0u);
      CvFaceLoopDestroy(loop);
    }
  }
  // Linear edges and non-rational B-splines refuse NaN and infinite points.
  const CtDouble t[] = {0, 1}, bad[] = {0, 0, INFINITY, 1}, nan_point[] = {0, NAN, 0, 1, 1, 0};
  EXPECT_EQ(CvFaceEdgeCreateLinear(2, t, bad), nullptr);
  EXPECT_EQ(CvFaceEdgeCreateBSpline(CV_FALSE, 3, 3, knots, 0, 1, nan_point), nullptr);
}

TEST_F(PatchFacets, AClassThatCannotEvaluateEndsTheRunWithItsStatus) {
  CtSurfClass cls = CvSurfaceClassCreate();
  ASSERT_NE(cls, nullptr);
  CvSurfaceClassSetCallBack(cls, CV_SURF_CLASS_FUNC_POINT, (CtPointer)budget_point);
  CvSurfaceClassSetCallBack(cls, CV_SURF_CLASS_FUNC_DERIVS1, (CtPointer)budget_derivs);
  static int data;
  CtPrim p = keep(CvPrimitiveCreateSurface(cls, &data));
  SfRect rect = {{0, 1, 0, 1}};
  sf_write(p, CV_PROP_PRIM_SURF_UV_BOUNDS, rect);
  refine(p, 0.001);
  g_budget = 1 << 30;
  ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u);
  const int needed = (1 << 30) - g_budget;
  ASSERT_GT(needed, 20);
  CvPrimitiveDestroyFacets(p);
  for (int budget : {0, 3, needed / 2, needed - 1}) {
    g_budget = budget;
    EXPECT_EQ(CvPrimitiveCreateFacets(p, nullptr) & CV_STATUS_ERROR_MEMORY, CV_STATUS_ERROR_MEMORY)
        << budget;
    EXPECT_EQ(facets_of(p), nullptr);
  }
  CvPrimitiveDestroy(p);
  made.clear();
  CvSurfaceClassDestroy(cls);
}

TEST_F(PatchFacets, FacetingPatchesWithTheHeapRunningOutFailsCleanly) {
  std::vector<CtDouble> pts;
  for (int j = 0; j < 7; j++)
    for (int i = 0; i < 7; i++) pts.insert(pts.end(), {i / 6.0, j / 6.0, 0.2 * std::sin(i + j)});
  CtPrim p =
      keep(CvPrimitiveCreateBiCubicMesh(CV_FALSE, 7, 3, CV_FALSE, 7, 3, CV_FALSE, pts.data()));
  ASSERT_NE(p, nullptr);
  refine(p, 0.01);
  for (long n = 0; n < 400; n += 7) {
    mm_fail_after(n);
    CtStatus status = CvPrimitiveCreateFacets(p, nullptr);
    mm_fail_after(-1);
    if (status == 0) break;
    EXPECT_TRUE(status & CV_STATUS_FAILED) << n;
  }
  ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u);
  EXPECT_NE(facets_of(p), nullptr);
}

// A trim running outside a B-spline patch's knots: every point faceting
// evaluates there is outside, and the warning is posted once for each
// primitive and run, not once a point.
TEST_F(PatchFacets, ATrimOutsideTheKnotsWarnsOnceAPrimitiveAndRun) {
  cvtest::install_recorder();
  const CtDouble knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
  // A clockwise square hole over the corner (-0.2 .. 0.4)^2: its left and
  // bottom sides lie outside the parameter square.
  const CtNat32 counts[] = {5};
  const CtDouble hole[] = {-0.2, -0.2, -0.2, 0.4, 0.4, 0.4, 0.4, -0.2, -0.2, -0.2};
  CtPrim sheets[2];
  for (int s = 0; s < 2; s++) {
    std::vector<CtDouble> pts;
    for (int j = 0; j < 4; j++)
      for (int i = 0; i < 4; i++)
        pts.insert(pts.end(), {i / 3.0, j / 3.0, 0.3 * std::sin(i + 2.0 * j + s)});
    sheets[s] = keep(
        CvPrimitiveCreateBSplinePatch(CV_FALSE, 4, 4, knots, 0, 1, 4, 4, knots, 0, 1, pts.data()));
    ASSERT_NE(sheets[s], nullptr);
    ASSERT_EQ(CvPrimitiveLinearTrimming(sheets[s], 1, counts, hole), 0u);
    refine(sheets[s], 0.0001);
  }
  auto outside_warnings = [] {
    int n = 0;
    for (CtInt32 number : cvtest::numbers()) n += number == 457;
    return n;
  };
  cvtest::clear_log();
  ASSERT_EQ(CvPrimitiveCreateFacets(sheets[0], nullptr), 0u);
  EXPECT_EQ(outside_warnings(), 1);
  ASSERT_EQ(CvPrimitiveCreateFacets(sheets[1], nullptr), 0u);
  EXPECT_EQ(outside_warnings(), 2);
  ASSERT_EQ(CvPrimitiveCreateFacets(sheets[0], nullptr), 0u); // a new run
  EXPECT_EQ(outside_warnings(), 3);
  EXPECT_EQ(cvtest::numbers().size(), 3u); // and nothing else
}

} // namespace
