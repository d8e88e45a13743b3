// The shader libraries family by family against hand-worked values:
// every shader made with its defaults and evaluated on a fixed point; one
// pattern, texture-space, fog and reflectance shader of each family; the
// transparency, background and foreground shaders at chosen points; the
// noise colour shaders where the noise cancels out; the default
// material's shaders; the "none" shaders.
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "library_shaders.h"
#include "polygon_walk.h"
#include "si_bind.h"

using namespace shtest;

namespace {

// The fixed point of the defaults test: on the unit sphere, seen head on
// from 5 units away.
void load_fixed_point(CtShaderGlobals g) {
  *g->P = {0.3f, 0.4f, 0.866f};
  *g->N = {0.3f, 0.4f, 0.866f};
  g->Ng = {0.3f, 0.4f, 0.866f};
  g->unitI = {0, 0, -1};
  g->I = {0, 0, -5};
  g->modI = 5;
  g->s = 0.25f;
  g->t = 0.75f;
  g->xi = 0.5f;
  g->yi = 0.5f;
  g->Co = {0.5f, 0.5f, 0.5f};
  g->alpha = 1;
  g->To = {0, 0, 0};
}

} // namespace

TEST_F(LibraryShaderTest, EveryLibraryShaderEvaluatesWithItsDefaultsAndPostsNothing) {
  const CtShaderClass classes[] = {CV_SHADER_CLASS_COLOUR,        CV_SHADER_CLASS_REFLECTANCE,
                                   CV_SHADER_CLASS_TRANSPARENCY,  CV_SHADER_CLASS_DISPLACEMENT,
                                   CV_SHADER_CLASS_TEXTURE_SPACE, CV_SHADER_CLASS_FOREGROUND,
                                   CV_SHADER_CLASS_BACKGROUND};
  CtColour vertex_transparency = {0.5f, 0.5f, 0.5f}; // what a bound polygon would supply
  G()->Ti = &vertex_transparency;
  std::set<std::pair<CtShaderClass, std::string>> evaluated;
  for (CtShaderClass cls : classes) {
    CtNat32 n = 0;
    CtString *names = nullptr;
    ASSERT_EQ(CvShaderGetPrototypes(cls, &n, &names), 0u);
    std::vector<std::string> list(names, names + n);
    for (const std::string &name : list) {
      // The fixture's own shaders (those of other names only stand in for
      // library shaders registered before them, so the names find those).
      if (name == "probe" || name == "quarter" || name == "bend" || name == "tilt") continue;
      CtShader s = make(cls, name.c_str());
      ASSERT_NE(s, nullptr) << name;
      load_fixed_point(G());
      evaluate(s);
      load_fixed_point(G());
      evaluate_full(s);
      evaluated.insert({cls, name});
    }
  }
  // 28 + 42 library shaders and "alpha_plain", less the 7 lights.
  EXPECT_EQ(evaluated.size(), 64u);
  EXPECT_TRUE(shader_numbers().empty());
}

