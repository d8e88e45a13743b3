// The patch API: sub-patch counts, flags and breaks from the control
// mesh, boxes, trimming loops and basis matrices.
#include <cmath>
#include <algorithm>
#include <cstring>

#include "patch_fixture.h"
#include "pt_mesh.h"
#include "pt_patch.h"
#include "sf_vars.h"

namespace {

using cvtest::PatchTest;

// nu x nv points (x, y, f(x, y)) on the unit grid.
template <typename F>
std::vector<CtDouble> grid(int nu, int nv, F f) {
  // u runs fastest, so point (i, j) starts at value 3 * (j * nu + i). In a 3 x 3 grid the middle
  // point is number 4 and its z is value 14. The tests below that change single values rely on
  // this order.
  std::vector<CtDouble> pts;
  for (int j = 0; j < nv; j++)
    for (int i = 0; i < nu; i++) pts.insert(pts.end(), {1.0 * i, 1.0 * j, f(i, j)});
  return pts;
}

// Returns a copy of the list, which stays usable after the primitive is gone. A null list gives an
// empty vector whatever the count says.
std::vector<CtDouble> breaks(CtPrim p, CtProp count_prop, CtProp list_prop) {
  CtNat32 count = 0;
  CtDouble *list = nullptr;
  sf_read(p, count_prop, &count);
  sf_read(p, list_prop, &list);
  return list ? std::vector<CtDouble>(list, list + count) : std::vector<CtDouble>{};
}

TEST_F(PatchTest, BiCubicMeshSubPatchCounts) {
  // An open direction has (nu - 4) / step + 1 sub-patches and the step must divide exactly: 7
  // points by 3 give 2, 8 points by 3 are refused. A closed one has nu / step, rounded down: 8 by
  // 3 gives 2, 4 by 1 gives 4.
  const struct {
    int nu, step;
    bool closed;
    int subs; // 0: refused
  } kCases[] = {{7, 3, false, 2}, {8, 3, false, 0}, {8, 3, true, 2},
                {4, 1, false, 1}, {6, 1, false, 3}, {4, 1, true, 4}};
  for (const auto &c : kCases) {
    const auto pts = grid(c.nu, 4, [](int i, int j) { return 0.1 * i * j; });
    CtPrim p = keep(
        CvPrimitiveCreateBiCubicMesh(CV_FALSE, c.nu, c.step, c.closed, 4, 3, CV_FALSE, pts.data()));
    if (!c.subs) {
      EXPECT_EQ(p, nullptr) << c.nu;
      continue;
    }
    ASSERT_NE(p, nullptr) << c.nu;
    EXPECT_EQ(instance<PtPatch>(p)->nu, c.subs) << c.nu;
    // Four points are a single cubic in v, whatever the step: (4 - 4) / 3 + 1 = 1.
    EXPECT_EQ(instance<PtPatch>(p)->nv, 1);
    EXPECT_EQ(instance<PtPatch>(p)->kind, PT_KIND_MESH | PT_KIND_BICUBIC);
    // The flag follows the argument here: the first and last columns of the grid do not meet, yet
    // the mesh counts as closed when asked to be.
    EXPECT_EQ((flags(p) & CV_SURF_FLAG_U_CLOSED) != 0, c.closed);
  }
  const auto pts = grid(4, 4, [](int, int) { return 0.0; });
  // Three points are too few for a cubic, and in the next call a step of 0 would never advance.
  EXPECT_EQ(CvPrimitiveCreateBiCubicMesh(CV_FALSE, 3, 1, CV_FALSE, 4, 1, CV_FALSE, pts.data()),
            nullptr);
  EXPECT_EQ(CvPrimitiveCreateBiCubicMesh(CV_FALSE, 4, 0, CV_FALSE, 4, 1, CV_FALSE, pts.data()),
            nullptr);
  // A closed direction whose step is longer than the mesh has no sub-patch.
  EXPECT_EQ(CvPrimitiveCreateBiCubicMesh(CV_FALSE, 4, 5, CV_TRUE, 4, 1, CV_FALSE, pts.data()),
            nullptr);
}

TEST_F(PatchTest, BiLinearMeshKeepsOnlyBreaksWhereTheNormalTurns) {
  // Three points per direction give two sub-patches, which meet at 0.5. The normal is the same on
  // both sides, so neither meeting line is listed as a break.
  const auto flat = grid(3, 3, [](int, int) { return 0.0; });
  CtPrim p = keep(CvPrimitiveCreateBiLinearMesh(CV_FALSE, 3, CV_FALSE, 3, CV_FALSE, flat.data()));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(instance<PtPatch>(p)->nu, 2);
  EXPECT_TRUE(breaks(p, CV_PROP_PRIM_NUM_U_DISC, CV_PROP_PRIM_U_DISC).empty());
  EXPECT_TRUE(breaks(p, CV_PROP_PRIM_NUM_V_DISC, CV_PROP_PRIM_V_DISC).empty());
  // The mask keeps the low nine flag bits, so an unexpected closed or collapsed flag among them
  // fails the comparison too.
  EXPECT_EQ(flags(p) & 0x1ff, CV_SURF_FLAG_PLANAR | CV_SURF_FLAG_U_LINEAR | CV_SURF_FLAG_V_LINEAR);
  // Folded along the middle column: the u break stays, v has none.
  const auto folded = grid(3, 3, [](int i, int) { return i == 1 ? 1.0 : 0.0; });
  p = keep(CvPrimitiveCreateBiLinearMesh(CV_FALSE, 3, CV_FALSE, 3, CV_FALSE, folded.data()));
  // z goes 0, 1, 0 along each row, so the normal turns at the middle column, u = 0.5. Each column
  // keeps one z and stays straight, which is why the v flag survives below.
  EXPECT_EQ(breaks(p, CV_PROP_PRIM_NUM_U_DISC, CV_PROP_PRIM_U_DISC), std::vector<CtDouble>{0.5});
  EXPECT_TRUE(breaks(p, CV_PROP_PRIM_NUM_V_DISC, CV_PROP_PRIM_V_DISC).empty());
  EXPECT_EQ(flags(p) & (CV_SURF_FLAG_PLANAR | CV_SURF_FLAG_U_LINEAR | CV_SURF_FLAG_V_LINEAR),
            CV_SURF_FLAG_V_LINEAR);
  // Closed in u: three sub-patches along u, the last joining back.
  p = keep(CvPrimitiveCreateBiLinearMesh(CV_FALSE, 3, CV_TRUE, 3, CV_FALSE, flat.data()));
  EXPECT_EQ(instance<PtPatch>(p)->nu, 3);
  EXPECT_EQ(instance<PtPatch>(p)->nv, 2);
  EXPECT_TRUE(flags(p) & CV_SURF_FLAG_U_CLOSED);
  CtDouble q[3];
  // The closing sub-patch covers u from 2/3 to 1, and 5/6 is its middle, where x is halfway
  // between 2 and 0.
  derivs(p, 5.0 / 6, 0, q);
  EXPECT_NEAR(q[0], 1, 1e-12); // half way from (2, 0) back to (0, 0)
  // A linear direction needs at least two points.
  EXPECT_EQ(CvPrimitiveCreateBiLinearMesh(CV_FALSE, 1, CV_FALSE, 3, CV_FALSE, flat.data()),
            nullptr);
}

TEST_F(PatchTest, PlanarityWithinItsTolerance) {
  auto flat = grid(3, 3, [](int, int) { return 1.0; });
  EXPECT_TRUE(pt_mesh_planar(CV_FALSE, 3, 3, flat.data()));
  // Value 14 is the z of the middle point. Lifting that one point by 1e-6 is already more than the
  // tolerance allows.
  flat[3 * 4 + 2] += 1e-6;
  EXPECT_FALSE(pt_mesh_planar(CV_FALSE, 3, 3, flat.data()));
  CtPrim p = keep(CvPrimitiveCreateBezierPatch(CV_FALSE, 3, 3, flat.data()));
  EXPECT_FALSE(flags(p) & CV_SURF_FLAG_PLANAR);
  // Taking the step back may leave a rounding error near 1e-16, which the tolerance has to absorb
  // for the flag to return.
  flat[3 * 4 + 2] -= 1e-6;
  p = keep(CvPrimitiveCreateBezierPatch(CV_FALSE, 3, 3, flat.data()));
  EXPECT_TRUE(flags(p) & CV_SURF_FLAG_PLANAR);
}

TEST_F(PatchTest, StraightRowsClosureAndCollapsedEdges) {
  // A 3 x 2 mesh whose middle points lie between the ends: straight rows.
  const CtDouble rows[] = {0, 0, 0, 0.4, 0, 0, 1, 0, 0, 0, 1, 1, 0.7, 1, 1, 1, 1, 1};
  // The middle points sit at 0.4 and 0.7, so straight means on the line between the ends, not
  // evenly spaced along it.
  EXPECT_TRUE(pt_mesh_rows_straight(CV_FALSE, 3, 2, rows));
  // A column of two points is straight by itself.
  EXPECT_TRUE(pt_mesh_columns_straight(CV_FALSE, 3, 2, rows));
  CtDouble bent[18];
  memcpy(bent, rows, sizeof bent);
  // Value 4 is the y of the first row's middle point, which now lies 0.1 off the line. One bent
  // row is enough to fail the whole mesh.
  bent[4] = 0.1;
  EXPECT_FALSE(pt_mesh_rows_straight(CV_FALSE, 3, 2, bent));
  // A first row of six copies of one point collapses (bit 1).
  std::vector<CtDouble> cone;
  // j scales the radius: row 0 is the apex (0, 0, 1) six times and row 1 a circle. The collapsed
  // edge is therefore the one at the start of v.
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 6; i++)
      cone.insert(cone.end(), {j * std::cos(i * 1.0), j * std::sin(i * 1.0), 1.0 - j});
  EXPECT_EQ(pt_mesh_degenerate_edges(CV_FALSE, 6, 2, cone.data()), CV_SURF_FLAG_V_MIN_SINGULARITY);
  // A ring of rows whose ends meet is closed in u.
  std::vector<CtDouble> ring;
  // The fifth point is at a full turn, where the computed sine is not exactly 0. Closure therefore
  // has to be judged with a tolerance.
  for (int j = 0; j < 2; j++)
    for (int i = 0; i <= 4; i++)
      ring.insert(ring.end(), {std::cos(i * M_PI / 2), std::sin(i * M_PI / 2), 1.0 * j});
  EXPECT_TRUE(pt_mesh_closed_u(CV_FALSE, 5, 2, ring.data()));
  EXPECT_FALSE(pt_mesh_closed_v(CV_FALSE, 5, 2, ring.data()));
  CtPrim p = keep(CvPrimitiveCreateBezierPatch(CV_FALSE, 5, 2, ring.data()));
  // A Bezier patch takes no closed argument, so the flag comes from the points. Two points in v
  // make that direction linear.
  EXPECT_EQ(flags(p) & 0xff, CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_LINEAR);
}

