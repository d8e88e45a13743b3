// Trimmed faceting end to end, on a plane whose parameter plane is its
// world: the trim loops' classes, the facets' area and placement against
// the trimmed region, faces sharing an edge through its polyline, and
// running out of memory at any step.
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <vector>

#include "core/mm_alloc.h"
#include "facet_fixture.h"
#include "fa_facets.h"
#include "fa_seg2d.h"
#include "fa_tessel.h"
#include "fa_trims.h"
#include "surface/sf_props.h"
#include "trim_curves.h"

namespace {

using cvtest::field;
using cvtest::polygons_of;
using cvtest::UV;

using Polygon = std::vector<UV>;

double shoelace(const Polygon &p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); i++) {
    const UV &q = p[i], &r = p[(i + 1) % p.size()];
    a += q.u * r.v - r.u * q.v;
  }
  return a / 2;
}

bool inside(const Polygon &p, UV x) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    if ((p[i].v > x.v) != (p[j].v > x.v) &&
        x.u < (p[j].u - p[i].u) * (x.v - p[i].v) / (p[j].v - p[i].v) + p[i].u)
      in = !in;
  return in;
}

struct Collected {
  std::vector<Polygon> polygons;
};
void sink_begin(CtPointer user, FaSurfaceVertex *v) {
  static_cast<Collected *>(user)->polygons.push_back({{v->uv[0], v->uv[1]}});
}
void sink_add(CtPointer user, FaSurfaceVertex *v) {
  static_cast<Collected *>(user)->polygons.back().push_back({v->uv[0], v->uv[1]});
}
void sink_end(CtPointer) {}

// A trim: its face loops, and the trimmed region as polygons under the
// even-odd rule (the material lies in an odd number of them).
struct TrimCase {
  const char *name;
  std::vector<std::pair<Polygon, bool>> loops; // points, closed
  std::vector<Polygon> region;
};

const Polygon kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

std::vector<TrimCase> trim_cases() {
  // Points that floats hold exactly, so that the facets' float points
  // keep the trimmed area.
  Polygon circle;
  for (int k = 0; k < 64; k++) {
    const double a = -2 * std::numbers::pi * k / 64; // clockwise: a hole
    circle.push_back({static_cast<float>(0.5 + 0.3125 * std::cos(a)),
                      static_cast<float>(0.5 + 0.3125 * std::sin(a))});
  }
  const Polygon hole = {{0.25, 0.25}, {0.25, 0.75}, {0.75, 0.75}, {0.75, 0.25}};
  const Polygon l_shape = {{0.125, 0.125}, {0.875, 0.125}, {0.875, 0.375},
                           {0.375, 0.375}, {0.375, 0.875}, {0.125, 0.875}};
  const Polygon hole_a = {{0.125, 0.125}, {0.125, 0.25}, {0.25, 0.25}, {0.25, 0.125}};
  const Polygon hole_b = {{0.5, 0.5}, {0.5, 0.875}, {0.875, 0.875}, {0.875, 0.5}};
  const Polygon touching = {{0, 0.25}, {0, 0.625}, {0.375, 0.625}, {0.375, 0.25}};
  const Polygon chain = {{0, 0.4375}, {0.5, 0.5625}, {1, 0.3125}};
  return {
      {"a square hole", {{hole, true}}, {kSquare, hole}},
      {"an L-shaped outer loop", {{l_shape, true}}, {l_shape}},
      {"two holes", {{hole_a, true}, {hole_b, true}}, {kSquare, hole_a, hole_b}},
      {"a hole touching the boundary", {{touching, true}}, {kSquare, touching}},
      {"a 64-segment circle", {{circle, true}}, {kSquare, circle}},
      {"a chain from the left side to the right",
       {{chain, false}},
       {{{0, 0.4375}, {0.5, 0.5625}, {1, 0.3125}, {1, 1}, {0, 1}}}},
  };
}

