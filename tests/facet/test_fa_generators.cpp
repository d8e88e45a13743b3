// Generator curves: which iso-lines a surface gets for its NU and NV in
// open and closed directions, its trim curves among them, the edges of the
// lines, the lines drawn through the view, and the generators property's
// life.
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "core/mm_alloc.h"
#include "core/pg_services.h"
#include "core/ss_modules.h"
#include "cv_patch.h"
#include "facet_fixture.h"
#include "fa_generators.h"
#include "image/id_driver.h"
#include "surface/sf_props.h"

namespace {

class Generators : public ::testing::Test {
 protected:
  void SetUp() override {
    ss_system_close();
    ASSERT_EQ(ss_system_open(), 0u);
    CtEntryQuery modules[] = {mm_module_query, id_module_query, pg_module_query, xf_module_query,
                              vc_module_query, go_module_query, fa_module_query, sf_module_query,
                              im_module_query, pt_module_query};
    for (CtEntryQuery q : modules) ASSERT_EQ(ss_module_register(q), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    CtData d;
    CvDataSetBoolean(&d, CV_FALSE);
    ASSERT_EQ(CvControlSet(CV_CONTROL_FACET_VIEW_DEPEND, &d), 0u);
    CtProp p = CV_PROP_VERT_PARAMETRICCOORDS;
    with_uv = CvContentsUnion(CvContentsGetDefault(), 1, &p);
  }
  void TearDown() override {
    for (CtPrim p : made) CvPrimitiveDestroy(p);
    ss_system_close();
  }
  CtPrim keep(CtPrim p) {
    if (p) made.push_back(p);
    return p;
  }
  static void set_lines(CtPrim p, CtNat32 nu, CtNat32 nv) {
    sf_write(p, CV_PROP_PRIM_NU, nu);
    sf_write(p, CV_PROP_PRIM_NV, nv);
  }
  static CtPrim generators_of(CtPrim p) {
    return static_cast<CtPrim>(cvtest::prim_ptr(p, CV_PROP_PRIM_GENERATORS));
  }
  // The lines of the generators: fixed u values, fixed v values, and the
  // number of lines that keep neither fixed (trim curves).
  struct Lines {
    std::multiset<double> u, v;
    int other = 0;
  };
  Lines lines(CtPrim p) {
    Lines out;
    CtPrim g = generators_of(p);
    EXPECT_NE(g, nullptr);
    if (!g) return out;
    EXPECT_EQ(CvPrimitiveGetFlags(g) & CV_PRIM_TYPE_MASK, CV_PRIM_TYPE_POLY_LINE_SET);
    for (const auto &ring : cvtest::polygons_of(g)) {
      EXPECT_GE(ring.size(), 2u);
      std::set<float> us, vs;
      for (CtVert v : ring) {
        const CtFloat *uv = cvtest::field<CtFloat>(g, v, CV_PROP_VERT_PARAMETRICCOORDS);
        us.insert(uv[0]);
        vs.insert(uv[1]);
      }
      auto fixed = [](float x) { return std::round(x * 1e6) / 1e6; };
      if (us.size() == 1)
        out.u.insert(fixed(*us.begin()));
      else if (vs.size() == 1)
        out.v.insert(fixed(*vs.begin()));
      else
        out.other++;
    }
    return out;
  }
  CtPrim flat_patch() {
    const CtDouble pts[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0.5};
    return keep(CvPrimitiveCreateBiLinearPatch(CV_FALSE, pts));
  }
  CtPrim cylinder() {
    const CtDouble a[3] = {0, 0, 0}, b[3] = {0, 0, 1};
    return keep(CvPrimitiveCreateCylinder(a, b, 1));
  }
  CtContents with_uv = nullptr;
  std::vector<CtPrim> made;
};

using Set = std::multiset<double>;

TEST_F(Generators, LineCountsInOpenAndClosedDirections) {
  CtPrim open = flat_patch();
  // The defaults: two lines each way, the four boundaries.
  ASSERT_EQ(CvPrimitiveCreateGenerators(open, with_uv), 0u);
  Lines l = lines(open);
  EXPECT_EQ(l.u, (Set{0, 1}));
  EXPECT_EQ(l.v, (Set{0, 1}));
  EXPECT_EQ(l.other, 0);
  // One line: at u max; none: at u min.
  set_lines(open, 1, 0);
  ASSERT_EQ(CvPrimitiveCreateGenerators(open, with_uv), 0u);
  l = lines(open);
  EXPECT_EQ(l.u, (Set{1}));
  EXPECT_EQ(l.v, (Set{0}));
  set_lines(open, 3, 2);
  ASSERT_EQ(CvPrimitiveCreateGenerators(open, with_uv), 0u);
  EXPECT_EQ(lines(open).u, (Set{0, 0.5, 1}));

  // Closed in u: nu = 4 spreads over the period, none at u max.
  CtPrim closed = cylinder();
  set_lines(closed, 4, 2);
  ASSERT_EQ(CvPrimitiveCreateGenerators(closed, with_uv), 0u);
  l = lines(closed);
  EXPECT_EQ(l.u, (Set{0, 0.25, 0.5, 0.75}));
  EXPECT_EQ(l.v, (Set{0, 1}));
  set_lines(closed, 0, 2);
  ASSERT_EQ(CvPrimitiveCreateGenerators(closed, with_uv), 0u);
  l = lines(closed);
  EXPECT_TRUE(l.u.empty());
  EXPECT_EQ(l.v.size(), 2u);
}

TEST_F(Generators, TrimCurvesAreDrawnToo) {
  CtPrim p = flat_patch();
  const CtNat32 counts[] = {4};
  const CtDouble hole[] = {0.2, 0.2, 0.2, 0.6, 0.6, 0.2, 0.2, 0.2};
  ASSERT_EQ(CvPrimitiveLinearTrimming(p, 1, counts, hole), 0u);
  set_lines(p, 0, 0);
  ASSERT_EQ(CvPrimitiveCreateGenerators(p, with_uv), 0u);
  Lines l = lines(p);
  // Three trim edges: one of constant u, one of constant v, one slanted;
  // and the lines at u min and v min.
  EXPECT_EQ(l.other, 1);
  EXPECT_EQ(l.u, (Set{0, 0.2}));
  EXPECT_EQ(l.v, (Set{0, 0.2}));
}

TEST_F(Generators, GeneratorsLiveWithTheirPrimitive) {
  CtPrim p = flat_patch();
  ASSERT_EQ(CvPrimitiveCreateGenerators(p, nullptr), 0u);
  CtPrim first = generators_of(p);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CvPrimitiveGetFlags(first) & 0x1800u, 0x1800u);
  // Making them again replaces them; destroying empties the property.
  ASSERT_EQ(CvPrimitiveCreateGenerators(p, nullptr), 0u);
  EXPECT_NE(generators_of(p), nullptr);
  EXPECT_EQ(CvPrimitiveDestroyGenerators(p), 0u);
  EXPECT_EQ(generators_of(p), nullptr);
  EXPECT_EQ(CvPrimitiveDestroyGenerators(p), 0u);
  // A surface destroyed with its generators takes them along (the leak
  // checker watches).
  ASSERT_EQ(CvPrimitiveCreateGenerators(p, nullptr), 0u);
  // The scene-wide execute reaches them too.
  EXPECT_EQ(CvCallBackGet(CV_CALL_FACET_CREATE_GENERATORS),
            (CtFunction)CvPrimitiveCreateGenerators);
}

// What the edges of a generators primitive add up to, each edge checked
// against its two vertices.
struct EdgeSum {
  long edges = 0, expected = 0; // edges listed; vertices - 1 over every line
  long ring_edges = 0;          // edges met walking each line's own ring
  double length = 0;
};

EdgeSum edge_sum(CtPrim g) {
  using cvtest::field;
  EdgeSum out;
  CtData d;
  EXPECT_EQ(CvPrimitiveGetProperty(g, CV_PROP_PRIM_NEDGES, &d), 0u);
  const CtNat32 nedges = d.value.ptr ? *static_cast<const CtNat32 *>(d.value.ptr) : 0;
  const auto first = static_cast<CtEdge>(cvtest::prim_ptr(g, CV_PROP_PRIM_EDGES));
  if (!first) return out;
  CtEdge e = first;
  do {
    out.edges++;
    const CtVref r = *field<CtVref>(g, e, CV_PROP_EDGE_VREFS);
    const CtFloat *a = field<CtFloat>(g, r->item, CV_PROP_VERT_WORLD);
    const CtFloat *b = field<CtFloat>(g, r->next->item, CV_PROP_VERT_WORLD);
    const double len = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    EXPECT_NEAR(*field<CtFloat>(g, e, CV_PROP_EDGE_LENGTH), len, 1e-6);
    const CtFloat *c = field<CtFloat>(g, e, CV_PROP_EDGE_CENTRE);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(c[k], 0.5 * (a[k] + b[k]), 1e-6);
    EXPECT_EQ(*field<CtEdgeFlag>(g, e, CV_PROP_EDGE_FLAGS), 16u);
    out.length += len;
    e = *field<CtEdge>(g, e, CV_PROP_EDGE_NEXT);
  } while (e != first && out.edges <= 100000);
  EXPECT_EQ(out.edges, (long)nedges);
  const auto rings = cvtest::polygons_of(g);
  const auto firstp = static_cast<CtPoly>(cvtest::prim_ptr(g, CV_PROP_PRIM_POLYS));
  CtPoly p = firstp;
  for (const auto &ring : rings) {
    out.expected += (long)ring.size() - 1;
    const CtEdge own = *field<CtEdge>(g, p, CV_PROP_POLY_EDGES);
    EXPECT_NE(own, nullptr);
    CtEdge k = own;
    size_t i = 0;
    do { // the line's edges run its vertices in order
      const CtVref r = *field<CtVref>(g, k, CV_PROP_EDGE_VREFS);
      EXPECT_EQ(r->item, ring[i]);
      EXPECT_EQ(r->next->item, ring[i + 1]);
      EXPECT_EQ(field<CtPoly>(g, k, CV_PROP_EDGE_POLYS)[0], p);
      out.ring_edges++;
      i++;
      k = field<CtEdge>(g, k, CV_PROP_EDGE_EDGES)[0];
    } while (k != own && i + 1 < ring.size());
    EXPECT_EQ(k, own) << "the line's edge ring closes after its last edge";
    p = *field<CtPoly>(g, p, CV_PROP_POLY_NEXT);
  }
  return out;
}

CtContents with_edges(bool poly_edges, bool edge_edges) {
  std::vector<CtProp> p = {CV_PROP_PRIM_EDGES, CV_PROP_PRIM_NEDGES, CV_PROP_EDGE_LENGTH,
                           CV_PROP_EDGE_CENTRE, CV_PROP_EDGE_POLYS};
  if (poly_edges) p.push_back(CV_PROP_POLY_EDGES);
  if (edge_edges) p.push_back(CV_PROP_EDGE_EDGES);
  return CvContentsUnion(CvContentsGetDefault(), (CtNat32)p.size(), p.data());
}

TEST_F(Generators, LinesCarryEdgesWhenTheContentsAskForThem) {
  // The unit square's four boundary lines: perimeter 4. A cylinder of
  // radius 1 and height 1 with four u lines and its two rims: 4 + 4 pi,
  // the rims' chords short of it by far less than 0.5%.
  const CtDouble square[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  CtPrim flat = keep(CvPrimitiveCreateBiLinearPatch(CV_FALSE, square));
  CtPrim round = cylinder();
  set_lines(round, 4, 2);
  CtFacetRefinement r = CvFacetRefinementCreate();
  CtData d;
  CvDataSetDouble(&d, 0.001);
  CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_WORLD_FLATNESS, &d);
  ASSERT_EQ(CvPrimitiveSetFacetRefinement(round, r), 0u);
  const struct {
    CtPrim prim;
    double length, tolerance;
  } cases[] = {{flat, 4, 1e-5}, {round, 4 + 4 * M_PI, 0.005 * (4 + 4 * M_PI)}};
  for (const auto &c : cases) {
    ASSERT_EQ(CvPrimitiveCreateGenerators(c.prim, with_edges(true, true)), 0u);
    const EdgeSum sum = edge_sum(generators_of(c.prim));
    EXPECT_GT(sum.edges, 3);
    EXPECT_EQ(sum.edges, sum.expected);
    EXPECT_EQ(sum.ring_edges, sum.expected);
    EXPECT_NEAR(sum.length, c.length, c.tolerance);
  }
  CvFacetRefinementDestroy(r);
  // Lines that would hold their edges without edges knowing each other,
  // or the other way round, are refused; the old generators stay.
  const CtPrim old = generators_of(flat);
  EXPECT_EQ(CvPrimitiveCreateGenerators(flat, with_edges(true, false)), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvPrimitiveCreateGenerators(flat, with_edges(false, true)), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(generators_of(flat), old);
}

// The segments the view hands the driver, in its screen coordinates.
std::vector<std::array<float, 4>> g_drawn;
int g_strip_ends = 0;
CtStatus record_segment(CtNat32, CtInt32 count, const CtViewData *points) {
  EXPECT_EQ(count, 2);
  const CtHPoint *a = points->screen_points[0], *b = points->screen_points[1];
  g_drawn.push_back({a->x / a->w, a->y / a->w, b->x / b->w, b->y / b->w});
  return 0;
}
CtStatus record_strip_end(void) {
  g_strip_ends++;
  return 0;
}

TEST_F(Generators, DrawnLinesAreTheRecordedOnesSeenThroughTheView) {
  CtPoint from{0.5f, 0.5f, 10}, to{0.5f, 0.5f, 0};
  CtVector up{0, 1, 0};
  ASSERT_EQ(CvViewSetResolution(nullptr, 200, 200, 1.0), 0u);
  ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_ORTHOGRAPHIC, 4.0), 0u);
  ASSERT_EQ(CvViewSetClipping(nullptr, 1.0, 20.0), 0u);
  CtFunction fn = (CtFunction)record_segment;
  ASSERT_EQ(id_current_driver_slot(1, ID_FUNC_VIEW_DATA, &fn), 0u);
  fn = (CtFunction)record_strip_end;
  ASSERT_EQ(id_current_driver_slot(1, ID_FUNC_STRIP_END, &fn), 0u);
  const CtDouble square[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  CtPrim p = keep(CvPrimitiveCreateBiLinearPatch(CV_FALSE, square));
  const CtNat32 counts[] = {4};
  const CtDouble hole[] = {0.2, 0.2, 0.2, 0.6, 0.6, 0.2, 0.2, 0.2};
  ASSERT_EQ(CvPrimitiveLinearTrimming(p, 1, counts, hole), 0u);
  ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u); /* makes the face */
  SfFace *face = nullptr;
  sf_read(p, CV_PROP_PRIM_FACE_LOOP, &face);
  ASSERT_NE(face, nullptr);
  FaRefinement criteria{};
  const CtDouble uv[4] = {0, 1, 0, 1};
  CtProp screen = CV_PROP_VERT_SCREEN;
  const CtContents contents = CvContentsUnion(with_edges(true, true), 1, &screen);
  // Drawing alone, then drawing and recording in one run.
  std::vector<std::array<float, 4>> drawn[2];
  CtPrim out = nullptr;
  for (int both = 0; both < 2; both++) {
    g_drawn.clear();
    g_strip_ends = 0;
    ASSERT_EQ(fa_make_generators(face, p, contents, nullptr, &criteria, 1, uv, uv, 2, 2,
                                 both ? FA_GENERATORS_BOTH : FA_GENERATORS_DRAW, nullptr, &out),
              0u);
    EXPECT_EQ(g_strip_ends, 7); // four iso-lines and three trim edges
    drawn[both] = g_drawn;
    EXPECT_EQ(out != nullptr, both == 1);
  }
  EXPECT_EQ(drawn[0], drawn[1]);
  // Each drawn segment is an edge of the recorded lines, in order, its ends
  // the edge's vertices as the builder projected them.
  ASSERT_NE(out, nullptr);
  const EdgeSum sum = edge_sum(out);
  // The square's perimeter 4 and the trim triangle's 0.4 + 0.4 + 0.4 sqrt 2.
  EXPECT_NEAR(sum.length, 4 + 0.8 + 0.4 * std::sqrt(2.0), 1e-5);
  ASSERT_EQ(sum.edges, (long)drawn[1].size());
  const auto first = static_cast<CtEdge>(cvtest::prim_ptr(out, CV_PROP_PRIM_EDGES));
  CtEdge e = first;
  for (const auto &seg : drawn[1]) {
    const CtVref r = *cvtest::field<CtVref>(out, e, CV_PROP_EDGE_VREFS);
    const CtVert ends[2] = {static_cast<CtVert>(r->item), static_cast<CtVert>(r->next->item)};
    for (int k = 0; k < 2; k++) {
      const CtFloat *h = cvtest::field<CtFloat>(out, ends[k], CV_PROP_VERT_SCREEN);
      EXPECT_NEAR(seg[2 * k], h[0] / h[3], 1e-5);
      EXPECT_NEAR(seg[2 * k + 1], h[1] / h[3], 1e-5);
    }
    e = *cvtest::field<CtEdge>(out, e, CV_PROP_EDGE_NEXT);
  }
  pg_set_flags(out, CvPrimitiveGetFlags(out) & ~CV_PRIM_FLAG_PROTECTED);
  CvPrimitiveDestroy(out);
}

