// Intersecting faceted primitives: seams cut into both meshes, facets
// split along cuts and around closed chains, rejected cuts, box culling
// and interrupt polls, and meshes left whole on every path.
#include <cmath>
#include <algorithm>
#include <map>

#include "core/mm_alloc.h"
#include "core/ss_flist.h"
#include "geops_fixture.h"
#include "go_mesh.h"
#include "mesh_reader.h"

namespace {

using namespace cvtest;

double length(CtPrim prim, CtEdge e) {
  auto [a, b] = edge_ends(prim, e);
  P3 p = world_of(prim, a), q = world_of(prim, b);
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                   (p[2] - q[2]) * (p[2] - q[2]));
}

struct Seam {
  size_t pieces = 0;
  double length = 0;
  bool closed = true; // every vertex of the seam meets two of its edges
};

Seam seam_of(CtPrim prim) {
  Seam s;
  std::map<CtVert, int> degree;
  for (CtEdge e : edges_of(prim)) {
    if (!(edge_flags(prim, e) & 0x200)) continue;
    s.pieces++;
    s.length += length(prim, e);
    auto [a, b] = edge_ends(prim, e);
    degree[a]++;
    degree[b]++;
  }
  for (auto &[v, n] : degree) s.closed = s.closed && n == 2;
  return s;
}

class IntersectTest : public GeopsTest {
 protected:
  void set_bool(CtControl id, bool value) {
    CtData d;
    CvDataSetBoolean(&d, value);
    ASSERT_EQ(CvControlSet(id, &d), 0u);
  }
  void set_nat(CtControl id, CtNat32 value) {
    CtData d;
    CvDataSetNat32(&d, value);
    ASSERT_EQ(CvControlSet(id, &d), 0u);
  }
  CtStatus intersect(CtPrim a, CtPrim b) {
    CtPref ra = CvPrimitiveReferenceCreate(a), rb = CvPrimitiveReferenceCreate(b);
    CtStatus status = CvPrimitiveReferenceIntersect(ra, rb);
    CvPrimitiveReferenceDestroy(ra, CV_FALSE);
    CvPrimitiveReferenceDestroy(rb, CV_FALSE);
    return status;
  }
};

TEST_F(IntersectTest, TwoCubesGetOneClosedSeamEach) {
  for (bool both : {true, false}) {
    CtPrim a = unit_cube(), b = unit_cube({0.5f, 0.25f, 0.25f});
    set_bool(CV_CONTROL_ISECT_UPDATE_BOTH, both);
    ASSERT_EQ(intersect(a, b), 0u) << both;
    Seam sa = seam_of(a), sb = seam_of(b);
    EXPECT_EQ(sa.pieces, 6u) << both;
    EXPECT_NEAR(sa.length, 4.0, 1e-5) << both;
    EXPECT_TRUE(sa.closed) << both;
    for (CtEdge e : edges_of(a)) {
      if (!(edge_flags(a, e) & 0x200)) continue;
      auto [p, q] = edge_ends(a, e);
      P3 u = world_of(a, p), v = world_of(a, q);
      bool on_face = false;
      for (int k = 0; k < 3; k++) on_face = on_face || (u[k] == 1.0f && v[k] == 1.0f);
      EXPECT_TRUE(on_face);
    }
    if (both) {
      EXPECT_EQ(sb.pieces, 6u);
      EXPECT_NEAR(sb.length, 4.0, 1e-5);
      EXPECT_TRUE(sb.closed);
    } else {
      EXPECT_EQ(sb.pieces, 0u);
      EXPECT_EQ(polys_of(b).size(), 6u);
    }
    for (CtPrim p : {a, b}) {
      EXPECT_NEAR(total_area(p), 6.0, 1e-5) << both;
      EXPECT_EQ(mesh_faults(p), "") << both;
      EXPECT_EQ(CvPrimitiveGetFlags(p) & CV_PRIM_TYPE_MASK, CV_PRIM_TYPE_MESH);
    }
    EXPECT_GT(polys_of(a).size(), 6u);
    CvPrimitiveDestroy(a);
    CvPrimitiveDestroy(b);
  }
}