double region_area(const TrimCase &c) {
  double a = std::fabs(shoelace(c.region[0]));
  for (size_t k = 1; k < c.region.size(); k++) a -= std::fabs(shoelace(c.region[k]));
  return a;
}

bool in_material(const TrimCase &c, UV x) {
  int n = 0;
  for (const Polygon &p : c.region) n += inside(p, x);
  return n & 1;
}

UV centroid(const Polygon &p) {
  double a = 0, u = 0, v = 0;
  for (size_t i = 0; i < p.size(); i++) {
    const UV &q = p[i], &r = p[(i + 1) % p.size()];
    const double c = q.u * r.v - r.u * q.v;
    a += c;
    u += (q.u + r.u) * c;
    v += (q.v + r.v) * c;
  }
  return {u / (3 * a), v / (3 * a)};
}

class TrimmedFacets : public cvtest::SurfaceFacetTest {
 protected:
  void SetUp() override {
    SurfaceFacetTest::SetUp();
    classes.make();
    plane_class = CvSurfaceClassCreate();
    CvSurfaceClassSetCallBack(plane_class, CV_SURF_CLASS_FUNC_POINT, (CtPointer)plane_point);
    CvSurfaceClassSetCallBack(plane_class, CV_SURF_CLASS_FUNC_DERIVS1, (CtPointer)plane_derivs);
  }
  void TearDown() override {
    for (auto &[face, facets] : made) fa_destroy_surface_facets(face, facets);
    for (CtPrim p : prims) CvPrimitiveDestroy(p);
    SurfaceFacetTest::TearDown();
    CvSurfaceClassDestroy(plane_class);
  }
  static CtStatus plane_point(CtPointer, const CtDouble uv[2], CtDouble p[3]) {
    p[0] = uv[0];
    p[1] = uv[1];
    p[2] = 0;
    return 0;
  }
  static CtStatus plane_derivs(CtPointer d, const CtDouble uv[2], CtDouble p[3], CtDouble pu[3],
                               CtDouble pv[3]) {
    plane_point(d, uv, p);
    pu[0] = pv[1] = 1;
    pu[1] = pu[2] = pv[0] = pv[2] = 0;
    return 0;
  }
  // The plane over the unit square, trimmed by the loops given.
  CtPrim plate(const std::vector<std::pair<Polygon, bool>> &loops) {
    const double rect[4] = {0, 1, 0, 1};
    CtPrim p =
        surface(IM_DISK, {0.0, 1.0}, rect,
                CV_SURF_FLAG_PLANAR | CV_SURF_FLAG_U_LINEAR | CV_SURF_FLAG_V_LINEAR, plane_class);
    for (const auto &[points, closed] : loops)
      EXPECT_EQ(CvPrimitiveAddFaceLoop(p, classes.polyline(points, closed)), 0u);
    prims.push_back(p);
    evaluated(p);
    return p;
  }
  SfFace *face_of(CtPrim p) {
    SfFace *face = nullptr;
    sf_read(p, CV_PROP_PRIM_FACE_LOOP, &face);
    return face;
  }
  static FaRefinement world(double flatness, CtNat16 min_level = 0) {
    FaRefinement r = {};
    r.flags = FA_HAS_MAX_LEVEL | FA_WORLD_SPACE | FA_HAS_WORLD_FLATNESS;
    if (min_level) r.flags |= FA_HAS_MIN_LEVEL;
    r.values[CV_FACET_CRIT_WORLD_FLATNESS] = flatness * flatness;
    r.min_level = min_level;
    r.max_level = 12;
    return r;
  }
  // The facets of a run, or null with the status.
  CtPrim run(CtPrim prim, const FaRefinement &r, CtNat32 mode = 0, CtStatus *status = nullptr,
             CtContents contents = nullptr) {
    SfFace *face = face_of(prim);
    FaRunInput in = {prim, face, contents, nullptr, &r, nullptr, mode, 0, 1, nullptr, {}};
    CtPrim facets = nullptr;
    const CtStatus s = fa_create_facets_for_surface(&in, &facets);
    if (status) *status = s;
    if (facets) made.push_back({face, facets});
    return facets;
  }
  void destroy(CtPrim facets) {
    for (size_t k = 0; k < made.size(); k++)
      if (made[k].second == facets) {
        EXPECT_EQ(fa_destroy_surface_facets(made[k].first, facets), 0u);
        made.erase(made.begin() + static_cast<long>(k));
        return;
      }
  }
  cvtest::TrimCurveClasses classes;
  CtSurfClass plane_class = nullptr;
  std::vector<CtPrim> prims;
  std::vector<std::pair<SfFace *, CtPrim>> made;
};

