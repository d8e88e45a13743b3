// Polygon constructors: point merging, meshes, holes, counted indices and
// the module's entry.
#include <cmath>
#include <cstring>

#include "geom_fixture.h"

using namespace geomtest;

namespace {

// Builds polygons, polylines, meshes and line sets from flat arrays of vertex values and checks
// the references, vertices, flags, areas and bounds that come back. A typical test constructs a
// primitive, reads it through the fixture's helpers and destroys it, while input that cannot be
// used must give null. Two settings reach the constructors from outside their arguments: the point
// tolerance, set through a control, and the default contents, which one test replaces with one
// lacking positions.
class ConstructTest : public GeomTest {
 public:
  // Looks at the first polygon only, so p must have one; indexing an empty vector is undefined.
  // The result counts references, which can be fewer than the vertices of the primitive.
  static size_t ring_size(CtPrim p) { return poly_verts(p, polys(p)[0]).size(); }
  // ASSERT_EQ needs a function returning void, and a failure leaves only this helper: the calling
  // test goes on with the old tolerance.
  static void set_tol(float tol) {
    CtData d;
    CvDataSetFloat(&d, tol);
    ASSERT_EQ(CvControlSet(CV_CONTROL_POLY_POINT_TOL, &d), 0u);
  }
};

TEST_F(ConstructTest, ConsecutiveRepeatsAreMergedButAClosingRepeatStays) {
  // Two distinct points left: no plane, so no polygon; a polyline keeps two.
  std::vector<P3> dup = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 0, 0}}};
  EXPECT_EQ(polygon(dup), nullptr);
  CtPrim line = polyline(dup);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(ring_size(line), 2u);
  EXPECT_EQ(verts(line).size(), 3u); // the repeated vertex stays in the vertex ring
  EXPECT_EQ(CvPrimitiveGetFlags(line), CV_PRIM_TYPE_POLY_LINE | CV_PRIM_FLAG_OPEN);
  CvPrimitiveDestroy(line);
  // All points the same: null for both.
  std::vector<P3> same = {{{2, 2, 2}}, {{2, 2, 2}}, {{2, 2, 2}}};
  EXPECT_EQ(polygon(same), nullptr);
  EXPECT_EQ(polyline(same), nullptr);
  EXPECT_EQ(polyline({{{0, 0, 0}}}), nullptr);
  // A square closed by repeating its first point keeps five references.
  CtPrim sq = polygon({{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 1, 0}}, {{0, 0, 0}}});
  ASSERT_NE(sq, nullptr);
  // Merging compares neighbours in input order, and the first and last points are not treated as
  // neighbours, so the repeat survives as a fifth reference.
  EXPECT_EQ(ring_size(sq), 5u);
  EXPECT_EQ(CvPrimitiveGetFlags(sq), CV_PRIM_TYPE_POLY);
  // The closing repeat only adds an edge of zero length, which leaves the unit area unchanged.
  EXPECT_FLOAT_EQ(*(float *)poly_prop(sq, polys(sq)[0], CV_PROP_POLY_AREA), 1.0f);
  const float *b = (const float *)prim_prop(sq, CV_PROP_PRIM_BOUNDS);
  EXPECT_EQ(b[1], 1.0f);
  CvPrimitiveDestroy(sq);
}

