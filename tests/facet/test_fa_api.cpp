// The faceting API end to end: the module's primitive properties and its
// function lookup, refinements held by primitives and groups, facets made
// through CvPrimitiveCreateFacets under the view, the interrupt latch and
// running out of memory, crack-free spheres and cylinders, and facets
// reached through the surface module's expansion.
#include <cmath>
#include <set>
#include <vector>

#include "core/mm_alloc.h"
#include "core/ss_modules.h"
#include "cv_patch.h"
#include "facet_fixture.h"
#include "fa_api.h"
#include "fa_edgeseg.h"
#include "fa_facets.h"
#include "fa_quad.h"
#include "image/id_driver.h"
#include "support/kernel_fixture.h"
#include "surface/sf_props.h"

namespace {

using cvtest::field;
using cvtest::join;
using cvtest::Joined;
using cvtest::polygons_of;
using cvtest::prim_ptr;

// The current driver's interrupt check answers 64 from poll number
// interrupt_at on (0: never).
int g_polls = 0, g_interrupt_at = 0;
CtStatus counting_check(void) {
  ++g_polls;
  return g_interrupt_at && g_polls >= g_interrupt_at ? CV_STATUS_INTERRUPTED : 0;
}

CtNat32 nat_prop(CtPrim prim, CtProp p) {
  CtData d;
  EXPECT_EQ(CvPrimitiveGetProperty(prim, p, &d), 0u);
  return d.value.ptr ? *static_cast<const CtNat32 *>(d.value.ptr) : 0xffffffffu;
}

class FacetApi : public cvtest::SurfaceFacetTest {
 protected:
  void SetUp() override {
    SurfaceFacetTest::SetUp();
    g_polls = 0;
    g_interrupt_at = 0;
    CtFunction check = (CtFunction)counting_check;
    ASSERT_EQ(id_current_driver_slot(1, ID_FUNC_CHECK_INTERRUPT, &check), 0u);
  }
  void TearDown() override {
    mm_fail_after(-1);
    for (CtPrim p : made) CvPrimitiveDestroy(p);
    for (CtFacetRefinement r : refinements) CvFacetRefinementDestroy(r);
    SurfaceFacetTest::TearDown();
    if (plane) CvSurfaceClassDestroy(plane);
  }

  static void set_bool_control(CtControl id, bool on) {
    CtData d;
    CvDataSetBoolean(&d, on ? CV_TRUE : CV_FALSE);
    ASSERT_EQ(CvControlSet(id, &d), 0u);
  }
  // Faceting in world space (view dependence off).
  static void world_space() { set_bool_control(CV_CONTROL_FACET_VIEW_DEPEND, false); }

  // A refinement of world flatness f (and a maximum level when given)
  // held by prim.
  void refine(CtPrim prim, double flatness, CtNat32 max_level = 0) {
    CtFacetRefinement r = CvFacetRefinementCreate();
    ASSERT_NE(r, nullptr);
    refinements.push_back(r);
    CtData d;
    CvDataSetDouble(&d, 0.0);
    ASSERT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_IMAGE_FLATNESS, &d), 0u);
    CvDataSetDouble(&d, flatness);
    ASSERT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_WORLD_FLATNESS, &d), 0u);
    CvDataSetNat32(&d, max_level);
    ASSERT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_MAX_LEVEL, &d), 0u);
    ASSERT_EQ(CvPrimitiveSetFacetRefinement(prim, r), 0u);
  }

  // Surfaces the test destroys at its end.
  CtPrim keep(CtPrim p) {
    made.push_back(p);
    return p;
  }
  CtPrim unit_sphere() { return keep(sphere()); }
  // A cylinder of radius 1 and height 1 along z, closed in u.
  CtPrim cylinder() {
    const double rect[4] = {0, 1, 0, 1};
    return keep(surface(IM_CYLINDER, {1.0}, rect, CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_LINEAR));
  }
  // The plane z = 0 over u in 0 .. 2, v in 0 .. 1.
  CtPrim flat_rectangle() {
    if (!plane) {
      plane = CvSurfaceClassCreate();
      CvSurfaceClassSetCallBack(plane, CV_SURF_CLASS_FUNC_POINT, (CtPointer)plane_point);
      CvSurfaceClassSetCallBack(plane, CV_SURF_CLASS_FUNC_DERIVS1, (CtPointer)plane_derivs);
    }
    const double rect[4] = {0, 2, 0, 1};
    return keep(surface(IM_DISK, {0.0, 1.0}, rect,
                        CV_SURF_FLAG_PLANAR | CV_SURF_FLAG_U_LINEAR | CV_SURF_FLAG_V_LINEAR,
                        plane));
  }
  static CtStatus plane_point(CtPointer, const CtDouble uv[2], CtDouble p[3]) {
    p[0] = uv[0];
    p[1] = uv[1];
    p[2] = 0;
    return 0;
  }
  static CtStatus plane_derivs(CtPointer, const CtDouble uv[2], CtDouble p[3], CtDouble du[3],
                               CtDouble dv[3]) {
    plane_point(nullptr, uv, p);
    du[0] = 1, du[1] = 0, du[2] = 0;
    dv[0] = 0, dv[1] = 1, dv[2] = 0;
    return 0;
  }
  static void set_box(CtPrim prim, const CtFloat box[6]) {
    CtData d;
    CvDataSetFloatPtr(&d, const_cast<CtFloat *>(box));
    ASSERT_EQ(CvPrimitiveSetProperty(prim, CV_PROP_PRIM_BOUNDS, &d), 0u);
  }
  static CtPrim facets_of(CtPrim prim) {
    return static_cast<CtPrim>(prim_ptr(prim, CV_PROP_PRIM_FACETS));
  }

  // Every vertex's (u, v) of a facet primitive made with parametric
  // coordinates.
  static std::vector<std::pair<float, float>> uvs(CtPrim facets) {
    std::vector<std::pair<float, float>> out;
    const CtVert first = static_cast<CtVert>(prim_ptr(facets, CV_PROP_PRIM_VERTS));
    CtVert v = first;
    do {
      const CtFloat *uv = field<CtFloat>(facets, v, CV_PROP_VERT_PARAMETRICCOORDS);
      out.emplace_back(uv[0], uv[1]);
      v = *field<CtVert>(facets, v, CV_PROP_VERT_NEXT);
    } while (v != first);
    return out;
  }
  static CtContents with_uv() {
    CtProp p = CV_PROP_VERT_PARAMETRICCOORDS;
    return CvContentsUnion(CvContentsGetDefault(), 1, &p);
  }

  CtSurfClass plane = nullptr;
  std::vector<CtPrim> made;
  std::vector<CtFacetRefinement> refinements;
};

