// Adaptive subdivision and tessellation of untrimmed surfaces, collected
// through a polygon sink: one polygon for a flat rectangle, closed
// directions always split, level limits, and a crack-free closed sphere
// whose facets shrink with the flatness asked for; then tori closed in v
// or in both directions, faceted in perspective under image criteria,
// whose seams close.
#include <cmath>
#include <map>
#include <random>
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

// Surfaces closed in v, or in both directions, faceted through
// CvPrimitiveCreateFacets under image-space criteria in a perspective view:
// the refinement differs on the two sides of each seam, and the seams must
// still close.
class ClosedSurfaceFacets : public cvtest::SurfaceFacetTest {
 protected:
  void SetUp() override {
    SurfaceFacetTest::SetUp();
    // 640 x 480 at 40 degrees from (0, 1, 8), looking at the origin.
    CtPoint from{0, 1, 8}, to{0, 0, 0};
    CtVector up{0, 1, 0};
    ASSERT_EQ(CvViewSetResolution(nullptr, 640, 480, 1.0), 0u);
    ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 40.0), 0u);
    ASSERT_EQ(CvViewSetClipping(nullptr, 1.0, 20.0), 0u);
    refinement = CvFacetRefinementCreate();
    ASSERT_NE(refinement, nullptr);
  }
  void TearDown() override {
    if (prim) CvPrimitiveDestroy(prim);
    CvFacetRefinementDestroy(refinement);
    SurfaceFacetTest::TearDown();
  }
  // A torus at the origin about axis, tube radius tube and radius 1,
  // faceted at image flatness image and silhouette flatness silhouette
  // (pixels; 0: none) in the mode and with the share bits given. Its facets
  // carry their parametric coordinates.
  CtPrim facet_torus(const CtDouble axis[3], double tube, double image, double silhouette,
                     CtFacetMode mode, CtFacetShare share, double sweep = 360) {
    if (prim) CvPrimitiveDestroy(prim);
    const CtDouble centre[3] = {0, 0, 0};
    prim = CvPrimitiveCreateTorus(centre, axis, tube, 1);
    EXPECT_NE(prim, nullptr);
    if (!prim) return nullptr;
    if (sweep != 360) {
      // A start point off the axis: the axis turned by a right angle.
      const CtDouble start[3] = {axis[1] - axis[2], axis[2] - axis[0], axis[0] - axis[1]};
      EXPECT_EQ(CvPrimitiveSectionTorus(prim, start, sweep, 0, 360), 0u);
    }
    return facet(image, silhouette, mode, share);
  }
  // prim faceted at image flatness image and silhouette flatness silhouette
  // (pixels; 0: none) in the mode and with the share bits given, its facets
  // carrying their parametric coordinates.
  CtPrim facet(double image, double silhouette, CtFacetMode mode, CtFacetShare share) {
    CtData d;
    CvDataSetDouble(&d, image);
    EXPECT_EQ(CvFacetRefinementSetCriterion(refinement, CV_FACET_CRIT_IMAGE_FLATNESS, &d), 0u);
    CvDataSetDouble(&d, silhouette);
    EXPECT_EQ(CvFacetRefinementSetCriterion(refinement, CV_FACET_CRIT_SILHO_FLATNESS, &d), 0u);
    EXPECT_EQ(CvPrimitiveSetFacetRefinement(prim, refinement), 0u);
    EXPECT_EQ(CvPrimitiveSetFacetMode(prim, mode), 0u);
    EXPECT_EQ(CvPrimitiveSetFacetShare(prim, share), 0u);
    CtProp uv = CV_PROP_VERT_PARAMETRICCOORDS;
    EXPECT_EQ(CvPrimitiveCreateFacets(prim, CvContentsUnion(CvContentsGetDefault(), 1, &uv)), 0u);
    return static_cast<CtPrim>(cvtest::prim_ptr(prim, CV_PROP_PRIM_FACETS));
  }
  // The facets joined through their links when they were made with share
  // bits, else by their points.
  static cvtest::Joined joined(CtPrim facets, CtFacetShare share) {
    return share ? cvtest::join(facets, false) : cvtest::weld(facets);
  }
  // The largest distance of a facet vertex from the torus about the unit
  // axis w with radius 1 and tube radius tube: | (r - 1, h) | - tube, r the
  // distance from the axis and h the height along it.
  static double worst_off_torus(CtPrim facets, const CtDouble w[3], double tube) {
    double worst = 0;
    const CtVert first = static_cast<CtVert>(cvtest::prim_ptr(facets, CV_PROP_PRIM_VERTS));
    CtVert v = first;
    do {
      const CtFloat *p = cvtest::field<CtFloat>(facets, v, CV_PROP_VERT_WORLD);
      const double h = p[0] * w[0] + p[1] * w[1] + p[2] * w[2];
      const double r = std::hypot(p[0] - h * w[0], p[1] - h * w[1], p[2] - h * w[2]);
      worst = std::fmax(worst, std::fabs(std::hypot(r - 1, h) - tube));
      v = *cvtest::field<CtVert>(facets, v, CV_PROP_VERT_NEXT);
    } while (v != first);
    return worst;
  }
  CtFacetRefinement refinement = nullptr;
  CtPrim prim = nullptr;
};