// One square facet prepared and cut by hand-built segments.
class SplitTest : public GeopsTest {
 protected:
  void TearDown() override {
    go_seg_points_release(points);
    if (prim) CvPrimitiveDestroy(prim);
    GeopsTest::TearDown();
  }
  void square(float size, const std::vector<float> *colour = nullptr) {
    use(flat_polygon({{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, size, 0}}, colour));
  }
  void use(CtPrim p) {
    prim = p;
    ASSERT_NE(prim, nullptr);
    ASSERT_EQ(go_mesh_prepare(&mesh, prim), 0u);
    facet = polys_of(prim)[0];
    original = ring_of(prim, facet);
  }
  // The edge of the square from corner i to corner i + 1.
  CtEdge side(int i) {
    CtVert a = original[i], b = original[(i + 1) % original.size()];
    for (CtEdge e : edges_of(prim)) {
      auto ends = edge_ends(prim, e);
      if ((ends.first == a && ends.second == b) || (ends.first == b && ends.second == a)) return e;
    }
    return nullptr;
  }
  void point(P3 at, CtNat32 state, CtEdge edge = nullptr, CtVert vert = nullptr) {
    auto *s = static_cast<GoSegPoint *>(CvFreeListAllocate(go_state->seg_point_pool));
    *s = GoSegPoint{nullptr, state, at[0], at[1], at[2], 0, vert, nullptr, edge, nullptr};
    GoSegPoint **link = &points;
    while (*link) link = &(*link)->next;
    *link = s;
  }
  CtStatus cut_and_finish() {
    CtStatus status = go_mesh_cut(&mesh, facet, points, CV_FALSE);
    CtStatus finished = go_mesh_finish(&mesh);
    return status ? status : finished;
  }
  CtPrim prim = nullptr;
  GoMesh mesh{};
  CtPoly facet = nullptr;
  std::vector<CtVert> original;
  GoSegPoint *points = nullptr;
};

TEST_F(SplitTest, ACutAcrossTheFacetMakesTwoFacetsAndInterpolatedVertices) {
  const std::vector<float> colour = {0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0};
  square(1, &colour);
  point({0.25f, 0, 0}, 256, side(0));
  point({0.25f, 1, 0}, 1024, side(2));
  ASSERT_EQ(cut_and_finish(), 0u);
  std::vector<CtPoly> ps = polys_of(prim);
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_NEAR(poly_area(prim, ps[0]) + poly_area(prim, ps[1]), 1.0, 1e-6);
  EXPECT_NEAR(std::fmin(poly_area(prim, ps[0]), poly_area(prim, ps[1])), 0.25, 1e-6);
  EXPECT_EQ(mesh_faults(prim, false), "");
  int cuts = 0;
  for (CtEdge e : edges_of(prim)) {
    CtNat32 f = edge_flags(prim, e);
    if (!(f & 0x200)) continue;
    cuts++;
    EXPECT_EQ(f & (CV_EDGE_FLAG_INTERNAL | CV_EDGE_FLAG_BRIDGING), CV_EDGE_FLAG_INTERNAL);
    for (CtVert v : {edge_ends(prim, e).first, edge_ends(prim, e).second}) {
      CtData d;
      ASSERT_EQ(CvVertexGetProperty(prim, v, CV_PROP_VERT_COLOUR, &d), 0u);
      EXPECT_NEAR(static_cast<float *>(d.value.ptr)[0], 0.25f, 1e-6);
    }
  }
  EXPECT_EQ(cuts, 1);
  EXPECT_EQ(CvPrimitiveGetFlags(prim) & CV_PRIM_TYPE_MASK, CV_PRIM_TYPE_MESH);
}

