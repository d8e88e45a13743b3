// Helpers of the library shader tests: a shader made by class and name
// with its arguments and reset, evaluated on values written straight into
// the shading globals.
#pragma once

#include <cmath>
#include <initializer_list>
#include <vector>

#include "shading_fixture.h"
#include "si_state.h"

namespace shtest {

struct Arg {
  const char *name;
  CtData value;
};

inline CtData vector_data(CtFloat x, CtFloat y, CtFloat z) {
  CtData d;
  CtVector v = {x, y, z};
  CvDataSetVector(&d, &v);
  return d;
}

class LibraryShaderTest : public ShadingTest {
 protected:
  void TearDown() override {
    for (CtShader s : made) CvShaderDestroy(s);
    ShadingTest::TearDown();
  }
  CtShader make(CtShaderClass cls, const char *name, std::initializer_list<Arg> args = {}) {
    CtShader s = CvShaderCreate(cls, name);
    EXPECT_NE(s, nullptr) << name;
    if (!s) return nullptr;
    made.push_back(s);
    for (const Arg &a : args) {
      CtData v = a.value;
      EXPECT_EQ(CvShaderSetArg(s, a.name, &v), 0u) << name << " " << a.name;
    }
    CvShaderReset(s);
    return s;
  }
  static void evaluate(CtShader s) { si_shader_evaluate(s); }
  static void evaluate_full(CtShader s) {
    auto f = (CtShaderDataFunc)s->prototype->slot[CV_SHADER_SLOT_EVALUATE_FULL];
    if (f) f(s->data);
  }
  // Co after a colour shader evaluated at (s, t).
  static CtColour at_st(CtShader shader, CtFloat s, CtFloat t) {
    G()->s = s;
    G()->t = t;
    evaluate(shader);
    return G()->Co;
  }
  // Co after a colour shader evaluated at the point p.
  static CtColour at_point(CtShader shader, CtPoint p) {
    *G()->P = p;
    evaluate(shader);
    return G()->Co;
  }
  std::vector<CtShader> made;
};

inline ::testing::AssertionResult colour_near(CtColour c, double r, double g, double b,
                                              double tolerance) {
  if (std::fabs(c.red - r) <= tolerance && std::fabs(c.green - g) <= tolerance &&
      std::fabs(c.blue - b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "colour (" << c.red << ", " << c.green << ", " << c.blue << "), expected (" << r << ", "
         << g << ", " << b << ") within " << tolerance;
}

#define EXPECT_COLOUR_NEAR(c, r, g, b, tol) \
  EXPECT_TRUE(::shtest::colour_near((c), (r), (g), (b), (tol)))

} // namespace shtest
