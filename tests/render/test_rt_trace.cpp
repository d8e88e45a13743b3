// Rays through the ray tracer: the limits on secondary rays (level and
// minimum contribution), shadow rays past surfaces that do not block,
// colour rays through transparent layers, and the ray-traced renders of
// an empty scene.
#include "rt_test_fixture.h"
#include "shading/si_compiled.h"
#include "shading/si_internal.h"
#include "shading/si_light.h"
#include "shading/st_light.h"

namespace rtest {
namespace {

// A reflectance that counts its evaluations and passes on what the
// mirrored ray sees, asking with a fixed weight.
int g_mirror_evaluations = 0;
double g_mirror_weight = 1.0;
struct TestMirror {
  SiInstanceHead head;
  CtColour *Co;
  CtPoint **Pw;
  CtVector **N;
  CtVector *unitI;
};
void test_mirror_evaluate(void *data) {
  TestMirror *d = (TestMirror *)data;
  g_mirror_evaluations++;
  CtVector r;
  si_vec_reflect(&r, d->unitI, *d->N);
  CtColour c;
  si_trace_secondary_ray(&c, *d->Pw, &r, g_mirror_weight);
  *d->Co = c;
}
const SiGlobalUse test_mirror_globals[] = {
    SI_GLOBAL_OF(TestMirror, Co, "Co"), SI_GLOBAL_OF(TestMirror, Pw, "Pw"),
    SI_GLOBAL_OF(TestMirror, N, "N"), SI_GLOBAL_OF(TestMirror, unitI, "unitI")};
const SiCompiledShader test_mirror = {"cvh_test_mirror_reflectance",
                                      "test mirror",
                                      CV_SHADER_CLASS_REFLECTANCE,
                                      sizeof(TestMirror),
                                      SI_NO_TABLE,
                                      SI_TABLE(test_mirror_globals),
                                      CV_TRUE,
                                      test_mirror_evaluate,
                                      test_mirror_evaluate,
                                      nullptr,
                                      nullptr,
                                      nullptr};
SI_COMPILED_SHADER(cvh_test_mirror_reflectance, test_mirror)

// A background that counts its evaluations: Cb = (0.2, 0.4, 0.6).
int g_sky_evaluations = 0;
struct TestSky {
  SiInstanceHead head;
  CtColour *Cb;
};
void test_sky_evaluate(void *data) {
  g_sky_evaluations++;
  *((TestSky *)data)->Cb = CtColour{0.2f, 0.4f, 0.6f};
}
const SiGlobalUse test_sky_globals[] = {SI_GLOBAL_OF(TestSky, Cb, "Cb")};
const SiCompiledShader test_sky = {"cvh_test_count_sky_background",
                                   "test count sky",
                                   CV_SHADER_CLASS_BACKGROUND,
                                   sizeof(TestSky),
                                   SI_NO_TABLE,
                                   SI_TABLE(test_sky_globals),
                                   CV_FALSE,
                                   test_sky_evaluate,
                                   test_sky_evaluate,
                                   nullptr,
                                   nullptr,
                                   nullptr};
SI_COMPILED_SHADER(cvh_test_count_sky_background, test_sky)

class RayTraceRays : public RayTrace {
 protected:
  void SetUp() override {
    RayTrace::SetUp();
    g_mirror_evaluations = 0;
    g_mirror_weight = 1.0;
    g_sky_evaluations = 0;
  }
  // An ambient light of the intensity, and the frame begun.
  static void ambient(float intensity) {
    CtShader a = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "ambient");
    CtData v;
    CvDataSetFloat(&v, intensity);
    ASSERT_EQ(CvShaderSetArg(a, "intensity", &v), 0u);
    set_lights({a});
    ASSERT_EQ(si_lights_begin_frame(3), 0u);
    CvShaderGetGlobals()->poly = nullptr;
  }
  // Two mirrors facing each other across z = 0 .. 10.
  static void mirrors() {
    cvh_test_mirror_reflectance();
    CtMaterial m = material(CtColour{1, 1, 1}, "test mirror");
    set_scene({rect_z(0, 10, 0, 10, 0, m), rect_z(0, 10, 0, 10, 10, m, true)});
  }
  static CtColour trace(double weight, CtInt32 *result) {
    RtTraceFunc fn = (RtTraceFunc)CvCallBackGet(CV_CALL_RT_TRACE);
    EXPECT_NE(fn, nullptr);
    CtPoint o{5, 5, 5};
    CtVector d{0, 0, -1};
    CtColour c{-1, -1, -1};
    *result = fn(&c, &o, &d, weight);
    return c;
  }
  static void use_sky() {
    cvh_test_count_sky_background();
    ASSERT_EQ(CvBackgroundSet(keep(CvShaderCreate(CV_SHADER_CLASS_BACKGROUND, "test count sky"))),
              0u);
  }
};

TEST_F(RayTraceRays, TheSeventeenthNestedReflectionAnswersTheAmbientColour) {
  mirrors();
  ambient(0.25f);
  CtInt32 result = 0;
  CtColour c = trace(1.0, &result);
  EXPECT_EQ(result, 1);
  // Rays at depths 1 to 16 are traced and shaded; the next is not.
  EXPECT_EQ(g_mirror_evaluations, 16);
  EXPECT_FLOAT_EQ(c.red, 0.25f);
  EXPECT_FLOAT_EQ(c.blue, 0.25f);
  EXPECT_EQ(rt_state->depth, 0u);

  g_mirror_evaluations = 0;
  set_nat_control(CV_CONTROL_RAYTRACE_LEVEL, 3);
  trace(1.0, &result);
  EXPECT_EQ(g_mirror_evaluations, 3);
  set_nat_control(CV_CONTROL_RAYTRACE_LEVEL, 0);
  c = trace(1.0, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_mirror_evaluations, 3);
  EXPECT_FLOAT_EQ(c.green, 0.25f);
}

TEST_F(RayTraceRays, ARayNoHeavierThanTheMinimumContributionIsNotTraced) {
  mirrors();
  ambient(0.5f);
  CtInt32 result = 1;
  CtColour c = trace(0.05, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_mirror_evaluations, 0);
  EXPECT_FLOAT_EQ(c.red, 0.5f);

  // Weights multiply down the chain: 0.7, then 0.49 at the second.
  set_float_control(CV_CONTROL_MIN_PIXEL_CONTRIB, 0.5f);
  g_mirror_weight = 0.7;
  trace(0.7, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(g_mirror_evaluations, 1);
  EXPECT_FLOAT_EQ(rt_state->weight, 1.0f);
}

TEST_F(RayTraceRays, AShadowRayOnlySeesWhatLiesBetweenThePointAndTheLight) {
  // A surface facing the point does not block; beyond it, at 15, a
  // two-sided blocker lies behind a light 10 away.
  CtPrim facing = rect_z(0, 10, 0, 10, 5, nullptr, true);
  CtPrim beyond = rect_z(0, 10, 0, 10, 15, nullptr);
  ASSERT_EQ(CvPrimitiveSetSidedness(beyond, CV_TRUE), 0u);
  set_scene({facing, beyond});
  RtShadowFunc shadow = (RtShadowFunc)CvCallBackGet(CV_CALL_RT_SHADOW);
  ASSERT_NE(shadow, nullptr);
  CtPoint p{5, 5, 0};
  CtVector up{0, 0, 1};
  EXPECT_EQ(shadow(&p, &up, 0.0, 10.0, nullptr), 0.0f);
  EXPECT_EQ(shadow(&p, &up, 0.0, 20.0, nullptr), 1.0f);
  // The back of a one-sided surface blocks; a surface that casts no
  // shadows never does.
  CvRayTraceTerminate();
  CtPrim back = rect_z(0, 10, 0, 10, 5, nullptr);
  set_scene({back});
  EXPECT_EQ(shadow(&p, &up, 0.0, 10.0, nullptr), 1.0f);
  CvRayTraceTerminate();
  ASSERT_EQ(CvPrimitiveSetShadowCast(back, CV_FALSE), 0u);
  EXPECT_EQ(shadow(&p, &up, 0.0, 10.0, nullptr), 0.0f);
  EXPECT_TRUE(rt_state->backface_test);
}

TEST_F(RayTraceRays, AStackOfTransparentLayersIsFollowedNoDeeperThanTheLevel) {
  // Forty clear layers facing the ray, each adding its own colour 0.1.
  std::vector<CtPrim> layers;
  for (int k = 1; k <= 40; k++) {
    CtMaterial m = material(CtColour{0.1f, 0.1f, 0.1f}, "constant");
    ASSERT_EQ(CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_TRANSPARENCY, "plain"), 0u);
    CtColour clear{0, 0, 0};
    CtData v;
    CvDataSetColour(&v, &clear);
    ASSERT_EQ(CvShaderSetArg(CvMaterialGetShader(m, CV_SHADER_CLASS_TRANSPARENCY), "colour", &v),
              0u);
    layers.push_back(rect_z(0, 10, 0, 10, (float)k, m, true));
  }
  set_scene(layers);
  ambient(0.0f);
  CtPoint o{5, 5, 0};
  CtVector d{0, 0, 1};
  CtColour c;
  ASSERT_EQ(CvRayTraceInitialise(), 0u);
  CtInt64 rays = rt_state->rays;
  EXPECT_EQ(rt_trace_ray_colour(&c, &o, &d, 0.001, 1e20, nullptr), 1);
  // The first hit and sixteen passes through: seventeen layers.
  EXPECT_EQ(rt_state->rays - rays, 17);
  EXPECT_NEAR(c.red, 1.7f, 1e-5);
  EXPECT_EQ(rt_state->depth, 0u);
}

TEST_F(RayTraceRays, ATransparentShadowRayPassesNoMoreLayersThanTheLevel) {
  // Clear two-sided layers between a floor point and a point light above.
  auto layers = [](int n) {
    std::vector<CtPrim> prims;
    for (int k = 1; k <= n; k++) {
      CtMaterial m = material(CtColour{1, 1, 1}, "constant");
      EXPECT_EQ(CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_TRANSPARENCY, "plain"), 0u);
      CtColour clear{0, 0, 0};
      CtData v;
      CvDataSetColour(&v, &clear);
      EXPECT_EQ(CvShaderSetArg(CvMaterialGetShader(m, CV_SHADER_CLASS_TRANSPARENCY), "colour", &v),
                0u);
      CtPrim p = rect_z(0, 10, 0, 10, (float)k, m);
      EXPECT_EQ(CvPrimitiveSetSidedness(p, CV_TRUE), 0u);
      prims.push_back(p);
    }
    set_scene(prims);
  };
  CtData bits;
  CvDataSetBitfield(&bits, 0x1);
  ASSERT_EQ(CvControlSet(CV_CONTROL_TRANSPARENT_SHADOW, &bits), 0u);
  CtShader point = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "point");
  CtData v;
  CtPoint at{5, 5, 100};
  CvDataSetPoint(&v, &at);
  ASSERT_EQ(CvShaderSetArg(point, "location", &v), 0u);
  CvDataSetBoolean(&v, CV_TRUE);
  ASSERT_EQ(CvShaderSetArg(point, "shadows", &v), 0u);
  CvDataSetInt32(&v, 0);
  ASSERT_EQ(CvShaderSetArg(point, "shadow resolution", &v), 0u);
  set_lights({point});
  const CtPoint p{5, 5, 0};
  const CtVector up{0, 0, 1};
  for (int n : {5, 40}) {
    CvRayTraceTerminate();
    layers(n);
    ASSERT_EQ(si_lights_begin_frame(3), 0u);
    StLightData *light = st_light_data(point);
    ASSERT_EQ(light->active_shadow, si_shadow_ray_transparent);
    light->distance = 100;
    CvShaderGetGlobals()->poly = nullptr;
    CtInt64 rays = rt_state->rays;
    CtFloat blocked = light->active_shadow(&p, &up, &up, light);
    // Each pass costs two rays: the one that meets a layer and one that
    // finds no nearer layer short of it.
    if (n == 5) {
      // Through all five, then clear.
      EXPECT_EQ(blocked, 0.0f);
      EXPECT_EQ(rt_state->rays - rays, 2 * 5 + 1);
    } else {
      // Sixteen passes; the seventeenth layer is taken as it blocks.
      EXPECT_EQ(blocked, 1.0f);
      EXPECT_EQ(rt_state->rays - rays, 2 * 16 + 1);
    }
    si_lights_end_frame();
  }
}