TEST_F(SplitTest, AClosedChainLeavesAHoleBridgedByOneEdge) {
  square(4);
  for (P3 p : {P3{1, 1, 0}, P3{3, 1, 0}, P3{3, 3, 0}, P3{1, 3, 0}}) point(p, 256);
  point({1, 1, 0}, 1024);
  ASSERT_EQ(cut_and_finish(), 0u);
  std::vector<CtPoly> ps = polys_of(prim);
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_NEAR(poly_area(prim, ps[0]), 12.0, 1e-5); // the outline less the hole
  EXPECT_NEAR(poly_area(prim, ps[1]), 4.0, 1e-5);
  EXPECT_EQ(ring_of(prim, ps[0]).size(), 10u); // 4 + 4 + both ends of the bridge
  EXPECT_EQ(mesh_faults(prim, false), "");
  int bridges = 0, cuts = 0;
  for (CtEdge e : edges_of(prim)) {
    CtNat32 f = edge_flags(prim, e);
    if (f == CV_EDGE_FLAG_BRIDGING) bridges++;
    if (f & 0x200) {
      cuts++;
      EXPECT_TRUE(f & CV_EDGE_FLAG_INTERNAL);
    }
  }
  EXPECT_EQ(bridges, 1);
  EXPECT_EQ(cuts, 4);
  EXPECT_EQ(*static_cast<CtNat32 *>(poly_prop(prim, ps[0], CV_PROP_POLY_FLAGS)) & 2u, 2u);
  EXPECT_EQ(CvPrimitiveGetFlags(prim) & 0x20u, 0x20u);
}

TEST_F(SplitTest, CutsAlongAnEdgeOrTooShortAreLeftOut) {
  square(1);
  point({0, 0, 0}, 256, nullptr, original[0]);
  point({0.9f, 0, 0}, 1024); // along the edge, which runs on beyond it
  point({0.5f, 0.5f, 0}, 256);
  point({0.5f, 0.5f, 1e-7f}, 1024);
  ASSERT_EQ(cut_and_finish(), 0u);
  EXPECT_EQ(polys_of(prim).size(), 1u);
  EXPECT_EQ(numbers(), std::vector<CtInt32>{540});
  for (CtEdge e : edges_of(prim)) EXPECT_FALSE(edge_flags(prim, e) & 0x200);
}

TEST_F(SplitTest, AnUncutFacetKeepsItsVerticesInOrder) {
  square(1);
  ASSERT_EQ(go_mesh_finish(&mesh), 0u);
  std::vector<CtVert> after = ring_of(prim, facet);
  ASSERT_EQ(after.size(), original.size());
  size_t shift = std::find(after.begin(), after.end(), original[0]) - after.begin();
  for (size_t k = 0; k < original.size(); k++)
    EXPECT_EQ(after[(k + shift) % after.size()], original[k]);
  EXPECT_EQ(CvPrimitiveGetFlags(prim) & CV_PRIM_TYPE_MASK, CV_PRIM_TYPE_POLY);
}

// A square facet 4 on a side with a hole that pokes out through all four
// sides, diamond-shaped (clockwise, area 12.5): the square's corners lie
// outside it and its tips outside the square. The kernel joins the hole
// to the outline by a bridge.
CtPrim square_with_poking_hole(const std::vector<P3> &inner = {}) {
  std::vector<P3> pts = {{0, 0, 0},     {4, 0, 0},     {4, 4, 0},    {0, 4, 0},
                         {2, -0.5f, 0}, {-0.5f, 2, 0}, {2, 4.5f, 0}, {4.5f, 2, 0}};
  pts.insert(pts.end(), inner.begin(), inner.end());
  std::vector<CtNat32> nverts = {4, 4}, indices(pts.size());
  if (!inner.empty()) nverts.push_back((CtNat32)inner.size());
  for (size_t k = 0; k < pts.size(); k++) indices[k] = (CtNat32)k;
  CtNat32 nloops[1] = {(CtNat32)nverts.size()};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetFloatPtr(&values[0], (CtFloat *)pts.data());
  return CvPrimitiveCreateMeshCounted(1, nloops, nverts.data(), indices.data(), (CtNat32)pts.size(),
                                      1, props, values);
}

// A small clockwise triangle inside both the square and the diamond:
// every way from the square's corners to it crosses the diamond, and every
// way from the diamond's tips crosses the square's sides, so once the
// diamond is bridged it cannot be.
const std::vector<P3> kEnclosed = {{1.5f, 1.5f, 0}, {2, 2.5f, 0}, {2.5f, 1.5f, 0}};

using HoleTest = GeopsTest;

