// Adaptive subdivision and tessellation of untrimmed surfaces, collected
// through a polygon sink: one polygon for a flat rectangle, closed
// directions always split, level limits, and a crack-free closed sphere
// whose facets shrink with the flatness asked for.
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "facet_fixture.h"
#include "fa_qutls.h"
#include "fa_tessel.h"

namespace {

struct Collected {
  std::vector<std::vector<FaSurfaceVertex *>> polygons;
};

const FaSurfaceVertex *canonical(const FaSurfaceVertex *v) {
  while (v->twin && v->twin != v) v = v->twin;
  return v;
}

void sink_begin(CtPointer user, FaSurfaceVertex *v) {
  static_cast<Collected *>(user)->polygons.push_back({v});
}
void sink_add(CtPointer user, FaSurfaceVertex *v) {
  static_cast<Collected *>(user)->polygons.back().push_back(v);
}
void sink_end(CtPointer) {}

class Tessellation : public cvtest::SurfaceFacetTest {
 protected:
  void SetUp() override {
    SurfaceFacetTest::SetUp();
    record = fa_surface_record();
    sink = {&out, sink_begin, sink_add, sink_end, nullptr};
  }
  void TearDown() override {
    done();
    SurfaceFacetTest::TearDown();
  }
  void done() {
    if (!begun) return;
    fa_release_surface_record(record, CV_TRUE); // the tree with it
    fa_vertex_unit_end();
    begun = false;
  }
  // Tessellates prim with world flatness (0: none) and a maximum level.
  void run(CtPrim prim, double flatness, CtNat16 max_level, CtNat32 mode = 0, CtNat32 share = 0) {
    done();
    out.polygons.clear();
    ASSERT_EQ(fa_vertex_unit_begin(record), 0u);
    begun = true;
    FaRefinement r = {};
    r.flags = FA_HAS_MAX_LEVEL | FA_WORLD_SPACE;
    if (flatness > 0) {
      r.flags |= FA_HAS_WORLD_FLATNESS;
      r.values[CV_FACET_CRIT_WORLD_FLATNESS] = flatness * flatness;
    }
    r.max_level = max_level;
    ASSERT_TRUE(
        fa_make_surface_record(record, evaluated(prim), nullptr, &r, mode, share, 1, nullptr));
    record->sink = &sink;
    fa_build_subdivision(record);
    ASSERT_NE(record->root, nullptr);
    EXPECT_EQ(fa_tessellate_leaves(record), 0u);
  }
  FaSurface *record = nullptr;
  Collected out;
  FaPolygonSink sink;
  bool begun = false;
};

CtStatus plane_point(CtPointer, const CtDouble uv[2], CtDouble p[3]) {
  p[0] = uv[0];
  p[1] = uv[1];
  p[2] = 0;
  return 0;
}

TEST_F(Tessellation, FlatRectangleIsOnePolygon) {
  CtSurfClass plane = CvSurfaceClassCreate();
  CvSurfaceClassSetCallBack(plane, CV_SURF_CLASS_FUNC_POINT, (CtPointer)plane_point);
  const double rect[4] = {0, 2, 0, 1};
  CtPrim flat = surface(IM_DISK, {0.0, 1.0}, rect,
                        CV_SURF_FLAG_PLANAR | CV_SURF_FLAG_U_LINEAR | CV_SURF_FLAG_V_LINEAR, plane);
  run(flat, 0.001, 8);
  ASSERT_EQ(out.polygons.size(), 1u);
  ASSERT_EQ(out.polygons[0].size(), 4u);
  // Counter-clockwise from (u min, v min).
  EXPECT_EQ(out.polygons[0][1]->point[0], 2.0);
  EXPECT_EQ(out.polygons[0][2]->point[1], 1.0);
  CvPrimitiveDestroy(flat);
  CvSurfaceClassDestroy(plane);
}

TEST_F(Tessellation, ClosedDirectionAlwaysSplitsTheRoot) {
  const double rect[4] = {0, 1, 0, 1};
  CtPrim cyl = surface(IM_CYLINDER, {1.0}, rect, CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_LINEAR);
  run(cyl, 100.0, 8); // flat enough everywhere
  EXPECT_EQ(fa_cell_split_code(record->root), FA_SPLIT_U);
  // With maximum level 1 the root is still split across u.
  run(cyl, 0.0001, 1);
  EXPECT_EQ(fa_cell_split_code(record->root), FA_SPLIT_U);
  EXPECT_EQ(fa_cell_child_count(record->root->child[0]), 0);
  CvPrimitiveDestroy(cyl);
}

TEST_F(Tessellation, MaximumLevelStopsAnOpenSurface) {
  const double rect[4] = {0, 0.5, 0.2, 0.8};
  CtPrim patch = surface(IM_SPHERE, {1.0}, rect, 0);
  run(patch, 1e-6, 1);
  int deepest = 0;
  static int *deep;
  deep = &deepest;
  fa_tree_visit(record->root, [](FaQuadCell *c) {
    if (fa_cell_level(c) > *deep) *deep = fa_cell_level(c);
  });
  EXPECT_EQ(deepest, 1);
  EXPECT_GT(out.polygons.size(), 1u);
  CvPrimitiveDestroy(patch);
}

struct Mesh {
  size_t vertices = 0, edges = 0, faces = 0;
  bool every_edge_twice = true, t_junction = false;
  double worst_radius_error = 0, longest_edge = 0;
};

// The T-junction search is quadratic: asked for on the coarser meshes.
Mesh analyse(const Collected &c, bool junctions) {
  Mesh m;
  std::map<std::pair<const void *, const void *>, int> edges;
  std::set<const FaSurfaceVertex *> verts;
  for (const auto &p : c.polygons) {
    for (size_t k = 0; k < p.size(); k++) {
      const FaSurfaceVertex *a = canonical(p[k]), *b = canonical(p[(k + 1) % p.size()]);
      verts.insert(a);
      edges[{std::min<const void *>(a, b), std::max<const void *>(a, b)}]++;
      const double r = std::sqrt(a->point[0] * a->point[0] + a->point[1] * a->point[1] +
                                 a->point[2] * a->point[2]);
      m.worst_radius_error = std::fmax(m.worst_radius_error, std::fabs(r - 1));
    }
  }
  for (auto &[e, n] : edges) {
    if (n != 2) m.every_edge_twice = false;
    auto *a = static_cast<const FaSurfaceVertex *>(e.first);
    auto *b = static_cast<const FaSurfaceVertex *>(e.second);
    double d[3], l2 = 0;
    for (int k = 0; k < 3; k++) {
      d[k] = b->point[k] - a->point[k];
      l2 += d[k] * d[k];
    }
    m.longest_edge = std::fmax(m.longest_edge, std::sqrt(l2));
    for (const FaSurfaceVertex *v : verts) {
      if (!junctions) break;
      if (v == a || v == b) continue;
      double t = 0, q = 0;
      for (int k = 0; k < 3; k++) t += (v->point[k] - a->point[k]) * d[k];
      t /= l2;
      if (t <= 1e-9 || t >= 1 - 1e-9) continue;
      for (int k = 0; k < 3; k++) {
        const double x = a->point[k] + t * d[k] - v->point[k];
        q += x * x;
      }
      if (q < 1e-18) m.t_junction = true;
    }
  }
  m.vertices = verts.size();
  m.edges = edges.size();
  m.faces = c.polygons.size();
  return m;
}

TEST_F(Tessellation, SphereIsCrackFreeAndRefinesWithFlatness) {
  CtPrim s = sphere();
  double previous_sagitta = 1e9;
  size_t previous_faces = 0;
  for (double flatness : {0.01, 0.001, 0.0001}) {
    run(s, flatness, 16, 0, CV_FACET_SHARE_ALL & ~CV_FACET_SHARE_V_SEAM & ~0xa0000u);
    Mesh m = analyse(out, flatness == 0.01);
    EXPECT_TRUE(m.every_edge_twice) << flatness;
    EXPECT_FALSE(m.t_junction) << flatness;
    EXPECT_EQ(
        static_cast<long>(m.vertices) - static_cast<long>(m.edges) + static_cast<long>(m.faces), 2)
        << flatness;
    EXPECT_LT(m.worst_radius_error, 1e-9);
    // The sagitta of the longest chord of the unit sphere.
    const double sagitta = 1 - std::sqrt(1 - m.longest_edge * m.longest_edge / 4);
    EXPECT_GT(m.faces, previous_faces);
    EXPECT_LT(sagitta, previous_sagitta);
    previous_faces = m.faces;
    previous_sagitta = sagitta;
    if (flatness == 0.001) {
      for (const auto &p : out.polygons) ASSERT_EQ(p.size(), 3u); // triangle mode by default
    }
  }
  CvPrimitiveDestroy(s);
}

TEST_F(Tessellation, CylinderWithSeamSharingIsOpenOnlyAtItsRims) {
  const double rect[4] = {0, 1, 0, 1};
  CtPrim cyl = surface(IM_CYLINDER, {1.0}, rect, CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_LINEAR);
  run(cyl, 0.001, 16, 0, CV_FACET_SHARE_U_SEAM);
  std::map<std::pair<const void *, const void *>, int> edges;
  for (const auto &p : out.polygons)
    for (size_t k = 0; k < p.size(); k++) {
      const void *a = canonical(p[k]), *b = canonical(p[(k + 1) % p.size()]);
      edges[{std::min(a, b), std::max(a, b)}]++;
    }
  for (auto &[e, n] : edges) {
    if (n == 2) continue;
    ASSERT_EQ(n, 1);
    // An open edge lies on a rim: both ends at v = 0 or both at v = 1.
    auto *a = static_cast<const FaSurfaceVertex *>(e.first);
    auto *b = static_cast<const FaSurfaceVertex *>(e.second);
    EXPECT_EQ(a->uv[1], b->uv[1]);
    EXPECT_TRUE(a->uv[1] == 0.0 || a->uv[1] == 1.0);
  }
  CvPrimitiveDestroy(cyl);
}

} // namespace
