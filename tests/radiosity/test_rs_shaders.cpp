// The radiosity shaders evaluated at a point, without lights and with a
// white point light, against hand-worked colours.
#include <cmath>

#include "radiosity_fixture.h"
#include "si_internal.h"
#include "si_light.h"

namespace radtest {
namespace {

class Shaders : public RadiosityTest {
 protected:
  void SetUp() override {
    RadiosityTest::SetUp();
    CvLightListSet(nullptr);
    si_lights_begin_frame(3);
    load_point();
  }
  // The point shaded: the origin, normal +z, eye direction (0, -0.6, -0.8).
  static void load_point() {
    CtShaderGlobals g = CvShaderGetGlobals();
    g->N_storage = {0, 0, 1};
    g->N = &g->N_storage;
    g->Ng = {0, 0, 1};
    g->Pw_storage = {0, 0, 0};
    g->Pw = &g->Pw_storage;
    g->unitI = {0, -0.6f, -0.8f};
  }
  void TearDown() override {
    for (CtShader s : made) CvShaderDestroy(s);
    made.clear();
    RadiosityTest::TearDown();
  }
  CtShader make(const char *name, const char *arg = nullptr, float value = 0) {
    CtShader s = CvShaderCreate(CV_SHADER_CLASS_REFLECTANCE, name);
    EXPECT_NE(s, nullptr) << name;
    made.push_back(s);
    if (arg) {
      CtData d;
      CvDataSetFloat(&d, value);
      EXPECT_EQ(CvShaderSetArg(s, arg, &d), 0u);
    }
    CvShaderReset(s);
    return s;
  }
  // Co after shading a surface of colour cs whose input colour is ci.
  CtColour shade(CtShader s, CtColour ci, CtColour cs) {
    CtShaderGlobals g = CvShaderGetGlobals();
    input = ci;
    g->Ci = &input;
    g->Co = cs;
    si_shader_evaluate(s);
    return g->Co;
  }
  CtColour input{};
  std::vector<CtShader> made;
};

TEST_F(Shaders, RadiosityTintsTheInputPlusAmbient) {
  CtShader s = make("radiosity");
  CtColour black = shade(s, {0, 0, 0}, {1, 0.5f, 0.25f});
  EXPECT_EQ(black.red, 0.0f);
  EXPECT_EQ(black.green, 0.0f);
  EXPECT_EQ(black.blue, 0.0f);
  CtColour ambient{0.1f, 0.2f, 0.3f};
  CtData d;
  CvDataSetColour(&d, &ambient);
  ASSERT_EQ(CvShaderSetArg(s, "ambient", &d), 0u);
  CtColour c = shade(s, {0.5f, 0.5f, 0.5f}, {1, 0.5f, 0.25f});
  EXPECT_FLOAT_EQ(c.red, 0.6f);
  EXPECT_FLOAT_EQ(c.green, 0.35f);
  EXPECT_FLOAT_EQ(c.blue, 0.2f);
}

TEST_F(Shaders, PlasticIntegerPowers) {
  const struct {
    float roughness;
    CtInt32 power;
  } cases[] = {{0.2f, 5}, {0.3f, 0}, {0.33f, 0}, {0.2503f, 4}, {0.0f, 1000}};
  for (const auto &c : cases) {
    CtShader s = make("radiosity plastic", "roughness", c.roughness);
    CvShaderGetGlobals()->specular_power = -1;
    // No light: ambient factor 1 times the input, tinted.
    CtColour out = shade(s, {0.5f, 0.5f, 0.5f}, {1, 0.5f, 0.25f});
    EXPECT_EQ(CvShaderGetGlobals()->specular_power, c.power) << c.roughness;
    EXPECT_FLOAT_EQ(out.red, 0.5f);
    EXPECT_FLOAT_EQ(out.blue, 0.125f);
  }
}

TEST_F(Shaders, MirrorWithoutItsMirrorTerm) {
  CtShader s = make("radiosity mirror", "mirror factor", 0);
  CtColour c = shade(s, {2, 2, 2}, {1, 0.5f, 0.25f});
  EXPECT_FLOAT_EQ(c.red, 0.2f);
  EXPECT_FLOAT_EQ(c.green, 0.1f);
  EXPECT_FLOAT_EQ(c.blue, 0.05f);
}

// A white point light at (0, 3, 4) over the point at the origin (normal +z,
// eye direction (0, -0.6, -0.8)): the diffuse sum N.L / d = 4 / 5 = 0.8, and
// the half vector of light and eye, (0, 0.6, 0.8), meets the normal at
// cosine 0.8.
class LitShaders : public Shaders {
 protected:
  void SetUp() override {
    Shaders::SetUp();
    CtShader lamp = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "point");
    ASSERT_NE(lamp, nullptr);
    CtData d;
    const CtPoint at{0, 3, 4};
    CvDataSetPoint(&d, &at);
    ASSERT_EQ(CvShaderSetArg(lamp, "location", &d), 0u);
    lights = CvShaderListCreate(1, &lamp);
    ASSERT_EQ(CvLightListSet(lights), 0u);
    ASSERT_EQ(si_lights_begin_frame(3), 0u);
    // The frame's start resets the eye direction: the point is loaded again.
    load_point();
    CtShaderGlobals g = CvShaderGetGlobals();
    g->reverse = 0;
    g->receives_shadows = 1;
  }
  void TearDown() override {
    CvLightListSet(nullptr);
    CvShaderReferenceDestroy(lights, CV_TRUE);
    Shaders::TearDown();
  }
  CtSref lights = nullptr;
};

TEST_F(LitShaders, PlasticAddsItsHighlightAtTheIntegerPower) {
  // Roughness 0.5: power 2, highlight 0.8^2 = 0.64. Co = (1 Ci + 0.75 D) Cs
  // + 0.5 x specular colour x 0.64, with Ci 0.5 and D 0.8.
  const struct {
    CtColour specular;
    CtColour expect;
  } cases[] = {
      {{1, 1, 1}, {1.1f + 0.32f, 0.55f + 0.32f, 0.275f + 0.32f}},
      {{1, 0, 0.5f}, {1.1f + 0.32f, 0.55f, 0.275f + 0.16f}},
  };
  for (const auto &c : cases) {
    CtShader s = make("radiosity plastic", "roughness", 0.5f);
    CtData d;
    CvDataSetColour(&d, &c.specular);
    ASSERT_EQ(CvShaderSetArg(s, "specular colour", &d), 0u);
    CvShaderReset(s);
    const CtColour out = shade(s, {0.5f, 0.5f, 0.5f}, {1, 0.5f, 0.25f});
    EXPECT_NEAR(out.red, c.expect.red, 1e-5);
    EXPECT_NEAR(out.green, c.expect.green, 1e-5);
    EXPECT_NEAR(out.blue, c.expect.blue, 1e-5);
  }
}

// What the mirror's secondary ray was asked, and the colour it answers.
struct TracedRay {
  int calls = 0;
  CtPoint origin{};
  CtVector direction{};
  CtDouble weight = 0;
};
TracedRay g_ray;

CtInt32 trace_stand_in(CtColour *out, const CtPoint *origin, const CtVector *direction,
                       CtDouble weight) {
  g_ray.calls++;
  g_ray.origin = *origin;
  g_ray.direction = *direction;
  g_ray.weight = weight;
  *out = {0.25f, 0.5f, 1};
  return 1;
}

TEST_F(LitShaders, MirrorAddsItsHighlightAndTheReflectedRay) {
  const CtFunction kept = si_state->rt_trace;
  si_state->rt_trace = reinterpret_cast<CtFunction>(&trace_stand_in);
  g_ray = {};
  CtShader s = make("radiosity mirror");
  const CtColour out = shade(s, {0.5f, 0.5f, 0.5f}, {1, 0.5f, 0.25f});
  si_state->rt_trace = kept;
  // (0.1 Ci + 0.1 D) Cs + 0.8 x 0.8^16 (roughness 0.0625) + 0.8 T, with the
  // ray along the eye direction reflected about the normal, (0, -0.6, 0.8),
  // from the point, of weight 0.8, answering T = (0.25, 0.5, 1).
  const double k = 0.1 * 0.5 + 0.1 * 0.8, h = 0.8 * std::pow(0.8, 16);
  EXPECT_NEAR(out.red, k * 1 + h + 0.8 * 0.25, 1e-5);
  EXPECT_NEAR(out.green, k * 0.5 + h + 0.8 * 0.5, 1e-5);
  EXPECT_NEAR(out.blue, k * 0.25 + h + 0.8 * 1, 1e-5);
  ASSERT_EQ(g_ray.calls, 1);
  EXPECT_FLOAT_EQ(g_ray.origin.x, 0);
  EXPECT_FLOAT_EQ(g_ray.origin.z, 0);
  EXPECT_NEAR(g_ray.direction.x, 0, 1e-6);
  EXPECT_NEAR(g_ray.direction.y, -0.6, 1e-6);
  EXPECT_NEAR(g_ray.direction.z, 0.8, 1e-6);
  EXPECT_NEAR(g_ray.weight, 0.8, 1e-6);
  // Without its mirror term no ray is traced.
  g_ray = {};
  si_state->rt_trace = reinterpret_cast<CtFunction>(&trace_stand_in);
  const CtColour plain =
      shade(make("radiosity mirror", "mirror factor", 0), {0.5f, 0.5f, 0.5f}, {1, 0.5f, 0.25f});
  si_state->rt_trace = kept;
  EXPECT_EQ(g_ray.calls, 0);
  EXPECT_NEAR(plain.red, k * 1 + h, 1e-5);
}

TEST_F(Shaders, TheSolverPutsRadiosityIntoItsOwnMaterials) {
  CtPrim floor = quad({0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, 0.5f);
  set_scene({floor});
  set_lights({point_light({0, 0, 2}, 100)});
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_PRIMARY), 0u);
  CtPref solution = CvRadiosityGetSolution();
  ASSERT_NE(solution, nullptr);
  CtMaterial own = CvPrimitiveGetMaterial(CvPrimitiveReferenceGetPrim(solution));
  CtMaterial theirs = CvPrimitiveGetMaterial(floor);
  ASSERT_NE(own, theirs);
  CtShaderClass cls;
  CtString name = nullptr;
  ASSERT_EQ(CvShaderEnquire(CvMaterialGetShader(own, CV_SHADER_CLASS_REFLECTANCE_USE), &cls, &name,
                            nullptr, nullptr),
            0u);
  EXPECT_STREQ(name, "radiosity");
  ASSERT_EQ(CvShaderEnquire(CvMaterialGetShader(theirs, CV_SHADER_CLASS_REFLECTANCE_USE), &cls,
                            &name, nullptr, nullptr),
            0u);
  EXPECT_STREQ(name, "matte");
  // Diffuse 0.5 instead of the default 0.7.
  EXPECT_NEAR(colour_at({0, 0, 0}).red, 100 * 0.5 / (12.566370614359172 * 4), 1e-5);
}

} // namespace
} // namespace radtest