TEST_F(HoleTest, AHoleWithoutAWayToTheOutlineLeavesTheFacet) {
  // The kernel's own bridging joins both holes by their nearest vertices;
  // finishing bridges again by visibility and cannot reach the triangle.
  // Its region has no facet of its own: its edges leave the primitive.
  auto run = [] {
    CtPrim prim = square_with_poking_hole(kEnclosed);
    ASSERT_NE(prim, nullptr);
    GoMesh mesh{};
    ASSERT_EQ(go_mesh_prepare(&mesh, prim), 0u);
    ASSERT_EQ(edges_of(prim).size(), 11u); // the bridges are gone while cutting
    EXPECT_EQ(go_mesh_finish(&mesh), CV_STATUS_ERROR_FAILED);
    std::vector<CtPoly> ps = polys_of(prim);
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(mesh_faults(prim, false), "");
    EXPECT_EQ(ring_of(prim, ps[0]).size(), 10u); // 4 + 4 + both ends of one bridge
    EXPECT_NEAR(poly_area(prim, ps[0]), 16.0 - 12.5, 1e-5);
    EXPECT_EQ(edges_of(prim).size(), 9u); // square, diamond, bridge
    for (CtEdge e : edges_of(prim)) {
      auto [a, b] = edge_ends(prim, e);
      for (CtVert v : {a, b}) {
        P3 p = world_of(prim, v);
        EXPECT_GE(std::fabs(p[0] - 2.0f) + std::fabs(p[1] - 2.0f), 2.0f); // not the triangle's
      }
    }
    CvPrimitiveDestroy(prim);
  };
  run();
  const size_t baseline = mm_blocks_in_use();
  run();
  EXPECT_EQ(mm_blocks_in_use(), baseline);
  // Through the intersection, with a cube far off: the run answers it and
  // leaves the square as the kernel built it.
  CtPrim prim = square_with_poking_hole(kEnclosed), cube = unit_cube({10, 10, 10});
  std::vector<P3> before;
  for (CtVert v : ring_of(prim, polys_of(prim)[0])) before.push_back(world_of(prim, v));
  CtPref ra = CvPrimitiveReferenceCreate(prim), rb = CvPrimitiveReferenceCreate(cube);
  EXPECT_EQ(CvPrimitiveReferenceIntersect(ra, rb), CV_STATUS_ERROR_FAILED);
  std::vector<P3> after;
  for (CtVert v : ring_of(prim, polys_of(prim)[0])) after.push_back(world_of(prim, v));
  EXPECT_EQ(after, before);
  EXPECT_EQ(polys_of(prim).size(), 1u);
  EXPECT_EQ(mesh_faults(cube), "");
  CvPrimitiveReferenceDestroy(ra, CV_FALSE);
  CvPrimitiveReferenceDestroy(rb, CV_FALSE);
  CvPrimitiveDestroy(prim);
  CvPrimitiveDestroy(cube);
}

TEST_F(SplitTest, AHoleCutOutThatCannotBeBridgedIsLeftToItsOwnFacet) {
  // The triangle is cut in as a closed chain: its inside becomes a facet,
  // its outside a hole of the square that finishing cannot bridge. With a
  // spur from the triangle into the hole, the hole runs the spur both ways
  // and the spur has no facet left.
  for (bool spur : {false, true}) {
    use(square_with_poking_hole());
    for (const P3 &p : kEnclosed) point(p, 256);
    point(kEnclosed[0], 1024);
    if (spur) {
      point(kEnclosed[1], 256);
      point({2, 3.2f, 0}, 1024);
    }
    EXPECT_EQ(cut_and_finish(), CV_STATUS_ERROR_FAILED) << spur;
    EXPECT_EQ(mesh_faults(prim, false), "") << spur;
    std::vector<CtPoly> ps = polys_of(prim);
    ASSERT_EQ(ps.size(), 2u) << spur;
    // The square keeps its outline and the diamond; the triangle is its own.
    EXPECT_NEAR(poly_area(prim, ps[0]), 16.0 - 12.5, 1e-5) << spur;
    EXPECT_EQ(ring_of(prim, ps[0]).size(), 10u) << spur;
    EXPECT_NEAR(poly_area(prim, ps[1]), 0.5, 1e-6) << spur;
    EXPECT_EQ(ring_of(prim, ps[1]).size(), 3u) << spur;
    int cuts = 0;
    for (CtEdge e : edges_of(prim)) {
      if (!(edge_flags(prim, e) & 0x200)) continue;
      cuts++;
      EXPECT_EQ(edge_poly(prim, e, 0), ps[1]) << spur;
      EXPECT_EQ(edge_poly(prim, e, 1), nullptr) << spur;
      EXPECT_TRUE(edge_flags(prim, e) & CV_EDGE_FLAG_BOUNDARY) << spur;
    }
    EXPECT_EQ(cuts, 3) << spur;
    EXPECT_EQ(edges_of(prim).size(), 12u) << spur;
    go_seg_points_release(points);
    points = nullptr;
    CvPrimitiveDestroy(prim);
    prim = nullptr;
  }
}

