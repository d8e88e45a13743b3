// Every shader of both libraries, made with its defaults and evaluated on
// a fixed point; the default material's shaders; the "none" shaders.
#include <cmath>
#include <cstring>
#include <string>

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