TEST_F(FacetApi, ModuleDeclaresItsPropertiesAndAnswersItsFunctions) {
  // The six properties, with their names, types and defaults.
  const struct {
    CtProp id;
    const char *name;
    CtDataType type;
    CtNat32 count;
  } props[] = {{CV_PROP_PRIM_FACET_REFINEMENT, "cvfacet:facet_ref", CV_TYPE_POINTER, 1},
               {CV_PROP_PRIM_FACETS, "cvfacet:facets", CV_TYPE_POINTER, 1},
               {CV_PROP_PRIM_GENERATORS, "cvfacet:generators", CV_TYPE_POINTER, 1},
               {CV_PROP_PRIM_NU, "cvfacet:nu", CV_TYPE_NAT32, 1},
               {CV_PROP_PRIM_NV, "cvfacet:nv", CV_TYPE_NAT32, 1},
               {CV_PROP_PRIM_UV_BOUNDS, "cvfacet:uv_bound", CV_TYPE_DOUBLE, 4}};
  for (const auto &p : props) {
    CtString name = nullptr;
    CtDataType type;
    CtNat32 count;
    ASSERT_EQ(CvPropertyEnquire(p.id, &name, &type, &count, nullptr), 0u) << p.name;
    EXPECT_STREQ(name, p.name);
    EXPECT_EQ(type, p.type) << p.name;
    EXPECT_EQ(count, p.count) << p.name;
  }
  CtPrim s = unit_sphere();
  EXPECT_EQ(nat_prop(s, CV_PROP_PRIM_NU), 2u);
  EXPECT_EQ(nat_prop(s, CV_PROP_PRIM_NV), 2u);
  CtData d;
  ASSERT_EQ(CvPrimitiveGetProperty(s, CV_PROP_PRIM_UV_BOUNDS, &d), 0u);
  const CtDouble *range = static_cast<const CtDouble *>(d.value.ptr);
  const CtDouble empty[4] = {0, -1, 0, -1};
  for (int k = 0; k < 4; k++) EXPECT_EQ(range[k], empty[k]);
  EXPECT_EQ(prim_ptr(s, CV_PROP_PRIM_FACETS), nullptr);
  // A primitive made with the properties gets their create values.
  CtProp counts[] = {CV_PROP_PRIM_NU, CV_PROP_PRIM_UV_BOUNDS};
  CtPrim p = CvPrimitiveCreate(CvContentsMatch(2, counts), CV_PRIM_TYPE_POLY);
  EXPECT_EQ(nat_prop(p, CV_PROP_PRIM_NU), 2u);
  ASSERT_EQ(CvPrimitiveGetProperty(p, CV_PROP_PRIM_UV_BOUNDS, &d), 0u);
  EXPECT_EQ(static_cast<const CtDouble *>(d.value.ptr)[1], -1.0);
  CvPrimitiveDestroy(p);

  // The function lookup: making and destroying facets and generator
  // curves; replacements are refused.
  EXPECT_EQ(CvCallBackGet(CV_CALL_FACET_CREATE), (CtFunction)CvPrimitiveCreateFacets);
  EXPECT_EQ(CvCallBackGet(CV_CALL_FACET_DESTROY), (CtFunction)fa_destroy_facets_callback);
  EXPECT_EQ(CvCallBackGet(CV_CALL_FACET_CREATE_GENERATORS),
            (CtFunction)CvPrimitiveCreateGenerators);
  EXPECT_EQ(CvCallBackGet(CV_CALL_FACET_DESTROY_GENERATORS),
            (CtFunction)CvPrimitiveDestroyGenerators);
  CtData fn;
  ASSERT_EQ(fa_module_query(CV_QUERY_CALLBACK, &fn), 0u);
  auto lookup = (CtCallBackHandler)fn.value.fn;
  CtFunction f = nullptr;
  EXPECT_EQ(lookup(CV_TRUE, CV_CALL_FACET_CREATE, &f), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(lookup(CV_FALSE, 0xd0009u, &f), CV_STATUS_ERROR_ARGUMENT);

  // Calls kept for the whole interface answer null.
  EXPECT_EQ(CvPrimitiveMergeFacets(nullptr), nullptr);
  EXPECT_EQ(CvFaceEdgeGetVertices(s, CV_TRUE), nullptr);

  // The edge-segment unit's pools hand out cleared records.
  auto *point = static_cast<FaPolylinePoint *>(fa_edgeseg_take(FA_POOL_POLYLINE_POINT));
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->next, nullptr);
  fa_edgeseg_give(FA_POOL_POLYLINE_POINT, point);
  EXPECT_EQ(fa_edgeseg_initialise(), CV_STATUS_ERROR_ARGUMENT); // already started
}

