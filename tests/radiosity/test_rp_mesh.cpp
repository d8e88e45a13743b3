// The radiosity mesh: the scene build, triangle elements with shared
// edges, longest-edge bisection kept conforming, and the scene check.
#include <cmath>

#include "radiosity_fixture.h"

namespace radtest {
namespace {

using Mesh = RadiosityTest;

CtNat32 ring_size(const RpEntity *e) {
  CtNat32 n = 0;
  CtPoly p = e->ring;
  do n++, p = rp_pnext(p);
  while (p != e->ring);
  return n;
}

// Every element's three edges join its vertex pairs and name it on the
// side its vertex order runs; every edge has a polygon on its first side
// or its second.
void expect_conforming(RpEntity *e) {
  rp_props_offsets(e->copy);
  CtPoly p = e->ring;
  do {
    p = rp_pnext(p);
    CtVert v[3];
    rp_triangle(p, v);
    for (int k = 0; k < 3; k++) {
      RpEdge *edge = rp_edges(p)[k];
      ASSERT_NE(edge, nullptr);
      const bool forward = edge->vertex[0] == v[k] && edge->vertex[1] == v[(k + 1) % 3];
      const bool backward = edge->vertex[1] == v[k] && edge->vertex[0] == v[(k + 1) % 3];
      ASSERT_TRUE(forward || backward) << "edge " << k;
      EXPECT_EQ(edge->poly[forward ? 0 : 1], p);
    }
  } while (p != e->ring);
}

float ring_area(const RpEntity *e) {
  float a = 0;
  CtPoly p = e->ring;
  do p = rp_pnext(p), a += *rp_area(p);
  while (p != e->ring);
  return a;
}

TEST_F(Mesh, NoSceneOrNoPolygonPrimitive) {
  EXPECT_EQ(CvExecute(CV_EXECUTE_RAD_TRIANGULATE), CV_STATUS_ERROR_FAILED);
  const V3 line[2] = {{0, 0, 0}, {1, 0, 0}};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)line);
  set_scene({CvPrimitiveCreatePolyLine(2, 1, props, values)});
  EXPECT_EQ(CvExecute(CV_EXECUTE_RAD_TRIANGULATE), CV_STATUS_ERROR_FAILED);
  EXPECT_EQ(rp_state->entities, nullptr);
  EXPECT_EQ(CvRadiosityGetSolution(), nullptr);
}

TEST_F(Mesh, SquareOfTwoTrianglesBisectsIntoFour) {
  set_scene({quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0})});
  fix_counts(1, 0, 0);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_TRIANGULATE), 0u);
  RpEntity *e = rp_state->entities;
  ASSERT_NE(e, nullptr);
  rp_props_offsets(e->copy);
  ASSERT_EQ(ring_size(e), 2u);
  EXPECT_EQ(rp_state->count.edges, 5u);
  EXPECT_EQ(rp_state->count.patches, 2u);
  expect_conforming(e);
  // The ring is the copy's polygon list from the start.
  CtData d;
  ASSERT_EQ(CvPrimitiveGetProperty(e->copy, CV_PROP_PRIM_POLYS, &d), 0u);
  EXPECT_EQ(*(CtPoly *)d.value.ptr, e->ring);

  rp_state->min_element_area = 0;
  EXPECT_EQ(rp_bisect(e, rp_pnext(e->ring), nullptr), 2u);
  EXPECT_EQ(ring_size(e), 4u);
  EXPECT_EQ(rp_state->count.elements, 4u);
  EXPECT_EQ(rp_state->count.edges, 8u); // the four sides, two halves of the diagonal, two spokes
  EXPECT_NEAR(ring_area(e), 1.0f, 1e-6f);
  expect_conforming(e);
  // Each quarter is a right triangle at the centre, of area 1/4.
  CtPoly p = e->ring;
  do {
    p = rp_pnext(p);
    EXPECT_NEAR(*rp_area(p), 0.25f, 1e-6f);
  } while (p != e->ring);

  // An element below the minimum area is never split.
  rp_state->min_element_area = 0.3f;
  EXPECT_EQ(rp_bisect(e, rp_pnext(e->ring), nullptr), 0u);
  EXPECT_EQ(ring_size(e), 4u);
}

TEST_F(Mesh, PropagationThroughANeighbourWithAnotherLongestEdge) {
  // Triangle t (0,0)-(2,0)-(1,0.5) has its longest edge on y = 0; below it
  // n (0,0)-(1,-3)-(2,0) has longer sides: splitting t first bisects n on
  // its own longest edge, then the half at the shared edge again.
  const V3 pts[4] = {{0, 0, 0}, {1, -3, 0}, {2, 0, 0}, {1, 0.5f, 0}};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)pts);
  CtNat32 nverts[2] = {3, 3}, indices[6] = {0, 1, 2, 0, 2, 3};
  set_scene({CvPrimitiveCreateMesh(2, nullptr, nverts, indices, 1, props, values)});
  fix_counts(1, 0, 0);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_TRIANGULATE), 0u);
  RpEntity *e = rp_state->entities;
  rp_props_offsets(e->copy);
  ASSERT_EQ(ring_size(e), 2u);
  rp_state->min_element_area = 0;
  CtPoly t = nullptr, p = e->ring;
  do {
    p = rp_pnext(p);
    if (*rp_area(p) < 1.0f) t = p;
  } while (p != e->ring);
  ASSERT_NE(t, nullptr);
  const float before = ring_area(e);
  const CtNat32 added = rp_bisect(e, t, nullptr);
  EXPECT_GE(added, 3u);
  EXPECT_EQ(ring_size(e), 2u + added);
  EXPECT_NEAR(ring_area(e), before, 1e-5f);
  expect_conforming(e);
}

