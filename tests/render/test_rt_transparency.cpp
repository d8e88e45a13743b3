// The transparency shaders' alpha and transmission at fixed points, each
// worked out by hand from the shader's definition.
#include <cmath>

#include "core/ss_modules.h"
#include "rt_test_fixture.h"
#include "shading/si_internal.h"

namespace rtest {
namespace {

class Transparency : public RayTrace {
 protected:
  static CtShader shader(const char *name) {
    return keep(CvShaderCreate(CV_SHADER_CLASS_TRANSPARENCY, name));
  }
  static void set(CtShader s, const char *arg, float value) {
    CtData v;
    CvDataSetFloat(&v, value);
    ASSERT_EQ(CvShaderSetArg(s, arg, &v), 0u);
  }
  // Runs the shader at (s, t) and P after the pipeline's start values.
  static CtShaderGlobals run(CtShader shader, float s, float t, CtPoint p = {0, 0, 0}) {
    CtShaderGlobals g = CvShaderGetGlobals();
    static CtPoint point;
    point = p;
    g->P = &point;
    g->s = s, g->t = t;
    g->alpha = 1;
    g->To = CtColour{0, 0, 0};
    CvShaderReset(shader);
    si_shader_evaluate(shader);
    return g;
  }
};

TEST_F(Transparency, NoneIsTheDefaultAndItsRegistrationEndsTheMissingShaderWarning) {
  CtMaterial m = CvMaterialCreate();
  materials_.push_back(m);
  CtShader t = CvMaterialGetShader(m, CV_SHADER_CLASS_TRANSPARENCY);
  ASSERT_NE(t, nullptr);
  CtString name = nullptr;
  ASSERT_EQ(CvShaderEnquire(t, nullptr, &name, nullptr, nullptr), 0u);
  EXPECT_STREQ(name, "none");
  CtShaderGlobals g = run(t, 0.5f, 0.5f);
  EXPECT_EQ(g->alpha, 1.0f);
  EXPECT_EQ(g->To.red, 0.0f);
  posted().clear();
  ASSERT_EQ(ss_modules_update(), 0u);
  for (const Posted &p : posted()) EXPECT_NE(p.number, 242);
}

TEST_F(Transparency, PlainTransmitsOneMinusItsColourAndBaseTheVertexTransparency) {
  CtShader plain = shader("plain");
  CtColour c{0.25f, 0.5f, 1};
  CtData v;
  CvDataSetColour(&v, &c);
  ASSERT_EQ(CvShaderSetArg(plain, "colour", &v), 0u);
  CtShaderGlobals g = run(plain, 0, 0);
  EXPECT_FLOAT_EQ(g->To.red, 0.75f);
  EXPECT_FLOAT_EQ(g->To.green, 0.5f);
  EXPECT_FLOAT_EQ(g->To.blue, 0.0f);
  EXPECT_EQ(g->alpha, 1.0f);

  CtShader base = shader("base");
  static CtColour vertex{0.1f, 0.2f, 0.3f};
  CvShaderGetGlobals()->Ti = &vertex;
  g = run(base, 0, 0);
  EXPECT_FLOAT_EQ(g->To.red, 0.1f);
  EXPECT_FLOAT_EQ(g->To.blue, 0.3f);
}

TEST_F(Transparency, WrappedGridHasOpaqueLinesSoftEdgesAndRepeats) {
  CtShader grid = shader("wrapped grid");
  set(grid, "transparency", 0.25f);
  // Defaults: period 1; edges at 0.05, 0.15 (line to cell) and 0.85, 0.95.
  struct Case {
    float s, t, alpha;
  } cases[] = {
      {0.5f, 0.5f, 0.0f},     // in a cell
      {0.02f, 0.5f, 1.0f},    // on a line
      {0.1f, 0.5f, 0.5f},     // half way across the soft edge: 2 (1/2)^2
      {0.075f, 0.5f, 0.875f}, // a quarter: 1 - 2 (1/4)^2
      {0.9f, 0.5f, 0.5f},     // the far edge
      {-0.1f, 0.5f, 0.5f},    // as at 0.9
      {0.5f, 1.02f, 1.0f},    // the next period's line in t
  };
  for (const Case &k : cases) {
    CtShaderGlobals g = run(grid, k.s, k.t);
    EXPECT_NEAR(g->alpha, k.alpha, 1e-5) << k.s << ", " << k.t;
    EXPECT_FLOAT_EQ(g->To.green, 0.25f);
  }
}

TEST_F(Transparency, ErodedSwitchesAtTheCoverageLevelWithoutFuzz) {
  CtShader eroded = shader("eroded");
  set(eroded, "fuzz", 0);
  CtPoint p{0.3f, 1.7f, 2.2f};
  CtFloat n = si_noise3(&p);
  set(eroded, "coverage", n + 0.001f);
  EXPECT_EQ(run(eroded, 0, 0, p)->alpha, 1.0f);
  set(eroded, "coverage", n - 0.001f);
  EXPECT_EQ(run(eroded, 0, 0, p)->alpha, 0.0f);
  // Scale 2 samples the noise at P / 2.
  set(eroded, "scale", 2);
  CtPoint half{0.15f, 0.85f, 1.1f};
  set(eroded, "coverage", si_noise3(&half) + 0.001f);
  EXPECT_EQ(run(eroded, 0, 0, p)->alpha, 1.0f);
}

TEST_F(Transparency, AWrappedImageThatCannotBeReadTransmitsNothing) {
  CtShader image = shader("wrapped image");
  CtData v;
  CvDataSetString(&v, "/nonexistent/transparency.tif");
  ASSERT_EQ(CvShaderSetArg(image, "file name", &v), 0u);
  CtShaderGlobals g = run(image, 0.5f, 0.5f);
  EXPECT_EQ(g->alpha, 1.0f);
  EXPECT_EQ(g->To.red, 0.0f);
}

} // namespace
} // namespace rtest
