// The background and foreground shaders of the libraries: graduated and
// clouds backgrounds, fog and depth cue at their near and far distances.
#include <cmath>

#include "library_shaders.h"

using namespace shtest;

TEST_F(LibraryShaderTest, FogFadesByOneOverEAtItsDistance) {
  CtShader fog = make(CV_SHADER_CLASS_FOREGROUND, "fog",
                      {{"distance", float_data(10)}, {"fog colour", colour_data(1, 1, 1)}});
  struct Case {
    CtFloat modI, keep;
  };
  const Case cases[] = {{0, 1}, {10, (CtFloat)std::exp(-1.0)}, {20, (CtFloat)std::exp(-2.0)}};
  for (const Case &c : cases) {
    G()->Co = {0, 0.5f, 1};
    G()->modI = c.modI;
    evaluate(fog);
    EXPECT_COLOUR_NEAR(G()->Co, 1 - c.keep, 1 - 0.5f * c.keep, 1, 1e-5) << c.modI;
  }
  // A distance of 0 uses 1.
  CtShader thick = make(CV_SHADER_CLASS_FOREGROUND, "fog", {{"distance", float_data(0)}});
  G()->Co = {0, 0, 0};
  G()->modI = 1;
  evaluate(thick);
  EXPECT_NEAR(G()->Co.red, 1 - std::exp(-1.0), 1e-5);
}

TEST_F(LibraryShaderTest, DepthCueBlendsLinearlyBetweenNearAndFar) {
  CtShader cue = make(CV_SHADER_CLASS_FOREGROUND, "depth cue",
                      {{"near", float_data(10)},
                       {"far", float_data(20)},
                       {"background colour", colour_data(0, 0, 1)}});
  struct Case {
    CtFloat modI, a;
  };
  const Case cases[] = {{5, 0}, {10, 0}, {15, 0.5f}, {20, 1}, {30, 1}};
  for (const Case &c : cases) {
    G()->Co = {1, 1, 0};
    G()->modI = c.modI;
    evaluate(cue);
    EXPECT_COLOUR_NEAR(G()->Co, 1 - c.a, 1 - c.a, c.a, 1e-6) << c.modI;
  }
  // Near 10, far 5: the range is 1, so 10.5 is halfway.
  CtShader odd = make(CV_SHADER_CLASS_FOREGROUND, "depth cue",
                      {{"near", float_data(10)}, {"far", float_data(5)}});
  G()->Co = {1, 1, 1};
  G()->modI = 10.5f;
  evaluate(odd);
  EXPECT_COLOUR_NEAR(G()->Co, 0.5f, 0.5f, 0.5f, 1e-6);
}

TEST_F(LibraryShaderTest, GraduatedBackgroundComputesOncePerRow) {
  CtShader g = make(CV_SHADER_CLASS_BACKGROUND, "graduated");
  EXPECT_COLOUR_NEAR(G()->Cb, 0, 0, 0, 0); // the reset writes the top colour
  G()->yp = 3;
  G()->yi = 0.25f;
  evaluate(g);
  EXPECT_COLOUR_NEAR(G()->Cb, 0.25f, 0.25f, 0.25f, 1e-6);
  // The same row again: the cached colour, whatever yi says.
  G()->yi = 0.75f;
  evaluate(g);
  EXPECT_COLOUR_NEAR(G()->Cb, 0.25f, 0.25f, 0.25f, 1e-6);
  G()->yp = 4;
  evaluate(g);
  EXPECT_COLOUR_NEAR(G()->Cb, 0.75f, 0.75f, 0.75f, 1e-6);
}

TEST_F(LibraryShaderTest, CloudsBackgroundOctavesAndScale) {
  // Detail 1: one octave of weight 2 at 10 x the image position.
  CtShader one = make(CV_SHADER_CLASS_BACKGROUND, "clouds", {{"detail", int_data(1)}});
  G()->xi = 0.31f;
  G()->yi = 0.47f;
  evaluate(one);
  CtFloat sum = 2 * std::fabs(0.5f - si_noise2(3.1f, 4.7f));
  // clouds colour (1, 1, 1) + sum ((0, 0, 1) - (1, 1, 1))
  EXPECT_COLOUR_NEAR(G()->Cb, 1 - sum, 1 - sum, 1, 1e-4);
  // Detail 50 runs ten octaves, like 10.
  CtShader fifty = make(CV_SHADER_CLASS_BACKGROUND, "clouds", {{"detail", int_data(50)}});
  CtShader ten = make(CV_SHADER_CLASS_BACKGROUND, "clouds", {{"detail", int_data(10)}});
  evaluate(fifty);
  CtColour a = G()->Cb;
  evaluate(ten);
  EXPECT_EQ(a.red, G()->Cb.red);
  // A scale of 0 uses 100000, finite.
  CtShader flat = make(CV_SHADER_CLASS_BACKGROUND, "clouds", {{"scale", float_data(0)}});
  evaluate(flat);
  EXPECT_TRUE(std::isfinite(G()->Cb.red));
}

TEST_F(LibraryShaderTest, SnowDensityDecidesWhichCellsHoldFlakes) {
  // Density 0: no flake anywhere, the colour passes unchanged.
  CtShader none = make(CV_SHADER_CLASS_FOREGROUND, "snow", {{"flake density", float_data(0)}});
  CtShader all = make(CV_SHADER_CLASS_FOREGROUND, "snow",
                      {{"flake density", float_data(1)},
                       {"noise amplitude", float_data(0)},
                       {"flake colour", colour_data(1, 1, 1)}});
  int changed_none = 0, changed_all = 0, samples = 0;
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++, samples++) {
      G()->xi = x / 40.0f;
      G()->yi = y / 40.0f;
      G()->Co = {0, 0, 0};
      evaluate(none);
      changed_none += G()->Co.red != 0;
      G()->Co = {0, 0, 0};
      evaluate(all);
      // A flake keeps at least 40 % of what lies under it: over black one
      // flake is at most 60 % white, two overlapping ones 84 %.
      EXPECT_LE(G()->Co.red, 0.84f + 1e-6f);
      changed_all += G()->Co.red != 0;
    }
  EXPECT_EQ(changed_none, 0);
  // Density 1: every cell has a flake of diameter 0.4 of the cell; about
  // an eighth of the image (two layers, pi 0.2^2 each) is covered.
  EXPECT_GT(changed_all, samples / 20);
  EXPECT_LT(changed_all, samples / 2);
}
