/*
 * Builds surfaces with hand-set properties in a fresh kernel and measures the facets made from
 * them. The walkers follow the circular polygon, vertex-reference and vertex lists through
 * property offsets. Both join and weld pick one vertex to stand for those that coincide, then hand
 * that choice to join_through, which counts edges and measures errors. Modules must be registered
 * and initialised before the view is set or a primitive is made.
 */
#include "facet_fixture.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "core/ss_modules.h"
#include "surface/sf_prim.h"
#include "surface/sf_props.h"

namespace cvtest {

void SurfaceFacetTest::SetUp() {
  ss_system_close();
  ASSERT_EQ(ss_system_open(), 0u);
  CtEntryQuery modules[] = {mm_module_query, id_module_query, pg_module_query,
                            xf_module_query, vc_module_query, go_module_query,
                            fa_module_query, sf_module_query, im_module_query};
  for (CtEntryQuery q : modules) ASSERT_EQ(ss_module_register(q), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  top_view();
}

void SurfaceFacetTest::TearDown() { ss_system_close(); }

// Four units across 200 pixels makes a pixel 0.02 units wide.
void SurfaceFacetTest::top_view() {
  CtPoint from{0, 0, 10}, to{0, 0, 0};
  CtVector up{0, 1, 0};
  ASSERT_EQ(CvViewSetResolution(nullptr, 200, 200, 1.0), 0u);
  ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_ORTHOGRAPHIC, 4.0), 0u);
  ASSERT_EQ(CvViewSetClipping(nullptr, 1.0, 20.0), 0u);
}

// At most three parameters fit in p, and those not given stay zero. A null cls selects the class
// that im_class gives for c.
CtPrim SurfaceFacetTest::surface(ImClass c, std::initializer_list<double> params,
                                 const double rect[4], CtNat32 flags, CtSurfClass cls) {
  const CtDouble o[3] = {0, 0, 0}, w[3] = {0, 0, 1};
  CtDouble p[3] = {};
  int k = 0;
  for (double v : params) p[k++] = v;
  ImInstance *in = im_instance_create(c, o, w, p);
  EXPECT_NE(in, nullptr);
  CtPrim prim = CvPrimitiveCreateSurface(cls ? cls : im_class(c), in);
  EXPECT_NE(prim, nullptr);
  CtDouble r[4] = {rect[0], rect[1], rect[2], rect[3]};
  CtData d;
  CvDataSetGenericPtr(&d, r);
  EXPECT_EQ(CvPrimitiveSetProperty(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, &d), 0u);
  // The last argument works out as 0xc08fff: the low 24 bits without those of 0x3f7000.
  EXPECT_EQ(CvPrimitiveSetSurfaceFlags(prim, flags, 0xffffff & ~0x3f7000u), 0u);
  // A surface closed in u also needs its period, taken as the width of the rectangle in u: 1 - 0 =
  // 1 for the sphere.
  if (flags & CV_SURF_FLAG_U_CLOSED) {
    CtDouble period = rect[1] - rect[0];
    CvDataSetGenericPtr(&d, &period);
    EXPECT_EQ(CvPrimitiveSetProperty(prim, CV_PROP_PRIM_U_PERIOD, &d), 0u);
  }
  return prim;
}

CtPrim SurfaceFacetTest::sphere(CtSurfClass cls) {
  const double rect[4] = {0, 1, 0, 1};
  return surface(
      IM_SPHERE, {1.0}, rect,
      CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_MIN_SINGULARITY | CV_SURF_FLAG_V_MAX_SINGULARITY, cls);
}

// The update runs before the face is read, and a face that is still null gives a null result.
SfEvaluatedSurface *SurfaceFacetTest::evaluated(CtPrim prim) {
  EXPECT_EQ(sf_update_surface_data(prim), 0u);
  SfFace *face = nullptr;
  EXPECT_EQ(sf_read(prim, CV_PROP_PRIM_FACE_LOOP, &face), 0u);
  return face ? face->surface : nullptr;
}