TEST_F(PatchTest, BoxesOfRationalMeshes) {
  // Weights of both signs: symmetric about the origin.
  const CtDouble mixed[] = {1, 2, 3, 1, 4, 1, -1, 1, -2, -2, -2, -1, 1, 1, 1, 1};
  SfBox box;
  // Each point is stored multiplied by its weight. The divided points are (1, 2, 3), (4, 1, -1),
  // (2, 2, 2) and (1, 1, 1), whose largest magnitudes 4, 2 and 3 give the symmetric box.
  ASSERT_TRUE(pt_mesh_box(CV_TRUE, 2, 2, mixed, box.b));
  const float want[6] = {-4, 4, -2, 2, -3, 3};
  for (int k = 0; k < 6; k++) EXPECT_EQ(box.b[k], want[k]) << k;
  // Weights all but zero: no box.
  const CtDouble none[] = {1, 2, 3, 0, 4, 1, -1, 1e-12, 2, 2, 2, 0, 1, 1, 1, -1e-11};
  // Weights of 1e-12 and -1e-11 count as zero here, so the check is not an exact comparison with
  // 0.
  EXPECT_FALSE(pt_mesh_box(CV_TRUE, 2, 2, none, box.b));
  // A point of weight 0 is left out of the box.
  const CtDouble some[] = {2, 2, 2, 2, 9, 9, 9, 0, 3, 0, 0, 1, 0, 0, 6, 2};
  // After division the points are (1, 1, 1), (3, 0, 0) and (0, 0, 3). The point (9, 9, 9) has
  // weight 0 and no finite position, so it must not stretch the box.
  ASSERT_TRUE(pt_mesh_box(CV_TRUE, 2, 2, some, box.b));
  const float want2[6] = {0, 3, 0, 1, 0, 3};
  for (int k = 0; k < 6; k++) EXPECT_EQ(box.b[k], want2[k]) << k;
  // A patch is made of none of them: its surface would reach infinity
  // (test_fa_patches.cpp facets the ones that are made).
  for (const CtDouble *points : {mixed, none, some})
    EXPECT_EQ(CvPrimitiveCreateBiLinearPatch(CV_TRUE, points), nullptr);
}

