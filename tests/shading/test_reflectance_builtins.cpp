// Reflectance built-ins against hand-worked values. The scene: normal +z
// at the origin, eye direction unitI = (0, -0.6, -0.8) (the eye sits up
// along (0, 3, 4)), point lights at distance 5.
#include <cmath>

#include "lights_scene.h"

using namespace shtest;

namespace {

const CtVector kN = {0, 0, 1};
const CtVector kEye = {0, -0.6f, -0.8f};

class Builtins : public ShadingTest {
 protected:
  void TearDown() override {
    CvLightListSet(nullptr);
    if (list) CvShaderReferenceDestroy(list, CV_TRUE);
    ShadingTest::TearDown();
  }
  void light_up(std::vector<CtShader> lights) {
    list = use_lights(lights);
    load_point(kN, {0, 0, 0}, kEye);
    si_light_illuminate_point();
  }
  CtSref list = nullptr;
};

CtShader point_at(CtFloat x, CtFloat y, CtFloat z, CtFloat r, CtFloat g, CtFloat b) {
  return make_light("point", {{"location", point_data(x, y, z)}, {"colour", colour_data(r, g, b)}});
}

#define EXPECT_COLOUR(c, r, g, b, tol)  \
  do {                                  \
    EXPECT_NEAR((c).red, (r), (tol));   \
    EXPECT_NEAR((c).green, (g), (tol)); \
    EXPECT_NEAR((c).blue, (b), (tol));  \
  } while (0)

// One light at (0, 3, 4): L/d = (0, 0.6, 0.8), N.L/d = 0.8.
// Half vector H = (0, 0.6, 0.8) - unitI = (0, 1.2, 1.6): N.H/|H| = 1.6 / 2 = 0.8.
// Reflected eye vector R = (0, -0.6, 0.8): R.L/d = -0.36 + 0.64 = 0.28.
TEST_F(Builtins, OneLight) {
  light_up({point_at(0, 3, 4, 1, 0.5f, 0.25f)});
  CtColour c;
  si_light_diffuse(&c);
  EXPECT_COLOUR(c, 0.8, 0.4, 0.2, 1e-6);
  si_light_specular(&c, 2.0);
  EXPECT_COLOUR(c, 0.64, 0.32, 0.16, 1e-6);
  si_light_phong(&c, 2.0);
  EXPECT_COLOUR(c, 0.0784, 0.0392, 0.0196, 1e-6);
}

TEST_F(Builtins, DistantLightHighlightIsScaledByNL) {
  CtShader d = make_light("distant", {{"location", point_data(0, 3, 4)}});
  light_up({d});
  CtColour c;
  si_light_diffuse(&c);
  EXPECT_NEAR(c.red, 0.8, 1e-6); // C N.L A with unit L
  si_light_specular(&c, 2.0);
  EXPECT_NEAR(c.red, 0.8 * 0.64, 1e-6); // weighted by N.L, unlike a point light
  si_light_phong(&c, 1.0);
  EXPECT_NEAR(c.red, 0.28, 1e-6);
}

// Five point lights at distance 5, all facing the point:
//   (0,3,4) red 1      L/d = (0, .6, .8)   N.L/d .8  c = 0.8
//   (3,0,4) green 1    L/d = (.6, 0, .8)   N.L/d .8  H = (.6,.6,1.6), c = 1.6/sqrt(3.28)
//   (0,-3,4) blue 1    L/d = (0,-.6,.8)    N.L/d .8  H = (0,0,1.6), c = 1
//   (-3,0,4) grey .5   as the second
//   (0,0,5) grey .25   L/d = (0,0,1)       N.L/d 1   H = (0,.6,1.8), c = 1.8/sqrt(3.6)
TEST_F(Builtins, FiveLightsSumTheirTerms) {
  light_up({point_at(0, 3, 4, 1, 0, 0), point_at(3, 0, 4, 0, 1, 0), point_at(0, -3, 4, 0, 0, 1),
            point_at(-3, 0, 4, 0.5f, 0.5f, 0.5f), point_at(0, 0, 5, 0.25f, 0.25f, 0.25f)});
  CtColour c;
  si_light_diffuse(&c);
  double grey = 0.5 * 0.8 + 0.25 * 1.0;
  EXPECT_COLOUR(c, 0.8 + grey, 0.8 + grey, 0.8 + grey, 1e-6);

  const double e = 3.0;
  double c1 = 0.8, c2 = 1.6 / sqrt(3.28), c3 = 1.0, c5 = 1.8 / sqrt(3.6);
  double s_grey = 0.5 * pow(c2, e) + 0.25 * pow(c5, e);
  si_light_specular(&c, e);
  EXPECT_COLOUR(c, pow(c1, e) + s_grey, pow(c2, e) + s_grey, pow(c3, e) + s_grey, 1e-5);

  // Phong: R = (0, -0.6, 0.8); R.L/d per light: 0.28, 0.64, 1.0, 0.64, 0.8.
  double p_grey = 0.5 * pow(0.64, e) + 0.25 * pow(0.8, e);
  si_light_phong(&c, e);
  EXPECT_COLOUR(c, pow(0.28, e) + p_grey, pow(0.64, e) + p_grey, 1.0 + p_grey, 1e-5);
}

TEST_F(Builtins, HighlightBehindTheHalfVectorAddsNothing) {
  // Light low behind the eye's side: L/d = (0, -0.6, 0.8), eye direction
  // (0, -0.6, 0.8)... from below: unitI = (0, 0, 1) makes H.z = 0.8 - 1 < 0.
  CtShader p = point_at(0, -3, 4, 1, 1, 1);
  list = use_lights({p});
  load_point(kN, {0, 0, 0}, {0, 0, 1});
  si_light_illuminate_point();
  CtColour c;
  si_light_specular(&c, 1.0);
  EXPECT_COLOUR(c, 0, 0, 0, 0);
}

TEST_F(Builtins, IntegerPowerIsUsedByTheFirstHighlightedLightAndCleared) {
  light_up({point_at(0, 3, 4, 1, 1, 1), point_at(0, -3, 4, 1, 1, 1)});
  G()->specular_power = 10;
  CtColour c;
  si_light_specular(&c, 10.0);
  EXPECT_EQ(G()->specular_power, 0);
  EXPECT_NEAR(c.red, pow(0.8, 10) + 1.0, 1e-6);
  G()->phong_power = 2;
  si_light_phong(&c, 2.0);
  EXPECT_EQ(G()->phong_power, 0);
  EXPECT_NEAR(c.red, 0.28 * 0.28 + 1.0, 1e-6);
  // Without the global the real exponent is used: 0.8^2.5.
  si_light_specular(&c, 2.5);
  EXPECT_NEAR(c.red, pow(0.8, 2.5) + 1.0, 1e-6);
}

TEST_F(Builtins, FallOffAndConeScaleDiffuseAndHighlight) {
  CtShader p = make_light("point", {{"location", point_data(0, 3, 4)},
                                    {"fall off", enum_data(CV_FALL_OFF_ISL_NO_CLAMP)}});
  light_up({p});
  CtColour c;
  si_light_diffuse(&c);
  EXPECT_NEAR(c.red, 0.8 / 25, 1e-7);
  si_light_specular(&c, 1.0);
  EXPECT_NEAR(c.red, 0.8 / 25, 1e-7);
}

TEST_F(Builtins, VectorFunctions) {
  EXPECT_FLOAT_EQ(si_smooth_step(0, 1, 0.5), 0.5f);
  EXPECT_FLOAT_EQ(si_smooth_step(0, 1, 0.25), 0.125f);
  EXPECT_FLOAT_EQ(si_smooth_step(0, 1, 0.75), 0.875f);
  EXPECT_FLOAT_EQ(si_smooth_step(0, 1, -3), 0.0f);
  EXPECT_FLOAT_EQ(si_smooth_step(0, 1, 3), 1.0f);
  EXPECT_FLOAT_EQ(si_smooth_step(2, 2, 2), 0.0f);

  CtVector r;
  CtVector i = {0.6f, 0, -0.8f}, n = {0, 0, 1};
  si_vec_reflect(&r, &i, &n);
  EXPECT_FLOAT_EQ(r.x, 0.6f);
  EXPECT_FLOAT_EQ(r.z, 0.8f);

  // Refraction into glass at normal incidence: straight on.
  CtVector t;
  CtVector down = {0, 0, -1};
  ASSERT_EQ(si_vec_refract(&t, &down, &n, 1.5), 1);
  EXPECT_NEAR(t.z, -1.0, 1e-6);
  EXPECT_NEAR(t.x, 0.0, 1e-7);
  // Snell: sin 30 in air, sin 1/3 inside: T = (sin t, 0, -cos t).
  CtVector slant = {0.5f, 0, -(CtFloat)sqrt(0.75)};
  ASSERT_EQ(si_vec_refract(&t, &slant, &n, 1.5), 1);
  double cos_t = sqrt(1 - 1.0 / 9);
  EXPECT_NEAR(t.x, 0.5 / 1.5, 1e-6);
  EXPECT_NEAR(t.z, -cos_t, 1e-6);
  // Grazing from inside: total internal reflection.
  CtVector grazing = {0.99f, 0, (CtFloat)sqrt(1 - 0.99 * 0.99)};
  EXPECT_EQ(si_vec_refract(&t, &grazing, &n, 1.5), 0);

  // Half vectors.
  CtVector a = {0, 0, -1}, b = {1, 0, 0}, h;
  ASSERT_EQ(si_vec_half(&h, &a, &b), 0);
  EXPECT_NEAR(h.x, sqrt(0.5), 1e-6);
  EXPECT_NEAR(h.z, sqrt(0.5), 1e-6);
  EXPECT_EQ(si_vec_half(&h, &a, &a), 2);

  // Highlight power: (N.H)^e, 0 for a negative N.H.
  CtVector up = {0, 0.6f, 0.8f}, dn = {0, 0.6f, -0.8f};
  EXPECT_NEAR(si_spec_power(&n, &up, 2.0), 0.64, 1e-6);
  EXPECT_EQ(si_spec_power(&n, &dn, 2.0), 0.0f);
}

TEST_F(Builtins, NormalCorrectionKeepsReflectionsAboveTheSurface) {
  CtVector ng = {0, 0, 1};
  // N = Ng: unchanged.
  CtVector n = ng;
  CtVector i = {0, 0.6f, -0.8f};
  si_normal_correct_for_reflection(&n, &ng, &i);
  EXPECT_FLOAT_EQ(n.z, 1.0f);
  // N = -Ng: replaced by Ng.
  n = {0, 0, -1};
  si_normal_correct_for_reflection(&n, &ng, &i);
  EXPECT_FLOAT_EQ(n.z, 1.0f);
  // N perpendicular to Ng: bent so that N.Ng = sqrt(B) with
  // B = (sqrt(1 - (Ng.I)^2) + 1) / 2 = (0.6 + 1) / 2 = 0.8.
  n = {0, 1, 0};
  si_normal_correct_for_reflection(&n, &ng, &i);
  EXPECT_NEAR(n.z, sqrt(0.8), 1e-6);
  EXPECT_NEAR(n.y, sqrt(0.2), 1e-6);
}

TEST_F(Builtins, FresnelTerms) {
  CtVector n = {0, 0, 1}, down = {0, 0, -1};
  CtFloat f;
  CtVector r, t;
  ASSERT_EQ(si_fresnel(&f, &r, &t, 1.5, &down, &n), 1);
  EXPECT_NEAR(f, 0.04, 1e-6);
  EXPECT_FLOAT_EQ(r.z, 1.0f);
  EXPECT_NEAR(t.z, -1.0, 1e-6);
  // Leaving past the critical angle: no refraction, F = 1, T untouched.
  CtVector out = {0.9f, 0, (CtFloat)sqrt(1 - 0.81)};
  t = {7, 7, 7};
  EXPECT_EQ(si_fresnel(&f, nullptr, &t, 1.5, &out, &n), 0);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(t.x, 7.0f);
  // A conductor with k = 0 is the dielectric formula; at normal incidence
  // ((n - 1)^2 + k^2) / ((n + 1)^2 + k^2).
  CtColour fc, nn = {1.5f, 0.5f, 0.2f}, kk = {0, 2, 3};
  si_fresnel_conductor(&fc, nullptr, &nn, &kk, &down, &n);
  EXPECT_NEAR(fc.red, 0.04, 1e-6);
  EXPECT_NEAR(fc.green, (0.25 + 4) / (2.25 + 4), 1e-6);
  EXPECT_NEAR(fc.blue, (0.64 + 9) / (1.44 + 9), 1e-6);
  // Oblique, k = 0: equals the dielectric value at the same angle.
  CtVector slant = {0.6f, 0, -0.8f};
  CtColour zero_k = {0, 0, 0}, eta = {1.5f, 1.5f, 1.5f};
  si_fresnel(&f, nullptr, nullptr, 1.5, &slant, &n);
  si_fresnel_conductor(&fc, nullptr, &eta, &zero_k, &slant, &n);
  EXPECT_NEAR(fc.red, f, 1e-6);
}

TEST_F(Builtins, SecondaryRaysAreBlackWithoutTheRayTracer) {
  CtColour c = {1, 1, 1};
  CtPoint o = {0, 0, 0};
  CtVector d = {0, 0, 1};
  si_trace_secondary_ray(&c, &o, &d, 1.0);
  EXPECT_COLOUR(c, 0, 0, 0, 0);
}

} // namespace
