// Shared edges, bridged holes, polyline edges, Newell planes and areas.
#include <cmath>

#include "geom_fixture.h"

using namespace geomtest;

namespace {

class EdgesTest : public GeomTest {
 public:
  // Moves p to a contents with polygon links on its edges, then builds them.
  static void build_edges(CtPrim p) {
    CtProp list[] = {CV_PROP_PRIM_EDGES, CV_PROP_EDGE_POLYS, CV_PROP_EDGE_EDGES,
                     CV_PROP_POLY_EDGES};
    ASSERT_EQ(CvPrimitiveSetContents(p, CvContentsUnion(CvPrimitiveGetContents(p), 4, list)), 0u);
    ASSERT_EQ(CvPrimitiveResetProperty(p, CV_PROP_PRIM_EDGES), 0u);
  }
  static CtNat32 flags(CtPrim p, CtEdge e) { return *(CtNat32 *)edge_prop(p, e, CV_PROP_EDGE_FLAGS); }
  static CtPoly slot(CtPrim p, CtEdge e, int s) {
    return ((CtPoly *)edge_prop(p, e, CV_PROP_EDGE_POLYS))[s];
  }
  // The edges around a polygon, following each edge's link of the slot the
  // polygon holds.
  static std::vector<CtEdge> poly_edges(CtPrim p, CtPoly poly) {
    std::vector<CtEdge> out;
    CtEdge first = *(CtEdge *)poly_prop(p, poly, CV_PROP_POLY_EDGES), e = first;
    while (e && out.size() < 100) {
      out.push_back(e);
      int s = slot(p, e, 0) == poly ? 0 : 1;
      e = ((CtEdge *)edge_prop(p, e, CV_PROP_EDGE_EDGES))[s];
      if (e == first) break;
    }
    return out;
  }
  // Start and end vertex index of an edge.
  static std::pair<int, int> ends(CtPrim p, CtEdge e) {
    std::vector<CtVert> all = verts(p);
    CtVref r = *(CtVref *)edge_prop(p, e, CV_PROP_EDGE_VREFS);
    auto index = [&](CtVert v) {
      for (size_t k = 0; k < all.size(); k++)
        if (all[k] == v) return (int)k;
      return -1;
    };
    return {index(CvVertexReferenceGetVert(r)),
            index(CvVertexReferenceGetVert(CvVertexReferenceGetNext(r)))};
  }
};

TEST_F(EdgesTest, TwoTrianglesSharingAnEdgeGiveFiveEdgesOneInternal) {
  CtPrim p = mesh({{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 1, 0}}}, {3, 3}, {0, 1, 2, 0, 2, 3});
  ASSERT_NE(p, nullptr);
  build_edges(p);
  EXPECT_TRUE(CvPrimitiveGetFlags(p) & CV_PRIM_FLAG_EDGES_BUILT);
  std::vector<CtPoly> ps = polys(p);
  ASSERT_EQ(ps.size(), 2u);
  std::vector<CtEdge> es = edges(p);
  ASSERT_EQ(es.size(), 5u);
  EXPECT_EQ(prim_count(p, CV_PROP_PRIM_NEDGES), 5u);
  int internal = 0, boundary = 0;
  for (CtEdge e : es) {
    if (flags(p, e) == CV_EDGE_FLAG_INTERNAL) {
      internal++;
      // Run forwards by the first triangle (2 -> 0), backwards by the second.
      EXPECT_EQ(ends(p, e), std::make_pair(2, 0));
      EXPECT_EQ(slot(p, e, 0), ps[0]);
      EXPECT_EQ(slot(p, e, 1), ps[1]);
    } else {
      EXPECT_EQ(flags(p, e), CV_EDGE_FLAG_BOUNDARY);
      EXPECT_EQ(slot(p, e, 1), nullptr);
      boundary++;
    }
  }
  EXPECT_EQ(internal, 1);
  EXPECT_EQ(boundary, 4);
  // Each triangle's edge ring follows its reference ring.
  std::vector<std::pair<int, int>> r0, r1;
  for (CtEdge e : poly_edges(p, ps[0])) r0.push_back(ends(p, e));
  for (CtEdge e : poly_edges(p, ps[1])) r1.push_back(ends(p, e));
  EXPECT_EQ(r0, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 0}}));
  EXPECT_EQ(r1, (std::vector<std::pair<int, int>>{{2, 0}, {2, 3}, {3, 0}}));
  CvPrimitiveDestroy(p);
}