std::vector<std::pair<CtInt32, CtPointer>> *g_diagnostics;

CtStatus record_diagnostic(CtStatus, CtInt32 number, CtInt32 module, CtInt32 count,
                           CtData *arguments) {
  if (module == CV_MODULE_FACET && count > 0)
    g_diagnostics->push_back({number, arguments[0].value.ptr});
  return 0;
}

TEST_F(TrimmedFacets, TrimLoopsAreClosedOrOpenWithTheirEndsOnTheBoundary) {
  std::vector<std::pair<CtInt32, CtPointer>> diagnostics;
  g_diagnostics = &diagnostics;
  ASSERT_EQ(CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)record_diagnostic), 0u);
  // Ends off the boundary by less than the surface tolerance snap onto it;
  // a chain ending inside the rectangle is reported and taken as closed.
  CtData tol;
  CvDataSetDouble(&tol, 1e-6);
  ASSERT_EQ(CvControlSet(CV_CONTROL_FACET_SURF_TOL, &tol), 0u);
  CtPrim prim = plate({{{{0.25, 0.25}, {0.75, 0.25}, {0.5, 0.75}}, true},
                       {{{1e-8, 0.5}, {0.5, 0.625}, {1 - 1e-8, 0.5}}, false},
                       {{{0.5, 1}, {0.5, 0.875}}, false}});
  FaSurface *record = fa_surface_record();
  ASSERT_EQ(fa_vertex_unit_begin(record), 0u);
  FaRefinement r = world(1e-3);
  ASSERT_TRUE(
      fa_make_surface_record(record, face_of(prim)->surface, nullptr, &r, 0, 0, 1, nullptr));
  CtStatus status = 1;
  CtSegmentLoop loops = fa_trims_to_segment_loops(face_of(prim), record, CV_FALSE, &status);
  ASSERT_EQ(status, 0u);
  // Face loops are pushed in front: the last given comes first.
  std::vector<CtSegmentLoop> list;
  for (CtSegmentLoop l = loops; l; l = l->next) list.push_back(l);
  ASSERT_EQ(list.size(), 3u);
  auto points = [](CtSegmentLoop l) {
    std::vector<std::pair<double, double>> p;
    for (CtSegment s = l->first; p.size() < 8; s = s->next) {
      p.push_back({s->u, s->v});
      if (s == l->last) break;
    }
    return p;
  };
  using P = std::vector<std::pair<double, double>>;
  // A closed loop of three face edges; its ring is closed.
  EXPECT_EQ(list[0]->flags, FA_TRIM_LOOP_CLOSED);
  EXPECT_EQ(points(list[0]), (P{{0.25, 0.25}, {0.75, 0.25}, {0.5, 0.75}}));
  EXPECT_EQ(list[0]->last->next, list[0]->first);
  // Two face edges joined into one open piece, its ends snapped exactly.
  EXPECT_EQ(list[1]->flags, FA_TRIM_LOOP_OPEN);
  EXPECT_EQ(points(list[1]), (P{{0, 0.5}, {0.5, 0.625}, {1, 0.5}}));
  // A chain ending inside is reported and taken as closed.
  EXPECT_EQ(list[2]->flags, FA_TRIM_LOOP_CLOSED);
  EXPECT_EQ(points(list[2]), (P{{0.5, 1}}));
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].first, 583);
  EXPECT_EQ(diagnostics[0].second, face_of(prim)->first_loop) << "the face loop of the chain";
  CvCallBackSet(CV_CALL_DIAGNOSTIC, nullptr);
  fa_loops_destroy(&loops, CV_TRUE, nullptr);
  fa_release_surface_record(record, CV_TRUE);
  fa_vertex_unit_end();
}