// Transparency shaders as the pipeline runs them: alpha 1 and To black on
// entry, the shader writes its coverage and transmission.
TEST_F(LibraryShaderTest, TransparencyShadersAgainstHandWorkedValues) {
  CtColour vertex_transparency = {0.1f, 0.2f, 0.3f};
  G()->Ti = &vertex_transparency;
  struct Case {
    const char *name;
    std::initializer_list<Arg> args;
    CtFloat s, t;
    CtFloat alpha;
    CtColour To;
    double tolerance;
  };
  // The wrapped grid's defaults: period 1 by 1, soft edges over
  // 0.05..0.15 and 0.85..0.95; alpha = 1 - the inside of a cell.
  const Case cases[] = {
      {"none", {}, 0.5f, 0.5f, 1, {0, 0, 0}, 0},
      {"plain", {}, 0.5f, 0.5f, 1, {0, 0, 0}, 1e-6},
      {"plain", {{"colour", colour_data(0.25f, 0.5f, 1)}}, 0.5f, 0.5f, 1, {0.75f, 0.5f, 0}, 1e-6},
      {"plain", {{"colour", colour_data(0, 0, 0)}}, 0.5f, 0.5f, 1, {1, 1, 1}, 1e-6},
      {"base", {}, 0.5f, 0.5f, 1, {0.1f, 0.2f, 0.3f}, 0},
      {"alpha_plain", {}, 0.5f, 0.5f, 1, {0, 0, 0}, 1e-6},
      {"alpha_plain",
       {{"colour", colour_data(0.5f, 0.5f, 0.5f)}},
       0,
       0,
       0.5f,
       {0.5f, 0.5f, 0.5f},
       1e-6},
      {"alpha_plain",
       {{"colour", colour_data(0.2f, 0.4f, 0.9f)}},
       0,
       0,
       0.5f,
       {0.8f, 0.6f, 0.1f},
       1e-6},
      {"wrapped grid", {}, 0.5f, 0.5f, 0, {0, 0, 0}, 1e-6},
      {"wrapped grid", {}, 0.02f, 0.5f, 1, {0, 0, 0}, 1e-6},
      {"wrapped grid", {}, 0.1f, 0.5f, 0.5f, {0, 0, 0}, 1e-5},
      {"wrapped grid", {}, 0.9f, 0.5f, 0.5f, {0, 0, 0}, 1e-5},
      {"wrapped grid", {}, -0.1f, 0.5f, 0.5f, {0, 0, 0}, 1e-5}, // as s = 0.9
      {"wrapped grid", {}, 0.5f, 0.9f, 0.5f, {0, 0, 0}, 1e-5},
      {"wrapped grid", {}, 3.5f, -2.5f, 0, {0, 0, 0}, 1e-6},
      // A quarter of the way up the lower edge: 2 (0.225)^2 = 0.10125.
      {"wrapped grid", {}, 0.5f, 0.0725f, 0.89875f, {0, 0, 0}, 1e-5},
      {"wrapped grid", {}, 0.5f, 0.98f, 1, {0, 0, 0}, 1e-6},
      {"wrapped grid",
       {{"transparency", float_data(0.3f)}},
       0.5f,
       0.5f,
       0,
       {0.3f, 0.3f, 0.3f},
       1e-6},
      // Scale 2: period 2, the same fractions.
      {"wrapped grid", {{"scale", float_data(2)}}, 1.0f, 1.0f, 0, {0, 0, 0}, 1e-6},
      {"wrapped grid", {{"scale", float_data(2)}}, 0.2f, 1.0f, 0.5f, {0, 0, 0}, 1e-5},
      {"wrapped grid", {{"scale", float_data(2)}}, 0.04f, 1.0f, 1, {0, 0, 0}, 1e-6},
      // Width 0.3: period 0.5 across s, edges 0.1, 0.3, 0.7, 0.9 of it.
      {"wrapped grid", {{"width", float_data(0.3f)}}, 0.1f, 0.5f, 0.5f, {0, 0, 0}, 1e-5},
      {"wrapped grid", {{"width", float_data(0.3f)}}, 0.6f, 0.5f, 0.5f, {0, 0, 0}, 1e-5},
      {"wrapped grid", {{"width", float_data(0.3f)}}, 0.25f, 0.5f, 0, {0, 0, 0}, 1e-6},
  };
  for (const Case &c : cases) {
    CtShader sh = make(CV_SHADER_CLASS_TRANSPARENCY, c.name, c.args);
    G()->s = c.s;
    G()->t = c.t;
    G()->alpha = 1;
    G()->To = {0, 0, 0};
    evaluate(sh);
    EXPECT_NEAR(G()->alpha, c.alpha, c.tolerance) << c.name << " at " << c.s << ", " << c.t;
    EXPECT_COLOUR_NEAR(G()->To, c.To.red, c.To.green, c.To.blue, c.tolerance)
        << c.name << " at " << c.s << ", " << c.t;
  }
  // The vertex transparency is read where the primitive keeps it.
  vertex_transparency = {0.7f, 0.6f, 0.5f};
  evaluate(make(CV_SHADER_CLASS_TRANSPARENCY, "base"));
  EXPECT_COLOUR_NEAR(G()->To, 0.7f, 0.6f, 0.5f, 0);
}

// "wrapped image" transmits the image's colour at (s, t) and stays opaque;
// a 2 x 2 image sampled at its texel centres gives each texel exactly.
TEST_F(LibraryShaderTest, WrappedImageTransparencyTransmitsTheTexelAtST) {
  std::string file =
      write_image_file("transmit22.ppm", 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 51, 102, 153});
  CtShader image = make(CV_SHADER_CLASS_TRANSPARENCY, "wrapped image",
                        {{"file name", string_data(file.c_str())}});
  struct Case {
    CtFloat s, t;
    CtColour To;
  };
  const Case cases[] = {{0.25f, 0.25f, {1, 0, 0}},
                        {0.75f, 0.25f, {0, 1, 0}},
                        {0.25f, 0.75f, {0, 0, 1}},
                        {0.75f, 0.75f, {0.2f, 0.4f, 0.6f}}};
  for (const Case &c : cases) {
    G()->s = c.s;
    G()->t = c.t;
    G()->alpha = 1;
    G()->To = {0, 0, 0};
    evaluate(image);
    EXPECT_EQ(G()->alpha, 1.0f);
    EXPECT_COLOUR_NEAR(G()->To, c.To.red, c.To.green, c.To.blue, 1e-6) << c.s << ", " << c.t;
  }
}