TEST_F(ConstructTest, PointToleranceIsRelativeWithAnAbsoluteFloor) {
  // a and b are the x coordinates of two neighbouring points that agree in y and z. For these
  // values the points merge when |a - b| is below tol x (a + b + 1); the added 1 is the floor that
  // still lets points near zero merge. In the last row 0.5 stands against 1e-5 x 201.5, about
  // 2e-3, so both points stay.
  struct Case {
    float tol, a, b;
    bool merged;
  } cases[] = {
      {1e-8f, 0, 1e-9f, true},    // |a - b| < 1e-8 x (0 + 1e-9 + 1)
      {1e-8f, 0, 1e-7f, false},
      {1e-8f, 1, std::nextafter(1.0f, 2.0f), false}, // 1.2e-7 against 3e-8
      {1e-5f, 100, std::nextafter(100.0f, 200.0f), true}, // 7.6e-6 against 2e-3
      {1e-5f, 100, 100.5f, false},
  };
  for (const Case &c : cases) {
    set_tol(c.tol);
    // The distant third point leaves two distinct points even after a merge, so the line is never
    // refused and the ring size alone tells the cases apart.
    CtPrim p = polyline({{{c.a, 5, 5}}, {{c.b, 5, 5}}, {{9, 9, 9}}});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ring_size(p), c.merged ? 2u : 3u) << c.a << " " << c.b;
    CvPrimitiveDestroy(p);
  }
  CtData d;
  ASSERT_EQ(CvControlGet(CV_CONTROL_POLY_POINT_TOL, &d), 0u);
  EXPECT_EQ(CvDataGetType(&d), CV_TYPE_FLOAT);
  // This is the tolerance the last case left behind.
  EXPECT_EQ(CvDataGetFloat(&d), 1e-5f);
  EXPECT_NE(CvControlGet(0x30002, &d), 0u);
}