TEST_F(TrimmedFacets, FacetsCoverExactlyTheTrimmedRegion) {
  for (const TrimCase &c : trim_cases()) {
    const double expected = region_area(c);
    CtPrim prim = plate(c.loops);
    for (CtNat16 min_level : {0, 3})
      for (CtNat32 mode : {0u, CV_FACET_MODE_TRIANGLES}) {
        SCOPED_TRACE(testing::Message()
                     << c.name << ", minimum level " << min_level << ", mode " << mode);
        // Through a collecting sink, in double precision.
        FaSurface *record = fa_surface_record();
        ASSERT_EQ(fa_vertex_unit_begin(record), 0u);
        const FaRefinement r = world(1e-3, min_level);
        ASSERT_TRUE(fa_make_surface_record(record, face_of(prim)->surface, nullptr, &r, mode, 0, 1,
                                           nullptr));
        CtStatus status = 1;
        CtSegmentLoop trims = fa_trims_to_segment_loops(face_of(prim), record, CV_FALSE, &status);
        ASSERT_EQ(status, 0u);
        for (CtSegmentLoop l = trims; l; l = l->next)
          EXPECT_TRUE(l->flags == FA_TRIM_LOOP_CLOSED || l->flags == FA_TRIM_LOOP_OPEN);
        Collected out;
        const FaPolygonSink sink = {&out, sink_begin, sink_add, sink_end, nullptr};
        record->sink = &sink;
        record->trim_loops = trims;
        fa_build_subdivision(record);
        ASSERT_NE(record->root, nullptr);
        EXPECT_EQ(fa_tessellate_leaves(record), 0u);
        EXPECT_FALSE(fa_2d_take_failure());
        double area = 0;
        for (const Polygon &p : out.polygons) {
          const double a = shoelace(p);
          EXPECT_GT(a, -1e-15) << "a polygon runs clockwise";
          area += a;
          if (mode) { // a triangle's centroid lies inside it
            EXPECT_EQ(p.size(), 3u);
            EXPECT_TRUE(a < 1e-12 || in_material(c, centroid(p)));
          }
        }
        EXPECT_NEAR(area, expected, 1e-9 * expected);
        fa_release_subdivision(record);
        fa_loops_destroy(&trims, CV_TRUE, nullptr);
        record->trim_loops = nullptr;
        fa_release_surface_record(record, CV_TRUE);
        fa_vertex_unit_end();
        // Through the facet builder: the mesh's float points.
        CtPrim facets = run(prim, r, mode, &status);
        ASSERT_EQ(status, 0u);
        ASSERT_NE(facets, nullptr);
        double mesh_area = 0;
        for (const auto &poly : polygons_of(facets)) {
          Polygon p;
          for (CtVert v : poly) {
            const CtFloat *w = field<CtFloat>(facets, v, CV_PROP_VERT_WORLD);
            p.push_back({w[0], w[1]});
          }
          mesh_area += shoelace(p);
        }
        EXPECT_NEAR(mesh_area, expected, 1e-9 * expected);
        destroy(facets);
      }
  }
}