TEST_F(PatchTest, BSplinePatchClampsItsRangeAndFindsItsKnotBreaks) {
  // A direction needs as many knots as points plus order: 5 + 3 = 8 in u and 2 + 2 = 4 in v.
  const CtDouble ku[] = {0, 0, 0, 1, 1, 2, 2, 2}, kv[] = {0, 0, 1, 1};
  // A crease at u = 1 (double knot, control polygon turning).
  const CtDouble row[5][2] = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 2}};
  std::vector<CtDouble> pts;
  for (int j = 0; j < 2; j++)
    for (const auto &r : row) pts.insert(pts.end(), {r[0], r[1], 1.0 * j});
  CtPrim p =
      keep(CvPrimitiveCreateBSplinePatch(CV_FALSE, 5, 3, ku, -1, 5, 2, 2, kv, 0.25, 1, pts.data()));
  ASSERT_NE(p, nullptr);
  SfRect r;
  // The u range asked for was -1 to 5 and is cut to the knots' 0 to 2. The v range 0.25 to 1
  // already lies inside and is kept.
  sf_read(p, CV_PROP_PRIM_SURF_UV_BOUNDS, &r);
  EXPECT_EQ(r.r[0], 0);
  EXPECT_EQ(r.r[1], 2);
  EXPECT_EQ(r.r[2], 0.25);
  EXPECT_EQ(r.r[3], 1);
  // The knot 1 appears twice, one less than the order 3, so the tangent may jump there, and with
  // these points it does.
  EXPECT_EQ(breaks(p, CV_PROP_PRIM_NUM_U_DISC, CV_PROP_PRIM_U_DISC), std::vector<CtDouble>{1.0});
  // A range that runs backwards is refused, not swapped. The second call has 2 points for order 3,
  // fewer than one span needs.
  EXPECT_EQ(CvPrimitiveCreateBSplinePatch(CV_FALSE, 5, 3, ku, 1, 0, 2, 2, kv, 0, 1, pts.data()),
            nullptr);
  EXPECT_EQ(CvPrimitiveCreateBSplinePatch(CV_FALSE, 2, 3, ku, 0, 1, 2, 2, kv, 0, 1, pts.data()),
            nullptr);
}

