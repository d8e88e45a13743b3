// The noise and reflection colour shaders: wood rings, marble ground and
// veins, clouds octaves, chrome's ramp and mix.
#include "library_shaders.h"

using namespace shtest;

CtFloat ba_wood_ring(CtFloat u);

TEST(WoodRings, RingProfileOfTheRingValue) {
  EXPECT_NEAR(ba_wood_ring(0.5f), 0.71875, 1e-6);
  EXPECT_NEAR(ba_wood_ring(0.85f), 0.837, 1e-3);
  EXPECT_EQ(ba_wood_ring(0.95f), 0.0f);
  EXPECT_EQ(ba_wood_ring(0.0f), 0.0f);
  EXPECT_EQ(ba_wood_ring(0.81f), 1.0f);
}

TEST_F(LibraryShaderTest, WoodRingsFollowTheDistanceFromTheAxis) {
  // No noise: u = r / scale. The default axis is x through the origin.
  CtShader w = make(CV_SHADER_CLASS_COLOUR, "simple wood", {{"noise", float_data(0)}});
  const CtColour light = {1, 0.965f, 0.8f}, dark = {0.98f, 0.85f, 0.53f};
  struct Case {
    CtPoint p;
    CtFloat ring;
  };
  const Case cases[] = {{{7, 0.5f, 0}, 0.71875f},    // r = 0.5
                        {{-3, 0, 2.5f}, 0.71875f},   // r = 2.5 wraps to 0.5
                        {{1, 0.3f, 0.4f}, 0.71875f}, // r = 0.5 off both axes
                        {{0, 0, 0.95f}, 0},          // u = 0.95: dark wood
                        {{5, 0, 0}, 0}};             // on the axis: r = 0
  for (const Case &c : cases) {
    CtFloat ring = c.ring;
    EXPECT_COLOUR_NEAR(at_point(w, c.p), dark.red + ring * (light.red - dark.red),
                       dark.green + ring * (light.green - dark.green),
                       dark.blue + ring * (light.blue - dark.blue), 1e-5);
  }
  // An axis of (0, 0, 0) becomes z: a point on z is on the axis.
  CtShader z = make(CV_SHADER_CLASS_COLOUR, "simple wood",
                    {{"noise", float_data(0)}, {"axis direction", vector_data(0, 0, 0)}});
  EXPECT_COLOUR_NEAR(at_point(z, {0, 0, 3}), dark.red, dark.green, dark.blue, 1e-6);
  EXPECT_COLOUR_NEAR(at_point(z, {0.5f, 0, 3}), dark.red + 0.71875f * (light.red - dark.red),
                     dark.green + 0.71875f * (light.green - dark.green),
                     dark.blue + 0.71875f * (light.blue - dark.blue), 1e-5);
}

TEST_F(LibraryShaderTest, SolidCloudsWeighTheOctavesToTwo) {
  // Detail 0 and 1 run one octave of weight 2; a zero scale uses 100000.
  CtShader one = make(CV_SHADER_CLASS_COLOUR, "solid clouds", {{"detail", int_data(0)}});
  CtShader many = make(CV_SHADER_CLASS_COLOUR, "solid clouds", {{"detail", int_data(20)}});
  CtShader ten = make(CV_SHADER_CLASS_COLOUR, "solid clouds", {{"detail", int_data(10)}});
  CtPoint p = {0.123f, 0.456f, 0.789f};
  CtPoint q = {1.23f, 4.56f, 7.89f};
  CtFloat expect = 2 * std::fabs(0.5f - si_noise3(&q));
  CtColour c = at_point(one, p); // mix((0, 0, 1), (1, 1, 1), sum)
  EXPECT_NEAR(c.red, expect, 1e-5);
  EXPECT_NEAR(c.blue, 1, 1e-6);
  CtColour a = at_point(many, p), b = at_point(ten, p);
  EXPECT_EQ(a.red, b.red);
}

TEST_F(LibraryShaderTest, MarbleShowsTheGroundWhereTheTurbulenceIsLow) {
  CtShader m = make(CV_SHADER_CLASS_COLOUR, "marble", {{"grain", float_data(0)}});
  // Find a point with turbulence below 0.4 and one above 0.65: both are
  // the ground colour (knots 0 and 11).
  bool low = false, high = false;
  for (int i = 0; i < 400 && !(low && high); i++) {
    CtPoint p = {i * 0.173f, i * 0.071f, i * 0.037f};
    CtFloat turb = si_turbulence(&p, 4);
    if ((turb < 0.4f && !low) || (turb > 0.65f && !high)) {
      EXPECT_COLOUR_NEAR(at_point(m, p), 1, 0.75f, 0.85f, 1e-6) << turb;
      (turb < 0.4f ? low : high) = true;
    }
  }
  EXPECT_TRUE(low);
  // Blue marble: the ramp's first knot where the turbulence is low.
  CtShader blue = make(CV_SHADER_CLASS_COLOUR, "blue marble");
  for (int i = 0; i < 400; i++) {
    CtPoint p = {i * 0.173f, i * 0.071f, i * 0.037f};
    if (si_turbulence(&p, 3) < 0.375f) {
      EXPECT_COLOUR_NEAR(at_point(blue, p), 0.5f, 0.5f, 0.7f, 1e-6);
      break;
    }
  }
}

TEST_F(LibraryShaderTest, ChromeMixesTheRampWithTheBaseColour) {
  // Eye straight down on a normal +z: R = (0, 0, 1); V = (0, 0, 1) gives
  // x = 1, the ramp's end, knot 11 by the spline's last segment.
  *G()->N = {0, 0, 1};
  G()->unitI = {0, 0, -1};
  CtShader ramp = make(CV_SHADER_CLASS_COLOUR, "chrome",
                       {{"mix", float_data(0)}, {"vector", vector_data(0, 0, 2)}});
  evaluate(ramp);
  EXPECT_COLOUR_NEAR(G()->Co, 0.6f, 0.6f, 0.65f, 1e-5);
  CtShader plain = make(CV_SHADER_CLASS_COLOUR, "chrome",
                        {{"mix", float_data(1)}, {"base colour", colour_data(0.2f, 0.3f, 0.4f)}});
  evaluate(plain);
  EXPECT_COLOUR_NEAR(G()->Co, 0.2f, 0.3f, 0.4f, 1e-6);
  // "vector" (0, 0, 0) falls back to (0, 1, 0.5) unnormalised: x = 0.5.
  CtShader fallback = make(CV_SHADER_CLASS_COLOUR, "chrome",
                           {{"mix", float_data(0)}, {"vector", vector_data(0, 0, 0)}});
  // The spline at 0.5 sits on knot 6.
  evaluate(fallback);
  EXPECT_COLOUR_NEAR(G()->Co, 0.85f, 0.85f, 0.85f, 1e-5);
}