// Two faces of one plane on either side of a curved edge: the arc of a
// circle about (0.25, 0.5) from the bottom side to the top.
class SharedEdge : public TrimmedFacets {
 protected:
  void make_faces() {
    const double rect[4] = {0, 1, 0, 1};
    using Circle = cvtest::TrimCurveClasses::Circle;
    for (int k = 0; k < 2; k++) {
      CtPrim p =
          surface(IM_DISK, {0.0, 1.0}, rect,
                  CV_SURF_FLAG_PLANAR | CV_SURF_FLAG_U_LINEAR | CV_SURF_FLAG_V_LINEAR, plane_class);
      // Left face: counter-clockwise from the bottom; right face: back.
      edge[k] = CvFaceEdgeCreate(classes.circle, new Circle{{0.25, 0.5}, 0.5, k ? -1.0 : 1.0},
                                 -0.25, 0.25, CV_FALSE, CV_FALSE, 0, nullptr);
      CtFaceLoop loop = nullptr;
      ASSERT_EQ(CvFaceLoopAddFaceEdge(&loop, edge[k]), 0u);
      ASSERT_EQ(CvPrimitiveAddFaceLoop(p, loop), 0u);
      prims.push_back(p);
      evaluated(p);
      face[k] = p;
    }
    ASSERT_EQ(CvFaceEdgeLink(edge[0], edge[1], CV_TRUE), 0u);
  }
  // The facet points of a mesh on the arc.
  std::set<std::pair<float, float>> on_arc(CtPrim facets) {
    std::set<std::pair<float, float>> points;
    for (const auto &poly : polygons_of(facets))
      for (CtVert v : poly) {
        const CtFloat *w = field<CtFloat>(facets, v, CV_PROP_VERT_WORLD);
        if (std::fabs(std::hypot(w[0] - 0.25, w[1] - 0.5) - 0.5) < 1e-6 && w[0] > 0.2499)
          points.insert({w[0], w[1]});
      }
    return points;
  }
  CtPrim face[2] = {};
  CtFaceEdge edge[2] = {};
};

TEST_F(SharedEdge, FacesSharingAnEdgeMeetAtItsPolyline) {
  make_faces();
  // Different flatness on the two sides: without sharing, the arc's points
  // differ and the faces crack apart.
  CtStatus status;
  CtPrim a = run(face[0], world(1e-2), 0, &status);
  ASSERT_EQ(status, 0u);
  CtPrim b = run(face[1], world(1e-4), 0, &status);
  ASSERT_EQ(status, 0u);
  EXPECT_NE(on_arc(a), on_arc(b));
  destroy(a);
  destroy(b);
  // With retain-share the second face takes the first one's polyline.
  fa_state->retain_share = CV_TRUE;
  a = run(face[0], world(1e-2), 0, &status);
  ASSERT_EQ(status, 0u);
  b = run(face[1], world(1e-4), 0, &status);
  ASSERT_EQ(status, 0u);
  const auto points = on_arc(a);
  EXPECT_GT(points.size(), 4u);
  EXPECT_EQ(points, on_arc(b));
  SfEdge *e = edge[0]->link->edge;
  EXPECT_NE(e->facet_slot, nullptr);
  EXPECT_NE(edge[0]->link->facet_slot, nullptr);
  // A second run reuses the polyline.
  CtPrim again = run(face[1], world(1e-4), 0, &status);
  ASSERT_EQ(status, 0u);
  EXPECT_EQ(on_arc(again), points);
  // Destroyed with retain-share on, the records stay for the next run;
  // with it off, the edge keeps no polyline once no face holds points.
  destroy(b);
  EXPECT_NE(e->facet_slot, nullptr);
  fa_state->retain_share = CV_FALSE;
  destroy(a);
  EXPECT_EQ(edge[0]->link->facet_slot, nullptr);
  EXPECT_NE(e->facet_slot, nullptr) << "the other face still holds its points";
  destroy(again);
  EXPECT_EQ(edge[1]->link->facet_slot, nullptr);
  EXPECT_EQ(e->facet_slot, nullptr);
  // Records kept after their facets went are freed by a destroy with
  // retain-share off (as when the primitive goes), facets or none.
  fa_state->retain_share = CV_TRUE;
  destroy(run(face[0], world(1e-2), 0, &status));
  EXPECT_NE(e->facet_slot, nullptr);
  fa_state->retain_share = CV_FALSE;
  ASSERT_EQ(CvPrimitiveDestroyFacets(face[0]), 0u);
  EXPECT_EQ(edge[0]->link->facet_slot, nullptr);
  EXPECT_EQ(e->facet_slot, nullptr);
}