TEST_F(ConstructTest, EveryVertexDataArrayIsCopiedWithItsOwnStride) {
  float pos[3][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
  float col[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  float uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  // Positions come second on purpose: the constructor has to find them by property, not by place
  // in the list.
  CtProp props[] = {CV_PROP_VERT_COLOUR, CV_PROP_VERT_WORLD, CV_PROP_VERT_TEXCOORDS};
  CtData values[3];
  CvDataSetFloatPtr(&values[0], &col[0][0]);
  CvDataSetFloatPtr(&values[1], &pos[0][0]);
  CvDataSetGenericPtr(&values[2], &uv[0][0]); // any tag is accepted
  CtPrim p = CvPrimitiveCreatePolygon(3, 3, props, values);
  ASSERT_NE(p, nullptr);
  std::vector<CtVert> vs = verts(p);
  ASSERT_EQ(vs.size(), 3u);
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(world(p, vs[k]), (P3{pos[k][0], pos[k][1], pos[k][2]}));
    // 12 bytes are the three floats of a colour, and the 8 bytes below are the two of a texture
    // coordinate. A stride shared between the arrays would go wrong from the second vertex on.
    EXPECT_EQ(memcmp(vert_prop(p, vs[k], CV_PROP_VERT_COLOUR), col[k], 12), 0) << k;
    EXPECT_EQ(memcmp(vert_prop(p, vs[k], CV_PROP_VERT_TEXCOORDS), uv[k], 8), 0) << k;
  }
  EXPECT_FLOAT_EQ(*(float *)poly_prop(p, polys(p)[0], CV_PROP_POLY_AREA), 2.0f);
  CvPrimitiveDestroy(p);
  // Refusals.
  EXPECT_EQ(CvPrimitiveCreatePolygon(1, 3, props, values), nullptr);
  EXPECT_EQ(CvPrimitiveCreatePolygon(3, 0, props, values), nullptr);
  EXPECT_EQ(CvPrimitiveCreatePolygon(3, 3, nullptr, values), nullptr);
  EXPECT_EQ(CvPrimitiveCreatePolygon(3, 3, props, nullptr), nullptr);
  // A property given no data keeps what the vertex was made with (zero
  // colour, the default normal); the other arrays are read as before. The
  // constructors take this path for polygon and mesh alike.
  CtProp sparse[] = {CV_PROP_VERT_COLOUR, CV_PROP_VERT_WORLD, CV_PROP_VERT_NORMAL};
  CtData some[3];
  CvDataSetFloatPtr(&some[0], nullptr);
  CvDataSetFloatPtr(&some[1], &pos[0][0]);
  CvDataSetFloatPtr(&some[2], nullptr);
  // One triangle over all three points in order, so polygon and mesh can be held to the same
  // expectations.
  CtNat32 nverts[] = {3}, indices[] = {0, 1, 2};
  CtPrim built[] = {CvPrimitiveCreatePolygon(3, 3, sparse, some),
                    CvPrimitiveCreateMesh(1, nullptr, nverts, indices, 3, sparse, some)};
  for (CtPrim q : built) {
    ASSERT_NE(q, nullptr);
    std::vector<CtVert> qs = verts(q);
    ASSERT_EQ(qs.size(), 3u);
    const float black[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(world(q, qs[k]), (P3{pos[k][0], pos[k][1], pos[k][2]}));
      EXPECT_EQ(memcmp(vert_prop(q, qs[k], CV_PROP_VERT_COLOUR), black, 12), 0) << k;
      EXPECT_EQ(memcmp(vert_prop(q, qs[k], CV_PROP_VERT_NORMAL), up, 12), 0) << k;
    }
    CvPrimitiveDestroy(q);
  }
}

TEST_F(ConstructTest, MeshMakesEveryIndexedVertexAndDropsDegeneratePolygons) {
  std::vector<P3> pts = {{{0, 0, 0}}, {{9, 9, 9}}, {{1, 0, 0}}, {{9, 9, 9}},
                         {{0, 1, 0}}, {{2, 0, 0}}, {{3, 0, 0}}};
  // Triangle 0-2-4, a collinear triangle 0-5-6, a two-point polygon.
  CtPrim p = mesh(pts, {3, 3, 2}, {0, 2, 4, 0, 5, 6, 2, 4});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(verts(p).size(), 7u); // skipped indices 1 and 3 still become vertices
  EXPECT_EQ(prim_count(p, CV_PROP_PRIM_NVERTS), 7u);
  ASSERT_EQ(polys(p).size(), 1u);
  EXPECT_EQ(poly_indices(p, polys(p)[0]), (std::vector<int>{0, 2, 4}));
  // The stored count covers the surviving polygon only, not the three asked for.
  EXPECT_EQ(prim_count(p, CV_PROP_PRIM_NPOLYS), 1u);
  // Bounds cover every vertex, referenced or not.
  const float *b = (const float *)prim_prop(p, CV_PROP_PRIM_BOUNDS);
  // The 9 comes from points 1 and 3, which no polygon uses; the surviving triangle reaches only 1.
  EXPECT_EQ(b[1], 9.0f);
  EXPECT_EQ(CvPrimitiveGetFlags(p), CV_PRIM_TYPE_MESH);
  CvPrimitiveDestroy(p);
  // Every polygon degenerate: null.
  EXPECT_EQ(mesh(pts, {3, 2}, {0, 5, 6, 2, 4}), nullptr);
  // Runs of two points and one point are too short for a polygon, wherever the points lie.
  EXPECT_EQ(mesh(pts, {2, 1}, {0, 2, 4}), nullptr);
}

TEST_F(ConstructTest, NullLoopCountsEqualOneLoopEach) {
  std::vector<P3> pts = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 1, 0}}};
  std::vector<CtNat32> ones = {1, 1};
  CtPrim a = mesh(pts, {3, 3}, {0, 1, 2, 0, 2, 3});
  // With one loop per polygon each vertex count belongs to a polygon of its own, which is how a
  // call without loop counts must read them too.
  CtPrim b = mesh(pts, {3, 3}, {0, 1, 2, 0, 2, 3}, &ones);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(polys(a).size(), 2u);
  ASSERT_EQ(polys(b).size(), 2u);
  for (int k = 0; k < 2; k++) EXPECT_EQ(poly_indices(a, polys(a)[k]), poly_indices(b, polys(b)[k]));
  EXPECT_EQ(CvPrimitiveGetContents(a), CvPrimitiveGetContents(b));
  CvPrimitiveDestroy(a);
  CvPrimitiveDestroy(b);
}