// "eroded" turns coverage off where the noise at P / scale rises above the
// coverage level, blending over the fuzz. Without depending on the noise's
// values: find the level n at a point from two fuzz-free shaders, then a
// fuzz centred on n gives half coverage and one shifted by a quarter of
// the fuzz gives 1 - 2 (1/4)^2.
TEST_F(LibraryShaderTest, ErodedSwitchesAtTheNoiseLevelAndBlendsOverTheFuzz) {
  auto alpha_at = [&](CtFloat coverage, CtFloat fuzz, CtFloat scale, CtPoint p) {
    CtShader e = make(CV_SHADER_CLASS_TRANSPARENCY, "eroded",
                      {{"coverage", float_data(coverage)},
                       {"fuzz", float_data(fuzz)},
                       {"scale", float_data(scale)}});
    *G()->P = p;
    G()->alpha = 1;
    evaluate(e);
    CtFloat a = G()->alpha;
    CvShaderDestroy(e);
    made.pop_back();
    return a;
  };
  const CtPoint points[] = {{0.3f, 0.4f, 0.866f}, {1.7f, -2.2f, 0.45f}, {5.25f, 0.6f, -3.1f}};
  for (const CtPoint &p : points) {
    // Fuzz 0: opaque at or above the level, a hole below it. Bisect the level.
    CtFloat lo = -4, hi = 4;
    ASSERT_EQ(alpha_at(hi, 0, 1, p), 1.0f);
    ASSERT_EQ(alpha_at(lo, 0, 1, p), 0.0f);
    for (int k = 0; k < 40; k++) {
      CtFloat mid = (lo + hi) / 2;
      CtFloat a = alpha_at(mid, 0, 1, p);
      ASSERT_TRUE(a == 0.0f || a == 1.0f) << a;
      (a == 1.0f ? hi : lo) = mid;
    }
    CtFloat n = (lo + hi) / 2;
    EXPECT_NEAR(alpha_at(n, 0.2f, 1, p), 0.5f, 1e-3);
    // Coverage n + 0.05, fuzz 0.2: the edge runs n - 0.05 .. n + 0.15 and n
    // lies a quarter of the way up it.
    EXPECT_NEAR(alpha_at(n + 0.05f, 0.2f, 1, p), 1 - 0.125f, 1e-3);
    EXPECT_NEAR(alpha_at(n - 0.05f, 0.2f, 1, p), 0.125f, 1e-3);
    // The scale stretches the pattern: at 2p with scale 2 the level is n.
    const CtPoint twice = {2 * p.x, 2 * p.y, 2 * p.z};
    EXPECT_NEAR(alpha_at(n, 0.2f, 2, twice), 0.5f, 1e-3);
  }
}

// Background shaders write Cb as the renderers evaluate them per pixel.
TEST_F(LibraryShaderTest, BackgroundShadersAgainstHandWorkedValues) {
  struct Case {
    const char *name;
    std::initializer_list<Arg> args;
    CtFloat xi, yi;
    CtNat32 yp;
    CtColour Cb;
  };
  const Case cases[] = {
      {"plain", {}, 0.5f, 0.5f, 1, {0, 0, 0}},
      {"plain", {{"colour", colour_data(0.1f, 0.2f, 0.3f)}}, 0.5f, 0.5f, 1, {0.1f, 0.2f, 0.3f}},
      {"graduated", {}, 0.5f, 0.25f, 7, {0.25f, 0.25f, 0.25f}},
      {"graduated", {}, 0.5f, 0, 0, {0, 0, 0}},
      {"graduated", {}, 0.5f, 1, 99, {1, 1, 1}},
      {"graduated",
       {{"top colour", colour_data(1, 0, 0)}, {"bottom colour", colour_data(0, 0, 1)}},
       0.1f,
       0.75f,
       3,
       {0.25f, 0, 0.75f}},
      // Clouds between two equal colours are that colour whatever the noise.
      {"clouds",
       {{"background colour", colour_data(0.2f, 0.4f, 0.6f)},
        {"clouds colour", colour_data(0.2f, 0.4f, 0.6f)}},
       0.3f,
       0.7f,
       5,
       {0.2f, 0.4f, 0.6f}},
  };
  for (const Case &c : cases) {
    CtShader sh = make(CV_SHADER_CLASS_BACKGROUND, c.name, c.args);
    G()->Cb = {0.9f, 0.9f, 0.9f};
    G()->xi = c.xi;
    G()->yi = c.yi;
    G()->yp = c.yp;
    evaluate(sh);
    EXPECT_COLOUR_NEAR(G()->Cb, c.Cb.red, c.Cb.green, c.Cb.blue, 1e-6) << c.name << " " << c.yi;
  }
  // Default clouds run from white clouds (sum 0) toward the blue
  // background: (1 - sum, 1 - sum, 1), red and green equal, blue 1.
  CtShader clouds = make(CV_SHADER_CLASS_BACKGROUND, "clouds");
  for (CtFloat x = 0.05f; x < 1; x += 0.1f)
    for (CtFloat y = 0.05f; y < 1; y += 0.15f) {
      G()->xi = x;
      G()->yi = y;
      evaluate(clouds);
      EXPECT_EQ(G()->Cb.red, G()->Cb.green) << x << ", " << y;
      EXPECT_EQ(G()->Cb.blue, 1.0f) << x << ", " << y;
      EXPECT_LE(G()->Cb.red, 1.0f) << x << ", " << y;
    }
}