TEST_F(SharedEdge, VerticesAlongTheEdgeCarryItsTopologyData) {
  make_faces();
  int face_marker = 0, edge_marker = 0;
  ASSERT_EQ(CvFaceEdgeSetTopologyData(edge[0], CV_TOPOLOGY_EDGE, &edge_marker), 0u);
  ASSERT_EQ(CvPrimitiveSetTopologyData(face[0], CV_TOPOLOGY_FACE, &face_marker), 0u);
  CtProp wanted[] = {CV_PROP_VERT_TOPOLOGY_DATA};
  fa_state->retain_share = CV_TRUE;
  CtStatus status;
  CtPrim a = run(face[0], world(1e-2), 0, &status, CvContentsMatch(1, wanted));
  ASSERT_EQ(status, 0u);
  int on_edge = 0, elsewhere = 0;
  for (const auto &poly : polygons_of(a))
    for (CtVert v : poly) {
      const CtFloat *w = field<CtFloat>(a, v, CV_PROP_VERT_WORLD);
      const bool arc = std::fabs(std::hypot(w[0] - 0.25, w[1] - 0.5) - 0.5) < 1e-6 && w[0] > 0.2499;
      const CtPointer d = *field<CtPointer>(a, v, CV_PROP_VERT_TOPOLOGY_DATA);
      if (arc) {
        EXPECT_EQ(d, &edge_marker);
        on_edge++;
      } else {
        EXPECT_EQ(d, &face_marker);
        elsewhere++;
      }
    }
  EXPECT_GT(on_edge, 2);
  EXPECT_GT(elsewhere, 0);
  fa_state->retain_share = CV_FALSE;
}

TEST_F(TrimmedFacets, SphereWithARoundHoleIsClosedButForTheHole) {
  CtPrim s = sphere();
  CtFaceLoop loop = nullptr;
  ASSERT_EQ(CvFaceLoopAddFaceEdge(&loop, classes.circle_edge({0.5, 0.5}, 0.125, true)), 0u);
  ASSERT_EQ(CvPrimitiveAddFaceLoop(s, loop), 0u);
  prims.push_back(s);
  evaluated(s);
  for (CtNat32 mode : {0u, CV_FACET_MODE_TRIANGLES})
    for (double flatness : {0.01, 0.001}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", flatness " << flatness);
      SfFace *face = face_of(s);
      const FaRefinement r = world(flatness);
      FaRunInput in = {s, face,    nullptr, nullptr, &r, nullptr, mode, CV_FACET_SHARE_ALL,
                       1, nullptr, {}};
      CtPrim facets = nullptr;
      ASSERT_EQ(fa_create_facets_for_surface(&in, &facets), 0u);
      made.push_back({face, facets});
      const cvtest::Joined m = cvtest::join(facets, flatness == 0.01);
      EXPECT_FALSE(m.t_junction);
      // Vertices the cover puts on the trim lie on its chords.
      EXPECT_LT(m.worst_radius_error, flatness);
      // The edges used once run around the hole: one ring of them.
      std::map<CtVert, int> ends;
      for (auto [a, b] : m.open_edges) {
        ends[a]++;
        ends[b]++;
      }
      EXPECT_GT(m.open_edges.size(), 8u);
      for (auto [v, n] : ends) EXPECT_EQ(n, 2);
      EXPECT_EQ(ends.size(), m.open_edges.size());
      EXPECT_EQ(m.vertices - m.edges + m.faces, 1); // a disc
      destroy(facets);
    }
}