constexpr CtFacetMode kModes[] = {CV_FACET_MODE_DEFAULT, CV_FACET_MODE_TRIANGLES,
                                  CV_FACET_MODE_RECTANGLES, CV_FACET_MODE_POLYGONS};
constexpr CtFacetShare kShares[] = {CV_FACET_SHARE_ALL, CV_FACET_SHARE_NONE};

// Two tori that once left a hole on their v = 0 seam (one side split at a
// point 0.0065 off the other side's chord), in every mode, with and
// without share bits: a closed surface of genus 1, each edge used by two
// facets.
TEST_F(ClosedSurfaceFacets, TorusSeamsCloseInEveryMode) {
  const struct {
    CtDouble axis[3];
    double tube, image, silhouette;
  } cases[] = {{{0.3, 0.8, 0.5}, 0.35, 2, 0.05}, {{0.1, 0.32, 0.19}, 0.27, 0.3, 0}};
  for (const auto &c : cases)
    for (CtFacetMode mode : kModes)
      for (CtFacetShare share : kShares) {
        SCOPED_TRACE(testing::Message() << "tube " << c.tube << " mode 0x" << std::hex << mode
                                        << " share 0x" << share);
        CtPrim facets = facet_torus(c.axis, c.tube, c.image, c.silhouette, mode, share);
        ASSERT_NE(facets, nullptr);
        const cvtest::Joined m = joined(facets, share);
        EXPECT_TRUE(m.every_edge_twice);
        EXPECT_EQ(m.open_edges.size(), 0u);
        EXPECT_EQ(m.vertices - m.edges + m.faces, 0); // a torus
        const double l = std::hypot(c.axis[0], c.axis[1], c.axis[2]);
        const CtDouble w[3] = {c.axis[0] / l, c.axis[1] / l, c.axis[2] / l};
        EXPECT_LT(worst_off_torus(facets, w, c.tube), 1e-5);
      }
}

// Sixty tori of random axes and tubes at image flatness 2 and silhouette
// flatness 0.2, the modes and share bits taken in turn.
TEST_F(ClosedSurfaceFacets, TorusSeamsCloseInAnyOrientation) {
  std::mt19937 random(56);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> tubes(0.15, 0.45);
  for (int i = 0; i < 60; i++) {
    const CtDouble axis[3] = {normal(random), normal(random), normal(random)};
    const double tube = tubes(random);
    const CtFacetShare share = kShares[i % 2];
    SCOPED_TRACE(testing::Message() << "axis " << axis[0] << ", " << axis[1] << ", " << axis[2]
                                    << " tube " << tube << " share 0x" << std::hex << share);
    CtPrim facets = facet_torus(axis, tube, 2, 0.2, kModes[i / 2 % 4], share);
    ASSERT_NE(facets, nullptr);
    const cvtest::Joined m = joined(facets, share);
    EXPECT_TRUE(m.every_edge_twice);
    EXPECT_EQ(m.vertices - m.edges + m.faces, 0);
  }
}