// Foreground shaders modify the shaded colour by the eye distance modI.
TEST_F(LibraryShaderTest, FogAndDepthCueAgainstHandWorkedValues) {
  struct Case {
    const char *name;
    std::initializer_list<Arg> args;
    CtFloat modI;
    CtColour Co; // from (0, 0.5, 1)
  };
  const Case cases[] = {
      {"none", {}, 10, {0, 0.5f, 1}},
      // Fog toward white: 1 + e^(-modI / d) (Co - 1).
      {"fog", {{"distance", float_data(10)}}, 0, {0, 0.5f, 1}},
      {"fog", {{"distance", float_data(10)}}, 10, {0.6321206f, 0.8160603f, 1}},
      {"fog", {{"distance", float_data(10)}}, 20, {0.8646647f, 0.9323324f, 1}},
      {"fog", {{"distance", float_data(-3)}}, 1, {0.6321206f, 0.8160603f, 1}}, // distance 1
      {"fog",
       {{"distance", float_data(10)}, {"fog colour", colour_data(0, 0, 0)}},
       10,
       {0, 0.1839397f, 0.3678794f}},
      // Depth cue: a = (modI - near) / (far - near) within [0, 1].
      {"depth cue",
       {{"near", float_data(2)},
        {"far", float_data(6)},
        {"background colour", colour_data(1, 0, 0)}},
       3,
       {0.25f, 0.375f, 0.75f}},
      {"depth cue",
       {{"near", float_data(2)},
        {"far", float_data(6)},
        {"background colour", colour_data(1, 0, 0)}},
       1,
       {0, 0.5f, 1}},
      {"depth cue",
       {{"near", float_data(2)},
        {"far", float_data(6)},
        {"background colour", colour_data(1, 0, 0)}},
       8,
       {1, 0, 0}},
      {"depth cue",
       {{"near", float_data(-4)},
        {"far", float_data(6)},
        {"background colour", colour_data(1, 0, 0)}},
       3,
       {0.5f, 0.25f, 0.5f}},
      // Near beyond far: the range is 1.
      {"depth cue",
       {{"near", float_data(10)},
        {"far", float_data(5)},
        {"background colour", colour_data(1, 0, 0)}},
       10.5f,
       {0.5f, 0.25f, 0.5f}},
  };
  for (const Case &c : cases) {
    CtShader sh = make(CV_SHADER_CLASS_FOREGROUND, c.name, c.args);
    G()->Co = {0, 0.5f, 1};
    G()->modI = c.modI;
    evaluate(sh);
    EXPECT_COLOUR_NEAR(G()->Co, c.Co.red, c.Co.green, c.Co.blue, 1e-5)
        << c.name << " at " << c.modI;
  }
}