TEST_F(Generators, AnUnknownKindIsRefused) {
  CtPrim p = flat_patch();
  SfFace *face = nullptr;
  ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u); /* makes the face */
  sf_read(p, CV_PROP_PRIM_FACE_LOOP, &face);
  ASSERT_NE(face, nullptr);
  FaRefinement criteria{};
  const CtDouble uv[4] = {0, 1, 0, 1};
  CtPrim out = nullptr;
  EXPECT_EQ(
      fa_make_generators(face, p, nullptr, nullptr, &criteria, 1, uv, uv, 2, 2, 4, nullptr, &out),
      CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(out, nullptr);
}

TEST_F(Generators, RunningOutOfMemoryLeavesTheOldGenerators) {
  // Lines alone, and lines with their edges linked both ways.
  for (bool edges : {false, true}) {
    SCOPED_TRACE(edges ? "with edges" : "lines alone");
    const CtContents contents = edges ? with_edges(true, true) : nullptr;
    CtPrim p = cylinder();
    ASSERT_EQ(CvPrimitiveCreateGenerators(p, contents), 0u);
    CtPrim old = generators_of(p);
    for (long n = 0; n < 300; n += 3) {
      mm_fail_after(n);
      CtStatus status = CvPrimitiveCreateGenerators(p, contents);
      mm_fail_after(-1);
      if (!status) break;
      EXPECT_TRUE(status & CV_STATUS_FAILED) << n;
      EXPECT_EQ(generators_of(p), old) << n;
    }
  }
}

} // namespace
