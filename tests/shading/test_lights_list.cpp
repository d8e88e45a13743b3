// The light list: chain order, the ambient sum, the built-in eye light.
#include <cstring>

#include "lights_scene.h"

using namespace shtest;

namespace {

class LightList : public ShadingTest {};

const char *user_name(CtShader s) {
  CtShaderClass cls;
  CtString name = nullptr;
  CtNat32 n;
  CtString *names;
  CvShaderEnquire(s, &cls, &name, &n, &names);
  return name;
}

TEST_F(LightList, EyeLightIsTheListAfterStart) {
  CtSref list = CvLightListGet();
  ASSERT_NE(list, nullptr);
  CtShader eye = static_cast<CtShader>(list->item);
  EXPECT_STREQ(user_name(eye), "eye");
  EXPECT_EQ(list->next, list); // one element
  EXPECT_EQ(si_state->first_light, eye);
  EXPECT_EQ(si_state->light_count, 1u);

  // It lights a point whose normal faces the eye with N.L = -(N . unitI).
  ASSERT_EQ(si_lights_begin_frame(3), 0u);
  load_point({0, 0, 1}, {0, 0, 0}, {0, 0.6f, -0.8f});
  si_light_illuminate_point();
  StLightData *lit = static_cast<StLightData *>(G()->lit_light);
  ASSERT_EQ(lit, data_of(eye));
  EXPECT_FLOAT_EQ(lit->NL, 0.8f);
  EXPECT_FLOAT_EQ(lit->attenuation, 1.0f);
  EXPECT_EQ(lit->next_lit, nullptr);

  // A normal turned away from the eye is not lit by it.
  load_point({0, 0, -1}, {0, 0, 0}, {0, 0.6f, -0.8f});
  si_light_illuminate_point();
  EXPECT_EQ(G()->lit_light, nullptr);
}

TEST_F(LightList, AmbientLightsGoFirstInReverseOrderAndAreSummed) {
  CtShader a1 = make_light("ambient", {{"intensity", float_data(0.25f)},
                                       {"colour", colour_data(1, 0, 0)}});
  CtShader a2 = make_light("ambient", {{"colour", colour_data(0, 1, 0.5f)}}); // intensity 0.1
  CtShader p = make_light("point", {{"location", point_data(0, 0, 2)}});
  CtShader d = make_light("distant", {});
  CtSref list = use_lights({a1, p, a2, d});

  // Chain: A2, A1, then P and D in list order.
  EXPECT_EQ(si_state->light_count, 4u);
  ASSERT_EQ(si_state->first_light, a2);
  EXPECT_EQ(a2->next, a1);
  EXPECT_EQ(a1->next, p);
  EXPECT_EQ(p->next, d);
  EXPECT_EQ(d->next, nullptr);

  // Ambient sum = Cl(A1) + Cl(A2).
  EXPECT_FLOAT_EQ(G()->ambient.red, 0.25f);
  EXPECT_FLOAT_EQ(G()->ambient.green, 0.1f);
  EXPECT_FLOAT_EQ(G()->ambient.blue, 0.05f);
  CtColour amb;
  si_light_ambient(&amb);
  EXPECT_FLOAT_EQ(amb.red, 0.25f);

  // Only the positional and distant lights are evaluated per point, in order.
  EXPECT_EQ(G()->first_light, data_of(p));
  load_point({0, 0, 1}, {0, 0, 0}, {0, 0, -1});
  si_light_illuminate_point();
  StLightData *lit = static_cast<StLightData *>(G()->lit_light);
  ASSERT_EQ(lit, data_of(p));
  ASSERT_EQ(lit->next_lit, data_of(d));
  EXPECT_EQ(lit->next_lit->next_lit, nullptr);

  CvLightListSet(nullptr);
  CvShaderReferenceDestroy(list, CV_TRUE);
}

// A list may hold any shaders; only lights join the chain. A colour
// shader's small record must not be read as a light's.
TEST_F(LightList, ShadersOfOtherClassesInTheListAreLeftOut) {
  CtShader plain = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "plain");
  CtShader matte = CvShaderCreate(CV_SHADER_CLASS_REFLECTANCE, "matte");
  CtShader p = make_light("point", {{"location", point_data(0, 0, 2)}});
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(matte, nullptr);
  CtSref list = use_lights({plain, p, matte});
  EXPECT_EQ(si_state->light_count, 1u);
  EXPECT_EQ(si_state->first_light, p);
  EXPECT_EQ(p->next, nullptr);
  load_point({0, 0, 1}, {0, 0, 0}, {0, 0, -1});
  si_light_illuminate_point();
  StLightData *lit = static_cast<StLightData *>(G()->lit_light);
  ASSERT_EQ(lit, data_of(p));
  EXPECT_EQ(lit->next_lit, nullptr);
  EXPECT_EQ(plain->next, nullptr); // not threaded into the chain
  CvLightListSet(nullptr);
  CvShaderReferenceDestroy(list, CV_TRUE);
}

TEST_F(LightList, EmptyListLightsNothing) {
  ASSERT_EQ(CvLightListSet(nullptr), 0u);
  EXPECT_EQ(CvLightListGet(), nullptr);
  ASSERT_EQ(si_lights_begin_frame(2), 0u);
  load_point({0, 0, 1}, {0, 0, 0}, {0, 0, -1});
  si_light_illuminate_point();
  EXPECT_EQ(G()->lit_light, nullptr);
  CtColour c;
  si_light_diffuse(&c);
  EXPECT_EQ(c.red + c.green + c.blue, 0.0f);
  si_light_ambient(&c);
  EXPECT_EQ(c.red + c.green + c.blue, 0.0f);
}

} // namespace

namespace {

TEST_F(LightList, BeginFrameTakesTheEyeFromTheCurrentView) {
  CtView view = CvViewGet();
  ASSERT_NE(view, nullptr);
  CtPoint from = {0, 3, 4}, to = {0, 0, 0};
  CtVector up = {0, 1, 0};
  ASSERT_EQ(CvViewSetPinhole(view, &from, &to, &up, CV_PROJ_PERSPECTIVE, 45.0), 0u);
  G()->alpha = 0.25f;
  G()->To = {1, 1, 1};
  ASSERT_EQ(si_lights_begin_frame(3), 0u);
  EXPECT_FLOAT_EQ(G()->E.y, 3.0f);
  EXPECT_FLOAT_EQ(G()->E.z, 4.0f);
  EXPECT_FLOAT_EQ(G()->I.y, -3.0f);
  EXPECT_FLOAT_EQ(G()->I.z, -4.0f);
  EXPECT_NEAR(G()->unitI.y, -0.6f, 1e-6);
  EXPECT_NEAR(G()->unitI.z, -0.8f, 1e-6);
  EXPECT_EQ(G()->alpha, 1.0f);
  EXPECT_EQ(G()->To.red + G()->To.green + G()->To.blue, 0.0f);
  EXPECT_EQ(si_state->render_mode, 3);
  EXPECT_TRUE(si_state->in_frame);
  EXPECT_EQ(si_lights_end_frame(), 0u);
  EXPECT_FALSE(si_state->in_frame);
}

} // namespace