// Snow with flakes as large as their cells (no jitter), a flake in every
// cell and no noise: a flake keeps 0.4 of the colour beneath at its centre
// and 0.6 F / r^2 + 0.4 off it (F the squared distance from the centre,
// r^2 = 1/4). The far layer has 50 cells across the image, the near 10.
TEST_F(LibraryShaderTest, SnowFlakesAgainstHandWorkedValues) {
  struct Case {
    CtFloat density;
    CtFloat xi;
    CtColour under, Co;
  };
  const Case cases[] = {
      // Both layers' centres: 1 + 0.4 * 0.4 (Co - 1).
      {1, 0.05f, {0, 0, 0}, {0.84f, 0.84f, 0.84f}},
      {1, 0.05f, {0.5f, 0, 1}, {0.92f, 0.84f, 1}},
      // A far centre; the near flake's centre lies 0.4 away on both axes.
      {1, 0.01f, {0, 0, 0}, {0.6f, 0.6f, 0.6f}},
      // A quarter cell off the far centre on both axes: F = 1/8, 0.7.
      {1, 0.005f, {0, 0, 0}, {0.3f, 0.3f, 0.3f}},
      // Cell corners: no flake.
      {1, 0, {0.2f, 0.3f, 0.4f}, {0.2f, 0.3f, 0.4f}},
      // No cell holds a flake.
      {0, 0.05f, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    CtShader snow = make(CV_SHADER_CLASS_FOREGROUND, "snow",
                         {{"flake size", float_data(1)},
                          {"flake density", float_data(c.density)},
                          {"noise amplitude", float_data(0)}});
    G()->Co = c.under;
    G()->xi = c.xi;
    G()->yi = c.xi;
    evaluate(snow);
    EXPECT_COLOUR_NEAR(G()->Co, c.Co.red, c.Co.green, c.Co.blue, 1e-4)
        << "density " << c.density << " at " << c.xi;
  }
}

// The noise colour shaders where the noise cannot show: equal colours,
// channels that move together, and chrome's ramp at chosen reflections.
TEST_F(LibraryShaderTest, NoiseColourShadersWhereTheNoiseCancels) {
  const CtPoint points[] = {{0.3f, 0.4f, 0.866f},
                            {1.7f, -2.2f, 0.45f},
                            {5.25f, 0.6f, -3.1f},
                            {0.0f, 0.0f, 0.0f},
                            {-7.5f, 3.3f, 2.0f}};
  const Arg same_marble[] = {{"ground colour", colour_data(0.2f, 0.4f, 0.6f)},
                             {"vein colour", colour_data(0.2f, 0.4f, 0.6f)},
                             {"vein contrast", float_data(0)}};
  // Every knot the same colour: the spline gives it, and without grain so
  // does the shader.
  CtShader flat = make(CV_SHADER_CLASS_COLOUR, "marble",
                       {same_marble[0], same_marble[1], same_marble[2], {"grain", float_data(0)}});
  // With grain the colour is scaled by one factor: channels stay 1 : 2 : 3.
  CtShader grained =
      make(CV_SHADER_CLASS_COLOUR, "marble", {same_marble[0], same_marble[1], same_marble[2]});
  CtShader blue = make(CV_SHADER_CLASS_COLOUR, "blue marble");
  CtShader even_clouds = make(CV_SHADER_CLASS_COLOUR, "solid clouds",
                              {{"background colour", colour_data(0.3f, 0.6f, 0.9f)},
                               {"clouds colour", colour_data(0.3f, 0.6f, 0.9f)}});
  CtShader clouds = make(CV_SHADER_CLASS_COLOUR, "solid clouds");
  for (const CtPoint &p : points) {
    EXPECT_COLOUR_NEAR(at_point(flat, p), 0.2f, 0.4f, 0.6f, 1e-6);
    CtColour g = at_point(grained, p);
    EXPECT_NEAR(g.green, 2 * g.red, 1e-6);
    EXPECT_NEAR(g.blue, 3 * g.red, 1e-6);
    // Blue marble's knots all have red = green and blue 0.2 above (0.22
    // at knots 7 and 8, where the spline bulges to at most 0.225).
    CtColour b = at_point(blue, p);
    EXPECT_EQ(b.red, b.green);
    EXPECT_NEAR(b.blue - b.red, 0.2125f, 0.0126f);
    EXPECT_COLOUR_NEAR(at_point(even_clouds, p), 0.3f, 0.6f, 0.9f, 1e-6);
    // Default clouds: from blue (0, 0, 1) toward white by acc.
    CtColour c = at_point(clouds, p);
    EXPECT_EQ(c.red, c.green);
    EXPECT_EQ(c.blue, 1.0f);
  }

  // Chrome: eye straight down on a normal +z reflects to R = (0, 0, 1), so
  // the ramp is read at x = the z component of the unit vector.
  *G()->N = {0, 0, 1};
  G()->unitI = {0, 0, -1};
  struct Chrome {
    CtFloat x;
    CtFloat mix;
    CtColour base;
    CtColour Co;
  };
  // Ramp values: x = 0 is knot 1 (0.25); 0.3 knot 4 (0.4); 0.05 and 0.25
  // lie half way along the segments on knots 0..3 and 2..5 (0.65, 0.29375).
  const Chrome chromes[] = {
      {0, 0, {1, 1, 1}, {0.25f, 0.25f, 0.25f}},
      {0.05f, 0, {1, 1, 1}, {0.65f, 0.65f, 0.65f}},
      {0.25f, 0, {1, 1, 1}, {0.29375f, 0.29375f, 0.29375f}},
      {0.3f, 0, {1, 1, 1}, {0.4f, 0.4f, 0.4f}},
      {0, 0.5f, {1, 0, 0}, {0.625f, 0.125f, 0.125f}},
      {0.3f, 0.25f, {0, 0, 1}, {0.3f, 0.3f, 0.55f}},
  };
  for (const Chrome &c : chromes) {
    CtFloat side = std::sqrt(1 - c.x * c.x);
    CtShader sh = make(CV_SHADER_CLASS_COLOUR, "chrome",
                       {{"vector", vector_data(side, 0, c.x)},
                        {"mix", float_data(c.mix)},
                        {"base colour", colour_data(c.base.red, c.base.green, c.base.blue)}});
    evaluate(sh);
    EXPECT_COLOUR_NEAR(G()->Co, c.Co.red, c.Co.green, c.Co.blue, 1e-4) << "x " << c.x;
  }
}

// Library shaders as the renderers run them: a material of the default
// t stripe colour, a wrapped grid transparency of transmission 0.4 and the
// unlit "constant" reflectance, on a triangle mapped by the "z plane"
// texture space (s = x, t = -y); each corner shaded through the pipeline,
// which scales Co and To by a coverage between 0 and 1.
TEST_F(LibraryShaderTest, PatternedMaterialShadedThroughThePipeline) {
  struct Corner {
    CtPoint world;
    CtFloat alpha;
    CtColour Co, To;
  };
  const Corner corners[3] = {
      // s = t = 0.1: half way up both soft edges, inside 1/4; the stripe
      // is at full red.
      {{0.1f, -0.1f, 0}, 0.75f, {0.75f, 0, 0}, {0.3f, 0.3f, 0.3f}},
      // s = 0.02 on the grid line: opaque; t = 0.5 between stripes: white.
      {{0.02f, -0.5f, 0}, 1, {1, 1, 1}, {0.4f, 0.4f, 0.4f}},
      // s = 0.5 mid cell, t = 0.1 half way up the edge: coverage 1/2.
      {{0.5f, -0.1f, 0}, 0.5f, {0.5f, 0, 0}, {0.2f, 0.2f, 0.2f}},
  };
  CtPoint world[3];
  for (int k = 0; k < 3; k++) world[k] = corners[k].world;
  CtProp prop = CV_PROP_VERT_WORLD;
  CtData value;
  CvDataSetFloatPtr(&value, (CtFloat *)world);
  CtPrim prim = CvPrimitiveCreatePolygon(3, 1, &prop, &value);
  ASSERT_NE(prim, nullptr);
  CtMaterial m = CvMaterialCreate();
  ASSERT_EQ(CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_COLOUR, "wrapped t stripe"), 0u);
  ASSERT_EQ(CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_TRANSPARENCY, "wrapped grid"), 0u);
  ASSERT_EQ(CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_REFLECTANCE, "constant"), 0u);
  CtData transmission = float_data(0.4f);
  ASSERT_EQ(CvShaderSetArg(CvMaterialGetShader(m, CV_SHADER_CLASS_TRANSPARENCY), "transparency",
                           &transmission),
            0u);
  CtShader ts = make(CV_SHADER_CLASS_TEXTURE_SPACE, "z plane");
  CvPrimitiveSetMaterial(prim, m);
  CvPrimitiveSetTextureSpace(prim, ts);

  std::vector<CtVert> verts = vertices(prim);
  ASSERT_EQ(verts.size(), 3u);
  for (CtVert v : verts) {
    CtData d;
    CvVertexGetProperty(prim, v, CV_PROP_VERT_WORLD, &d);
    const CtFloat *w = (const CtFloat *)d.value.ptr;
    const Corner *c = nullptr;
    for (const Corner &k : corners)
      if (k.world.x == w[0] && k.world.y == w[1]) c = &k;
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(si_shade_bind_polygon(prim, first_poly(prim)), 0u);
    si_shade_vertex(prim, v);
    EXPECT_NEAR(G()->s, c->world.x, 1e-6);
    EXPECT_NEAR(G()->t, -c->world.y, 1e-6);
    EXPECT_NEAR(G()->alpha, c->alpha, 1e-5) << c->world.x << ", " << c->world.y;
    EXPECT_COLOUR_NEAR(G()->Co, c->Co.red, c->Co.green, c->Co.blue, 1e-5)
        << c->world.x << ", " << c->world.y;
    EXPECT_COLOUR_NEAR(G()->To, c->To.red, c->To.green, c->To.blue, 1e-5)
        << c->world.x << ", " << c->world.y;
  }
  CvPrimitiveDestroy(prim);
  EXPECT_EQ(CvMaterialDestroy(m), 0u);
  EXPECT_TRUE(shader_numbers().empty());
}