TEST_F(RayTraceRays, AnEmptySceneCostsOneRayPerPixelCornerAndShowsTheBackground) {
  set_view(8, 6);
  use_sky();
  ASSERT_EQ(render(CV_EXECUTE_REN_RTFULL), 0u);
  EXPECT_EQ(g_sky_evaluations, 9 * 7);
  ASSERT_EQ(recorded().rows8.size(), 6u);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 8; x++)
      EXPECT_EQ(pixel8(x, y), (std::vector<CtNat8>{51, 102, 153})) << x << "," << y;
  EXPECT_EQ(recorded().begins.size(), 1u);
  EXPECT_EQ(recorded().ends, 1);

  g_sky_evaluations = 0;
  ASSERT_EQ(render(CV_EXECUTE_REN_RTPREVIEW), 0u);
  EXPECT_EQ(g_sky_evaluations, 8 * 6);
}

TEST_F(RayTraceRays, OversampledRendersAverageInTheOutputType) {
  set_view(4, 3);
  use_sky();
  CtData d;
  CvDataSetEnum(&d, CV_OUTPUT_RGB_FLOAT);
  ASSERT_EQ(CvControlSet(CV_CONTROL_SCAN_OUTPUT, &d), 0u);
  set_nat_control(CV_CONTROL_SCAN_IMAGE_SCALE, 2);
  ASSERT_EQ(render(CV_EXECUTE_REN_RTPREVIEW), 0u);
  EXPECT_EQ(g_sky_evaluations, 8 * 6);
  ASSERT_EQ(recorded().begins.size(), 1u);
  EXPECT_EQ(recorded().begins[0], (std::vector<CtInt32>{0, 3, 0, 2}));
  ASSERT_EQ(recorded().rows_float.size(), 3u);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++) {
      const float *p = pixelf(x, y);
      ASSERT_NE(p, nullptr);
      EXPECT_FLOAT_EQ(p[0], 0.2f);
      EXPECT_FLOAT_EQ(p[2], 0.6f);
    }
}

TEST_F(RayTraceRays, AnInterruptBeforeTheFirstRowEndsTheRenderWithNoRows) {
  set_view(4, 3);
  recorded().interrupt_at = 1;
  EXPECT_EQ(render(CV_EXECUTE_REN_RTFULL), CV_STATUS_INTERRUPTED);
  EXPECT_EQ(recorded().begins.size(), 1u);
  EXPECT_EQ(recorded().ends, 1);
  EXPECT_TRUE(recorded().row_order.empty());
}

} // namespace
} // namespace rtest