// A nonzero status yields null. Otherwise the data holds the address of the pointer, hence the one
// dereference.
CtPointer prim_ptr(CtPrim prim, CtProp p) {
  CtData d;
  return CvPrimitiveGetProperty(prim, p, &d) ? nullptr : *static_cast<CtPointer *>(d.value.ptr);
}

// The polygons of a facet primitive as rings of vertices.
std::vector<std::vector<CtVert>> polygons_of(CtPrim facets) {
  // The facets must hold at least one polygon, because the loop body runs before its test.
  std::vector<std::vector<CtVert>> out;
  auto *first = static_cast<CtPoly>(prim_ptr(facets, CV_PROP_PRIM_POLYS));
  CtPoly p = first;
  do {
    std::vector<CtVert> ring;
    // The polygon refers to the last vertex reference of its ring, so the walk starts at the one
    // after it and ends once the tail itself has been added.
    CtVref tail = *field<CtVref>(facets, p, CV_PROP_POLY_VREFS), r = tail->next;
    for (;; r = r->next) {
      ring.push_back(static_cast<CtVert>(r->item));
      // A ring that never returns to its tail stops at 4097 entries, which fails the check below
      // instead of looping for ever.
      if (r == tail || ring.size() > 4096) break;
    }
    EXPECT_LE(ring.size(), 4096u) << "an open vertex ring";
    out.push_back(ring);
    p = *field<CtPoly>(facets, p, CV_PROP_POLY_NEXT);
  } while (p != first && out.size() < 1000000);
  return out;
}

// Walks the circular vertex list once. A vertex counts as off screen only when classified as
// wholly outside.
std::pair<int, int> on_and_off_screen(CtPrim facets) {
  std::pair<int, int> n{0, 0};
  const CtVert first = static_cast<CtVert>(prim_ptr(facets, CV_PROP_PRIM_VERTS));
  CtVert v = first;
  do {
    const CtFloat *w = field<CtFloat>(facets, v, CV_PROP_VERT_WORLD);
    CtPoint p{w[0], w[1], w[2]};
    CtHPoint h;
    CvViewProjectWorldToScreen(&p, &h);
    (CvViewClassifyScreenPoints(1, &h.x) != CV_CLIP_OUTSIDE ? n.first : n.second)++;
    v = *field<CtVert>(facets, v, CV_PROP_VERT_NEXT);
  } while (v != first);
  return n;
}

namespace {

// Joins the facets through canonical, which names the vertex that stands
// for each one.
Joined join_through(CtPrim facets, bool junctions, const std::function<CtVert(CtVert)> &canonical) {
  Joined m;
  auto world = [&](CtVert v) { return field<CtFloat>(facets, v, CV_PROP_VERT_WORLD); };
  std::map<std::pair<CtVert, CtVert>, int> edges;
  std::set<CtVert> verts;
  const auto polys = polygons_of(facets);
  for (const auto &p : polys)
    for (size_t k = 0; k < p.size(); k++) {
      CtVert a = canonical(p[k]), b = canonical(p[(k + 1) % p.size()]);
      verts.insert(a);
      // The smaller pointer goes first, so neighbours that run along an edge in opposite
      // directions, a to b and b to a, add to the same count.
      edges[{std::min(a, b), std::max(a, b)}]++;
      const CtFloat *w = world(a);
      // The distance from the origin less 1, which is meaningful only for facets of the unit
      // sphere.
      m.worst_radius_error = std::fmax(
          m.worst_radius_error,
          std::fabs(std::sqrt(double(w[0]) * w[0] + double(w[1]) * w[1] + double(w[2]) * w[2]) -
                    1));
    }
  for (auto &[e, n] : edges) {
    // An edge used three times clears every_edge_twice but is not listed as open; only a count of
    // 1 is.
    if (n != 2) m.every_edge_twice = false;
    if (n == 1) m.open_edges.push_back(e);
    const CtFloat *a = world(e.first), *b = world(e.second);
    double d[3], l2 = 0;
    for (int k = 0; k < 3; k++) {
      d[k] = double(b[k]) - a[k];
      l2 += d[k] * d[k];
    }
    m.longest_edge = std::fmax(m.longest_edge, std::sqrt(l2));
    for (CtVert v : verts) {
      if (!junctions) break;
      if (v == e.first || v == e.second) continue;
      const CtFloat *p = world(v);
      double t = 0, q = 0;
      for (int k = 0; k < 3; k++) t += (p[k] - a[k]) * d[k];
      // t is the place of the vertex along the edge, 0 at a and 1 at b. For a = (0,0,0), b =
      // (2,0,0) and p = (1,0,0) it is 2 / 4 = 0.5, q is 0, and a junction is found. An edge of
      // zero length gives 0 / 0, a NaN, which fails the final comparison.
      t /= l2;
      if (t <= 1e-6 || t >= 1 - 1e-6) continue;
      for (int k = 0; k < 3; k++) q += std::pow(a[k] + t * d[k] - p[k], 2);
      // q is a squared distance, so the limit means 1e-6 from the edge.
      if (q < 1e-12) m.t_junction = true;
    }
  }
  m.vertices = static_cast<long>(verts.size());
  m.edges = static_cast<long>(edges.size());
  m.faces = static_cast<long>(polys.size());
  return m;
}

} // namespace