TEST_F(TrimmedFacets, ACutAcrossACylindersSeamClosesAround) {
  // A chain from the seam's one side to the other at half height keeps
  // the upper half: a band whose two rims are its only open edges.
  const double rect[4] = {0, 1, 0, 1};
  CtPrim c = surface(IM_CYLINDER, {1.0}, rect, CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_LINEAR);
  ASSERT_EQ(CvPrimitiveAddFaceLoop(c, classes.polyline({{0, 0.5}, {1, 0.5}}, false)), 0u);
  prims.push_back(c);
  evaluated(c);
  for (CtNat32 mode : {0u, CV_FACET_MODE_TRIANGLES}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    const FaRefinement r = world(0.001);
    FaRunInput in = {c,    face_of(c),         nullptr, nullptr, &r, nullptr,
                     mode, CV_FACET_SHARE_ALL, 1,       nullptr, {}};
    CtPrim facets = nullptr;
    ASSERT_EQ(fa_create_facets_for_surface(&in, &facets), 0u);
    made.push_back({face_of(c), facets});
    const cvtest::Joined m = cvtest::join(facets, true);
    EXPECT_FALSE(m.t_junction);
    std::map<CtVert, int> ends;
    int lower = 0;
    for (auto [a, b] : m.open_edges) {
      ends[a]++;
      ends[b]++;
      const CtFloat *wa = field<CtFloat>(facets, a, CV_PROP_VERT_WORLD);
      const CtFloat *wb = field<CtFloat>(facets, b, CV_PROP_VERT_WORLD);
      lower += wa[2] < 0.75f && wb[2] < 0.75f;
    }
    for (auto [v, n] : ends) EXPECT_EQ(n, 2);
    EXPECT_GT(lower, 8);
    EXPECT_EQ(lower * 2, static_cast<int>(m.open_edges.size())) << "the cut and the rim alike";
    EXPECT_EQ(m.vertices - m.edges + m.faces, 0); // a band
    destroy(facets);
  }
}

TEST_F(TrimmedFacets, RunningOutOfMemoryAtAnyStepFailsCleanly) {
  // The circle hole, faceted in world space through the main path.
  CtData d;
  CvDataSetBoolean(&d, CV_FALSE);
  ASSERT_EQ(CvControlSet(CV_CONTROL_FACET_VIEW_DEPEND, &d), 0u);
  CtPrim prim = plate(trim_cases()[4].loops);
  ASSERT_EQ(CvPrimitiveSetFacetMode(prim, CV_FACET_MODE_TRIANGLES), 0u);
  CtFacetRefinement r = CvFacetRefinementCreate();
  CvDataSetDouble(&d, 0.0);
  ASSERT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_IMAGE_FLATNESS, &d), 0u);
  CvDataSetDouble(&d, 0.001);
  ASSERT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_WORLD_FLATNESS, &d), 0u);
  CvDataSetNat32(&d, 2);
  ASSERT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_MIN_LEVEL, &d), 0u);
  ASSERT_EQ(CvPrimitiveSetFacetRefinement(prim, r), 0u);
  CvFacetRefinementDestroy(r);
  auto facets = [&] { return static_cast<CtPrim>(cvtest::prim_ptr(prim, CV_PROP_PRIM_FACETS)); };
  ASSERT_EQ(CvPrimitiveCreateFacets(prim, nullptr), 0u);
  const size_t polygons = polygons_of(facets()).size();
  int ran_dry = 0;
  bool done = false;
  for (long n = 0; n < 20000 && !done; n++) {
    ASSERT_EQ(CvPrimitiveDestroyFacets(prim), 0u);
    mm_fail_after(n);
    const CtStatus status = CvPrimitiveCreateFacets(prim, nullptr);
    mm_fail_after(-1);
    ASSERT_TRUE(status == 0 || status == CV_STATUS_ERROR_MEMORY) << n << ": " << std::hex << status;
    if (status == 0) {
      ASSERT_NE(facets(), nullptr);
      done = polygons_of(facets()).size() == polygons;
    } else {
      EXPECT_EQ(facets(), nullptr) << n;
      ran_dry++;
    }
    EXPECT_FALSE(fa_2d_failed());
  }
  EXPECT_TRUE(done);
  EXPECT_GT(ran_dry, 10);
}

} // namespace