TEST_F(EdgesTest, BridgedHoleRunsTheSeamOnceEachWay) {
  // Outline counter-clockwise, hole clockwise, seen from +z.
  std::vector<P3> pts = {{{0, 0, 0}}, {{4, 0, 0}}, {{4, 4, 0}}, {{0, 4, 0}},
                         {{1, 1, 0}}, {{1, 3, 0}}, {{3, 3, 0}}, {{3, 1, 0}}};
  std::vector<CtNat32> nloops = {2};
  CtPrim p = mesh(pts, {4, 4}, {0, 1, 2, 3, 4, 5, 6, 7}, &nloops);
  ASSERT_NE(p, nullptr);
  std::vector<CtPoly> ps = polys(p);
  ASSERT_EQ(ps.size(), 1u);
  // All four corner pairs are at squared distance 2: the first found wins,
  // outline vertex 0 with hole vertex 4.
  EXPECT_EQ(poly_indices(p, ps[0]), (std::vector<int>{0, 4, 5, 6, 7, 4, 0, 1, 2, 3}));
  // A mesh with holes carries its edges already.
  EXPECT_GE(CvContentsFindOffset(CvPrimitiveGetContents(p), CV_PROP_PRIM_EDGES), 0);
  std::vector<CtEdge> es = edges(p);
  ASSERT_EQ(es.size(), 9u);
  int bridging = 0;
  for (CtEdge e : es)
    if (flags(p, e) == CV_EDGE_FLAG_BRIDGING) {
      bridging++;
      EXPECT_EQ(ends(p, e), std::make_pair(0, 4));
    } else {
      EXPECT_EQ(flags(p, e), CV_EDGE_FLAG_BOUNDARY);
    }
  EXPECT_EQ(bridging, 1);
  // Area: outline 16 less hole 4; the seam contributes nothing.
  EXPECT_FLOAT_EQ(*(float *)poly_prop(p, ps[0], CV_PROP_POLY_AREA), 12.0f);
  const float *plane = (const float *)poly_prop(p, ps[0], CV_PROP_POLY_PLANE);
  EXPECT_FLOAT_EQ(plane[2], 1.0f);
  CvPrimitiveDestroy(p);
}

TEST_F(EdgesTest, PolylinesCloseUnlessOpen) {
  std::vector<P3> sq = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 1, 0}}};
  for (bool open : {true, false}) {
    CtPrim p = polyline(sq);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(CvPrimitiveGetFlags(p) & CV_PRIM_FLAG_OPEN);
    if (!open) {
      CtPrimFlag f = CvPrimitiveGetFlags(p) & ~CV_PRIM_FLAG_OPEN;
      CtData d;
      CvDataSetGenericPtr(&d, &f);
      CvPrimitiveSetProperty(p, CV_PROP_PRIM_FLAGS, &d);
    }
    build_edges(p);
    std::vector<CtEdge> es = edges(p);
    ASSERT_EQ(es.size(), open ? 3u : 4u);
    for (CtEdge e : es) EXPECT_EQ(flags(p, e), CV_EDGE_FLAG_BOUNDARY);
    EXPECT_EQ(ends(p, es.back()), open ? std::make_pair(2, 3) : std::make_pair(3, 0));
    CvPrimitiveDestroy(p);
  }
}

TEST_F(EdgesTest, NewellPlanesAndSignedAreas) {
  const double r3 = std::sqrt(3.0);
  struct Case {
    std::vector<P3> pts;
    float plane[4];
    float area;
  } cases[] = {
      {{{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}}, {0, 0, 1, 0}, 0.5f},
      {{{{0, 0, 2}}, {{0, 1, 2}}, {{1, 0, 2}}}, {0, 0, -1, 2}, 0.5f},
      {{{{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}},
       {(float)(1 / r3), (float)(1 / r3), (float)(1 / r3), (float)(-1 / r3)},
       (float)(r3 / 2)},
      {{{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 1, 0}}}, {0, 0, 1, 0}, 1.0f},
      {{{{0, 0, 0}}, {{0, 0, 3}}, {{0, 2, 3}}, {{0, 2, 0}}}, {-1, 0, 0, 0}, 6.0f},
  };
  for (const Case &c : cases) {
    CtPrim p = polygon(c.pts);
    ASSERT_NE(p, nullptr);
    CtPoly poly = polys(p)[0];
    const float *plane = (const float *)poly_prop(p, poly, CV_PROP_POLY_PLANE);
    for (int k = 0; k < 4; k++) EXPECT_NEAR(plane[k], c.plane[k], 1e-6) << k;
    EXPECT_NEAR(*(float *)poly_prop(p, poly, CV_PROP_POLY_AREA), c.area, 1e-6);
    EXPECT_NEAR(*(float *)poly_prop(p, poly, CV_PROP_POLY_SQRT_AREA), std::sqrt(c.area), 1e-6);
    CvPrimitiveDestroy(p);
  }
}