// Joins the facets through their shared-vertex links.
Joined join(CtPrim facets, bool junctions) {
  return join_through(facets, junctions, [&](CtVert v) {
    // One link is followed, not a chain; a vertex without the property stands for itself.
    const CtVert *link = field<CtVert>(facets, v, CV_PROP_VERT_CONVERT);
    return link ? *link : v;
  });
}

Joined weld(CtPrim facets) {
  // Vertices by cells of a 1e-4 grid; a vertex stands for every later one
  // within 1e-5 of it, found in its own cell or a neighbouring one.
  constexpr double kCell = 1e-4, kNear = 1e-5;
  std::map<std::array<long, 3>, std::vector<CtVert>> grid;
  std::map<CtVert, CtVert> stands_for;
  const CtVert first = static_cast<CtVert>(prim_ptr(facets, CV_PROP_PRIM_VERTS));
  CtVert v = first;
  do {
    const CtFloat *p = field<CtFloat>(facets, v, CV_PROP_VERT_WORLD);
    std::array<long, 3> cell;
    // Rounding down keeps cells equal in size across zero: -0.00005 falls in cell -1, not 0.
    for (int k = 0; k < 3; k++) cell[k] = std::lround(std::floor(p[k] / kCell));
    CtVert found = v;
    for (int n = 0; n < 27 && found == v; n++) {
      // n counts in base 3 to give offsets of -1 to 1 on each axis: 0 is (-1,-1,-1), 13 the own
      // cell, 26 (1,1,1). Neighbours are needed because 0.000099 and 0.000101 are close yet lie in
      // cells 0 and 1. One cell each way is enough, as kNear is smaller than kCell.
      const std::array<long, 3> c = {cell[0] + n % 3 - 1, cell[1] + n / 3 % 3 - 1,
                                     cell[2] + n / 9 - 1};
      auto it = grid.find(c);
      if (it == grid.end()) continue;
      for (CtVert w : it->second) {
        const CtFloat *q = field<CtFloat>(facets, w, CV_PROP_VERT_WORLD);
        if (std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]) < kNear) {
          found = w;
          break;
        }
      }
    }
    // Only vertices that stand for themselves enter the grid, so no chains form: a vertex near a
    // merged one but too far from its representative starts its own entry.
    if (found == v) grid[cell].push_back(v);
    stands_for[v] = found;
    v = *field<CtVert>(facets, v, CV_PROP_VERT_NEXT);
  } while (v != first);
  // The junction search is switched off, so t_junction stays false in a welded result whatever the
  // facets look like.
  return join_through(facets, false, [&](CtVert x) { return stands_for.at(x); });
}

} // namespace cvtest
