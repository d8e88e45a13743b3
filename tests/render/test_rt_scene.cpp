// The ray tracer's scene collection: primitives that are not polygons are
// expanded, with view-dependent faceting turned off meanwhile when the
// faceting module runs, and skipped without a word when it does not.
#include <cmath>
#include <limits>
#include <vector>

#include "core/ss_diagn.h"
#include "core/ss_query.h"
#include "core/pg_services.h"
#include "facet_stand_in.h"
#include "rt_test_fixture.h"
#include "shading/si_internal.h"

namespace rtest {
namespace {

class RayTraceScene : public RayTrace {
 protected:
  void SetUp() override {
    RayTrace::SetUp();
    facetstandin::reset();
  }
  static CtPrim procedural() {
    CtPrim prim = facetstandin::procedural();
    EXPECT_NE(prim, nullptr);
    return prim;
  }
};

TEST_F(RayTraceScene, ViewDependentFacetingIsOffWhileTheSceneIsExpanded) {
  ASSERT_EQ(ss_module_register(facetstandin::query), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  set_scene({procedural()});
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  EXPECT_EQ(facetstandin::state().seen_while_expanding, std::vector<CtBoolean>{CV_FALSE});
  EXPECT_EQ(facetstandin::state().sets, (std::vector<CtBoolean>{CV_FALSE, CV_TRUE}));
  // The expansion's triangle is what is traced.
  EXPECT_EQ(rt_state->poly_count, 1u);
  EXPECT_EQ(CvRayTraceTerminate(), 0u);

  // Off already: left alone.
  facetstandin::state().view_depend = CV_FALSE;
  facetstandin::state().sets.clear();
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  EXPECT_TRUE(facetstandin::state().sets.empty());
}

TEST_F(RayTraceScene, WithoutTheFacetingModuleTheCollectionSaysNothing) {
  set_scene({procedural()});
  posted().clear();
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  // Nothing about the faceting controls, nothing from the ray tracer.
  for (const Posted &p : posted()) {
    EXPECT_NE(p.number, 204);
    EXPECT_NE(p.module, CV_MODULE_RAY);
  }
  EXPECT_TRUE(facetstandin::state().sets.empty());
  EXPECT_EQ(rt_state->poly_count, 1u);
  // A second initialise is a no-op, a terminate without one too.
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  EXPECT_EQ(CvRayTraceTerminate(), 0u);
  EXPECT_EQ(CvRayTraceTerminate(), 0u);
}

TEST_F(RayTraceScene, WithRayTracingDisabledNothingIsCollectedOrHit) {
  set_scene({procedural()});
  CtData off;
  CvDataSetBoolean(&off, CV_FALSE);
  ASSERT_EQ(CvControlSet(CV_CONTROL_RAYTRACE_ENABLE, &off), 0u);
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  EXPECT_FALSE(rt_state->initialised);
  CtPoint o{0.2f, 0.2f, 5};
  CtVector d{0, 0, -1};
  EXPECT_EQ(CvRayTraceVisibility(&o, &d, 0, 10, nullptr), nullptr);
  // Its entry points cannot be set; an unknown one is refused.
  CtFunction fn = nullptr;
  EXPECT_EQ(CvCallBackSet(CV_CALL_RT_TRACE, fn), CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(CvCallBackGet(0x70008u), nullptr);
}

} // namespace
} // namespace rtest

namespace rtest {
namespace {

// The ray tracer's and the shadows' messages read well from the shipped
// messages file: posted with the arguments the code passes, every
// directive fits.
TEST_F(RayTraceScene, MessagesFitTheShippedTexts) {
  const char *dir = getenv("CV_DIR");
  ASSERT_NE(dir, nullptr);
  FILE *messages = fopen((std::string(dir) + "/messages/english/diagnos").c_str(), "r");
  ASSERT_NE(messages, nullptr);
  FILE *out = tmpfile();
  ASSERT_NE(out, nullptr);
  CtData v;
  CvDataSetGenericPtr(&v, messages);
  ASSERT_EQ(CvControlSet(CV_CONTROL_MESSAGES_FILE, &v), 0u);
  CvDataSetGenericPtr(&v, out);
  ASSERT_EQ(CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &v), 0u);
  ASSERT_EQ(CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)ss_diag_format), 0u);
  CvDataSetNat32(&v, CV_SEVERITY_MASK);
  ASSERT_EQ(CvControlSet(CV_CONTROL_DIAGNOSTIC_FILTER, &v), 0u);
  struct {
    CtInt32 number;
    int nats; // the others take one light number
  } posts[] = {{528, 2}, {531, 1}, {552, 2}, {454, 0}, {455, 0}, {456, 0}};
  for (const auto &p : posts) {
    ss_diag_begin(CV_SEVERITY_WARNING, p.number, p.nats ? CV_MODULE_RAY : CV_MODULE_SHADER);
    if (p.nats == 0) ss_diag_arg_int(2);
    for (int k = 0; k < p.nats; k++) ss_diag_arg_nat(30 + k);
    ss_diag_post();
  }
  fflush(out);
  rewind(out);
  std::string text;
  char buf[256];
  while (fgets(buf, sizeof buf, out)) text += buf;
  CvDataSetGenericPtr(&v, nullptr);
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &v);
  CvControlSet(CV_CONTROL_MESSAGES_FILE, &v);
  fclose(out);
  fclose(messages);
  for (const char *words :
       {"backdrop polygons", "built again", "Octree depth 30 refused", "Making the shadow maps",
        "Shadow maps of light", "No memory for the shadow"})
    EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
  EXPECT_EQ(text.find('?'), std::string::npos) << text;
}

} // namespace
} // namespace rtest

