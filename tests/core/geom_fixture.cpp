/*
 * Runs a kernel with three registered modules around each test, records the diagnostics it posts,
 * and turns property queries into plain vectors that tests can compare. The readers build on each
 * other: the ring walk uses the property getters, and the index lookup uses both the vertex ring
 * and the polygon's references. The builders pass bare positions to the constructors. The recorded
 * list is one static vector shared by all tests, so each setup empties it.
 */
#include "geom_fixture.h"

namespace geomtest {

static std::vector<Diag> g_diags;

// Copies the argument array into the record, so a test can inspect the entries after the posting
// call has returned; pointers held inside an entry are copied as addresses only.
static CtStatus record(CtStatus status, CtInt32 number, CtInt32 module, CtInt32 count,
                       CtData *args) {
  g_diags.push_back({status, number, module, std::vector<CtData>(args, args + count)});
  return 0;
}

std::vector<Diag> &GeomTest::diags() { return g_diags; }

void GeomTest::SetUp() {
  g_diags.clear();
  ASSERT_EQ(ss_system_open(), 0u);
  ASSERT_EQ(ss_module_register(mm_module_query), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  // These two modules are registered only after the first initialise call, so a second call is
  // needed to start them.
  ASSERT_EQ(ss_module_register(pg_module_query), 0u);
  ASSERT_EQ(ss_module_register(pi_module_query), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  ASSERT_EQ(CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)record), 0u);
  g_diags.clear();
}

void GeomTest::TearDown() { ss_system_close(); }

void *GeomTest::prim_prop(CtPrim prim, CtProp prop) {
  CtData d;
  CvDataSetNull(&d);
  EXPECT_EQ(CvPrimitiveGetProperty(prim, prop, &d), 0u);
  return d.value.ptr;
}
void *GeomTest::poly_prop(CtPrim prim, CtPoly poly, CtProp prop) {
  CtData d;
  CvDataSetNull(&d);
  EXPECT_EQ(CvPolygonGetProperty(prim, poly, prop, &d), 0u);
  return d.value.ptr;
}
void *GeomTest::edge_prop(CtPrim prim, CtEdge edge, CtProp prop) {
  CtData d;
  CvDataSetNull(&d);
  EXPECT_EQ(CvEdgeGetProperty(prim, edge, prop, &d), 0u);
  return d.value.ptr;
}
void *GeomTest::vert_prop(CtPrim prim, CtVert vert, CtProp prop) {
  CtData d;
  CvDataSetNull(&d);
  EXPECT_EQ(CvVertexGetProperty(prim, vert, prop, &d), 0u);
  return d.value.ptr;
}
CtNat32 GeomTest::prim_count(CtPrim prim, CtProp prop) {
  return *(CtNat32 *)prim_prop(prim, prop);
}

// Collects a ring by following next from the head until it returns there or reaches null, so a ->
// b -> c -> a gives {a, b, c}. A null head gives an empty list. The size limit ends the walk if a
// damaged ring never gets back to its head.
template <typename T>
static std::vector<T> ring(CtPrim prim, CtProp list, CtProp next,
                           void *(*get)(CtPrim, T, CtProp)) {
  std::vector<T> out;
  T head = *(T *)GeomTest::prim_prop(prim, list);
  if (!head) return out;
  T x = head;
  do {
    out.push_back(x);
    x = *(T *)get(prim, x, next);
    if (out.size() > 1000000) break;
  } while (x && x != head);
  return out;
}

std::vector<CtPoly> GeomTest::polys(CtPrim prim) {
  return ring<CtPoly>(prim, CV_PROP_PRIM_POLYS, CV_PROP_POLY_NEXT, poly_prop);
}
std::vector<CtEdge> GeomTest::edges(CtPrim prim) {
  return ring<CtEdge>(prim, CV_PROP_PRIM_EDGES, CV_PROP_EDGE_NEXT, edge_prop);
}
std::vector<CtVert> GeomTest::verts(CtPrim prim) {
  return ring<CtVert>(prim, CV_PROP_PRIM_VERTS, CV_PROP_VERT_NEXT, vert_prop);
}

// The property yields the last reference of the ring, so the walk steps before it stores: with
// tail c in a -> b -> c the result is {a, b, c}, tail included.
std::vector<CtVert> GeomTest::poly_verts(CtPrim prim, CtPoly poly) {
  std::vector<CtVert> out;
  CtVref tail = *(CtVref *)poly_prop(prim, poly, CV_PROP_POLY_VREFS);
  if (!tail) return out;
  CtVref r = tail;
  do {
    r = CvVertexReferenceGetNext(r);
    out.push_back(CvVertexReferenceGetVert(r));
  } while (r != tail && out.size() < 100000);
  return out;
}

std::vector<int> GeomTest::poly_indices(CtPrim prim, CtPoly poly) {
  std::vector<CtVert> all = verts(prim);
  std::vector<int> out;
  for (CtVert v : poly_verts(prim, poly)) {
    // A vertex that is missing from the primitive's ring is reported as -1 rather than dropped, so
    // positions still line up with the polygon's references.
    int k = -1;
    for (size_t i = 0; i < all.size(); i++)
      if (all[i] == v) k = (int)i;
    out.push_back(k);
  }
  return out;
}

P3 GeomTest::world(CtPrim prim, CtVert v) {
  const float *w = (const float *)vert_prop(prim, v, CV_PROP_VERT_WORLD);
  return {w[0], w[1], w[2]};
}

// Without nloops, nverts holds one count per polygon: {3, 3} makes two triangles. With nloops,
// nverts counts per loop: nloops {2} and nverts {4, 4} describe one polygon of two loops.
CtPrim GeomTest::mesh(const std::vector<P3> &pts, const std::vector<CtNat32> &nverts,
                      const std::vector<CtNat32> &indices, const std::vector<CtNat32> *nloops) {
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  // The points are passed as one flat float array, which relies on P3 being three adjacent floats
  // without padding.
  CvDataSetFloatPtr(&values[0], (CtFloat *)pts.data());
  CtNat32 npolys = nloops ? (CtNat32)nloops->size() : (CtNat32)nverts.size();
  return CvPrimitiveCreateMeshCounted(npolys, nloops ? (CtNat32 *)nloops->data() : nullptr,
                                      (CtNat32 *)nverts.data(), (CtNat32 *)indices.data(),
                                      (CtNat32)pts.size(), 1, props, values);
}

CtPrim GeomTest::polygon(const std::vector<P3> &pts) {
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetFloatPtr(&values[0], (CtFloat *)pts.data());
  return CvPrimitiveCreatePolygon((CtNat32)pts.size(), 1, props, values);
}

CtPrim GeomTest::polyline(const std::vector<P3> &pts) {
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetFloatPtr(&values[0], (CtFloat *)pts.data());
  return CvPrimitiveCreatePolyLine((CtNat32)pts.size(), 1, props, values);
}

} // namespace geomtest