// One shader of each family at a few points, against values worked by
// hand from the family's definition (defaults unless arguments are given).
TEST_F(LibraryShaderTest, EachFamilyGivesItsHandWorkedValues) {
  struct Point {
    CtFloat s, t;
    CtPoint P;
    CtColour want; // Co, To or Cb as the family writes
  };
  // Colour patterns write Co from (s, t) or from P.
  struct PatternCase {
    const char *name;
    std::vector<Point> points;
  } patterns[] = {
      // Stripe of width 0.2 rising over fuzz 0.1 at the period's start:
      // red inside, white outside, half way on the slopes (2 r^2 at r = 0.5).
      {"wrapped t stripe",
       {{0, 0.15f, {}, {1, 0, 0}},
        {0, 0.5f, {}, {1, 1, 1}},
        {0, 0.05f, {}, {1, 0.5f, 0.5f}},
        {0, 0.25f, {}, {1, 0.5f, 0.5f}},
        {0, 1.15f, {}, {1, 0, 0}}}},
      // Checks of size 1: odd (white) where both halves agree.
      {"wrapped checker",
       {{0.25f, 0.25f, {}, {1, 1, 1}},
        {0.75f, 0.25f, {}, {0, 0, 0}},
        {0.75f, 0.75f, {}, {1, 1, 1}}}},
      // Dots of radius 0.4 in cells of 1, centred at (0.5, 0.5).
      {"wrapped polka", {{0.5f, 0.5f, {}, {1, 0, 0}}, {0, 0, {}, {1, 1, 1}}}},
      // Cubes of 1: the product of the signs of (wrap(P) - 0.5).
      {"cubes",
       {{0, 0, {0.75f, 0.25f, 0.25f}, {1, 1, 1}},
        {0, 0, {0.25f, 0.25f, 0.25f}, {0, 0, 0}},
        {0, 0, {-0.25f, 0.25f, 0.25f}, {1, 1, 1}}}},
  };
  for (const PatternCase &c : patterns) {
    CtShader sh = make(CV_SHADER_CLASS_COLOUR, c.name);
    ASSERT_NE(sh, nullptr) << c.name;
    for (const Point &p : c.points) {
      SCOPED_TRACE(testing::Message() << c.name << " s " << p.s << " t " << p.t << " P " << p.P.x
                                      << "," << p.P.y << "," << p.P.z);
      G()->s = p.s;
      G()->t = p.t;
      *G()->P = p.P;
      evaluate(sh);
      EXPECT_COLOUR_NEAR(G()->Co, p.want.red, p.want.green, p.want.blue, 1e-5);
    }
  }

  // Transparency "plain": To is one less its colour; alpha stays 1.
  CtShader clear =
      make(CV_SHADER_CLASS_TRANSPARENCY, "plain", {{"colour", colour_data(0.2f, 0.4f, 0.6f)}});
  G()->alpha = 1;
  G()->To = {0, 0, 0};
  evaluate(clear);
  EXPECT_COLOUR_NEAR(G()->To, 0.8f, 0.6f, 0.4f, 1e-6);
  EXPECT_EQ(G()->alpha, 1.0f);
  evaluate(make(CV_SHADER_CLASS_TRANSPARENCY, "plain")); // white: opaque
  EXPECT_COLOUR_NEAR(G()->To, 0, 0, 0, 0);

  // Texture spaces: planes through P with k = 1 / scale.
  struct Plane {
    const char *name;
    CtFloat scale;
    CtFloat s, t;
    CtVector dPds, dPdt;
  } planes[] = {
      {"z plane", 2, 0.5f, -1, {1, 0, 0}, {0, -1, 0}}, // (k x, -k y)
      {"y plane", 1, -1, -3, {-1, 0, 0}, {0, 0, -1}},  // (-k x, -k z)
      {"x plane", 0, 2, -3, {0, 1, 0}, {0, 0, -1}},    // scale 0 is 1: (k y, -k z)
  };
  for (const Plane &pl : planes) {
    SCOPED_TRACE(pl.name);
    CtShader sh = make(CV_SHADER_CLASS_TEXTURE_SPACE, pl.name, {{"scale", float_data(pl.scale)}});
    *G()->P = {1, 2, 3};
    evaluate(sh);
    EXPECT_FLOAT_EQ(G()->s, pl.s);
    EXPECT_FLOAT_EQ(G()->t, pl.t);
    EXPECT_EQ(G()->dPds->x, pl.dPds.x);
    EXPECT_EQ(G()->dPds->y, pl.dPds.y);
    EXPECT_EQ(G()->dPds->z, pl.dPds.z);
    EXPECT_EQ(G()->dPdt->x, pl.dPdt.x);
    EXPECT_EQ(G()->dPdt->y, pl.dPdt.y);
    EXPECT_EQ(G()->dPdt->z, pl.dPdt.z);
    CtFloat sc = pl.scale == 0 ? 1 : pl.scale;
    EXPECT_FLOAT_EQ(G()->ds, sc);
    EXPECT_FLOAT_EQ(G()->dt, sc);
  }

  // Background "plain": Cb is its colour.
  G()->Cb = {1, 1, 1};
  evaluate(make(CV_SHADER_CLASS_BACKGROUND, "plain", {{"colour", colour_data(0.1f, 0.2f, 0.3f)}}));
  EXPECT_COLOUR_NEAR(G()->Cb, 0.1f, 0.2f, 0.3f, 0);

  // Foreground "fog": Co = fog + e^(-modI / distance) (Co - fog).
  CtShader fog = make(CV_SHADER_CLASS_FOREGROUND, "fog",
                      {{"distance", float_data(10)}, {"fog colour", colour_data(1, 0.5f, 0)}});
  struct Fog {
    CtFloat modI;
    CtColour want;
  } fogs[] = {
      {0, {0, 0.25f, 1}},                               // untouched
      {10, {1 - 1 / M_E, 0.5f - 0.25f / M_E, 1 / M_E}}, // 1/e of the way
      {20, {1 - 1 / (M_E * M_E), 0.5f - 0.25f / (M_E * M_E), 1 / (M_E * M_E)}},
  };
  for (const Fog &f : fogs) {
    SCOPED_TRACE(f.modI);
    G()->Co = {0, 0.25f, 1};
    G()->modI = f.modI;
    evaluate(fog);
    EXPECT_COLOUR_NEAR(G()->Co, f.want.red, f.want.green, f.want.blue, 1e-5);
  }

  // Reflectance "constant": the colour as it came.
  G()->Co = {0.3f, 0.6f, 0.9f};
  evaluate(make(CV_SHADER_CLASS_REFLECTANCE, "constant"));
  EXPECT_COLOUR_NEAR(G()->Co, 0.3f, 0.6f, 0.9f, 0);
  EXPECT_TRUE(shader_numbers().empty());
}

