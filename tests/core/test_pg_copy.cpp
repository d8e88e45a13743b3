// Deep copies: structure, correspondence of cross-references, contents
// changes, and the source left intact when a copy fails part-way.
#include <algorithm>
#include <map>

#include "geom_fixture.h"
#include "pg_internal.h"

using namespace geomtest;

namespace {

class CopyTest : public GeomTest {
 public:
  // Everything observable about a primitive's topology, by vertex index.
  struct Shape {
    std::vector<std::vector<int>> rings;    // per polygon
    std::vector<std::array<int, 5>> edges;  // start, end, flags, slot0 poly, slot1 poly
    std::vector<P3> points;
    bool operator==(const Shape &) const = default;
  };
  static int index_of(const std::vector<CtPoly> &ps, CtPoly p) {
    for (size_t k = 0; k < ps.size(); k++)
      if (ps[k] == p) return (int)k;
    return p ? -2 : -1;
  }
  static Shape shape(CtPrim p) {
    Shape s;
    std::vector<CtPoly> ps = polys(p);
    std::vector<CtVert> vs = verts(p);
    for (CtPoly poly : ps) s.rings.push_back(poly_indices(p, poly));
    for (CtVert v : vs) s.points.push_back(world(p, v));
    if (CvContentsFindOffset(CvPrimitiveGetContents(p), CV_PROP_PRIM_EDGES) < 0) return s;
    for (CtEdge e : edges(p)) {
      CtVref r = *(CtVref *)edge_prop(p, e, CV_PROP_EDGE_VREFS);
      auto vi = [&](CtVert v) {
        for (size_t k = 0; k < vs.size(); k++)
          if (vs[k] == v) return (int)k;
        return -1;
      };
      CtPoly *slots = (CtPoly *)edge_prop(p, e, CV_PROP_EDGE_POLYS);
      s.edges.push_back({vi(CvVertexReferenceGetVert(r)),
                         vi(CvVertexReferenceGetVert(CvVertexReferenceGetNext(r))),
                         (int)*(CtNat32 *)edge_prop(p, e, CV_PROP_EDGE_FLAGS),
                         index_of(ps, slots[0]), index_of(ps, slots[1])});
    }
    return s;
  }
  // The edges around a triangle as (start, end) vertex indices in the
  // direction the triangle runs them, following the link of its slot.
  static std::vector<std::pair<int, int>> edge_ring(CtPrim p, CtPoly poly) {
    std::vector<CtVert> vs = verts(p);
    auto vi = [&](CtVref r) {
      for (size_t k = 0; k < vs.size(); k++)
        if (vs[k] == CvVertexReferenceGetVert(r)) return (int)k;
      return -1;
    };
    std::vector<std::pair<int, int>> out;
    CtEdge first = *(CtEdge *)poly_prop(p, poly, CV_PROP_POLY_EDGES), e = first;
    while (e && out.size() < 10) {
      CtPoly *slots = (CtPoly *)edge_prop(p, e, CV_PROP_EDGE_POLYS);
      int s = slots[0] == poly ? 0 : 1;
      CtVref r = *(CtVref *)edge_prop(p, e, CV_PROP_EDGE_VREFS);
      std::pair<int, int> ab = {vi(r), vi(CvVertexReferenceGetNext(r))};
      out.push_back(s == 0 ? ab : std::make_pair(ab.second, ab.first));
      e = ((CtEdge *)edge_prop(p, e, CV_PROP_EDGE_EDGES))[s];
      if (e == first) break;
    }
    return out;
  }
  // Elements in use in the geometry pools and the reference pool.
  static long in_use() {
    long n = 0;
    for (CtNat32 filter : {0x20000u, 0x10002u}) {
      diags().clear();
      CvMemoryDiagnostic(filter);
      for (const Diag &d : diags())
        if (d.number == 293) n += d.args.at(3).value.i32;
    }
    diags().clear();
    return n;
  }
  // Two triangles sharing an edge and a quad with a hole, with edges.
  static CtPrim source() {
    std::vector<P3> pts = {{{0, 0, 0}}, {{4, 0, 0}}, {{4, 4, 0}}, {{0, 4, 0}}, {{1, 1, 0}},
                           {{1, 3, 0}}, {{3, 3, 0}}, {{3, 1, 0}}, {{8, 0, 0}}, {{8, 4, 0}}};
    std::vector<CtNat32> nloops = {2, 1, 1};
    CtPrim p = mesh(pts, {4, 4, 3, 3}, {0, 1, 2, 3, 4, 5, 6, 7, 1, 8, 9, 1, 9, 2}, &nloops);
    // Give the edges polygon slots and rings: the move copies the edges
    // without links, and the next reset links them to their polygons.
    CtProp links[] = {CV_PROP_EDGE_POLYS, CV_PROP_EDGE_EDGES, CV_PROP_POLY_EDGES};
    EXPECT_EQ(CvPrimitiveSetContents(p, CvContentsUnion(CvPrimitiveGetContents(p), 3, links)), 0u);
    EXPECT_EQ(CvPrimitiveResetProperty(p, CV_PROP_PRIM_EDGES), 0u);
    return p;
  }
};

TEST_F(CopyTest, CopyIntoTheSameContentsMirrorsTheSourceAndLeavesItIntact) {
  CtPrim s = source();
  ASSERT_NE(s, nullptr);
  Shape before = shape(s);
  ASSERT_EQ(before.rings.size(), 3u);
  // 9 around the holed quad, 5 for the pair, less 1->2 which the quad and
  // the second triangle share.
  ASSERT_EQ(before.edges.size(), 13u);
  // Hand count: the seam 0-4 is bridging (polygon 0 both ways), 2-1 and 9-1
  // are internal, the other ten are boundary with only slot 0 filled.
  std::map<std::pair<int, int>, std::array<int, 3>> special = {
      {{0, 4}, {CV_EDGE_FLAG_BRIDGING, 0, 0}},
      {{1, 2}, {CV_EDGE_FLAG_INTERNAL, 0, 2}},
      {{9, 1}, {CV_EDGE_FLAG_INTERNAL, 1, 2}}};
  for (const auto &e : before.edges) {
    auto it = special.find({e[0], e[1]});
    if (it == special.end()) {
      EXPECT_EQ(e[2], (int)CV_EDGE_FLAG_BOUNDARY) << e[0] << "-" << e[1];
      EXPECT_GE(e[3], 0);
      EXPECT_EQ(e[4], -1);
    } else {
      EXPECT_EQ(e[2], it->second[0]) << e[0] << "-" << e[1];
      EXPECT_EQ(e[3], it->second[1]);
      EXPECT_EQ(e[4], it->second[2]);
    }
  }
  // The triangles' edge rings (linked at the reset that relinked them):
  // three edges each, in reference-ring order.
  std::vector<std::pair<int, int>> tri1 = {{1, 8}, {8, 9}, {9, 1}}, tri2 = {{1, 9}, {9, 2}, {2, 1}};
  EXPECT_EQ(edge_ring(s, polys(s)[1]), tri1);
  EXPECT_EQ(edge_ring(s, polys(s)[2]), tri2);
  CtPrim c = CvPrimitiveCopy(s, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(edge_ring(c, polys(c)[1]), tri1);
  EXPECT_EQ(edge_ring(c, polys(c)[2]), tri2);
  EXPECT_EQ(shape(s), before);
  EXPECT_EQ(shape(c), before); // slots name the copy's own polygons by index
  // Nothing is shared: every block of the copy is new.
  std::vector<CtPoly> sp = polys(s), cp = polys(c);
  for (size_t k = 0; k < sp.size(); k++) {
    EXPECT_NE(sp[k], cp[k]);
    EXPECT_EQ(*(CtPrim *)poly_prop(c, cp[k], CV_PROP_POLY_PRIM), c);
  }
  for (CtEdge e : edges(c)) {
    CtPoly *slots = (CtPoly *)edge_prop(c, e, CV_PROP_EDGE_POLYS);
    EXPECT_NE(index_of(cp, slots[0]), -2);
    EXPECT_NE(index_of(cp, slots[1]), -2);
  }
  EXPECT_EQ(prim_count(c, CV_PROP_PRIM_NPOLYS), 3u);
  EXPECT_EQ(prim_count(c, CV_PROP_PRIM_NVERTS), 10u);
  EXPECT_EQ(CvPrimitiveGetFlags(c), CvPrimitiveGetFlags(s));
  CvPrimitiveDestroy(c);
  EXPECT_EQ(shape(s), before);
  CvPrimitiveDestroy(s);
}

TEST_F(CopyTest, CorrespondenceTableMapsEveryEntityToItsCopy) {
  CtPrim s = source();
  CtPrim c = pg_copy_internal(s, nullptr);
  ASSERT_NE(c, nullptr);
  std::vector<CtPoly> sp = polys(s), cp = polys(c);
  std::vector<CtVert> sv = verts(s), cv = verts(c);
  std::vector<CtEdge> se = edges(s), ce = edges(c);
  ASSERT_EQ(sp.size(), cp.size());
  ASSERT_EQ(sv.size(), cv.size());
  ASSERT_EQ(se.size(), ce.size());
  for (size_t k = 0; k < sp.size(); k++) {
    EXPECT_EQ(pg_corr_lookup(sp[k]), (void *)cp[k]);
    // References, in ring order.
    CtVref st = *(CtVref *)poly_prop(s, sp[k], CV_PROP_POLY_VREFS);
    CtVref ct = *(CtVref *)poly_prop(c, cp[k], CV_PROP_POLY_VREFS);
    CtVref a = st, b = ct;
    do {
      a = CvVertexReferenceGetNext(a), b = CvVertexReferenceGetNext(b);
      EXPECT_EQ(pg_corr_lookup(a), (void *)b);
    } while (a != st);
  }
  for (size_t k = 0; k < sv.size(); k++) EXPECT_EQ(pg_corr_lookup(sv[k]), (void *)cv[k]);
  for (size_t k = 0; k < se.size(); k++) EXPECT_EQ(pg_corr_lookup(se[k]), (void *)ce[k]);
  EXPECT_EQ(pg_corr_lookup(nullptr), nullptr);
  EXPECT_EQ(pg_corr_lookup(c), nullptr);
  pg_corr_free();
  CvPrimitiveDestroy(c);
  CvPrimitiveDestroy(s);
}

TEST_F(CopyTest, CopyIntoContentsWithoutEdgesHasNone) {
  CtPrim s = source();
  CtProp drop[] = {CV_PROP_PRIM_EDGES};
  CtPrim c = CvPrimitiveCopy(s, CvContentsSubtract(CvPrimitiveGetContents(s), 1, drop));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(prim_count(c, CV_PROP_PRIM_NEDGES), 0u);
  EXPECT_EQ(shape(c).rings, shape(s).rings);
  // Nothing of the copy leads to the source's edges: its polygons name no
  // edge, and it does not claim built edges (line expansion would walk an
  // edge ring it does not have).
  EXPECT_NE(CvPrimitiveGetFlags(s) & CV_PRIM_FLAG_EDGES_BUILT, 0u);
  EXPECT_EQ(CvPrimitiveGetFlags(c) & CV_PRIM_FLAG_EDGES_BUILT, 0u);
  ASSERT_GE(CvContentsFindOffset(CvPrimitiveGetContents(c), CV_PROP_POLY_EDGES), 0);
  for (CtPoly poly : polys(c)) EXPECT_EQ(*(CtEdge *)poly_prop(c, poly, CV_PROP_POLY_EDGES), nullptr);
  // Built again on demand, they belong to the copy.
  CtProp edges[] = {CV_PROP_PRIM_EDGES};
  ASSERT_EQ(CvPrimitiveSetContents(c, CvContentsUnion(CvPrimitiveGetContents(c), 1, edges)), 0u);
  ASSERT_EQ(CvPrimitiveResetProperty(c, CV_PROP_PRIM_EDGES), 0u);
  auto sorted = [](std::vector<std::array<int, 5>> e) {
    std::sort(e.begin(), e.end());
    return e;
  };
  EXPECT_EQ(sorted(shape(c).edges), sorted(shape(s).edges));
  // And into a wider contents the vertices gain a normal of (0, 0, 1).
  CtProp add[] = {CV_PROP_VERT_NORMAL};
  CtPrim w = CvPrimitiveCopy(s, CvContentsUnion(CvPrimitiveGetContents(s), 1, add));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(shape(w), shape(s));
  EXPECT_EQ(((float *)vert_prop(w, verts(w)[3], CV_PROP_VERT_NORMAL))[2], 1.0f);
  CvPrimitiveDestroy(c);
  CvPrimitiveDestroy(w);
  CvPrimitiveDestroy(s);
}

TEST_F(CopyTest, CopyFailingAnywhereLeavesTheSourceUnchangedAndNothingBehind) {
  CtPrim s = source();
  Shape before = shape(s);
  long used = in_use();
  // 3 polygons, 13 edges and 10 vertices: a failure at each block in turn.
  for (int k = 1; k <= 26; k++) {
    pg_copy_fail_countdown = k;
    EXPECT_EQ(CvPrimitiveCopy(s, nullptr), nullptr) << k;
    pg_copy_fail_countdown = 0;
    EXPECT_EQ(shape(s), before) << k;
    EXPECT_EQ(in_use(), used) << k;
  }
  // The 27th block does not exist: the copy succeeds.
  pg_copy_fail_countdown = 27;
  CtPrim c = CvPrimitiveCopy(s, nullptr);
  pg_copy_fail_countdown = 0;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(shape(c), before);
  CvPrimitiveDestroy(c);
  CvPrimitiveDestroy(s);
  EXPECT_LT(in_use(), used);
}

TEST_F(CopyTest, FailedAugmentationLeavesThePrimitiveAsItWas) {
  CtPrim s = source();
  Shape before = shape(s);
  CtContents was = CvPrimitiveGetContents(s);
  CtProp add[] = {CV_PROP_VERT_COLOUR};
  pg_copy_fail_countdown = 12;
  EXPECT_EQ(CvPrimitiveSetContents(s, CvContentsUnion(was, 1, add)), 0x20000006u);
  pg_copy_fail_countdown = 0;
  EXPECT_EQ(CvPrimitiveGetContents(s), was);
  EXPECT_EQ(shape(s), before);
  CvPrimitiveDestroy(s);
}

TEST_F(CopyTest, ReferenceListCopyFailsWholeWhenAPrimitiveCannotBeCopied) {
  // Three primitives; the copy of each in turn fails (its first block).
  CtPrim p[3] = {source(), source(), source()};
  CtPref list = CvPrimitiveListCreate(3, p);
  ASSERT_NE(list, nullptr);
  long used = in_use();
  for (int k = 0; k < 3; k++) {
    // Blocks per copy: 3 polygons + 13 edges + 10 vertices.
    pg_copy_fail_countdown = 26 * k + 1;
    EXPECT_EQ(CvPrimitiveReferenceCopy(list, CV_TRUE), nullptr) << k;
    pg_copy_fail_countdown = 0;
    EXPECT_EQ(in_use(), used) << k; // no copy or node left behind
  }
  CtPref copy = CvPrimitiveReferenceCopy(list, CV_TRUE);
  ASSERT_NE(copy, nullptr);
  CtPref r = copy;
  for (int k = 0; k < 3; k++) {
    r = CvPrimitiveReferenceGetNext(r);
    CtPrim c = CvPrimitiveReferenceGetPrim(r);
    ASSERT_NE(c, nullptr) << k;
    EXPECT_NE(c, p[k]);
    EXPECT_EQ(shape(c), shape(p[k])) << k;
  }
  CvPrimitiveReferenceDestroy(copy, CV_TRUE);
  CvPrimitiveReferenceDestroy(list, CV_TRUE);
}

TEST_F(CopyTest, CopyIntoContentsWithoutVerticesKeepsItsPolygonsWithoutPlanes) {
  // The copy's reference rings can name no vertices; fitting their planes
  // must fail cleanly rather than read through the empty references.
  CtPrim s = source();
  CtProp drop[] = {CV_PROP_PRIM_VERTS};
  CtPrim c = CvPrimitiveCopy(s, CvContentsSubtract(CvPrimitiveGetContents(s), 1, drop));
  ASSERT_NE(c, nullptr);
  std::vector<CtPoly> ps = polys(c);
  ASSERT_EQ(ps.size(), 3u);
  for (CtPoly poly : ps) {
    EXPECT_EQ(CvPolygonResetProperty(c, poly, CV_PROP_POLY_PLANE), 0x2u);
    EXPECT_EQ(*(float *)poly_prop(c, poly, CV_PROP_POLY_AREA), 0.0f);
  }
  CvPrimitiveDestroy(c);
  EXPECT_EQ(shape(s).rings.size(), 3u);
  CvPrimitiveDestroy(s);
}

} // namespace
