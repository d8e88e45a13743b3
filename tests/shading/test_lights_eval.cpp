// Illumination of one point: fall-off kinds, the spot cone and its soft
// edge, shadows and the shadows control, the projector's image.
#include <cmath>

#include "lights_scene.h"

using namespace shtest;

namespace {

class LightEval : public ShadingTest {
 protected:
  void TearDown() override {
    CvLightListSet(nullptr);
    if (list) CvShaderReferenceDestroy(list, CV_TRUE);
    ShadingTest::TearDown();
  }
  // Illuminates (0, 0, 0) with normal +z; the lit light's data or null.
  StLightData *illuminate_origin() {
    load_point({0, 0, 1}, {0, 0, 0}, {0, 0, -1});
    si_light_illuminate_point();
    return static_cast<StLightData *>(G()->lit_light);
  }
  CtSref list = nullptr;
};

TEST_F(LightEval, FallOffKindsAtDistancesOneAndTwo) {
  struct Case {
    CtEnum kind;
    float at1, at2;
  } cases[] = {
      {CV_FALL_OFF_CONSTANT, 1.0f, 1.0f},
      {CV_FALL_OFF_INVERSE, 0.5f, 1.0f / 3},
      {CV_FALL_OFF_ISL, 0.5f, 0.2f},
      {CV_FALL_OFF_INVERSE_NO_CLAMP, 1.0f, 0.5f},
      {CV_FALL_OFF_ISL_NO_CLAMP, 1.0f, 0.25f},
      {99, 1.0f, 1.0f}, // unknown kinds apply no factor
  };
  for (const Case &c : cases) {
    CtShader p = make_light("point", {{"location", point_data(0, 0, 1)},
                                      {"fall off", enum_data(c.kind)}});
    list = use_lights({p});
    StLightData *lit = illuminate_origin();
    ASSERT_EQ(lit, data_of(p)) << c.kind;
    EXPECT_FLOAT_EQ(lit->attenuation, c.at1) << c.kind;
    EXPECT_FLOAT_EQ(lit->distance, 1.0f);

    CtData far = point_data(0, 0, 2);
    CvShaderSetArg(p, "location", &far);
    si_lights_begin_frame(3);
    lit = illuminate_origin();
    ASSERT_NE(lit, nullptr);
    EXPECT_FLOAT_EQ(lit->attenuation, c.at2) << c.kind;
    EXPECT_FLOAT_EQ(lit->NL, 2.0f); // unnormalised for positional lights
    CvLightListSet(nullptr);
    CvShaderReferenceDestroy(list, CV_TRUE);
    list = nullptr;
  }
}

TEST_F(LightEval, LightBehindTheSurfaceIsNotLit) {
  CtShader p = make_light("point", {{"location", point_data(0, 0, -1)}});
  CtShader d = make_light("distant", {{"location", point_data(0, 0, -1)}});
  list = use_lights({p, d});
  EXPECT_EQ(illuminate_origin(), nullptr);
  EXPECT_EQ(data_of(p)->lit, 0);
  EXPECT_EQ(data_of(d)->lit, 0);
}

// A spot at (0, 0, 1) looking at the origin; a point at angle a from the
// axis on the plane z = 0 lies at (tan a, 0, 0).
TEST_F(LightEval, SpotConeAndSoftEdge) {
  CtShader s = make_light("spot", {}); // cone 60, delta 5, beam 2
  list = use_lights({s});
  const double deg = M_PI / 180;
  auto at = [&](double angle) -> StLightData * {
    load_point({0, 0, 1}, {(CtFloat)tan(angle * deg), 0, 0}, {0, 0, -1});
    si_light_illuminate_point();
    return static_cast<StLightData *>(G()->lit_light);
  };
  // Outside 30 degrees: not lit.
  EXPECT_EQ(at(30.5), nullptr);
  EXPECT_EQ(at(45), nullptr);
  // Inside 25 degrees: cos^2 only (constant fall-off, full cone factor).
  StLightData *lit = at(20);
  ASSERT_NE(lit, nullptr);
  EXPECT_NEAR(lit->attenuation, pow(cos(20 * deg), 2), 1e-6);
  // Between 25 and 30: the soft edge, by hand: t = (cos a - cos 30) /
  // (cos 25 - cos 30), factor 2t^2 below t = 0.5 and 1 - 2(1 - t)^2 above.
  for (double a : {25.5, 27.0, 27.5, 29.0, 29.9}) {
    double t = (cos(a * deg) - cos(30 * deg)) / (cos(25 * deg) - cos(30 * deg));
    double edge = t <= 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    lit = at(a);
    ASSERT_NE(lit, nullptr) << a;
    EXPECT_NEAR(lit->attenuation, pow(cos(a * deg), 2) * edge, 2e-5) << a;
  }
  // The factor falls monotonically across the edge.
  float a26 = at(26)->attenuation, a28 = at(28)->attenuation, a29 = at(29.9)->attenuation;
  EXPECT_GT(a26, a28);
  EXPECT_GT(a28, a29);
  EXPECT_GT(a29, 0.0f);
}

TEST_F(LightEval, SpotDeltaWiderThanTheConeSoftensTheWholeCone) {
  CtShader s = make_light("spot", {{"cone angle", float_data(200)},
                                   {"cone delta angle", float_data(120)},
                                   {"beam distribution", float_data(0)}});
  list = use_lights({s});
  StLightData *d = data_of(s);
  // 200 behaves as 179: outer = cos 89.5; the edge spans the whole half
  // angle, so the inner cosine is cos 0 = 1.
  EXPECT_NEAR(d->cos_outer, cos(89.5 * M_PI / 180), 1e-6);
  EXPECT_FLOAT_EQ(d->cos_inner, 1.0f);
  load_point({0, 0, 1}, {0.5f, 0, 0}, {0, 0, -1});
  si_light_illuminate_point();
  ASSERT_NE(G()->lit_light, nullptr);
  double c = 1 / sqrt(1.25);
  double t = (c - cos(89.5 * M_PI / 180)) / (1 - cos(89.5 * M_PI / 180));
  double edge = t <= 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
  EXPECT_NEAR(d->attenuation, edge, 1e-5);
}

int shadow_calls;
CtFloat half_shadow(const CtPoint *, const CtVector *direction, const CtVector *, StLightData *) {
  shadow_calls++;
  EXPECT_NEAR(direction->z, 1.0f, 1e-6); // unit direction toward the light
  return 0.25f;
}
CtFloat full_shadow(const CtPoint *, const CtVector *, const CtVector *, StLightData *) {
  shadow_calls++;
  return 1.0f;
}

TEST_F(LightEval, ShadowsOnlyWhileTheControlTheLightAndThePrimitiveAllowThem) {
  CtShader p = make_light("point", {{"location", point_data(0, 0, 3)},
                                    {"shadows", bool_data(CV_TRUE)}});
  data_of(p)->own_shadow = half_shadow;
  list = use_lights({p});
  shadow_calls = 0;
  StLightData *lit = illuminate_origin();
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(shadow_calls, 1);
  EXPECT_FLOAT_EQ(lit->attenuation, 0.75f);

  // The primitive does not receive shadows.
  shadow_calls = 0;
  load_point({0, 0, 1}, {0, 0, 0}, {0, 0, -1});
  G()->receives_shadows = 0;
  si_light_illuminate_point();
  EXPECT_EQ(shadow_calls, 0);
  EXPECT_FLOAT_EQ(data_of(p)->attenuation, 1.0f);

  // The control is off.
  CtData off;
  CvDataSetBoolean(&off, CV_FALSE);
  ASSERT_EQ(CvControlSet(CV_CONTROL_SHADOWS, &off), 0u);
  lit = illuminate_origin();
  EXPECT_EQ(shadow_calls, 0);
  ASSERT_NE(lit, nullptr);
  EXPECT_FLOAT_EQ(lit->attenuation, 1.0f);

  // Fully blocked: not lit at all.
  CtData on;
  CvDataSetBoolean(&on, CV_TRUE);
  CvControlSet(CV_CONTROL_SHADOWS, &on);
  data_of(p)->active_shadow = full_shadow;
  EXPECT_EQ(illuminate_origin(), nullptr);
}

TEST_F(LightEval, ProjectorLightsOnlyItsSquareWithTheImageColour) {
  std::vector<CtNat8> rgb;
  for (int k = 0; k < 4 * 4; k++) rgb.insert(rgb.end(), {255, 51, 0});
  std::string file = write_image_file("projector.texr", 4, 4, rgb);
  CtShader pr = make_light("projector", {{"location", point_data(0, 0, 1)},
                                         {"angle", float_data(90)},
                                         {"intensity", float_data(0.5f)},
                                         {"file name", string_data(file.c_str())}});
  list = use_lights({pr});
  ASSERT_NE(data_of(pr)->texture, nullptr);
  // Angle 90 at height 1: the square is |x|, |y| <= 1 on the plane z = 0.
  for (CtPoint p : {CtPoint{1.2f, 0, 0}, CtPoint{0, -1.2f, 0}, CtPoint{0.9f, 1.1f, 0}}) {
    load_point({0, 0, 1}, p, {0, 0, -1});
    si_light_illuminate_point();
    EXPECT_EQ(G()->lit_light, nullptr) << p.x << " " << p.y;
  }
  load_point({0, 0, 1}, {0.5f, -0.3f, 0}, {0, 0, -1});
  si_light_illuminate_point();
  StLightData *lit = static_cast<StLightData *>(G()->lit_light);
  ASSERT_EQ(lit, data_of(pr));
  EXPECT_NEAR(lit->colour_at_point.red, 0.5f, 1e-5);
  EXPECT_NEAR(lit->colour_at_point.green, 0.5f * 0.2f, 1e-5);
  EXPECT_NEAR(lit->colour_at_point.blue, 0.0f, 1e-6);
  // The globals are restored after the lookup.
  EXPECT_EQ(G()->Pw, &G()->Pw_storage);
}

} // namespace