TEST_F(FacetApi, PrimitivesAndGroupsHoldRefinements) {
  CtPrim a = unit_sphere(), b = cylinder();
  CtFacetRefinement r = CvFacetRefinementCreate();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(CvPrimitiveGetFacetRefinement(a), nullptr);
  ASSERT_EQ(CvPrimitiveSetFacetRefinement(a, r), 0u);
  EXPECT_EQ(r->references, 2);
  ASSERT_EQ(CvPrimitiveSetFacetRefinement(a, r), 0u); // the same again: no new reference
  EXPECT_EQ(r->references, 2);
  EXPECT_EQ(CvPrimitiveGetFacetRefinement(a), r);
  // A copy holds its own reference; destroying the maker's leaves the
  // primitives using it.
  CtPrim copy = CvPrimitiveCopy(a, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(r->references, 3);
  EXPECT_EQ(CvFacetRefinementDestroy(r), 0u);
  EXPECT_EQ(r->references, 2);
  CvPrimitiveDestroy(copy);
  EXPECT_EQ(r->references, 1);
  // A destroyed refinement is not given to another primitive.
  EXPECT_EQ(CvPrimitiveSetFacetRefinement(b, r), CV_STATUS_ERROR_ARGUMENT);
  ASSERT_EQ(CvPrimitiveSetFacetRefinement(a, nullptr), 0u); // the last reference goes
  EXPECT_EQ(CvPrimitiveGetFacetRefinement(a), nullptr);
  EXPECT_EQ(CvPrimitiveSetFacetRefinement(nullptr, nullptr), CV_STATUS_ERROR_ARGUMENT);

  // A group passes the refinement to each member; an empty group succeeds.
  CtFacetRefinement g = CvFacetRefinementCreate();
  refinements.push_back(g);
  CtPrim members[2] = {a, b};
  CtPref list = CvPrimitiveListCreate(2, members);
  CtPrim group = CvPrimitiveCreateGroup(list);
  CvPrimitiveReferenceDestroy(list, CV_FALSE);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(CvPrimitiveSetFacetRefinement(group, g), 0u);
  EXPECT_EQ(CvPrimitiveGetFacetRefinement(a), g);
  EXPECT_EQ(CvPrimitiveGetFacetRefinement(b), g);
  EXPECT_EQ(g->references, 3);
  CtPrim empty = CvPrimitiveCreateGroup(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CvPrimitiveSetFacetRefinement(empty, g), 0u);
  CvPrimitiveDestroy(empty);
  CvPrimitiveDestroy(group);
  // Destroying a primitive lets its reference go.
  made.erase(made.begin());
  CvPrimitiveDestroy(a);
  EXPECT_EQ(g->references, 2);

  // Mode and share bits live in the surface flags under their masks.
  ASSERT_EQ(CvPrimitiveSetFacetMode(b, CV_FACET_MODE_RECTANGLES | 0x10u), 0u);
  EXPECT_EQ(CvPrimitiveGetFacetMode(b), CV_FACET_MODE_RECTANGLES);
  ASSERT_EQ(CvPrimitiveSetFacetShare(b, CV_FACET_SHARE_U_SEAM | 0x1u), 0u);
  EXPECT_EQ(CvPrimitiveGetFacetShare(b), CV_FACET_SHARE_U_SEAM);
  EXPECT_EQ(CvPrimitiveGetSurfaceFlags(b, 0xffu), CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_LINEAR);
}

TEST_F(FacetApi, MainPathMakesStoresAndReplacesFacets) {
  world_space();
  // A flat rectangle in the default mode is one polygon.
  CtPrim flat = flat_rectangle();
  ASSERT_EQ(CvPrimitiveCreateFacets(flat, nullptr), 0u);
  CtPrim facets = facets_of(flat);
  ASSERT_NE(facets, nullptr);
  EXPECT_EQ(polygons_of(facets).size(), 1u);
  EXPECT_NE(CvPrimitiveGetFlags(facets) & CV_PRIM_FLAG_PROTECTED, 0u);
  // Making facets again replaces them; destroying them empties the slot.
  ASSERT_EQ(CvPrimitiveCreateFacets(flat, nullptr), 0u);
  ASSERT_NE(facets_of(flat), nullptr);
  EXPECT_EQ(CvPrimitiveDestroyFacets(flat), 0u);
  EXPECT_EQ(facets_of(flat), nullptr);
  EXPECT_EQ(CvPrimitiveDestroyFacets(flat), 0u);

  // A surface closed in u splits its root across u however coarse the
  // criteria: its vertices meet u = 1/2.
  CtPrim cyl = cylinder();
  refine(cyl, 10.0, 0);
  ASSERT_EQ(CvPrimitiveCreateFacets(cyl, with_uv()), 0u);
  std::set<float> us;
  for (auto uv : uvs(facets_of(cyl))) us.insert(uv.first);
  EXPECT_TRUE(us.count(0.5f));

  // With maximum level 1 an open surface stops at level 1, however fine the
  // flatness: its vertices lie on the 3 x 3 grid of its rectangle, and the
  // run says the facets are coarser than asked (a warning, facets kept).
  const double rect[4] = {0, 0.5, 0.25, 0.75};
  CtPrim patch = keep(surface(IM_SPHERE, {1.0}, rect, 0));
  refine(patch, 1e-6, 1);
  ASSERT_EQ(CvPrimitiveCreateFacets(patch, with_uv()), FA_STATUS_STOPPED_SHORT);
  for (auto [u, v] : uvs(facets_of(patch))) {
    EXPECT_TRUE(u == 0.0f || u == 0.25f || u == 0.5f) << u;
    EXPECT_TRUE(v == 0.25f || v == 0.5f || v == 0.75f) << v;
  }
  EXPECT_LE(polygons_of(facets_of(patch)).size(), 8u);

  // An output range in the primitive's contents maps the parametric
  // coordinates: (1, 0, 0, 1) mirrors u.
  const CtDouble mirror[4] = {1, 0, 0, 1};
  CtData d;
  CvDataSetGenericPtr(&d, const_cast<CtDouble *>(mirror));
  ASSERT_EQ(CvPrimitiveSetProperty(patch, CV_PROP_PRIM_UV_BOUNDS, &d), 0u);
  ASSERT_EQ(CvPrimitiveCreateFacets(patch, with_uv()), FA_STATUS_STOPPED_SHORT);
  for (auto [u, v] : uvs(facets_of(patch))) {
    // Surface u 0 .. 0.5 onto 1 .. 0.
    EXPECT_TRUE(u == 1.0f || u == 0.5f || u == 0.0f) << u;
    EXPECT_TRUE(v == 0.5f || v == 0.0f || v == 1.0f) << v;
  }

  // A copy of a faceted primitive does not share its facets.
  CtPrim copy = CvPrimitiveCopy(cyl, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(facets_of(copy), nullptr);
  CvPrimitiveDestroy(copy);
  ASSERT_NE(facets_of(cyl), nullptr);

  // Refusals: not a surface, no surface data.
  CtPrim poly = CvPrimitiveCreate(nullptr, CV_PRIM_TYPE_POLY);
  EXPECT_EQ(CvPrimitiveCreateFacets(poly, nullptr), CV_STATUS_ERROR_ARGUMENT);
  CvPrimitiveDestroy(poly);
  EXPECT_EQ(CvPrimitiveCreateFacets(nullptr, nullptr), CV_STATUS_ERROR_ARGUMENT);
}

TEST_F(FacetApi, ViewDependenceSkipsWhatIsOffScreen) {
  // The top view sees x, y in -2 .. 2 from z = 10, depths 1 .. 20.
  const struct {
    const char *what;
    CtFloat box[6];
    bool view_dependent, faceted;
  } cases[] = {
      {"in view", {-1, 1, -1, 1, -1, 1}, true, true},
      {"beside the frame", {5, 7, -1, 1, -1, 1}, true, false},
      {"behind the eye", {-1, 1, -1, 1, 11, 13}, true, false},
      {"beside the frame, world space", {5, 7, -1, 1, -1, 1}, false, true},
  };
  for (const auto &c : cases) {
    set_bool_control(CV_CONTROL_FACET_VIEW_DEPEND, c.view_dependent);
    CtPrim s = unit_sphere();
    set_box(s, c.box);
    // Facets made before the primitive moved go as well.
    set_bool_control(CV_CONTROL_FACET_VIEW_DEPEND, false);
    ASSERT_EQ(CvPrimitiveCreateFacets(s, nullptr), 0u);
    set_bool_control(CV_CONTROL_FACET_VIEW_DEPEND, c.view_dependent);
    EXPECT_EQ(CvPrimitiveCreateFacets(s, nullptr), 0u) << c.what;
    EXPECT_EQ(facets_of(s) != nullptr, c.faceted) << c.what;
  }
}

TEST_F(FacetApi, InterruptBeforeTheWorkKeepsFacetsDuringItLeavesNone) {
  world_space();
  CtPrim s = unit_sphere();
  refine(s, 0.001);
  ASSERT_EQ(CvPrimitiveCreateFacets(s, nullptr), 0u);
  CtPrim old = facets_of(s);
  ASSERT_NE(old, nullptr);
  const int polls = g_polls;
  ASSERT_GT(polls, 10); // the run polls between its steps

  // The first poll comes before any facets are replaced.
  g_polls = 0;
  g_interrupt_at = 1;
  EXPECT_EQ(CvPrimitiveCreateFacets(s, nullptr), 0x20000042u);
  EXPECT_EQ(facets_of(s), old);
  EXPECT_EQ(g_polls, 1);
  // Later polls are answered by the latch.
  EXPECT_EQ(fa_check_interrupt(), CV_STATUS_INTERRUPTED);
  EXPECT_EQ(g_polls, 1);

  // Halfway through: no facets at all.
  g_polls = 0;
  g_interrupt_at = polls / 2;
  EXPECT_EQ(CvPrimitiveCreateFacets(s, nullptr), 0x20000042u);
  EXPECT_EQ(facets_of(s), nullptr);
  EXPECT_EQ(g_polls, polls / 2); // latched from there on

  // The next call clears the latch.
  g_interrupt_at = 0;
  EXPECT_EQ(CvPrimitiveCreateFacets(s, nullptr), 0u);
  EXPECT_NE(facets_of(s), nullptr);
}

// Running out of memory anywhere in a run answers a failure and stores no
// facets; some of the failures fall in the middle of a split, whose
// 0x40000006 reaches the caller.
TEST_F(FacetApi, RunningOutOfMemoryStoresNoFacets) {
  world_space();
  CtPrim s = unit_sphere();
  refine(s, 0.01);
  int ran_dry = 0, split_ran_dry = 0;
  bool succeeded = false;
  for (long n = 0; n < 4000 && !succeeded; n++) {
    CvPrimitiveDestroyFacets(s);
    mm_fail_after(n);
    const CtStatus status = CvPrimitiveCreateFacets(s, nullptr);
    mm_fail_after(-1);
    if (status == 0) {
      succeeded = true;
      EXPECT_NE(facets_of(s), nullptr);
      continue;
    }
    EXPECT_NE(status & CV_STATUS_FAILED, 0u) << n;
    EXPECT_EQ(facets_of(s), nullptr) << n;
    if (status == CV_STATUS_ERROR_MEMORY) ran_dry++;
    if (status == CV_STATUS_ERROR_MEMORY && fa_qsubd_status() == CV_STATUS_ERROR_MEMORY)
      split_ran_dry++;
  }
  EXPECT_TRUE(succeeded);
  EXPECT_GT(ran_dry, 0);
  EXPECT_GT(split_ran_dry, 0);
  // And the module works on afterwards.
  ASSERT_EQ(CvPrimitiveCreateFacets(s, nullptr), 0u);
  EXPECT_NE(facets_of(s), nullptr);
}

// The run's own tests refine the sphere through three flatnesses; here the
// share bits come from the primitive's flags, through the main path.
TEST_F(FacetApi, SharedSphereIsClosed) {
  world_space();
  CtPrim s = unit_sphere();
  ASSERT_EQ(CvPrimitiveSetFacetShare(s, CV_FACET_SHARE_ALL), 0u);
  refine(s, 0.01);
  ASSERT_EQ(CvPrimitiveCreateFacets(s, nullptr), 0u);
  const Joined m = join(facets_of(s), true);
  EXPECT_TRUE(m.every_edge_twice);
  EXPECT_FALSE(m.t_junction);
  EXPECT_EQ(m.vertices - m.edges + m.faces, 2);
  EXPECT_LT(m.worst_radius_error, 1e-6); // world points are floats
  // Without the share bits the seam and the poles stay open.
  ASSERT_EQ(CvPrimitiveSetFacetShare(s, CV_FACET_SHARE_NONE), 0u);
  ASSERT_EQ(CvPrimitiveCreateFacets(s, nullptr), 0u);
  EXPECT_FALSE(join(facets_of(s), false).every_edge_twice);
}

TEST_F(FacetApi, SeamSharedCylinderIsOpenOnlyAtItsRims) {
  world_space();
  CtPrim c = cylinder();
  refine(c, 0.001);
  ASSERT_EQ(CvPrimitiveSetFacetShare(c, CV_FACET_SHARE_U_SEAM), 0u);
  ASSERT_EQ(CvPrimitiveCreateFacets(c, nullptr), 0u);
  CtPrim facets = facets_of(c);
  const Joined m = join(facets, false);
  ASSERT_FALSE(m.open_edges.empty());
  double rim_length[2] = {0, 0};
  for (auto [a, b] : m.open_edges) {
    const CtFloat *p = field<CtFloat>(facets, a, CV_PROP_VERT_WORLD);
    const CtFloat *q = field<CtFloat>(facets, b, CV_PROP_VERT_WORLD);
    ASSERT_EQ(p[2], q[2]); // along a rim, never across the seam
    ASSERT_TRUE(p[2] == 0.0f || p[2] == 1.0f) << p[2];
    rim_length[p[2] == 1.0f] += std::hypot(p[0] - q[0], p[1] - q[1]);
  }
  // Each rim goes once round: a closed polygon just inside the circle.
  for (double l : rim_length) {
    EXPECT_LT(l, 2 * M_PI);
    EXPECT_GT(l, 2 * M_PI * 0.99);
  }
  // Without seam sharing the seam is open too.
  ASSERT_EQ(CvPrimitiveSetFacetShare(c, CV_FACET_SHARE_NONE), 0u);
  ASSERT_EQ(CvPrimitiveCreateFacets(c, nullptr), 0u);
  EXPECT_GT(join(facets_of(c), false).open_edges.size(), m.open_edges.size());
}

// The surface module reaches faceting through the function lookup when a
// renderer expands a surface primitive.
// The shared-vertex link of every facet vertex, or none when the facet
// primitive's contents lack links; each link must lead to a vertex at the
// same point.
std::vector<CtVert> links_of(CtPrim facets) {
  std::vector<CtVert> out;
  if (CvContentsFindOffset(CvPrimitiveGetContents(facets), CV_PROP_VERT_CONVERT) < 0) return out;
  const CtVert first = static_cast<CtVert>(prim_ptr(facets, CV_PROP_PRIM_VERTS));
  CtVert v = first;
  do {
    const CtVert link = *field<CtVert>(facets, v, CV_PROP_VERT_CONVERT);
    out.push_back(link);
    if (link) {
      const CtFloat *a = field<CtFloat>(facets, v, CV_PROP_VERT_WORLD);
      const CtFloat *b = field<CtFloat>(facets, link, CV_PROP_VERT_WORLD);
      for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(a[k], b[k]);
    }
    v = *field<CtVert>(facets, v, CV_PROP_VERT_NEXT);
  } while (v != first);
  return out;
}

TEST_F(FacetApi, ParameterBreaksAndRetainedSharingGiveVerticesSharedLinks) {
  world_space();
  ASSERT_EQ(ss_module_register(pt_module_query), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  // A roof: a 3 x 2 bi-linear mesh folded along its middle column, whose
  // constructor keeps the break u = 0.5 where the normal turns; and a flat
  // 2 x 2 patch without breaks.
  const CtDouble roof[] = {0, 0, 0, 1, 0, 1, 2, 0, 0, 0, 1, 0, 1, 1, 1, 2, 1, 0};
  const CtDouble flat[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  struct Case {
    const char *name;
    bool folded, retain;
    CtNat32 u_breaks;
    bool linked;
  } cases[] = {
      {"flat patch", false, false, 0, false},
      {"folded mesh", true, false, 1, true},
      {"flat patch, edge records retained", false, true, 0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    set_bool_control(CV_CONTROL_FACET_RETAIN_SHARE, c.retain);
    CtPrim p =
        keep(c.folded ? CvPrimitiveCreateBiLinearMesh(CV_FALSE, 3, CV_FALSE, 2, CV_FALSE, roof)
                      : CvPrimitiveCreateBiLinearPatch(CV_FALSE, flat));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(nat_prop(p, CV_PROP_PRIM_NUM_U_DISC), c.u_breaks);
    EXPECT_EQ(nat_prop(p, CV_PROP_PRIM_NUM_V_DISC), 0u);
    refine(p, 0.01);
    ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u);
    const std::vector<CtVert> links = links_of(facets_of(p));
    EXPECT_EQ(!links.empty(), c.linked);
    // Nothing joins on these open surfaces: every vertex is its own.
    for (CtVert l : links) EXPECT_NE(l, nullptr);
  }
  set_bool_control(CV_CONTROL_FACET_RETAIN_SHARE, false);
}

// Plane vertices carry a declared property from the surface's property
// function: u + 10 v.
CtStatus heat_prop(CtPointer, const CtDouble uv[2], CtPointer prop, CtPointer out) {
  static CtFloat value;
  (void)prop;
  value = static_cast<CtFloat>(uv[0] + 10 * uv[1]);
  CvDataSetGenericPtr(static_cast<CtData *>(out), &value);
  return 0;
}

TEST_F(FacetApi, VertexPropertiesBeyondTheKernelsComeFromTheSurfaceOrAreRefused) {
  world_space();
  const CtProp heat = CvVertexDeclareProperty((CtString) "facet_test_heat", CV_TYPE_FLOAT, 1);
  ASSERT_GT(heat, 1053u);
  CtProp wanted = heat;
  const CtContents contents = CvContentsUnion(CvContentsGetDefault(), 1, &wanted);
  // Without a property function the surface cannot give it.
  CtPrim bare = flat_rectangle();
  refine(bare, 0.01);
  EXPECT_EQ(CvPrimitiveCreateFacets(bare, contents), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(facets_of(bare), nullptr);
  // With one, each vertex holds the function's value at its (u, v), which
  // on this plane are its x and y.
  CvSurfaceClassSetCallBack(plane, CV_SURF_CLASS_FUNC_PROP, (CtPointer)heat_prop);
  CtPrim given = flat_rectangle();
  refine(given, 0.01);
  ASSERT_EQ(CvPrimitiveCreateFacets(given, contents), 0u);
  const CtPrim facets = facets_of(given);
  const CtVert first = static_cast<CtVert>(prim_ptr(facets, CV_PROP_PRIM_VERTS));
  CtVert v = first;
  int n = 0;
  do {
    const CtFloat *w = field<CtFloat>(facets, v, CV_PROP_VERT_WORLD);
    EXPECT_FLOAT_EQ(*field<CtFloat>(facets, v, heat), w[0] + 10 * w[1]);
    n++;
    v = *field<CtVert>(facets, v, CV_PROP_VERT_NEXT);
  } while (v != first);
  EXPECT_GE(n, 4);
}

TEST_F(FacetApi, ExpansionDrawsSurfacesAsTheirFacets) {
  world_space();
  CtPrim s = unit_sphere();
  refine(s, 0.01);
  CtPref expanded = CvPrimitiveExpand(s, nullptr, CV_EXPAND_POLYGONS);
  ASSERT_NE(expanded, nullptr);
  CtPrim facets = static_cast<CtPrim>(expanded->item);
  ASSERT_NE(facets, nullptr);
  EXPECT_EQ(CvPrimitiveGetFlags(facets) & CV_PRIM_TYPE_MASK, CV_PRIM_TYPE_MESH);
  EXPECT_NE(CvPrimitiveGetFlags(facets) & CV_PRIM_FLAG_TEMPORARY, 0u);
  EXPECT_GT(polygons_of(facets).size(), 100u);
  EXPECT_EQ(facets_of(s), nullptr); // handed to the caller
  CvPrimitiveReferenceDestroy(expanded, CV_TRUE);
}

// Refinements a caller may ask for whose facets would not fit in memory:
// each run stops at the budget with 0x40000006 and diagnostic 610 naming
// the primitive and the budget, and leaves no facets.
TEST_F(FacetApi, ARunStopsAtTheBudget) {
  cvtest::install_recorder();
  const struct {
    const char *what;
    double world_flatness; // 0: none
    CtNat32 min_level, max_level;
    bool world;
  } cases[] = {
      {"levels 14", 0, 14, 14, true},
      {"levels 20", 0, 20, 20, true},
      {"levels 255", 0, 255, 255, false},
      {"world flatness 1e-9, level 255", 1e-9, 0, 255, true},
  };
  CtData d;
  CvDataSetNat32(&d, 20000);
  ASSERT_EQ(CvControlSet(CV_CONTROL_FACET_BUDGET, &d), 0u);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    set_bool_control(CV_CONTROL_FACET_VIEW_DEPEND, !c.world);
    CtPrim s = unit_sphere();
    CtFacetRefinement r = CvFacetRefinementCreate();
    refinements.push_back(r);
    CvDataSetDouble(&d, 0.0);
    ASSERT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_IMAGE_FLATNESS, &d), 0u);
    CvDataSetDouble(&d, c.world_flatness);
    ASSERT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_WORLD_FLATNESS, &d), 0u);
    CvDataSetNat32(&d, c.min_level);
    ASSERT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_MIN_LEVEL, &d), 0u);
    CvDataSetNat32(&d, c.max_level);
    ASSERT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_MAX_LEVEL, &d), 0u);
    ASSERT_EQ(CvPrimitiveSetFacetRefinement(s, r), 0u);
    cvtest::clear_log();
    EXPECT_EQ(CvPrimitiveCreateFacets(s, nullptr), CV_STATUS_ERROR_MEMORY);
    EXPECT_EQ(facets_of(s), nullptr);
    ASSERT_EQ(cvtest::log().diagnostics.size(), 1u);
    const cvtest::Posted &p = cvtest::log().diagnostics[0];
    EXPECT_EQ(p.number, 610);
    EXPECT_EQ(p.module, CV_MODULE_FACET);
    ASSERT_EQ(p.args.size(), 2u);
    EXPECT_EQ(p.args[0].value.ptr, s);
    EXPECT_EQ(CvDataGetNat32(&p.args[1]), 20000u);
  }
  // The control keeps its value, refuses 0 and answers the default after a
  // restart.
  ASSERT_EQ(CvControlGet(CV_CONTROL_FACET_BUDGET, &d), 0u);
  EXPECT_EQ(CvDataGetNat32(&d), 20000u);
  CvDataSetNat32(&d, 0);
  EXPECT_EQ(CvControlSet(CV_CONTROL_FACET_BUDGET, &d), CV_STATUS_ERROR_ARGUMENT);
  ASSERT_EQ(CvControlGet(CV_CONTROL_FACET_BUDGET, &d), 0u);
  EXPECT_EQ(CvDataGetNat32(&d), 20000u);
}