TEST_F(LibraryShaderTest, ANewMaterialHoldsPlainMatteNoneNone) {
  CtMaterial m = CvMaterialCreate();
  ASSERT_NE(m, nullptr);
  struct Slot {
    CtShaderClass cls;
    const char *name;
  };
  const Slot slots[] = {{CV_SHADER_CLASS_COLOUR, "plain"},
                        {CV_SHADER_CLASS_REFLECTANCE, "matte"},
                        {CV_SHADER_CLASS_TRANSPARENCY, "none"},
                        {CV_SHADER_CLASS_DISPLACEMENT, "none"}};
  for (const Slot &slot : slots) {
    CtShader s = CvMaterialGetShader(m, slot.cls);
    ASSERT_NE(s, nullptr) << slot.name;
    CtShaderClass cls = 0;
    CtString user = nullptr;
    CtNat32 count = 0;
    CtString *args = nullptr;
    EXPECT_EQ(CvShaderEnquire(s, &cls, &user, &count, &args), 0u);
    EXPECT_EQ(cls, slot.cls);
    EXPECT_STREQ(user, slot.name);
  }
  // The library's displacement "none" comes before the tests' logging
  // stand-in of that name, so it is the one taken: it logs nothing.
  calls().clear();
  evaluate(CvMaterialGetShader(m, CV_SHADER_CLASS_DISPLACEMENT));
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(shader_numbers().empty());
  EXPECT_EQ(CvMaterialDestroy(m), 0u);
}

TEST_F(LibraryShaderTest, NoneShadersLeaveTheGlobalsAndTheNoneBackgroundIsBlack) {
  G()->Co = {0.2f, 0.4f, 0.6f};
  *G()->N = {0, 0, 1};
  evaluate(make(CV_SHADER_CLASS_DISPLACEMENT, "none"));
  evaluate(make(CV_SHADER_CLASS_FOREGROUND, "none"));
  EXPECT_COLOUR_NEAR(G()->Co, 0.2f, 0.4f, 0.6f, 0);
  EXPECT_EQ(G()->N->z, 1.0f);
  G()->Cb = {1, 1, 1};
  make(CV_SHADER_CLASS_BACKGROUND, "none"); // its reset paints Cb
  EXPECT_COLOUR_NEAR(G()->Cb, 0, 0, 0, 0);
}