// The corners of every element in ring order, from the ring's first.
std::vector<float> ring_corners(RpEntity *e) {
  rp_props_offsets(e->copy);
  std::vector<float> out;
  CtPoly p = e->ring;
  do {
    p = rp_pnext(p);
    CtVert v[3];
    rp_triangle(p, v);
    for (CtVert x : v) out.insert(out.end(), rp_world(x), rp_world(x) + 3);
  } while (p != e->ring);
  return out;
}

// Splitting to a target as a scan of the whole ring for its largest
// element (the first of equals) before every split does it.
void scan_split_to(RpEntity *e, CtNat32 aim) {
  rp_props_offsets(e->copy);
  for (CtNat32 n = ring_size(e); n < aim;) {
    CtPoly best = nullptr, p = e->ring;
    float best_area = -1;
    do {
      p = rp_pnext(p);
      if (*rp_area(p) > best_area) best = p, best_area = *rp_area(p);
    } while (p != e->ring);
    const CtNat32 added = rp_bisect(e, best, nullptr);
    if (!added) return;
    n += added;
  }
}

// The initial mesh of one entity split to NUM_PATCHES elements, with no
// minimum area.
std::vector<float> split_to_patches(CtPrim prim, CtNat32 patches, bool by_scan) {
  CvExecute(CV_EXECUTE_RAD_RESET_ALL);
  CtPref list = CvPrimitiveListCreate(1, &prim);
  EXPECT_EQ(CvPrimitiveListSet(list), 0u);
  CtData d;
  CvDataSetFloat(&d, 0);
  EXPECT_EQ(CvControlSet(CV_CONTROL_RADIOS_MIN_AREA, &d), 0u);
  for (CtControl id : {CV_CONTROL_RADIOS_NUM_PATCHES, CV_CONTROL_RADIOS_NUM_SOURCES,
                       CV_CONTROL_RADIOS_INIT_ELEMENTS}) {
    CvDataSetNat32(&d, id == CV_CONTROL_RADIOS_NUM_PATCHES && !by_scan ? patches : 0);
    EXPECT_EQ(CvControlSet(id, &d), 0u);
  }
  EXPECT_EQ(CvExecute(CV_EXECUTE_RAD_TRIANGULATE), 0u);
  RpEntity *e = rp_state->entities;
  if (by_scan) scan_split_to(e, patches);
  return ring_corners(e);
}

// The mesh is the one the scan makes, over scenes of equal elements (where
// ring order breaks the ties) and of unequal ones.
TEST_F(Mesh, SplitToATargetMakesTheMeshAScanForTheLargestMakes) {
  const V3 pentagon[5] = {{0, 0, 0}, {3, 0, 0}, {3.5f, 2, 0}, {1, 3.2f, 0}, {-0.7f, 1.1f, 0}};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)pentagon);
  const struct {
    const char *scene;
    CtPrim prim;
    CtNat32 patches;
  } cases[] = {
      {"room", room_mesh(4), 150},
      {"room", room_mesh(4), 401},
      {"pentagon", CvPrimitiveCreatePolygon(5, 1, props, values), 97},
      {"square", quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}), 13},
  };
  for (const auto &c : cases) {
    const std::vector<float> heap = split_to_patches(c.prim, c.patches, false);
    EXPECT_GE(heap.size(), 9u * c.patches) << c.scene;
    EXPECT_EQ(heap, split_to_patches(c.prim, c.patches, true)) << c.scene << " " << c.patches;
  }
}

// Largest first: a unit square of two triangles at 8 patches is eight
// triangles of 1/8; at 6, two quarters stay whole.
TEST_F(Mesh, SplitToATargetSplitsTheLargestFirst) {
  for (const auto &[patches, quarters] : {std::pair{8u, 0}, std::pair{6u, 2}}) {
    CvExecute(CV_EXECUTE_RAD_RESET_ALL);
    set_scene({quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0})});
    set_float(CV_CONTROL_RADIOS_MIN_AREA, 0);
    fix_counts(patches, 0, 0);
    ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_TRIANGULATE), 0u);
    RpEntity *e = rp_state->entities;
    rp_props_offsets(e->copy);
    EXPECT_EQ(ring_size(e), patches);
    int whole = 0, eighths = 0;
    CtPoly p = e->ring;
    do {
      p = rp_pnext(p);
      whole += std::fabs(*rp_area(p) - 0.25f) < 1e-6f;
      eighths += std::fabs(*rp_area(p) - 0.125f) < 1e-6f;
    } while (p != e->ring);
    EXPECT_EQ(whole, quarters) << patches;
    EXPECT_EQ(eighths, (int)patches - quarters) << patches;
    expect_conforming(e);
  }
}

