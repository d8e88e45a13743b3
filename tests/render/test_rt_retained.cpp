// The ray tracer's expansions during a frame: a sphere's polygons are kept
// for the frame (protected, and retained on the sphere), so that another
// expansion of the sphere answers the polygons that are traced and giving
// that answer back frees none of them; the release hands the sphere back
// as it was and frees every polygon made for it, interrupted or not.
#include <vector>

#include "core/mm_alloc.h"
#include "rt_test_fixture.h"

namespace rtest {
namespace {

class RayTraceRetained : public RayTrace {
 protected:
  void SetUp() override {
    RayTrace::SetUp();
    // The modules that make a sphere and turn it into facets.
    for (CtEntryQuery q :
         {go_module_query, fa_module_query, sf_module_query, im_module_query, pt_module_query})
      ASSERT_EQ(ss_module_register(q), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    posted().clear();
  }
  void TearDown() override {
    CvPrimitiveListSet(nullptr);
    for (CtPrim p : spheres_) CvPrimitiveDestroy(p);
    spheres_.clear();
    RayTrace::TearDown();
  }
  std::vector<CtPrim> spheres_;

  // A unit sphere about (x, y, 0).
  CtPrim sphere(double x, double y) {
    const CtDouble centre[3] = {x, y, 0};
    CtPrim s = CvPrimitiveCreateSphere(centre, 1.0);
    EXPECT_NE(s, nullptr);
    if (s) spheres_.push_back(s);
    return s;
  }
  // The primitive a ray straight down -z at (x, y) hits first, or null.
  static CtPrim hit_down(float x, float y) {
    CtPoint o{x, y, 5};
    CtVector d{0, 0, -1};
    CtPoly poly = CvRayTraceVisibility(&o, &d, 0, 10, nullptr);
    CtData p;
    if (!poly || CvPolygonGetProperty(nullptr, poly, CV_PROP_POLY_PRIM, &p) || !p.value.ptr)
      return nullptr;
    return *(CtPrim *)p.value.ptr;
  }
  static std::vector<CtPrim> named(CtPref ring) {
    std::vector<CtPrim> out;
    if (!ring) return out;
    CtPref node = ring;
    do {
      node = CvGenericReferenceGetNext(node);
      out.push_back((CtPrim)CvGenericReferenceGetItem(node));
    } while (node != ring);
    return out;
  }
  static CtPref retained(CtPrim prim) {
    CtData d;
    if (CvPrimitiveGetProperty(prim, CV_PROP_PRIM_RETAINED, &d) || !d.value.ptr) return nullptr;
    return *(CtPref *)d.value.ptr;
  }
};

// Traced and released: the sphere carries neither the retained flag nor a
// retained list, and every heap block of the frame went back (the second
// round, after a first one made whatever the kernel keeps for good).
TEST_F(RayTraceRetained, ReleaseHandsTheSphereBackAndFreesItsPolygons) {
  CtPrim s = sphere(0, 0);
  set_scene({s});
  const CtPrimFlag before = CvPrimitiveGetFlags(s);
  for (int round = 0; round < 2; round++) {
    const size_t blocks = mm_blocks_in_use();
    ASSERT_EQ(CvRayTraceInitialise(), 0u);
    // The ray meets the sphere's top through one of its polygons.
    CtPrim facets = hit_down(0.1f, 0.1f);
    ASSERT_NE(facets, nullptr);
    EXPECT_NE(facets, s);
    EXPECT_EQ(CvPrimitiveGetFlags(facets) & (CV_PRIM_FLAG_TEMPORARY | CV_PRIM_FLAG_PROTECTED),
              CV_PRIM_FLAG_PROTECTED);
    EXPECT_NE(CvPrimitiveGetFlags(s) & CV_PRIM_FLAG_RETAINED, 0u);
    EXPECT_EQ(named(retained(s)), std::vector<CtPrim>{facets});
    EXPECT_GT(mm_blocks_in_use(), blocks);
    ASSERT_EQ(CvRayTraceTerminate(), 0u);
    EXPECT_EQ(CvPrimitiveGetFlags(s), before) << round;
    EXPECT_EQ(retained(s), nullptr) << round;
    if (round == 1) {
      EXPECT_EQ(mm_blocks_in_use(), blocks);
    }
  }
  EXPECT_TRUE(posted().empty());
}

// A second expansion of the sphere during the frame, as a renderer makes
// it, answers the very primitive the rays hit; giving the answer back the
// way renderers do, or destroying it outright, frees nothing: the same ray
// hits the same polygons afterwards.
TEST_F(RayTraceRetained, AnotherExpansionDuringTheFrameSharesTheTracedPolygons) {
  CtPrim s = sphere(0, 0);
  set_scene({s});
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  CtPrim facets = hit_down(0.1f, 0.1f);
  ASSERT_NE(facets, nullptr);
  CtPoint o{0.1f, 0.1f, 5};
  CtVector d{0, 0, -1};
  CtPoly poly = CvRayTraceVisibility(&o, &d, 0, 10, nullptr);

  CtPref answer = CvPrimitiveExpand(s, nullptr, CV_EXPAND_POLYGONS);
  EXPECT_EQ(named(answer), std::vector<CtPrim>{facets});
  EXPECT_EQ(CvPrimitiveReferenceRelease(answer), 0u);
  CtPref again = CvPrimitiveExpand(s, nullptr, CV_EXPAND_POLYGONS);
  ASSERT_EQ(named(again), std::vector<CtPrim>{facets});
  // A renderer that destroys its results outright is refused too.
  posted().clear();
  CvPrimitiveReferenceDestroy(again, CV_TRUE);
  ASSERT_EQ(posted().size(), 1u);
  EXPECT_EQ(posted()[0].number, 483);

  EXPECT_EQ(CvRayTraceVisibility(&o, &d, 0, 10, nullptr), poly);
  EXPECT_EQ(hit_down(0.1f, 0.1f), facets);
  EXPECT_EQ(CvPrimitiveGetFlags(facets) & CV_PRIM_FLAG_PROTECTED, CV_PRIM_FLAG_PROTECTED);
  ASSERT_EQ(CvRayTraceTerminate(), 0u);
  // Once released, the sphere expands afresh into a temporary of its own.
  CtPref fresh = CvPrimitiveExpand(s, nullptr, CV_EXPAND_POLYGONS);
  ASSERT_EQ(named(fresh).size(), 1u);
  EXPECT_NE(CvPrimitiveGetFlags(named(fresh)[0]) & CV_PRIM_FLAG_TEMPORARY, 0u);
  EXPECT_EQ(CvPrimitiveReferenceRelease(fresh), 0u);
}

// Interrupted while the scene is collected (the driver's interrupt check
// answers at its first call, the one after the first primitive, a square
// moved by a transform): the initialise answers 64, the sphere after it is
// not expanded, and what was kept for the square is released again.
TEST_F(RayTraceRetained, AnInterruptedCollectionReleasesEverything) {
  CtPrim a = rect_z(-1, 1, -1, 1, 0, nullptr);
  CtTransform t = CvTransformCreate();
  const CtDoubleVector offset = {3, 0, 0};
  ASSERT_EQ(CvTransformTranslate(t, &offset), 0u);
  ASSERT_EQ(CvPrimitiveSetTransform(a, t), 0u);
  CtPrim b = sphere(0, 0);
  set_scene({a, b});
  // A first frame, so that what the kernel keeps for good is made; the
  // square's copy is traced where the transform puts it.
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  CtPrim copy = hit_down(3.5f, 0.5f);
  EXPECT_NE(copy, a);
  EXPECT_EQ(named(retained(a)), std::vector<CtPrim>{copy});
  ASSERT_EQ(CvRayTraceTerminate(), 0u);
  const CtPrimFlag flags_a = CvPrimitiveGetFlags(a), flags_b = CvPrimitiveGetFlags(b);
  const size_t blocks = mm_blocks_in_use();
  recorded().checks = 0;
  recorded().interrupt_at = 1;
  EXPECT_EQ(CvRayTraceInitialise(), CV_STATUS_INTERRUPTED);
  EXPECT_EQ(recorded().checks, 1);
  EXPECT_FALSE(rt_state->initialised);
  EXPECT_EQ(rt_state->scene, nullptr);
  for (CtPrim p : {a, b}) EXPECT_EQ(retained(p), nullptr);
  EXPECT_EQ(CvPrimitiveGetFlags(a), flags_a);
  EXPECT_EQ(CvPrimitiveGetFlags(b), flags_b);
  EXPECT_EQ(mm_blocks_in_use(), blocks);
}

} // namespace
} // namespace rtest
