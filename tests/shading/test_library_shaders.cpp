// Every shader of both libraries, made with its defaults and evaluated on
// a fixed point; one shader of each family against hand-worked values;
// the default material's shaders; the "none" shaders.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library_shaders.h"

using namespace shtest;

TEST_F(LibraryShaderTest, EveryLibraryShaderEvaluatesWithItsDefaults) {
  const CtShaderClass classes[] = {CV_SHADER_CLASS_COLOUR,        CV_SHADER_CLASS_REFLECTANCE,
                                   CV_SHADER_CLASS_TRANSPARENCY,  CV_SHADER_CLASS_DISPLACEMENT,
                                   CV_SHADER_CLASS_TEXTURE_SPACE, CV_SHADER_CLASS_FOREGROUND,
                                   CV_SHADER_CLASS_BACKGROUND};
  int evaluated = 0;
  CtColour vertex_transparency = {0.5f, 0.5f, 0.5f}; // what a bound polygon would supply
  G()->Ti = &vertex_transparency;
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
      // A fixed point: on the unit sphere, seen head on from 5 units away.
      *G()->P = {0.3f, 0.4f, 0.866f};
      *G()->N = {0.3f, 0.4f, 0.866f};
      G()->Ng = {0.3f, 0.4f, 0.866f};
      G()->unitI = {0, 0, -1};
      G()->I = {0, 0, -5};
      G()->modI = 5;
      G()->s = 0.25f;
      G()->t = 0.75f;
      G()->xi = 0.5f;
      G()->yi = 0.5f;
      G()->Co = {0.5f, 0.5f, 0.5f};
      evaluate(s);
      evaluate_full(s);
      const CtFloat *c = &G()->Co.red;
      for (int k = 0; k < 3; k++) EXPECT_TRUE(std::isfinite(c[k])) << name;
      evaluated++;
    }
  }
  EXPECT_GE(evaluated, 40);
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