// Takes every free record of pool: records until one comes with a block
// fresh from the heap, then the rest of that block. The pool's next
// allocation has to grow it from the heap again.
std::vector<void *> starve(CtFreeList pool) {
  std::vector<void *> taken;
  for (bool fresh = false; !fresh;) {
    const size_t before = mm_blocks_in_use();
    taken.push_back(CvFreeListAllocate(pool));
    fresh = mm_blocks_in_use() != before;
  }
  for (CtNat32 k = 1; k < CvFreeListElementsPerBlock(pool); k++)
    taken.push_back(CvFreeListAllocate(pool));
  return taken;
}

TEST_F(HoleTest, RunningOutOfMemoryWhileBridgingDropsTheHolesLeft) {
  // The bridge's loop nodes cannot be had: both holes leave the facet,
  // which keeps its outline, and the failure is answered.
  auto run = [] {
    CtPrim prim = square_with_poking_hole(kEnclosed);
    ASSERT_NE(prim, nullptr);
    GoMesh mesh{};
    ASSERT_EQ(go_mesh_prepare(&mesh, prim), 0u);
    std::vector<void *> taken = starve(go_state->loop_node_pool);
    mm_fail_after(0);
    EXPECT_EQ(go_mesh_finish(&mesh), CV_STATUS_ERROR_MEMORY);
    mm_fail_after(-1);
    for (void *record : taken) CvFreeListDeallocate(go_state->loop_node_pool, record);
    std::vector<CtPoly> ps = polys_of(prim);
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(mesh_faults(prim, false), "");
    EXPECT_EQ(ring_of(prim, ps[0]).size(), 4u);
    EXPECT_NEAR(poly_area(prim, ps[0]), 16.0, 1e-5);
    EXPECT_EQ(edges_of(prim).size(), 4u);
    CvPrimitiveDestroy(prim);
  };
  // Blocks held by the heap once every empty pool has given its back.
  auto held = [] {
    ss_flist_set_deallocate(CV_TRUE);
    CvSystemPurge();
    ss_flist_set_deallocate(CV_FALSE);
    return mm_blocks_in_use();
  };
  run();
  const size_t baseline = held();
  run();
  EXPECT_EQ(held(), baseline);
}

int g_polls = 0;
int g_stop_after = -1;
CtStatus count_poll(void) { return ++g_polls == g_stop_after ? 1 : 0; }

TEST_F(IntersectTest, PollsFollowFacetPairsAndApartBoxesCostNone) {
  go_state->interrupt_check = count_poll;
  set_nat(0x160001, 1);
  CtPrim cube = unit_cube();
  struct Case {
    float z;
    int polls;
  } cases[] = {{0.5f, 6}, {1.0f + 2e-6f, 0}};
  for (const Case &c : cases) {
    CtPrim plate = flat_polygon({{0.2f, 0.2f, c.z}, {0.8f, 0.2f, c.z}, {0.8f, 0.8f, c.z}});
    g_polls = 0;
    EXPECT_EQ(intersect(cube, plate), 0u);
    EXPECT_EQ(g_polls, c.polls) << c.z;
    CvPrimitiveDestroy(plate);
  }
  set_nat(0x160001, 3);
  CtPrim plate = flat_polygon({{0.2f, 0.2f, 0.5f}, {0.8f, 0.2f, 0.5f}, {0.8f, 0.8f, 0.5f}});
  g_polls = 0;
  EXPECT_EQ(intersect(cube, plate), 0u);
  EXPECT_EQ(g_polls, 2);
  CvPrimitiveDestroy(plate);
  CvPrimitiveDestroy(cube);
}

