// Each reflectance shader against a hand-worked value. The scene: normal
// +z at the origin, eye direction unitI = (0, -0.6, -0.8), an ambient
// light of intensity 0.2 and a white point light at (0, 3, 4), surface
// colour Cs = (1, 0.5, 0.25). Hand values for that light:
//   ambient 0.2; diffuse N.L/d = 0.8; half-vector highlight c = 0.8;
//   Phong highlight R.L/d = 0.28; for the Fresnel highlights the half
//   vector of light and eye is (0, 0.6, 0.8), met at normal incidence.
// No ray tracer is present, so every secondary ray answers black.
#include <cmath>
#include <cstring>

#include "lights_scene.h"

using namespace shtest;

namespace {

const CtColour kCs = {1, 0.5f, 0.25f};

class Reflectance : public ShadingTest {
 protected:
  void SetUp() override {
    ShadingTest::SetUp();
    CtShader amb = make_light("ambient", {{"intensity", float_data(0.2f)}});
    CtShader p = make_light("point", {{"location", point_data(0, 3, 4)}});
    list = use_lights({amb, p});
  }
  void TearDown() override {
    for (CtShader s : made) CvShaderDestroy(s);
    CvLightListSet(nullptr);
    CvShaderReferenceDestroy(list, CV_TRUE);
    ShadingTest::TearDown();
  }
  // Co after the shader of that name with those arguments shades the point.
  CtColour shade(const char *name, std::initializer_list<LightArg> args = {},
                 CtVector eye = {0, -0.6f, -0.8f}) {
    CtShader s = CvShaderCreate(CV_SHADER_CLASS_REFLECTANCE, name);
    EXPECT_NE(s, nullptr) << name;
    if (!s) return {-1, -1, -1};
    made.push_back(s);
    for (const LightArg &a : args) {
      CtData v = a.value;
      EXPECT_EQ(CvShaderSetArg(s, a.name, &v), 0u) << name << " " << a.name;
    }
    CvShaderReset(s);
    load_point({0, 0, 1}, {0, 0, 0}, eye);
    G()->Co = kCs;
    si_shader_evaluate(s);
    return G()->Co;
  }
  CtSref list = nullptr;
  std::vector<CtShader> made;
};

struct Expect {
  double r, g, b;
};

// k Cs + h on every channel.
Expect tinted(double k, double h) { return {k * kCs.red + h, k * kCs.green + h, k * kCs.blue + h}; }

#define EXPECT_SHADE(c, e, tol)            \
  do {                                     \
    Expect e_ = (e);                       \
    EXPECT_NEAR((c).red, e_.r, (tol));     \
    EXPECT_NEAR((c).green, e_.g, (tol));   \
    EXPECT_NEAR((c).blue, e_.b, (tol));    \
  } while (0)

TEST_F(Reflectance, StandardLibraryShaders) {
  const double h10 = pow(0.8, 10);
  struct Case {
    const char *name;
    std::vector<LightArg> args;
    Expect expect;
  } cases[] = {
      // (Ka amb + Kd diff) Cs + Ks spec: (0.2 + 0.75 * 0.8) Cs + 0.5 * 0.8^10.
      {"plastic", {}, tinted(0.8, 0.5 * h10)},
      {"plastic", {{"roughness", float_data(0.3f)}}, tinted(0.8, 0.5 * pow(0.8, 1 / (double)0.3f))},
      {"plastic",
       {{"specular colour", colour_data(1, 0, 0.5f)}},
       {0.8 + 0.5 * h10, 0.4, 0.2 + 0.25 * h10}},
      {"phong", {{"exponent", float_data(2)}}, tinted(0.8, 0.5 * 0.0784)},
      {"phong", {{"exponent", float_data(0.5f)}}, tinted(0.8, 0.5 * 0.28)}, // at least 1
      // (Ks spec + Ka amb) Cs, roughness 0.25: exponent 4.
      {"metal", {}, tinted(pow(0.8, 4) + 0.2, 0)},
      {"matte", {}, tinted(1.0, 0)},
      {"matte", {{"diffuse factor", float_data(0.5f)}, {"ambient factor", float_data(2)}},
       tinted(0.8, 0)},
      {"constant", {}, tinted(1.0, 0)},
  };
  for (const Case &c : cases) {
    CtShader s = CvShaderCreate(CV_SHADER_CLASS_REFLECTANCE, c.name);
    ASSERT_NE(s, nullptr);
    made.push_back(s);
    for (const LightArg &a : c.args) {
      CtData v = a.value;
      ASSERT_EQ(CvShaderSetArg(s, a.name, &v), 0u) << c.name << " " << a.name;
    }
    CvShaderReset(s);
    load_point({0, 0, 1}, {0, 0, 0}, {0, -0.6f, -0.8f});
    G()->Co = kCs;
    si_shader_evaluate(s);
    EXPECT_SHADE(G()->Co, c.expect, 1e-6);
    if (HasFailure()) ADD_FAILURE() << "in case " << c.name;
  }
}

TEST_F(Reflectance, BaseMultipliesByTheInputColour) {
  CtColour ci = {0.5f, 2, 0};
  CtShader s = CvShaderCreate(CV_SHADER_CLASS_REFLECTANCE, "base");
  ASSERT_NE(s, nullptr);
  made.push_back(s);
  load_point({0, 0, 1}, {0, 0, 0}, {0, -0.6f, -0.8f});
  G()->Ci = &ci;
  G()->Co = kCs;
  si_shader_evaluate(s);
  EXPECT_SHADE(G()->Co, (Expect{0.5, 1.0, 0}), 1e-7);
}

TEST_F(Reflectance, IntegerExponents) {
  // With no light lit nothing consumes the integer exponent, so the global
  // shows what the shader set.
  CvLightListSet(nullptr);
  si_lights_begin_frame(3);
  struct Case {
    const char *name, *arg;
    float value;
    CtInt32 specular, phong;
  } cases[] = {
      {"plastic", "roughness", 0.1f, 10, 0}, // 1 / 0.1f is just below 10
      {"plastic", "roughness", 0.3f, 0, 0},  // 3.33...: no integer exponent
      {"plastic", "roughness", 0.0005f, 1000, 0},
      {"metal", "roughness", 0.25f, 4, 0},
      {"phong", "exponent", 10.0f, 0, 10},
      {"phong", "exponent", 2.5f, 0, 0},
      {"phong", "exponent", 0.5f, 0, 1},
  };
  for (const Case &c : cases) {
    G()->specular_power = G()->phong_power = -1;
    shade(c.name, {{c.arg, float_data(c.value)}});
    if (strcmp(c.name, "phong") != 0) {
      EXPECT_EQ(G()->specular_power, c.specular) << c.name << " " << c.value;
    } else {
      EXPECT_EQ(G()->phong_power, c.phong) << c.value;
    }
  }
}

TEST_F(Reflectance, AdvancedLibraryShadersWithoutTheRayTracer) {
  const double eta = (double)1.59144f;
  const double h10 = pow(0.8, 10);
  // Dielectric Fresnel at normal incidence: ((eta - 1) / (eta + 1))^2.
  const double f_d = pow((eta - 1) / (eta + 1), 2);
  // Conductor at normal incidence, per channel: ((n-1)^2 + k^2) / ((n+1)^2 + k^2).
  auto f_c = [](double n, double k) { return ((n - 1) * (n - 1) + k * k) / ((n + 1) * (n + 1) + k * k); };
  const double fr = f_c((double)0.13764f, (double)3.75633f);
  const double fg = f_c((double)0.128079f, (double)4.37743f);
  const double fb = f_c((double)0.156556f, (double)2.3437f);

  // mirror: (0.1 amb + 0.1 diff) Cs + 0.8 spec(16); the mirror ray adds black.
  EXPECT_SHADE(shade("mirror"), tinted(0.1, 0.8 * pow(0.8, 16)), 1e-6);
  // glass seen from outside: Ks glass highlight, untinted.
  EXPECT_SHADE(shade("glass"), tinted(0, 0.5 * h10), 1e-6);
  // dielectric from outside: Ks F highlight; refraction 0.9 falls back to 1.59144.
  EXPECT_SHADE(shade("dielectric"), tinted(0, 0.9 * f_d * h10), 1e-6);
  EXPECT_SHADE(shade("dielectric", {{"refraction", float_data(0.9f)}}),
               tinted(0, 0.9 * f_d * h10), 1e-6);
  // conductor: (0.1 amb + 0.1 diff) Cs + 0.8 F highlight.
  EXPECT_SHADE(shade("conductor"),
               (Expect{0.1 * kCs.red + 0.8 * fr * h10, 0.1 * kCs.green + 0.8 * fg * h10,
                       0.1 * kCs.blue + 0.8 * fb * h10}),
               1e-6);
  // chrome 2D without its table term: (amb + 0.5 diff) Cs + 0.5 spec(10).
  EXPECT_SHADE(shade("chrome 2D", {{"chrome factor", float_data(0)}}), tinted(0.6, 0.5 * h10),
               1e-6);
}

TEST_F(Reflectance, Chrome2DLooksUpItsTableByTheReflectedDirection) {
  // Only the chrome term, eye straight down: R = (0, 0, 1), row 0 and
  // (y exactly 0) column 0, which holds one of the palette colours.
  CtColour c = shade("chrome 2D",
                     {{"ambient factor", float_data(0)}, {"diffuse factor", float_data(0)},
                      {"specular factor", float_data(0)}, {"chrome factor", float_data(1)}},
                     {0, 0, -1});
  const CtColour palette[] = {{0.25f, 0.25f, 0.25f}, {0.9f, 0.9f, 0.9f}, {0.4f, 0.4f, 0.5f},
                              {0.9f, 0.9f, 1.0f},    {0.5f, 0.6f, 0.6f}, {0.5f, 0.5f, 0.6f},
                              {1, 1, 1},             {0.5f, 0.5f, 0.7f}, {0.15f, 0.15f, 0.26f}};
  bool found = false;
  for (const CtColour &p : palette)
    found |= p.red == c.red && p.green == c.green && p.blue == c.blue;
  EXPECT_TRUE(found) << c.red << " " << c.green << " " << c.blue;
  // A reflected direction that is not a number (a degenerate eye vector)
  // makes no row or column of its own: it reads the same first texel
  // rather than memory before the table.
  const float nan = std::nanf("");
  CtColour d = shade("chrome 2D",
                     {{"ambient factor", float_data(0)}, {"diffuse factor", float_data(0)},
                      {"specular factor", float_data(0)}, {"chrome factor", float_data(1)}},
                     {nan, nan, nan});
  EXPECT_EQ(d.red, c.red);
  EXPECT_EQ(d.green, c.green);
  EXPECT_EQ(d.blue, c.blue);
}

TEST_F(Reflectance, RaytracingShadersDeclareIt) {
  for (const char *name : {"mirror", "glass", "dielectric", "conductor"}) {
    CtShader s = CvShaderCreate(CV_SHADER_CLASS_REFLECTANCE, name);
    ASSERT_NE(s, nullptr);
    made.push_back(s);
    EXPECT_EQ(s->prototype->needs_raytrace, 1) << name;
  }
  CtShader s = CvShaderCreate(CV_SHADER_CLASS_REFLECTANCE, "plastic");
  made.push_back(s);
  EXPECT_EQ(s->prototype->needs_raytrace, 0);
}

} // namespace