TEST_F(Mesh, ConcavePolygonBecomesTriangles) {
  // An L of area 3.
  const V3 pts[6] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)pts);
  set_scene({CvPrimitiveCreatePolygon(6, 1, props, values)});
  fix_counts(1, 0, 0);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_TRIANGULATE), 0u);
  RpEntity *e = rp_state->entities;
  rp_props_offsets(e->copy);
  EXPECT_EQ(ring_size(e), 4u);
  EXPECT_NEAR(ring_area(e), 3.0f, 1e-5f);
  EXPECT_NEAR(rp_state->receiver_area, 3.0f, 1e-5f);
  expect_conforming(e);
  // Every element keeps the polygon's turn: normal +z.
  CtPoly p = e->ring;
  do {
    p = rp_pnext(p);
    CtVert v[3];
    rp_triangle(p, v);
    const float *a = rp_world(v[0]), *b = rp_world(v[1]), *c = rp_world(v[2]);
    EXPECT_GT((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]), 0);
  } while (p != e->ring);
}

TEST_F(Mesh, PolygonsThatCannotBeCutMakeNoElement) {
  // A square with a spike that runs out along x = 0 and back.
  const V3 pts[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 0}};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)pts);
  set_scene({CvPrimitiveCreatePolygon(5, 1, props, values)});
  fix_counts(1, 0, 0);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_TRIANGULATE), 0u);
  RpEntity *e = rp_state->entities;
  rp_props_offsets(e->copy);
  EXPECT_EQ(ring_size(e), 2u);
  EXPECT_EQ(rp_state->count.elements, 2u);
  EXPECT_NEAR(ring_area(e), 1.0f, 1e-6f);
  expect_conforming(e);
}

TEST_F(Mesh, QualityCountsSplitToTheWantedPatches) {
  set_scene({quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0})});
  set_nat(CV_CONTROL_RADIOS_NUM_PATCHES, 16);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_TRIANGULATE), 0u);
  // The caller's patch count is kept; the level derives the others.
  EXPECT_EQ(get_nat(CV_CONTROL_RADIOS_NUM_PATCHES), 16u);
  EXPECT_GE(rp_state->count.patches, 16u);
  EXPECT_EQ(rp_state->count.patches, rp_state->count.elements);
  expect_conforming(rp_state->entities);
}

TEST_F(Mesh, ChangedSolutionFailsTheSceneCheck) {
  set_scene({quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0})});
  fix_counts(1, 0, 0);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_TRIANGULATE), 0u);
  RpEntity *e = rp_state->entities;
  rp_props_offsets(e->copy);
  // Someone else rewrites the copy's polygon list.
  rp_set_prim_ptr(e->copy, CV_PROP_PRIM_POLYS, rp_pnext(e->ring));
  posted().clear();
  EXPECT_EQ(CvExecute(CV_EXECUTE_RAD_TRIANGULATE), CV_STATUS_FAILED);
  EXPECT_EQ(radiosity_numbers(), std::vector<CtInt32>{373});
  EXPECT_EQ(rp_state->entities, nullptr);
  EXPECT_EQ(rp_state->stage, (CtNat32)RP_STAGE_NONE);
}


TEST_F(Mesh, ViewDependenceMarksWhatTheEyeSees) {
  // The view sees [0, 4] x [0, 4] of a floor twice as wide.
  set_view(4, 4);
  set_scene({quad({0, 0, 0}, {8, 0, 0}, {8, 4, 0}, {0, 4, 0})});
  CtData on;
  CvDataSetBoolean(&on, CV_TRUE);
  ASSERT_EQ(CvControlSet(CV_CONTROL_RAD_VIEW_DEPENDENCE, &on), 0u);
  fix_counts(64, 0, 0);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_TRIANGULATE), 0u);
  RpEntity *e = rp_state->entities;
  rp_props_offsets(e->copy);
  EXPECT_GT(rp_state->visible_area, 0.0f);
  EXPECT_LT(rp_state->visible_area, 0.75f * rp_state->receiver_area);
  CtNat32 seen = 0, hidden = 0;
  for (CtVert first = rp_first_vertex(e->copy), v = first; v; v = rp_vnext_in(v, first)) {
    const bool visible = *rp_vflags(v) & RP_VERT_FLAG_VISIBLE;
    EXPECT_EQ(visible, rp_world(v)[0] <= 4.0f + 1e-5f) << rp_world(v)[0];
    (visible ? seen : hidden)++;
  }
  EXPECT_GT(seen, 0u);
  EXPECT_GT(hidden, 0u);
}

} // namespace
} // namespace radtest