TEST_F(IntersectTest, ListsWithoutFacetedPrimitivesAnswer16) {
  CtPrim cube = unit_cube();
  CtPref scene = CvPrimitiveReferenceCreate(cube);
  ASSERT_EQ(CvPrimitiveListSet(scene), 0u);
  EXPECT_EQ(CvExecute(CV_EXECUTE_INTERPENETRATE), 16u);
  ASSERT_FALSE(numbers().empty());
  EXPECT_EQ(numbers()[0], 545); // the execute layer adds its own report
  clear_log();
  EXPECT_EQ(CvPrimitiveReferenceIntersect(nullptr, scene), 16u);
  EXPECT_EQ(numbers(), std::vector<CtInt32>{545});
  // With the self test one primitive is enough.
  set_bool(CV_CONTROL_ISECT_SELF_TEST, true);
  EXPECT_EQ(CvExecute(CV_EXECUTE_INTERPENETRATE), 0u);
  EXPECT_EQ(mesh_faults(cube), "");
  CvPrimitiveListSet(nullptr);
  CvPrimitiveReferenceDestroy(scene, CV_FALSE);
  CvPrimitiveDestroy(cube);
}

TEST_F(IntersectTest, AnInterruptedRunAnswers0WithWholeMeshes) {
  go_state->interrupt_check = count_poll;
  set_nat(0x160001, 1);
  set_bool(CV_CONTROL_ISECT_UPDATE_BOTH, true);
  for (int stop : {1, 5, 20}) {
    CtPrim a = unit_cube(), b = unit_cube({0.5f, 0.25f, 0.25f});
    g_polls = 0;
    g_stop_after = stop;
    *go_state->status_word &= ~CV_STATUS_INTERRUPTED;
    EXPECT_EQ(intersect(a, b), 0u) << stop;
    EXPECT_EQ(g_polls, stop);
    EXPECT_TRUE(*go_state->status_word & CV_STATUS_INTERRUPTED);
    for (CtPrim p : {a, b}) {
      EXPECT_EQ(mesh_faults(p), "") << stop;
      EXPECT_NEAR(total_area(p), 6.0, 1e-5) << stop;
    }
    CvPrimitiveDestroy(a);
    CvPrimitiveDestroy(b);
  }
  *go_state->status_word &= ~CV_STATUS_INTERRUPTED;
  g_stop_after = -1;
}

// A polygon pinched at (10, 0, 0): five petals in the plane x = 10, each
// a triangle from the pinch up to z = 1 and down to z = -1, so that the
// boundary crosses z = 0 upwards at the pinch five times.
CtPrim flower() {
  std::vector<P3> pts = {{10, 0, 0}};
  std::vector<CtNat32> ring;
  for (int k = 0; k < 5; k++) {
    pts.push_back({10, k + 1.0f, 1});
    pts.push_back({10, k + 1.0f, -1});
    ring.insert(ring.end(), {0, (CtNat32)(2 * k + 1), (CtNat32)(2 * k + 2)});
  }
  CtNat32 nverts[1] = {(CtNat32)ring.size()};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetFloatPtr(&values[0], (CtFloat *)pts.data());
  return CvPrimitiveCreateMeshOld(1, nverts, ring.data(), 1, props, values);
}