namespace {

// The image square is measured along the light's own axis, so a projector
// that does not point through the origin projects the same square.
TEST_F(LightEval, ProjectorAwayFromTheOriginKeepsItsSquare) {
  std::vector<CtNat8> rgb(4 * 4 * 3, 255);
  std::string file = write_image_file("projector_white.texr", 4, 4, rgb);
  CtShader pr = make_light("projector", {{"location", point_data(10, 0, 5)},
                                         {"to", point_data(10, 0, 0)},
                                         {"angle", float_data(90)},
                                         {"file name", string_data(file.c_str())}});
  list = use_lights({pr});
  // Height 5, half angle 45: the square is |x - 10|, |y| <= 5 on z = 0.
  struct Case {
    CtPoint p;
    bool lit;
  } cases[] = {{{14, 0, 0}, true}, {{10, -4.5f, 0}, true}, {{16, 0, 0}, false},
               {{10, 5.5f, 0}, false}, {{4, 0, 0}, false}};
  for (const Case &c : cases) {
    load_point({0, 0, 1}, c.p, {0, 0, -1});
    si_light_illuminate_point();
    EXPECT_EQ(G()->lit_light != nullptr, c.lit) << c.p.x << " " << c.p.y;
  }
}

} // namespace

namespace {

// A stand-in ray tracer: counts its entries and blocks every shadow ray
// longer than 4.
int rt_inits, rt_terms;
double rt_far;
CtStatus fake_rt_initialise(void) { return rt_inits++, 0; }
CtStatus fake_rt_terminate(void) { return rt_terms++, 0; }
CtFloat fake_rt_shadow(const CtPoint *, const CtVector *, CtDouble, CtDouble far, CtPoly) {
  rt_far = far;
  return far > 4 ? 1.0f : 0.0f;
}

TEST_F(LightEval, RayTracedShadowsForLightsWithoutMapResolution) {
  rt_inits = rt_terms = 0;
  si_state->rt_initialise = (CtFunction)fake_rt_initialise;
  si_state->rt_terminate = (CtFunction)fake_rt_terminate;
  si_state->rt_shadow = (CtFunction)fake_rt_shadow;
  CtShader traced = make_light("point", {{"location", point_data(0, 0, 5)},
                                         {"shadows", bool_data(CV_TRUE)},
                                         {"shadow resolution", int_data(0)}});
  CtShader mapped = make_light("point", {{"location", point_data(0, 0, 3)},
                                         {"shadows", bool_data(CV_TRUE)}});
  list = use_lights({traced, mapped});
  EXPECT_EQ(rt_terms, 1); // the previous frame's tracer state is dropped first
  EXPECT_EQ(rt_inits, 1); // once for the one traced light
  EXPECT_TRUE(si_state->raytrace_pending);
  EXPECT_EQ(data_of(traced)->active_shadow, si_shadow_ray_opaque);
  EXPECT_EQ(data_of(mapped)->active_shadow, data_of(mapped)->own_shadow);
  // The traced light at distance 5 is blocked; the mapped one has no maps.
  StLightData *lit = illuminate_origin();
  EXPECT_DOUBLE_EQ(rt_far, 5.0);
  ASSERT_EQ(lit, data_of(mapped));
  EXPECT_EQ(lit->next_lit, nullptr);
  EXPECT_EQ(si_lights_end_frame(), 0u);
  EXPECT_EQ(rt_terms, 2);

  // With shader ray tracing off every light uses its own shadow function.
  CtData off;
  CvDataSetBoolean(&off, CV_FALSE);
  ASSERT_EQ(CvControlSet(CV_CONTROL_SHADER_RAYTRACE, &off), 0u);
  si_lights_begin_frame(3);
  EXPECT_EQ(data_of(traced)->active_shadow, data_of(traced)->own_shadow);
  EXPECT_FALSE(si_state->raytrace_pending);
  EXPECT_EQ(illuminate_origin(), data_of(traced));
  si_state->rt_initialise = si_state->rt_terminate = nullptr;
}

} // namespace