// Half a torus is closed in v only: its only open edges run along its two
// ends, u = 0 and u = 1/2, and every other edge is used twice.
TEST_F(ClosedSurfaceFacets, HalfTorusIsOpenOnlyAtItsEnds) {
  const CtDouble axis[3] = {0.3, 0.8, 0.5};
  for (CtFacetShare share : kShares) {
    SCOPED_TRACE(share);
    CtPrim facets = facet_torus(axis, 0.35, 2, 0.05, CV_FACET_MODE_DEFAULT, share, 180);
    ASSERT_NE(facets, nullptr);
    const cvtest::Joined m = joined(facets, share);
    ASSERT_FALSE(m.open_edges.empty());
    for (auto [a, b] : m.open_edges) {
      const CtFloat *p = cvtest::field<CtFloat>(facets, a, CV_PROP_VERT_PARAMETRICCOORDS);
      const CtFloat *q = cvtest::field<CtFloat>(facets, b, CV_PROP_VERT_PARAMETRICCOORDS);
      EXPECT_EQ(p[0], q[0]) << "an open edge across the ends, at v " << p[1] << " .. " << q[1];
      EXPECT_TRUE(p[0] == 0.0f || p[0] == 0.5f) << p[0];
    }
    // Two ends that are circles: the open edges form two closed rings, so
    // the surface is a cylinder (V - E + F = 0) bounded by them.
    EXPECT_EQ(m.vertices - m.edges + m.faces, 0);
  }
}

// Spheres and tori that run past the picture's edges, its corners and the
// eye: the cells off screen are coarser than those beside them on screen,
// and the facets must still meet without a crack on both sides of the edge
// (off-screen facets cast shadows and show in reflections). Each closed
// surface keeps every edge used by two facets and its genus.
TEST_F(ClosedSurfaceFacets, SurfacesPastThePicturesEdgesStayClosed) {
  const struct {
    const char *where;
    bool torus;
    CtDouble centre[3], axis[3];
    double radius, tube, image, silhouette;
  } cases[] = {
      {"bottom right corner", false, {2.262, -2.442, 0.276}, {}, 0.858, 0, 0.74, 0.115},
      {"left edge",
       true,
       {-0.293, 0.380, 0.374},
       {0.828, -0.019, 0.561},
       1.758,
       0.93,
       0.885,
       0.144},
      {"right edge", false, {3.4, 0.2, 0}, {}, 0.8, 0, 1, 0.2},
      {"left edge", false, {-3.2, -0.4, -1}, {}, 1.1, 0, 0.5, 0.1},
      {"top edge", false, {0.5, 2.5, 1}, {}, 0.6, 0, 2, 0.3},
      {"bottom edge", false, {-0.7, -2.3, 0.5}, {}, 0.9, 0, 0.7, 0.1},
      {"right edge", true, {3.4, -0.5, -0.5}, {0.2, 0.9, 0.4}, 0.9, 0.3, 1, 0.15},
      {"top edge", true, {-0.4, 2.3, 0.8}, {0.7, 0.1, -0.7}, 0.8, 0.35, 0.6, 0.1},
      {"bottom left corner", true, {-2.6, -2.2, 0}, {-0.3, 0.5, 0.8}, 1.2, 0.5, 2, 0.2},
      {"behind the eye", false, {1.5, 1, 7}, {}, 1.2, 0, 1, 0.2},
      {"behind the eye", true, {-1, 0.5, 7.5}, {0.1, 1, 0.2}, 1.5, 0.4, 1, 0.2},
  };
  for (const auto &c : cases)
    for (int k = 0; k < 8; k++) {
      // The first two in every mode, with and without sharing; the rest
      // in one mode each, taken in turn.
      const long i = &c - cases;
      if (i >= 2 && k != i % 8) continue;
      const CtFacetMode mode = kModes[k / 2];
      const CtFacetShare share = kShares[k % 2];
      SCOPED_TRACE(testing::Message() << (c.torus ? "torus " : "sphere ") << c.where << " mode 0x"
                                      << std::hex << mode << " share 0x" << share);
      if (prim) CvPrimitiveDestroy(prim);
      prim = c.torus ? CvPrimitiveCreateTorus(c.centre, c.axis, c.tube, c.radius)
                     : CvPrimitiveCreateSphere(c.centre, c.radius);
      ASSERT_NE(prim, nullptr);
      CtPrim facets = facet(c.image, c.silhouette, mode, share);
      ASSERT_NE(facets, nullptr);
      const auto [in, out] = cvtest::on_and_off_screen(facets);
      EXPECT_GT(in, 0);
      EXPECT_GT(out, 0);
      const cvtest::Joined m = joined(facets, share);
      EXPECT_EQ(m.open_edges.size(), 0u);
      EXPECT_TRUE(m.every_edge_twice);
      EXPECT_EQ(m.vertices - m.edges + m.faces, c.torus ? 0 : 2);
    }
}

} // namespace