TEST_F(IntersectTest, AFailedFacetPairAnswersOnlyOnceEveryPrimitiveIsFinished) {
  // List a: a cube and the flower; list b: a second cube and a plate under
  // the pinch. The cubes are cut first; the flower against the plate then
  // meets five crossing codes at one point. Answered, the failure leaves
  // the cubes as they were; skipped, the cubes keep their seams.
  set_bool(CV_CONTROL_ISECT_UPDATE_BOTH, true);
  auto ring_of_prims = [](std::initializer_list<CtPrim> prims) {
    CtPref ring = nullptr;
    for (CtPrim p : prims) ring = CvPrimitiveReferenceAppend(ring, CvPrimitiveReferenceCreate(p));
    return ring;
  };
  auto run = [&](bool quit) {
    set_bool(CV_CONTROL_ISECT_QUIT_ON_ERROR, quit);
    CtPrim a = unit_cube(), b = unit_cube({0.5f, 0.25f, 0.25f}), f = flower();
    CtPrim plate = flat_polygon({{9, -1, 0}, {11, -1, 0}, {11, 7, 0}, {9, 7, 0}});
    ASSERT_NE(f, nullptr);
    const double flower_area = total_area(f);
    CtPref la = ring_of_prims({a, f}), lb = ring_of_prims({b, plate});
    clear_log();
    CtStatus status = CvPrimitiveReferenceIntersect(la, lb);
    // Without quit-on-error the pair's failure is posted, not answered.
    EXPECT_EQ(status, quit ? CV_STATUS_ERROR_FAILED : 0u);
    EXPECT_EQ(numbers(), std::vector<CtInt32>{541}) << quit;
    for (CtPrim p : {a, b}) {
      Seam seam = seam_of(p);
      EXPECT_NEAR(seam.length, quit ? 0.0 : 4.0, 1e-5) << quit;
      EXPECT_TRUE(seam.closed) << quit;
      EXPECT_EQ(mesh_faults(p), "") << quit;
      EXPECT_NEAR(total_area(p), 6.0, 1e-5) << quit;
      if (quit) {
        EXPECT_EQ(polys_of(p).size(), 6u);
      }
    }
    EXPECT_EQ(mesh_faults(f, false), "") << quit;
    EXPECT_EQ(ring_of(f, polys_of(f)[0]).size(), 15u) << quit;
    EXPECT_NEAR(total_area(f), flower_area, 1e-6) << quit;
    EXPECT_EQ(mesh_faults(plate, false), "") << quit;
    EXPECT_EQ(polys_of(plate).size(), 1u) << quit;
    CvPrimitiveReferenceDestroy(la, CV_FALSE);
    CvPrimitiveReferenceDestroy(lb, CV_FALSE);
    for (CtPrim p : {a, b, f, plate}) CvPrimitiveDestroy(p);
  };
  for (bool quit : {true, false}) {
    run(quit);
    const size_t baseline = mm_blocks_in_use();
    run(quit);
    EXPECT_EQ(mm_blocks_in_use(), baseline) << quit;
  }
}

TEST_F(IntersectTest, RunsOutOfMemoryAnswerTheFailureWithWholeMeshesAndNoLeaks) {
  set_bool(CV_CONTROL_ISECT_UPDATE_BOTH, true);
  auto run = [&](long fail_after) {
    CtPrim a = unit_cube(), b = unit_cube({0.5f, 0.25f, 0.25f});
    // Empty pools, so that their growth fails too.
    for (CtFreeList pool : {go_state->loop_record_pool, go_state->loop_node_pool,
                            go_state->crossing_pool, go_state->seg_point_pool})
      CvFreeListPurge(pool);
    mm_fail_after(fail_after);
    CtStatus status = intersect(a, b);
    mm_fail_after(-1);
    for (CtPrim p : {a, b}) {
      EXPECT_EQ(mesh_faults(p), "") << fail_after;
      EXPECT_NEAR(total_area(p), 6.0, 1e-5) << fail_after;
    }
    CvPrimitiveDestroy(a);
    CvPrimitiveDestroy(b);
    return status;
  };
  ASSERT_EQ(run(-1), 0u);
  const size_t baseline = mm_blocks_in_use();
  long n = 0;
  for (; n < 5000; n++) {
    clear_log();
    CtStatus status = run(n);
    if (status == 0) break;
    EXPECT_EQ(status, CV_STATUS_ERROR_MEMORY) << n;
    EXPECT_EQ(numbers().back(), 102) << n;
    EXPECT_LE(mm_blocks_in_use(), baseline) << n;
  }
  EXPECT_GT(n, 0);
  EXPECT_LT(n, 5000);
}

} // namespace