// The default budget holds a fine sphere (world flatness 1e-4: some
// 20 000 facets). (bench_facets times a level-255 run stopping at it.)
TEST_F(FacetApi, TheDefaultBudgetHoldsFineFacets) {
  world_space();
  CtData d;
  ASSERT_EQ(CvControlGet(CV_CONTROL_FACET_BUDGET, &d), 0u);
  EXPECT_EQ(CvDataGetNat32(&d), CV_FACET_BUDGET_DEFAULT);
  CtPrim s = unit_sphere();
  refine(s, 1e-4);
  ASSERT_EQ(CvPrimitiveCreateFacets(s, nullptr), 0u);
  EXPECT_GT(polygons_of(facets_of(s)).size(), 10000u);
}

// Generator curves count against the budget too: 1e8 lines of constant u.
TEST_F(FacetApi, GeneratorsStopAtTheBudget) {
  world_space();
  CtPrim s = unit_sphere();
  refine(s, 0.01);
  CtNat32 many = 100000000;
  CtData d;
  CvDataSetGenericPtr(&d, &many);
  ASSERT_EQ(CvPrimitiveSetProperty(s, CV_PROP_PRIM_NU, &d), 0u);
  EXPECT_EQ(CvPrimitiveCreateGenerators(s, nullptr), CV_STATUS_ERROR_MEMORY);
  EXPECT_EQ(prim_ptr(s, CV_PROP_PRIM_GENERATORS), nullptr);
}