// Knots that decrease somewhere, or leave the valid interval without
// length, make no B-spline: neither a patch nor a trimming curve.
TEST_F(PatchTest, BSplinesRefuseKnotsThatDecreaseOrLeaveNoInterval) {
  const CtDouble good[] = {0, 0, 0, 0, 1, 1, 1, 1}, kv[] = {0, 0, 1, 1};
  // In turn: a decrease at the last knot, a valid interval from 0.5 to 0.5, and a decrease in the
  // middle, from 1 to 0.
  const CtDouble bad[][8] = {{0, 0, 0, 0, 1, 1, 1, 0.5},
                             {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
                             {0, 0, 0, 1, 0, 1, 1, 1}};
  std::vector<CtDouble> pts;
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 4; i++) pts.insert(pts.end(), {i / 3.0, 1.0 * j, 0.0});
  const CtDouble curve[] = {0, 0, 1, 0, 1, 1, 0, 1};
  // The same points and ranges with good knots are accepted, so the refusals in the loop below can
  // come from nothing but the knots.
  EXPECT_NE(
      keep(CvPrimitiveCreateBSplinePatch(CV_FALSE, 4, 4, good, 0, 1, 2, 2, kv, 0, 1, pts.data())),
      nullptr);
  CtFaceLoop loop = nullptr;
  CtFaceEdge edge = CvFaceEdgeCreateBSpline(CV_FALSE, 4, 4, good, 0, 1, curve);
  EXPECT_NE(edge, nullptr);
  // EXPECT_NE does not stop the test, so a null edge has to be kept out of the loop. Once added,
  // the edge is released together with the loop.
  if (edge) {
    EXPECT_EQ(CvFaceLoopAddFaceEdge(&loop, edge), 0u);
  }
  if (loop) CvFaceLoopDestroy(loop);
  for (const auto &k : bad) {
    EXPECT_EQ(CvPrimitiveCreateBSplinePatch(CV_FALSE, 4, 4, k, 0, 1, 2, 2, kv, 0, 1, pts.data()),
              nullptr)
        << k[7];
    // The same knots in the v direction, so that both directions are checked. Eight points serve
    // as 4 x 2 or as 2 x 4.
    EXPECT_EQ(CvPrimitiveCreateBSplinePatch(CV_FALSE, 2, 2, kv, 0, 1, 4, 4, k, 0, 1, pts.data()),
              nullptr)
        << k[7];
    EXPECT_EQ(CvFaceEdgeCreateBSpline(CV_FALSE, 4, 4, k, 0, 1, curve), nullptr) << k[7];
  }
}

