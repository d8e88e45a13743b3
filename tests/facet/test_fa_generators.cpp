// Generator curves: which iso-lines a surface gets for its NU and NV in
// open and closed directions, its trim curves among them, and the
// generators property's life.
#include <cmath>
#include <map>
#include <set>

#include "core/mm_alloc.h"
#include "core/ss_modules.h"
#include "cv_patch.h"
#include "facet_fixture.h"
#include "fa_generators.h"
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
  CtPrim p = cylinder();
  ASSERT_EQ(CvPrimitiveCreateGenerators(p, nullptr), 0u);
  CtPrim old = generators_of(p);
  for (long n = 0; n < 300; n += 3) {
    mm_fail_after(n);
    CtStatus status = CvPrimitiveCreateGenerators(p, nullptr);
    mm_fail_after(-1);
    if (!status) break;
    EXPECT_TRUE(status & CV_STATUS_FAILED) << n;
    EXPECT_EQ(generators_of(p), old) << n;
  }
}

} // namespace