TEST_F(EdgesTest, AreaIsSignedAgainstTheGivenPlaneAndDegenerateRingsHaveNone) {
  // Clockwise unit square seen from +z, measured against the plane (0,0,1).
  CtPrim p = polygon({{{0, 0, 0}}, {{0, 1, 0}}, {{1, 1, 0}}, {{1, 0, 0}}});
  CtPoly poly = polys(p)[0];
  float up[4] = {0, 0, 1, 0};
  CtData d;
  CvDataSetGenericPtr(&d, up);
  ASSERT_EQ(CvPolygonSetProperty(p, poly, CV_PROP_POLY_PLANE, &d), 0u);
  ASSERT_EQ(CvPolygonResetProperty(p, poly, CV_PROP_POLY_AREA), 0u);
  EXPECT_FLOAT_EQ(*(float *)poly_prop(p, poly, CV_PROP_POLY_AREA), -1.0f);
  // Make the ring collinear: the plane reset fails and leaves the plane.
  CtVert v = verts(p)[2];
  float line[3] = {2, 2, 0};
  CvDataSetGenericPtr(&d, line);
  CvVertexSetProperty(p, v, CV_PROP_VERT_WORLD, &d);
  float onto[3] = {3, 3, 0};
  CvDataSetGenericPtr(&d, onto);
  CvVertexSetProperty(p, verts(p)[3], CV_PROP_VERT_WORLD, &d);
  float diag[3] = {1, 1, 0};
  CvDataSetGenericPtr(&d, diag);
  CvVertexSetProperty(p, verts(p)[1], CV_PROP_VERT_WORLD, &d);
  EXPECT_EQ(CvPolygonResetProperty(p, poly, CV_PROP_POLY_PLANE), 0x2u);
  EXPECT_EQ(((float *)poly_prop(p, poly, CV_PROP_POLY_PLANE))[2], 1.0f);
  CvPrimitiveDestroy(p);
  // The plane tolerance decides what is degenerate: |N| here is 2e-8.
  std::vector<P3> tiny = {{{0, 0, 0}}, {{1e-4f, 0, 0}}, {{0, 1e-4f, 0}}};
  CtPrim ok = polygon(tiny);
  EXPECT_NE(ok, nullptr);
  CvPrimitiveDestroy(ok);
  CvDataSetDouble(&d, 1e-6);
  ASSERT_EQ(CvControlSet(CV_CONTROL_PLANE_TOL, &d), 0u);
  EXPECT_EQ(polygon(tiny), nullptr);
}

TEST_F(EdgesTest, PlaneOfAPolygonWithoutOneIsNamedOrComputed) {
  // Contents with a "planeptr" slot and no stored plane: while the slot is
  // empty the plane is computed (right triangle: z = 0 facing +z); once it
  // names a plane, that plane is answered.
  CtPrim p = polygon({{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}});
  ASSERT_NE(p, nullptr);
  CtProp add[] = {CV_PROP_POLY_PLANEPTR}, drop[] = {CV_PROP_POLY_PLANE};
  CtContents c = CvContentsSubtract(CvContentsUnion(CvPrimitiveGetContents(p), 1, add), 1, drop);
  ASSERT_EQ(CvPrimitiveSetContents(p, c), 0u);
  CtPoly poly = polys(p)[0];
  const float *plane = (const float *)poly_prop(p, poly, CV_PROP_POLY_PLANE);
  ASSERT_NE(plane, nullptr);
  const float want[4] = {0, 0, 1, 0};
  for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(plane[k], want[k]) << k;
  float named[4] = {1, 0, 0, -5};
  float *ptr = named;
  CtData d;
  CvDataSetGenericPtr(&d, &ptr);
  ASSERT_EQ(CvPolygonSetProperty(p, poly, CV_PROP_POLY_PLANEPTR, &d), 0u);
  EXPECT_EQ(poly_prop(p, poly, CV_PROP_POLY_PLANE), (void *)named);
  CvPrimitiveDestroy(p);
}

TEST_F(EdgesTest, NoPolygonsMeansNoEdgesAndTheContentsStay) {
  // Building edges needs the vertices' screen field; a primitive without
  // polygons has nothing to build and must keep the contents it was given.
  CtProp list[] = {CV_PROP_PRIM_EDGES, CV_PROP_PRIM_POLYS};
  CtContents c = CvContentsMatch(2, list);
  ASSERT_LT(CvContentsFindOffset(c, CV_PROP_VERT_SCREEN), 0);
  for (CtPrimType t : {CV_PRIM_TYPE_POLY, CV_PRIM_TYPE_MESH, CV_PRIM_TYPE_POLY_LINE_SET}) {
    CtPrim p = CvPrimitiveCreate(c, t);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(CvPrimitiveGetContents(p), c) << t;
    EXPECT_EQ(CvPrimitiveResetProperty(p, CV_PROP_PRIM_EDGES), 0u);
    EXPECT_EQ(CvPrimitiveGetContents(p), c) << t;
    EXPECT_EQ(*(CtEdge *)prim_prop(p, CV_PROP_PRIM_EDGES), nullptr);
    EXPECT_EQ(CvPrimitiveGetFlags(p), t);
    CvPrimitiveDestroy(p);
  }
}

} // namespace