// A control point, weight, knot or parameter bound that is NaN or
// infinite, or a point a float cannot hold, makes no patch; points and
// weights of large but finite size do.
TEST_F(PatchTest, NonFiniteAndOutOfRangeMeshesAreRefused) {
  const CtDouble square[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const CtDouble weighed[] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1};
  // The largest float is about 3.4e38, so 1e39 is refused although a double holds it, and 1e30
  // passes. In the rational rows every fourth value is a weight: 3, 7 and 15 replace weights,
  // while 12 is the x of the last point.
  const struct {
    int at;       // the value replaced
    double value; // by this
    bool rational, made;
  } cases[] = {{0, NAN, false, false},   {4, INFINITY, false, false}, {11, -INFINITY, false, false},
               {9, 1e300, false, false}, {2, 1e39, false, false},     {5, 1e30, false, true},
               {3, NAN, true, false},    {7, INFINITY, true, false},  {12, 1e300, true, false},
               {15, 1e30, true, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "point value " << c.at << " = " << c.value << (c.rational ? " rational" : ""));
    // Both branches yield plain pointers, which is what lets arrays of different length meet in
    // one conditional.
    std::vector<CtDouble> pts(c.rational ? std::begin(weighed) : std::begin(square),
                              c.rational ? std::end(weighed) : std::end(square));
    pts[c.at] = c.value;
    CtPrim p = keep(CvPrimitiveCreateBiLinearPatch(c.rational, pts.data()));
    EXPECT_EQ(p != nullptr, c.made);
    if (p) {
      SfBox box;
      sf_read(p, CV_PROP_PRIM_BOUNDS, &box);
      // Bounds are stored as floats, so a point accepted above must still be finite after the
      // narrowing.
      for (CtFloat b : box.b) EXPECT_TRUE(std::isfinite(b)) << b;
    }
  }
  // The other constructors read their points through the same test.
  auto mesh = grid(4, 4, [](int i, int j) { return 0.1 * i * j; });
  // Value 20 is the z of point 6, an inner point, so checking just the corners would miss it.
  mesh[20] = INFINITY;
  EXPECT_EQ(CvPrimitiveCreateBiCubicPatch(CV_FALSE, mesh.data()), nullptr);
  EXPECT_EQ(CvPrimitiveCreateBiCubicMesh(CV_FALSE, 4, 1, CV_FALSE, 4, 1, CV_FALSE, mesh.data()),
            nullptr);
  EXPECT_EQ(CvPrimitiveCreateBezierPatch(CV_FALSE, 4, 4, mesh.data()), nullptr);
  EXPECT_EQ(CvPrimitiveCreateBiLinearMesh(CV_FALSE, 4, CV_FALSE, 4, CV_FALSE, mesh.data()),
            nullptr);
  // B-spline knots and bounds.
  const auto pts = grid(2, 2, [](int, int) { return 0.0; });
  // A NaN compares false with everything, so a search for decreasing neighbours would let it
  // through. It needs a check of its own.
  const CtDouble knots[] = {0, 0, 1, 1}, nan_knots[] = {0, 0, NAN, 1};
  EXPECT_NE(keep(CvPrimitiveCreateBSplinePatch(CV_FALSE, 2, 2, knots, 0, 1, 2, 2, knots, 0, 1,
                                               pts.data())),
            nullptr);
  EXPECT_EQ(
      CvPrimitiveCreateBSplinePatch(CV_FALSE, 2, 2, nan_knots, 0, 1, 2, 2, knots, 0, 1, pts.data()),
      nullptr);
  EXPECT_EQ(
      CvPrimitiveCreateBSplinePatch(CV_FALSE, 2, 2, knots, 0, 1, 2, 2, nan_knots, 0, 1, pts.data()),
      nullptr);
  // Infinite bounds are refused, while finite ones beyond the knots are cut back, as the -1 and 5
  // in the clamping test were. Each value is tried as the start of u and as the end of v.
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(
        CvPrimitiveCreateBSplinePatch(CV_FALSE, 2, 2, knots, bad, 1, 2, 2, knots, 0, 1, pts.data()),
        nullptr);
    EXPECT_EQ(
        CvPrimitiveCreateBSplinePatch(CV_FALSE, 2, 2, knots, 0, 1, 2, 2, knots, 0, bad, pts.data()),
        nullptr);
  }
}

