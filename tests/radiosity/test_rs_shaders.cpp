// The radiosity shaders evaluated at a point without lights, against
// hand-worked colours.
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