TEST_F(ConstructTest, HoleIsBridgedAtTheNearestPair) {
  // A clockwise hole nearest the outline's third corner.
  std::vector<P3> pts = {{{0, 0, 0}}, {{10, 0, 0}}, {{10, 10, 0}}, {{0, 10, 0}},
                         {{8, 8, 0}}, {{8, 6, 0}}, {{6, 6, 0}}, {{6, 8, 0}}};
  // One polygon made of two loops: it takes both vertex counts, the first for the outline and the
  // second for the hole.
  std::vector<CtNat32> nloops = {2};
  CtPrim p = mesh(pts, {4, 4}, {0, 1, 2, 3, 4, 5, 6, 7}, &nloops);
  ASSERT_NE(p, nullptr);
  // Outline to corner 2, across to hole point 4, around the hole, back.
  EXPECT_EQ(poly_indices(p, polys(p)[0]), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 4, 2, 3}));
  // The 10 x 10 outline less the 2 x 2 hole; the bridge is walked once each way and cancels out.
  EXPECT_FLOAT_EQ(*(float *)poly_prop(p, polys(p)[0], CV_PROP_POLY_AREA), 96.0f);
  // Four outline edges, four hole edges and the bridge, which counts once although the ring
  // crosses it twice.
  EXPECT_EQ(edges(p).size(), 9u);
  CvPrimitiveDestroy(p);
}

TEST_F(ConstructTest, CountedMeshRefusesIndicesBeyondTheValues) {
  std::vector<P3> pts = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};
  CtProp props[] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  // The cast relies on P3 being exactly three floats without padding, so that the vector reads as
  // one flat array.
  CvDataSetFloatPtr(&values[0], (CtFloat *)pts.data());
  CtNat32 nverts[] = {3};
  // With three points the highest valid index is 2, so 3 tests the exact limit. The largest 32-bit
  // value tests overflow: a check that added one before comparing would wrap to 0 and let it
  // through.
  CtNat32 good[] = {0, 1, 2}, bad[] = {0, 1, 3}, huge[] = {0, 1, 0xFFFFFFFFu};
  for (CtNat32 *idx : {bad, huge})
    EXPECT_EQ(CvPrimitiveCreateMeshCounted(1, nullptr, nverts, idx, 3, 1, props, values), nullptr);
  CtPrim counted = CvPrimitiveCreateMeshCounted(1, nullptr, nverts, good, 3, 1, props, values);
  CtPrim plain = CvPrimitiveCreateMesh(1, nullptr, nverts, good, 1, props, values);
  // This form takes no loop counts, so it must match the others when they are given null for them.
  CtPrim old = CvPrimitiveCreateMeshOld(1, nverts, good, 1, props, values);
  ASSERT_TRUE(counted && plain && old);
  for (CtPrim p : {plain, old}) {
    EXPECT_EQ(poly_indices(p, polys(p)[0]), poly_indices(counted, polys(counted)[0]));
    EXPECT_EQ(CvPrimitiveGetContents(p), CvPrimitiveGetContents(counted));
  }
  for (CtPrim p : {counted, plain, old}) CvPrimitiveDestroy(p);
}