namespace rtest {
namespace {

// The four vertices and weights that interpolate a ray's hit point in the
// square [0, 10]^2 at z = 0 (projected along z: u = x, v = y): the line
// x = P.x crosses the bottom edge below the point and the top edge above.
TEST_F(RayTraceScene, HitPointWeightsInterpolateBetweenTheCrossedEdges) {
  CtPrim square = rect_z(0, 10, 0, 10, 0, nullptr);
  CtData d;
  ASSERT_EQ(CvPrimitiveGetProperty(square, CV_PROP_PRIM_POLYS, &d), 0u);
  CtPoly poly = *(CtPoly *)d.value.ptr;
  CtInt32 world = CvContentsFindOffset(CvPrimitiveGetContents(square), CV_PROP_VERT_WORLD);
  auto at = [world](CtVert v) { return *(const CtPoint *)((const unsigned char *)v + world); };
  const CtVector n{0, 0, 1};
  struct Case {
    CtPoint p;
    float w[4];         // lower start, lower end, upper start, upper end
    float corner[4][2]; // x, y of the four vertices, in that order
  } cases[] = {
      {{5, 5, 0}, {0.25f, 0.25f, 0.25f, 0.25f}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      // On the right edge: all weight on the edge's two ends, 0.6 below.
      {{10, 4, 0}, {0, 0.6f, 0.4f, 0}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
  };
  for (const Case &c : cases) {
    CtFloat w[4];
    CtVert refs[4];
    si_hit_vertex_weights(square, poly, &n, &c.p, w, refs);
    float sum = 0;
    for (int k = 0; k < 4; k++) {
      ASSERT_NE(refs[k], nullptr);
      EXPECT_NEAR(w[k], c.w[k], 1e-6) << k;
      EXPECT_EQ(at(refs[k]).x, c.corner[k][0]) << k;
      EXPECT_EQ(at(refs[k]).y, c.corner[k][1]) << k;
      sum += w[k];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6);
  }
}

// A polygon with a NaN or infinite corner is left out of the traced scene:
// the picture is the one the scene makes without it, whichever coordinate
// of whichever corner is bad.
TEST_F(RayTraceScene, APolygonWithANonFiniteCornerIsLeftOut) {
  set_view(32, 24);
  CtMaterial white = material(CtColour{1, 1, 1}, "constant");
  CtMaterial green = material(CtColour{0, 1, 0}, "constant");
  set_scene({rect_z(0, 32, 0, 24, 0, white)});
  ASSERT_EQ(render(CV_EXECUTE_REN_RTPREVIEW), 0u);
  const auto floor_only = recorded().rows8;
  ASSERT_FALSE(floor_only.empty());
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY})
    for (int k = 0; k < 9; k++) {
      SCOPED_TRACE(std::to_string(bad) + " coordinate " + std::to_string(k));
      V3 corners[3] = {{4, 4, 1}, {28, 4, 1}, {4, 20, 1}};
      (&corners[k / 3].x)[k % 3] = bad;
      set_scene({rect_z(0, 32, 0, 24, 0, white), polygon(corners, 3, green)});
      recorded().rows8.clear();
      ASSERT_EQ(render(CV_EXECUTE_REN_RTPREVIEW), 0u);
      EXPECT_EQ(recorded().rows8, floor_only);
    }
}

} // namespace
} // namespace rtest
