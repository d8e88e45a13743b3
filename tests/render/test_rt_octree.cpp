// The ray tracer's controls, octree and ray-polygon test: which cells of a
// split octree hold which polygons, the byte budget, and the tie rule for
// rays through shared edges and vertices.
#include "rt_test_fixture.h"

namespace rtest {
namespace {

class RayTraceOctree : public RayTrace {
 protected:
  // Three triangles in a box from (0, 0, 0) to (10, 10, 10): A near the
  // low corner, B near the high corner, C along the low y edge across the
  // middle in x; the table holds them as 0, 1, 2.
  static void three_triangles() {
    static const V3 a[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    static const V3 b[3] = {{9, 9, 10}, {10, 9, 10}, {10, 10, 10}};
    static const V3 c[3] = {{0, 0, 0.5f}, {10, 0, 0.5f}, {10, 1, 0.5f}};
    set_scene({polygon(a, 3, nullptr), polygon(b, 3, nullptr), polygon(c, 3, nullptr)});
  }
};

TEST_F(RayTraceOctree, ControlsStartAtTheirDefaultsAndRefuseDepthsTheWalkCannotHold) {
  EXPECT_EQ(nat_control(CV_CONTROL_OCTTREE_DEPTH), 8u);
  EXPECT_EQ(nat_control(CV_CONTROL_OCTTREE_OCCUPANCY), 8u);
  EXPECT_EQ(nat_control(CV_CONTROL_RAYTRACE_LEVEL), 16u);
  EXPECT_EQ(nat_control(CV_CONTROL_OCTTREE_BYTES), 4194304u);
  CtData d;
  ASSERT_EQ(CvControlGet(CV_CONTROL_MIN_PIXEL_CONTRIB, &d), 0u);
  EXPECT_FLOAT_EQ(d.value.f32, 0.05f);
  ASSERT_EQ(CvControlGet(CV_CONTROL_PIXEL_THRESHOLD, &d), 0u);
  EXPECT_FLOAT_EQ(d.value.f32, 0.1f);
  ASSERT_EQ(CvControlGet(CV_CONTROL_RAY_SHADOW_OFFSET, &d), 0u);
  EXPECT_FLOAT_EQ(d.value.f32, 0.001f);
  ASSERT_EQ(CvControlGet(CV_CONTROL_RAYTRACE_ENABLE, &d), 0u);
  EXPECT_EQ(d.type, CV_TYPE_BOOLEAN);
  EXPECT_EQ(d.value.i32, 1);

  CvDataSetNat32(&d, 31);
  EXPECT_EQ(CvControlSet(CV_CONTROL_OCTTREE_DEPTH, &d), CV_STATUS_WARNING_ARGUMENT);
  ASSERT_FALSE(posted().empty());
  EXPECT_EQ(posted().back().number, 552);
  EXPECT_EQ(nat_control(CV_CONTROL_OCTTREE_DEPTH), 8u);
  set_nat_control(CV_CONTROL_OCTTREE_DEPTH, 30);
  EXPECT_EQ(nat_control(CV_CONTROL_OCTTREE_DEPTH), 30u);
}

std::vector<CtNat32> list_of(void *slot) {
  EXPECT_FALSE(rt_is_node(slot));
  const RtPolyList *l = (const RtPolyList *)slot;
  if (l == &rt_state->empty) return {};
  return std::vector<CtNat32>(l->array, l->array + l->count);
}

TEST_F(RayTraceOctree, ASplitAtTheFinestLevelFiltersEachChildToThePolygonsInItsBox) {
  set_nat_control(CV_CONTROL_OCTTREE_DEPTH, 1);
  set_nat_control(CV_CONTROL_OCTTREE_OCCUPANCY, 1);
  three_triangles();
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  // Padded by half a finest cell: 2.5 on every side; cells meet at 5.
  EXPECT_FLOAT_EQ(rt_state->box[0], -2.5f);
  EXPECT_FLOAT_EQ(rt_state->box[1], 12.5f);
  EXPECT_FLOAT_EQ(rt_state->boundary[2][1], 5.0f);
  ASSERT_FALSE(rt_is_node(rt_state->root));
  EXPECT_EQ(list_of(rt_state->root).size(), 3u);

  // A ray that enters the root splits it; the finest children keep the
  // root's list until a ray enters them.
  CtPoint o{0.25f, 0.5f, 20};
  CtVector d{0, 0, -1};
  EXPECT_NE(CvRayTraceVisibility(&o, &d, 0, 100, nullptr), nullptr);
  ASSERT_TRUE(rt_is_node(rt_state->root));
  RtNode *n = (RtNode *)rt_state->root;
  EXPECT_EQ(n->unfiltered, 0xffu & ~0x11u); // the ray went through slots 4 and 0
  EXPECT_EQ(list_of(n->child[2]).size(), 3u);
  // Rays down through the four columns reach every child.
  for (float x : {1.25f, 8.75f})
    for (float y : {1.25f, 8.75f}) {
      CtPoint c{x, y, 20};
      CvRayTraceVisibility(&c, &d, 0, 100, nullptr);
    }
  EXPECT_EQ(n->unfiltered, 0u);
  // Slots by world half: bit 1 upper x, 2 upper y, 4 upper z. The table
  // holds A, B, C as 0, 1, 2.
  EXPECT_EQ(list_of(n->child[0]), (std::vector<CtNat32>{0, 2}));
  EXPECT_EQ(list_of(n->child[1]), (std::vector<CtNat32>{2}));
  EXPECT_EQ(list_of(n->child[7]), (std::vector<CtNat32>{1}));
  for (int i : {2, 3, 4, 5, 6}) EXPECT_TRUE(list_of(n->child[i]).empty()) << i;
  EXPECT_EQ(CvRayTraceTerminate(), 0u);
  EXPECT_EQ(rt_state->root, nullptr);
}

TEST_F(RayTraceOctree, TheByteBudgetStopsTheBuildAndTheSplits) {
  set_nat_control(CV_CONTROL_OCTTREE_DEPTH, 2);
  set_nat_control(CV_CONTROL_OCTTREE_OCCUPANCY, 1);
  three_triangles();
  // At depth 2 the three boundary arrays of 5 floats need 60 bytes: the
  // build fails, and says so (554).
  set_nat_control(CV_CONTROL_OCTTREE_BYTES, 59);
  posted().clear();
  EXPECT_EQ(CvRayTraceInitialise(), CV_STATUS_ERROR_MEMORY);
  EXPECT_EQ(rt_state->root, nullptr);
  ASSERT_EQ(posted().size(), 1u);
  EXPECT_EQ(posted()[0].number, 554);
  CvRayTraceTerminate();
  // At depth 1 the three boundary arrays of 3 floats need 36 bytes.
  set_nat_control(CV_CONTROL_OCTTREE_DEPTH, 1);

  // Enough for the build, not for the first split: the walk runs out, the
  // octree is built again, runs out again, and the ray answers nothing.
  set_nat_control(CV_CONTROL_OCTTREE_BYTES, 36);
  posted().clear();
  CtPoint o{0.25f, 0.5f, 20};
  CtVector d{0, 0, -1};
  EXPECT_EQ(CvRayTraceVisibility(&o, &d, 0, 100, nullptr), nullptr);
  ASSERT_EQ(posted().size(), 1u);
  EXPECT_EQ(posted()[0].number, 531);

  set_nat_control(CV_CONTROL_OCTTREE_BYTES, 4096);
  CvRayTraceTerminate();
  EXPECT_NE(CvRayTraceVisibility(&o, &d, 0, 100, nullptr), nullptr);
}

TEST_F(RayTraceOctree, AnOccupancyOfTheSceneSizeNeverSplits) {
  three_triangles();
  set_nat_control(CV_CONTROL_OCTTREE_OCCUPANCY, 3);
  CtPoint o{2, 2, -20};
  CtVector d{0, 0, 1};
  CvRayTraceVisibility(&o, &d, 0, 100, nullptr);
  EXPECT_FALSE(rt_is_node(rt_state->root));
  CvRayTraceTerminate();
  set_nat_control(CV_CONTROL_OCTTREE_OCCUPANCY, 2);
  CvRayTraceVisibility(&o, &d, 0, 100, nullptr);
  EXPECT_TRUE(rt_is_node(rt_state->root));
}

TEST_F(RayTraceOctree, CellsAreCubesAndRaysAreClippedToTheBoundsWithin) {
  // A flat scene: 10 across in x, 2 in y, nothing in z.
  static const V3 a[3] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
  static const V3 b[3] = {{9, 0, 0}, {10, 0, 0}, {10, 2, 0}};
  set_scene({polygon(a, 3, nullptr), polygon(b, 3, nullptr)});
  set_nat_control(CV_CONTROL_OCTTREE_DEPTH, 2);
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  // Every side 10, padded by half a finest cell (10 / 4 / 2) each way.
  for (int k = 0; k < 3; k++)
    EXPECT_FLOAT_EQ(rt_state->box[2 * k + 1] - rt_state->box[2 * k], 12.5f) << k;
  EXPECT_FLOAT_EQ(rt_state->box[2], 1 - 6.25f);
  // The clip box keeps to the bounds (with the same padding) inside it.
  EXPECT_NEAR(rt_state->clip[2], -1.25f, 1e-5);
  EXPECT_NEAR(rt_state->clip[3], 3.25f, 1e-5);
  EXPECT_NEAR(rt_state->clip[4], -1.25f, 1e-5);
  // A ray that passes the bounds but crosses the cube never walks.
  CtPoint o{5, 5, 20};
  CtVector d{0, 0, -1};
  EXPECT_EQ(CvRayTraceVisibility(&o, &d, 0, 100, nullptr), nullptr);
  EXPECT_FALSE(rt_is_node(rt_state->root));
  CtPoint on_b{9.75f, 0.5f, 20};
  EXPECT_NE(CvRayTraceVisibility(&on_b, &d, 0, 100, nullptr), nullptr);
}

TEST_F(RayTraceOctree, APolygonInManyCellsIsTestedOncePerRay) {
  // Two parallel triangles across the whole box, split down to depth 4;
  // a ray between them, parallel to both, walks every cell along x, and
  // every cell holds both (the layer of cells from y = -0.49 to 0.17; a
  // third triangle in a far corner sets the bounds' middle at y = 1.5).
  static const V3 low[3] = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
  static const V3 high[3] = {{0, 0.1f, 0}, {10, 0.1f, 0}, {0, 0.1f, 10}};
  static const V3 corner[3] = {{9, 3, 9}, {10, 3, 9}, {9, 3, 10}};
  set_scene({polygon(low, 3, nullptr), polygon(high, 3, nullptr), polygon(corner, 3, nullptr)});
  set_nat_control(CV_CONTROL_OCTTREE_DEPTH, 4);
  set_nat_control(CV_CONTROL_OCTTREE_OCCUPANCY, 1);
  CtPoint o{-5, 0.05f, 0.5f};
  CtVector d{1, 0, 0};
  EXPECT_EQ(CvRayTraceVisibility(&o, &d, 0, 100, nullptr), nullptr);
  ASSERT_TRUE(rt_is_node(rt_state->root));
  EXPECT_EQ(rt_state->tests, 2u);
  // The next ray tests them again.
  EXPECT_EQ(CvRayTraceVisibility(&o, &d, 0, 100, nullptr), nullptr);
  EXPECT_EQ(rt_state->tests, 2u);
}

TEST_F(RayTraceOctree, TrianglesMeetABoxWhereTheyCutIt) {
  // Triangles whose bounds all overlap the unit box; which of them cut it.
  static const V3 through[3] = {{-1, -1, 0.5f}, {2, -1, 0.5f}, {0.5f, 2, 0.5f}};
  static const V3 beyond_edge[3] = {{0.9f, 2, 0.5f}, {2, 0.9f, 0.5f}, {2, 2, 0.5f}};
  static const V3 beyond_plane[3] = {{3.2f, 0, 0}, {0, 3.2f, 0}, {0, 0, 3.2f}};
  static const V3 touching_corner[3] = {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}};
  static const V3 corner_inside[3] = {{0.9f, 0.9f, 0.9f}, {3, 1, 1}, {1, 3, 1}};
  static const V3 edge_through[3] = {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, {2, 5, 5}};
  const struct {
    const V3 *p;
    bool cuts;
  } cases[] = {{through, true},         {beyond_edge, false},  {beyond_plane, false},
               {touching_corner, true}, {corner_inside, true}, {edge_through, true}};
  std::vector<CtPrim> prims;
  for (const auto &c : cases) prims.push_back(polygon(c.p, 3, nullptr));
  set_scene(prims);
  set_nat_control(CV_CONTROL_OCTTREE_OCCUPANCY, 100);
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  ASSERT_EQ(rt_state->poly_count, 6u);
  const CtFloat box[6] = {0, 1, 0, 1, 0, 1};
  for (CtNat32 i = 0; i < 6; i++)
    EXPECT_EQ(rt_polygon_box_overlap(box, &rt_state->polys[i]) == 0, cases[i].cuts) << i;
}

// A floor far larger than two small triangles above it.
class LargePolygons : public RayTrace {
 protected:
  CtPrim floor_, floor2_, a_, b_;
  void make() {
    static const V3 f0[3] = {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}};
    static const V3 f1[3] = {{-50, -50, 0}, {50, 50, 0}, {-50, 50, 0}};
    static const V3 a[3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    static const V3 b[3] = {{2, 2, 2}, {3, 2, 2}, {2, 3, 2}};
    a_ = polygon(a, 3, nullptr);
    b_ = polygon(b, 3, nullptr);
    floor_ = polygon(f0, 3, nullptr);
    floor2_ = polygon(f1, 3, nullptr);
    set_scene({a_, floor_, b_, floor2_});
  }
  static CtPrim hit_at(float x, float y) {
    CtPoint o{x, y, 10};
    CtVector d{0, 0, -1};
    CtPoly p = CvRayTraceVisibility(&o, &d, 0, 100, nullptr);
    if (!p) return nullptr;
    CtData v;
    EXPECT_EQ(CvPolygonGetProperty(nullptr, p, CV_PROP_POLY_PRIM, &v), 0u);
    return *(CtPrim *)v.value.ptr;
  }
};

TEST_F(LargePolygons, AFewFarLargerPolygonsAreKeptOutOfTheOctree) {
  make();
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  // The table holds a, floor, b, floor as 0 to 3.
  ASSERT_EQ(rt_state->large.count, 2u);
  EXPECT_EQ(rt_state->large.array[0], 1u);
  EXPECT_EQ(rt_state->large.array[1], 3u);
  EXPECT_EQ(list_of(rt_state->root), (std::vector<CtNat32>{0, 2}));
  // The box fits the two small triangles: 3 across, plus padding.
  EXPECT_LT(rt_state->box[1] - rt_state->box[0], 3.1f);
  EXPECT_GT(rt_state->box[0], -0.1f);
  // Nearest hits are as before: the triangles over the floor, the floor
  // beside and below them, nothing off the floor.
  EXPECT_EQ(hit_at(0.25f, 0.25f), a_);
  EXPECT_EQ(hit_at(2.25f, 2.25f), b_);
  EXPECT_EQ(hit_at(20, -10), floor_);
  EXPECT_NE(hit_at(1.5f, 1.5f), nullptr);
  EXPECT_EQ(hit_at(60, 0), nullptr);
  // Shadow rays from the floor up through a triangle, and past it.
  CtPoint under{0.25f, 0.25f, 0};
  CtVector up{0, 0, 1};
  EXPECT_EQ(rt_shadow_ray(&under, &up, 0, 50, nullptr), 1.0f);
  CtPoint beside{5, 5, 0};
  EXPECT_EQ(rt_shadow_ray(&beside, &up, 0, 50, nullptr), 0.0f);
}

TEST_F(LargePolygons, TheFloorTrianglesShareTheirPlaneAndKeepTheTieRule) {
  make();
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  ASSERT_EQ(rt_state->large.count, 2u);
  // On the shared diagonal both triangles are met at the same distance
  // with the same N.D: the one tested later wins. Either side of it, the
  // triangle holding the point.
  EXPECT_EQ(hit_at(20, 20), floor2_);
  EXPECT_EQ(hit_at(-30, -30), floor2_);
  EXPECT_EQ(hit_at(20, 19.5f), floor_);
  EXPECT_EQ(hit_at(19.5f, 20), floor2_);
  // A shadow ray from one triangle ignores it and starts on the other's
  // plane: it passes both.
  CtPoint on{20, 19.5f, 0};
  CtVector up{0, 0, 1};
  EXPECT_EQ(rt_shadow_ray(&on, &up, 0, 50, rt_state->polys[1].poly), 0.0f);
  EXPECT_EQ(rt_state->tests, 1u);
}

TEST_F(LargePolygons, TheFloorPairAnswersAsItsTrianglesTestedOneByOne) {
  make();
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  ASSERT_NE(rt_state->large_pair, nullptr);
  ASSERT_TRUE(rt_state->large_pair[0].paired);
  EXPECT_EQ(hit_at(10, -10), floor_);
  EXPECT_EQ(hit_at(-10, 10), floor2_);
  // Points well inside, beside the diagonal and the outline by less and
  // more than rounding, on them, and off the floor; rays down from above
  // and shadow rays up from below.
  std::vector<std::pair<float, float>> points;
  for (float e : {0.0f, 1e-6f, 1e-5f, 1e-3f, 0.02f, 0.5f, 7.0f})
    for (float x : {-49.0f, 0.0f, 0.25f, 31.0f})
      for (float sign : {-1.0f, 1.0f}) {
        points.push_back({x + sign * e, x});
        points.push_back({50 + sign * e, x});
        points.push_back({x, -50 + sign * e});
      }
  struct Seen {
    CtPrim prim;
    CtPoint at;
    CtNat32 tests;
    CtFloat shadow;
    CtNat32 shadow_tests;
  };
  auto look = [&]() {
    std::vector<Seen> seen;
    for (auto [x, y] : points) {
      Seen v{};
      v.prim = hit_at(x, y);
      rt_get_hit_point(&v.at);
      v.tests = rt_state->tests;
      CtPoint below{x, y, -10};
      CtVector up{0, 0, 1};
      v.shadow = rt_shadow_ray(&below, &up, 0, 50, nullptr);
      v.shadow_tests = rt_state->tests;
      seen.push_back(v);
    }
    return seen;
  };
  const std::vector<Seen> paired = look();
  RtLargePair *kept = rt_state->large_pair;
  rt_state->large_pair = nullptr;
  const std::vector<Seen> alone = look();
  rt_state->large_pair = kept;
  for (size_t i = 0; i < points.size(); i++) {
    SCOPED_TRACE(testing::Message() << points[i].first << ", " << points[i].second);
    EXPECT_EQ(paired[i].prim, alone[i].prim);
    if (alone[i].prim) {
      EXPECT_EQ(paired[i].at.x, alone[i].at.x);
      EXPECT_EQ(paired[i].at.y, alone[i].at.y);
      EXPECT_EQ(paired[i].at.z, alone[i].at.z);
    }
    EXPECT_EQ(paired[i].tests, alone[i].tests);
    EXPECT_EQ(paired[i].shadow, alone[i].shadow);
    EXPECT_EQ(paired[i].shadow_tests, alone[i].shadow_tests);
  }
}

TEST_F(LargePolygons, FloorTrianglesThatDoNotHalveARectangleAreTestedOneByOne) {
  static const V3 f0[3] = {{-50, -50, 0}, {50, -50, 0}, {60, 50, 0}};
  static const V3 f1[3] = {{-50, -50, 0}, {60, 50, 0}, {-40, 50, 0}};
  static const V3 a[3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  static const V3 b[3] = {{2, 2, 2}, {3, 2, 2}, {2, 3, 2}};
  floor_ = polygon(f0, 3, nullptr);
  floor2_ = polygon(f1, 3, nullptr);
  set_scene({polygon(a, 3, nullptr), floor_, polygon(b, 3, nullptr), floor2_});
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  ASSERT_EQ(rt_state->large.count, 2u);
  EXPECT_EQ(rt_state->large_pair, nullptr);
  EXPECT_EQ(hit_at(52, 0), floor_);
  EXPECT_EQ(hit_at(-38, 40), floor2_);
  EXPECT_EQ(hit_at(-49, 40), nullptr);
}

TEST_F(LargePolygons, LargePolygonsStayInTheOctreeWhenTooManyOrWhenTheRestIsAsWide) {
  make();
  set_nat_control(CV_CONTROL_OCTTREE_OCCUPANCY, 1);
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  EXPECT_EQ(rt_state->large.count, 0u);
  EXPECT_EQ(list_of(rt_state->root).size(), 4u);
  EXPECT_EQ(hit_at(0.25f, 0.25f), a_);
  EXPECT_EQ(hit_at(20, -10), floor_);
  CvRayTraceTerminate();

  // C of the three triangles spans the box, but A and B do as well.
  set_nat_control(CV_CONTROL_OCTTREE_OCCUPANCY, 8);
  static const V3 a[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  static const V3 b[3] = {{9, 9, 10}, {10, 9, 10}, {10, 10, 10}};
  static const V3 c[3] = {{0, 0, 0.5f}, {10, 0, 0.5f}, {10, 1, 0.5f}};
  set_scene({polygon(a, 3, nullptr), polygon(b, 3, nullptr), polygon(c, 3, nullptr)});
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  EXPECT_EQ(rt_state->large.count, 0u);
}

// Two triangles sharing the diagonal of the square [0, 10] x [0, 10] at
// z = 0, facing +z; rays come straight down.
class TieRule : public RayTrace {
 protected:
  CtPrim lower_, upper_;
  void make(bool lower_first) {
    static const V3 lower[3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    static const V3 upper[3] = {{0, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    lower_ = polygon(lower, 3, nullptr);
    upper_ = polygon(upper, 3, nullptr);
    set_scene(lower_first ? std::vector<CtPrim>{lower_, upper_}
                          : std::vector<CtPrim>{upper_, lower_});
  }
  static CtPrim hit_at(float x, float y) {
    CtPoint o{x, y, 10};
    CtVector d{0, 0, -1};
    CtPoly p = CvRayTraceVisibility(&o, &d, 0, 100, nullptr);
    if (!p) return nullptr;
    CtData v;
    EXPECT_EQ(CvPolygonGetProperty(nullptr, p, CV_PROP_POLY_PRIM, &v), 0u);
    return *(CtPrim *)v.value.ptr;
  }
};

// Points on a polygon's boundary: projected along z, a polygon holds the
// points of its edges that are crossed by the line v = point.v with an
// end strictly below it, and of edges that run through the point along
// u. So the top vertex (10, 10) and the diagonal belong to both triangles,
// while the bottom vertices and the bottom edge y = 0 belong to neither.
TEST_F(TieRule, RaysThroughASharedEdgeOrVertexHitThePolygonTestedLast) {
  for (bool lower_first : {true, false}) {
    make(lower_first);
    CtPrim later = lower_first ? upper_ : lower_;
    EXPECT_EQ(hit_at(5, 5), later);   // on the shared diagonal
    EXPECT_EQ(hit_at(10, 10), later); // the shared top vertex
    EXPECT_EQ(hit_at(10, 5), lower_); // the right edge, of one triangle only
    EXPECT_EQ(hit_at(0, 5), upper_);  // the left edge
    EXPECT_EQ(hit_at(0, 0), nullptr); // bottom vertices and edge
    EXPECT_EQ(hit_at(10, 0), nullptr);
    EXPECT_EQ(hit_at(5, 0), nullptr);
    EXPECT_EQ(hit_at(7, 3), lower_); // inside
    EXPECT_EQ(hit_at(10.01f, 5), nullptr);
    EXPECT_EQ(hit_at(5, -0.01f), nullptr);
    CvRayTraceTerminate();
  }
}

TEST_F(TieRule, ASegmentAsLongAsASecondaryRaysIsClippedWithoutLosingThePolygon) {
  make(true);
  // Secondary rays run to 1e20; from a slant, so that the far end lies
  // beyond the box on every axis.
  CtPoint o{5, 5, 10};
  CtVector d{0.3f, -0.1f, -0.9486833f};
  CtPoly p = CvRayTraceVisibility(&o, &d, 0.001, 1e20, nullptr);
  ASSERT_NE(p, nullptr);
  CtPoint hit;
  rt_get_hit_point(&hit);
  const float t = 10 / 0.9486833f;
  EXPECT_NEAR(hit.x, 5 + 0.3f * t, 1e-4);
  EXPECT_NEAR(hit.y, 5 - 0.1f * t, 1e-4);
  EXPECT_EQ(hit.z, 0.0f);
}

TEST_F(TieRule, AtOneDistanceTheMoreHeadOnPolygonWins) {
  // Both pass through (5, 5, 0); the tilted one is tested last but meets
  // the ray less head-on.
  static const V3 flat[3] = {{0, 0, 0}, {10, 0, 0}, {5, 10, 0}};
  static const V3 tilted[3] = {{0, 0, -2.5f}, {10, 0, -2.5f}, {5, 10, 2.5f}};
  CtPrim a = polygon(flat, 3, nullptr), b = polygon(tilted, 3, nullptr);
  set_scene({a, b});
  EXPECT_EQ(hit_at(5, 5), a);
}

TEST_F(TieRule, OneSidedPolygonsAreSeenFromTheFrontOnlyAndARayNeverHitsItsStart) {
  make(true);
  CtPoint below{7, 3, -10};
  CtVector up{0, 0, 1};
  EXPECT_EQ(CvRayTraceVisibility(&below, &up, 0, 100, nullptr), nullptr);
  CtPoint on{7, 3, 0};
  CtVector down{0, 0, -1};
  EXPECT_EQ(CvRayTraceVisibility(&on, &down, 0, 100, nullptr), nullptr);
  // The tests of the next polygon begin again after a miss.
  EXPECT_EQ(hit_at(7, 3), lower_);
}

} // namespace
} // namespace rtest