TEST_F(ConstructTest, PolyLineSetMakesOneOpenLinePerEntry) {
  std::vector<P3> pts = {{{0, 0, 0}}, {{1, 0, 0}}, {{2, 0, 0}}, {{5, 5, 5}}};
  CtProp props[] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetFloatPtr(&values[0], (CtFloat *)pts.data());
  CtNat32 nverts[] = {3, 1, 2};
  // Cut by the counts this reads 0-1-2, then 3, then 2-3. The skipped one-point line still uses up
  // its index, otherwise the last line would start at the wrong place.
  CtNat32 idx[] = {0, 1, 2, 3, 2, 3};
  CtPrim p = CvPrimitiveCreatePolyLineSet(3, nverts, idx, 1, props, values);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(CvPrimitiveGetFlags(p), CV_PRIM_TYPE_POLY_LINE_SET | CV_PRIM_FLAG_OPEN);
  std::vector<CtPoly> ps = polys(p);
  ASSERT_EQ(ps.size(), 2u); // the one-point line is skipped
  EXPECT_EQ(poly_indices(p, ps[0]), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(poly_indices(p, ps[1]), (std::vector<int>{2, 3}));
  CvPrimitiveDestroy(p);
  // The same indices with only three points declared: index 3 is now out of range, and the whole
  // set is refused.
  EXPECT_EQ(CvPrimitiveCreatePolyLineSetCounted(3, nverts, idx, 3, 1, props, values), nullptr);
}

TEST_F(ConstructTest, ModuleEntryAnswersItsIdentity) {
  CtData d;
  pi_module_query(CV_QUERY_ID, &d);
  EXPECT_EQ(CvDataGetNat32(&d), 3u);
  pi_module_query(CV_QUERY_NAME, &d);
  EXPECT_STREQ(CvDataGetString(&d), "cvpoly");
  pi_module_query(CV_QUERY_VERSION, &d);
  EXPECT_EQ(CvDataGetNat32(&d), 0x2010030u);
  pg_module_query(CV_QUERY_NAME, &d);
  EXPECT_STREQ(CvDataGetString(&d), "cvgeom");
  pg_module_query(CV_QUERY_INTERFACE, &d);
  EXPECT_EQ(CvDataGetInt32(&d), 4);
  EXPECT_EQ(CvModuleIsInitialised(2, CV_FALSE), 0u);
  // 3 is the id answered at the top of this test.
  EXPECT_EQ(CvModuleIsInitialised(3, CV_FALSE), 0u);
}

TEST_F(ConstructTest, ContentsWithoutPositionsGiveNoPrimitiveAndNoPlane) {
  // A default contents that has lost the position: the constructors cannot
  // tell points apart and refuse, and a plane cannot be fitted.
  CtProp world[] = {CV_PROP_VERT_WORLD};
  CtContents blind = CvContentsSubtract(nullptr, 1, world);
  // A negative offset means the contents lacks the property. The test stops here if that fails,
  // since everything below depends on it.
  ASSERT_LT(CvContentsFindOffset(blind, CV_PROP_VERT_WORLD), 0);
  // The constructors take no contents argument, so the default is the way to make them use this
  // one.
  CvContentsSetDefault(blind);
  float col[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  CtProp props[] = {CV_PROP_VERT_COLOUR};
  CtData values[1];
  CvDataSetFloatPtr(&values[0], &col[0][0]);
  CtNat32 nverts[] = {3}, indices[] = {0, 1, 2};
  EXPECT_EQ(CvPrimitiveCreatePolygon(3, 1, props, values), nullptr);
  EXPECT_EQ(CvPrimitiveCreatePolyLine(3, 1, props, values), nullptr);
  EXPECT_EQ(CvPrimitiveCreateMesh(1, nullptr, nverts, indices, 1, props, values), nullptr);
  EXPECT_EQ(CvPrimitiveCreatePolyLineSet(1, nverts, indices, 1, props, values), nullptr);

  // A polygon built by hand on such contents: no plane (0x2), no area.
  CtProp have[] = {CV_PROP_PRIM_POLYS, CV_PROP_POLY_PLANE, CV_PROP_POLY_AREA};
  CtPrim p = CvPrimitiveCreate(CvContentsUnion(blind, 3, have), CV_PRIM_TYPE_POLY);
  ASSERT_NE(p, nullptr);
  CtPoly poly = CvPolygonCreate(p);
  // Starting from null works because appending to an empty list returns the other operand.
  CtVref ring = nullptr;
  CtVert vs[3];
  for (CtVert &v : vs) {
    v = CvVertexCreate(p);
    ring = CvVertexReferenceAppend(ring, CvVertexReferenceCreate(v));
  }
  CtData d;
  // The property value is passed by address: the data points at the ring variable, not at the
  // ring's node.
  CvDataSetGenericPtr(&d, &ring);
  ASSERT_EQ(CvPolygonSetProperty(p, poly, CV_PROP_POLY_VREFS, &d), 0u);
  EXPECT_EQ(CvPolygonResetProperty(p, poly, CV_PROP_POLY_PLANE), 0x2u);
  // Unlike the plane, the area reports success and stores zero.
  EXPECT_EQ(CvPolygonResetProperty(p, poly, CV_PROP_POLY_AREA), 0u);
  EXPECT_EQ(*(float *)poly_prop(p, poly, CV_PROP_POLY_AREA), 0.0f);
  // The polygon goes first because its ring still refers to the vertices destroyed next.
  CvPolygonDestroy(p, poly);
  for (CtVert v : vs) CvVertexDestroy(p, v);
  CvPrimitiveDestroy(p);
}

} // namespace