// A subdivision that only follows its levels (minimum and maximum level
// 9, no criterion) polls the interrupt as it makes vertices: interrupted
// at the third poll it stops after a few thousand of the 263 000 vertices
// it would make.
int g_evaluations = 0;
CtStatus counted_plane_point(CtPointer, const CtDouble uv[2], CtDouble p[3]) {
  ++g_evaluations;
  p[0] = uv[0], p[1] = uv[1], p[2] = uv[0] * uv[1];
  return 0;
}
CtStatus counted_plane_derivs(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble du[3],
                              CtDouble dv[3]) {
  du[0] = 1, du[1] = 0, du[2] = uv[1];
  dv[0] = 0, dv[1] = 1, dv[2] = uv[0];
  return counted_plane_point(data, uv, p);
}
TEST_F(FacetApi, ASubdivisionByLevelsPollsTheInterrupt) {
  world_space();
  CtSurfClass cls = CvSurfaceClassCreate();
  ASSERT_NE(cls, nullptr);
  CvSurfaceClassSetCallBack(cls, CV_SURF_CLASS_FUNC_POINT, (CtPointer)counted_plane_point);
  CvSurfaceClassSetCallBack(cls, CV_SURF_CLASS_FUNC_DERIVS1, (CtPointer)counted_plane_derivs);
  const double rect[4] = {0, 1, 0, 1};
  CtPrim p = keep(surface(IM_DISK, {0.0, 1.0}, rect, 0, cls));
  CtFacetRefinement r = CvFacetRefinementCreate();
  refinements.push_back(r);
  CtData d;
  CvDataSetDouble(&d, 0.0);
  ASSERT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_IMAGE_FLATNESS, &d), 0u);
  CvDataSetNat32(&d, 9);
  ASSERT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_MIN_LEVEL, &d), 0u);
  ASSERT_EQ(CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_MAX_LEVEL, &d), 0u);
  ASSERT_EQ(CvPrimitiveSetFacetRefinement(p, r), 0u);
  g_interrupt_at = 3;
  g_evaluations = 0;
  EXPECT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0x20000042u);
  EXPECT_EQ(facets_of(p), nullptr);
  EXPECT_LT(g_evaluations, 4 * 1024);
  CvPrimitiveDestroy(p);
  made.pop_back();
  CvSurfaceClassDestroy(cls);
}

} // namespace