TEST_F(PatchTest, LinearTrimmingMakesOneLoopPerCount) {
  const auto flat = grid(2, 2, [](int, int) { return 0.0; });
  CtPrim p = keep(CvPrimitiveCreateBiLinearPatch(CV_FALSE, flat.data()));
  // Each count is the number of points in one loop, and the points of all loops follow each other
  // as u, v pairs. Both loops repeat their first point at the end, so 5 points make 4 edges and 4
  // points make 3.
  const CtNat32 counts[] = {5, 4};
  const CtDouble pts[] = {0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9, 0.1,
                          0.1, 0.3, 0.3, 0.3, 0.6, 0.6, 0.3, 0.3, 0.3};
  ASSERT_EQ(CvPrimitiveLinearTrimming(p, 2, counts, pts), 0u);
  SfFace *face = nullptr;
  sf_read(p, CV_PROP_PRIM_FACE_LOOP, &face);
  ASSERT_NE(face, nullptr);
  std::vector<int> sizes;
  for (CtFaceLoop l = face->first_loop; l; l = l->next) {
    int n = 0;
    // The edges form a ring and the loop holds its last one. The count starts there and ends on
    // coming back, so a ring of one edge counts as 1.
    CtFaceEdge e = l->last;
    do {
      n++;
      e = e->next;
    } while (e != l->last);
    sizes.push_back(n);
  }
  // Sorted, because the order of the loops in the face's list is not part of what is checked.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{3, 4}));
  // No loops at all is a valid request, and then the arrays may be null.
  EXPECT_EQ(CvPrimitiveLinearTrimming(p, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(CvPrimitiveLinearTrimming(nullptr, 1, counts, pts), CV_STATUS_ERROR_ARGUMENT);
}

TEST_F(PatchTest, FaceEdgesClosedAndBroken) {
  const CtDouble t[] = {0, 1, 2}, closed[] = {0, 0, 1, 0, 0, 0};
  CtFaceEdge e = CvFaceEdgeCreateLinear(3, t, closed);
  ASSERT_NE(e, nullptr);
  // The curve goes from (0, 0) to (1, 0) and back. It is closed because its ends are equal, and
  // its one break is the middle point, where the direction reverses.
  EXPECT_TRUE(e->curve->flags & SF_CURVE_CLOSED);
  EXPECT_EQ(e->curve->count, 1);
  CtFaceLoop loop = nullptr;
  CvFaceLoopAddFaceEdge(&loop, e);
  CvFaceLoopDestroy(loop);
  // One point makes no segment. Further down, parameters 0, 2, 1 are refused because they
  // decrease.
  EXPECT_EQ(CvFaceEdgeCreateLinear(1, t, closed), nullptr);
  const CtDouble back[] = {0, 2, 1};
  EXPECT_EQ(CvFaceEdgeCreateLinear(3, back, closed), nullptr);
  // A double knot: kept where the tangent turns, dropped where it does not.
  const CtDouble knots[] = {0, 0, 0, 1, 1, 2, 2, 2};
  // The first polygon turns from x to y at the double knot; the second runs straight along x
  // through the same knots. Only the points differ, so they decide whether the break is kept.
  const CtDouble corner[] = {0, 0, 1, 0, 1, 0, 1, 1, 1, 2};
  const CtDouble smooth[] = {0, 0, 1, 0, 2, 0, 3, 0, 4, 0};
  CtFaceEdge a = CvFaceEdgeCreateBSpline(CV_FALSE, 5, 3, knots, 0, 2, corner);
  CtFaceEdge b = CvFaceEdgeCreateBSpline(CV_FALSE, 5, 3, knots, 0, 2, smooth);
  // Both edges must exist before their curves are read.
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->curve->count, 1);
  EXPECT_EQ(b->curve->count, 0);
  EXPECT_FALSE(a->curve->flags & SF_CURVE_CLOSED);
  loop = nullptr;
  // Both edges go to the loop so that destroying it releases them.
  CvFaceLoopAddFaceEdge(&loop, a);
  CvFaceLoopAddFaceEdge(&loop, b);
  CvFaceLoopDestroy(loop);
  // A range that starts before the knots is refused for an edge, whereas a patch cuts such a range
  // back.
  EXPECT_EQ(CvFaceEdgeCreateBSpline(CV_FALSE, 5, 3, knots, -1, 2, corner), nullptr);
  EXPECT_EQ(CvFaceEdgeCreateBSpline(CV_FALSE, 2, 3, knots, 0, 2, corner), nullptr);
}

TEST_F(PatchTest, BSplineTrimmingAndAFailingEdgeLeaveNoFace) {
  const auto flat = grid(2, 2, [](int, int) { return 0.0; });
  CtPrim p = keep(CvPrimitiveCreateBiLinearPatch(CV_FALSE, flat.data()));
  // One loop of two linear B-splines (order 2): there and back.
  const CtNat32 curves[] = {2}, n[] = {2, 2}, k[] = {2, 2};
  // Values for all curves are packed one after the other. Each curve has 2 points and order 2, so
  // it takes 4 knots and 4 point values, and the second curve starts at index 4 in both arrays.
  const CtDouble knots[] = {0, 0, 1, 1, 0, 0, 1, 1}, t0[] = {0, 0}, t1[] = {1, 1};
  const CtDouble pts[] = {0.2, 0.2, 0.8, 0.5, 0.8, 0.5, 0.2, 0.2};
  EXPECT_EQ(CvPrimitiveBSplineTrimming(p, CV_FALSE, 1, curves, n, k, knots, t0, t1, pts), 0u);
  SfFace *face = nullptr;
  sf_read(p, CV_PROP_PRIM_FACE_LOOP, &face);
  ASSERT_NE(face, nullptr);
  // The second curve would end at 5, beyond its last knot 1. It fails after the first curve was
  // accepted, so a partly built loop has to be taken down.
  const CtDouble bad_t1[] = {1, 5};
  // Tested with a mask, as the status may carry further bits beside the argument error.
  EXPECT_TRUE(CvPrimitiveBSplineTrimming(p, CV_FALSE, 1, curves, n, k, knots, t0, bad_t1, pts) &
              CV_STATUS_ERROR_ARGUMENT);
  sf_read(p, CV_PROP_PRIM_FACE_LOOP, &face);
  // The face set by the successful call is gone as well. A failed trimming leaves the patch
  // untrimmed and does not restore the earlier loops.
  EXPECT_EQ(face, nullptr);
}

TEST_F(PatchTest, BasesAreCopiedIntoThePatch) {
  CtMatrix m;
  EXPECT_EQ(CvGetStandardCubicBasis((CtCubicBasisType)4, m), CV_STATUS_ERROR_ARGUMENT);
  ASSERT_EQ(CvGetStandardCubicBasis(CV_PATCH_BASIS_HERMITE, m), 0u);
  EXPECT_EQ(m[0], 2);
  // The matrix is stored by rows from the cubic term down, with the columns in the order point,
  // tangent, point, tangent. The square term's row is -3, -2, 3, -1, so value 5 is -2.
  EXPECT_EQ(m[5], -2);
  const auto pts = grid(4, 4, [](int i, int j) { return 0.25 * i * j; });
  CtPrim p = keep(CvPrimitiveCreateBiCubicPatch(CV_FALSE, pts.data()));
  CtPrim mesh = keep(CvPrimitiveCreateBiCubicMesh(CV_FALSE, 7, 3, CV_FALSE, 4, 1, CV_FALSE,
                                                  grid(7, 4, [](int, int) { return 0.0; }).data()));
  // The matrix lives on the heap and is deleted before the patch is evaluated. A patch that kept
  // the pointer would then read freed memory.
  auto *freed = new CtDouble[16];
  CvGetStandardCubicBasis(CV_PATCH_BASIS_BSPLINE, freed);
  ASSERT_EQ(CvPrimitiveSetBases(p, freed, freed), 0u);
  ASSERT_EQ(CvPrimitiveSetBases(mesh, freed, freed), 0u);
  delete[] freed;
  CtDouble q[3];
  derivs(p, 0, 0, q);
  // The uniform B-spline starts at (P0 + 4 P1 + P2) / 6 in each direction.
  EXPECT_NEAR(q[0], 1, 1e-12);
  // x and y are the indices i and j here, so each comes out as (0 + 4 * 1 + 2) / 6 = 1.
  EXPECT_NEAR(q[1], 1, 1e-12);
  CtMatrix u, v;
  ASSERT_EQ(CvPrimitiveGetBases(mesh, u, v), 0u);
  // The last row, for the constant term, is (1, 4, 1, 0) / 6, and value 13 is its second entry, 4
  // / 6.
  EXPECT_NEAR(u[13], 2.0 / 3, 1e-15);
  CtPrim bilinear = keep(CvPrimitiveCreateBiLinearPatch(CV_FALSE, pts.data()));
  // A bilinear patch has no cubic bases, so both setting and reading them are argument errors. A
  // cubic patch refuses a null basis in the same way.
  EXPECT_EQ(CvPrimitiveSetBases(bilinear, m, m), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvPrimitiveGetBases(bilinear, u, v), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvPrimitiveSetBases(p, nullptr, m), CV_STATUS_ERROR_ARGUMENT);
}

TEST_F(PatchTest, ConstructorsRefuseBadArgumentsAndRunOutOfMemoryCleanly) {
  const auto pts = grid(4, 4, [](int i, int j) { return std::sin(i + j * 1.0); });
  EXPECT_EQ(CvPrimitiveCreateBezierPatch(CV_FALSE, 1, 3, pts.data()), nullptr);
  EXPECT_EQ(CvPrimitiveCreateBiLinearPatch(CV_FALSE, nullptr), nullptr);
  warm_up();
  // One full create and destroy before the count is taken, so that blocks kept after a first use
  // belong to the baseline and do not look like leaks.
  CvPrimitiveDestroy(
      CvPrimitiveCreateBiCubicMesh(CV_FALSE, 4, 1, CV_TRUE, 4, 1, CV_FALSE, pts.data()));
  const size_t before = purged_blocks();
  // Each round lets the failure come later than the round before, so the creation is broken off at
  // one point after another. The first success ends the loop, and 200 merely bounds it.
  for (long n = 0; n < 200; n++) {
    mm_fail_after(n);
    CtPrim p = CvPrimitiveCreateBiCubicMesh(CV_FALSE, 4, 1, CV_TRUE, 4, 1, CV_FALSE, pts.data());
    // Switch the failure off before anything else allocates, otherwise the checks and the destroy
    // could hit it.
    mm_fail_after(-1);
    if (p) {
      CvPrimitiveDestroy(p);
      break;
    }
    // A failed creation must have given back every block it took before the failure.
    EXPECT_EQ(purged_blocks(), before) << n;
  }
  EXPECT_EQ(purged_blocks(), before);
}

} // namespace
