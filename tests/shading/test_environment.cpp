// Environments: cubes from six images, the face and (s, t) of a direction,
// the filtered levels, fixed cubes, and the environment shaders.
#include <cmath>

#include "library_shaders.h"

using namespace shtest;

namespace {

// Six square faces of side n: +x has red = 60 x column and green = 60 x
// row; every other face is one flat colour whose blue is 40 x its index.
class Environment : public LibraryShaderTest {
 protected:
  void make_faces(CtNat32 n, CtNat32 odd_size = 0) {
    for (int f = 0; f < 6; f++) {
      CtNat32 side = f == 5 && odd_size ? odd_size : n;
      memory[f].assign((size_t)side * side * 3, 0);
      for (CtNat32 y = 0; y < side; y++)
        for (CtNat32 x = 0; x < side; x++) {
          CtNat8 *p = &memory[f][((size_t)y * side + x) * 3];
          if (f == 0)
            p[0] = (CtNat8)(60 * x), p[1] = (CtNat8)(60 * y), p[2] = 0;
          else
            p[0] = 0, p[1] = 0, p[2] = (CtNat8)(40 * f);
        }
      images[f] = CvImageCreate();
      ASSERT_NE(images[f], nullptr);
      images[f]->pixels = memory[f].data();
      images[f]->width = images[f]->height = side;
      images[f]->stride = (CtInt32)side * 3;
      images[f]->x1 = images[f]->y1 = (CtInt32)side - 1;
    }
  }
  void TearDown() override {
    for (CtImage &i : images) {
      if (i) {
        i->pixels = nullptr; // the test's memory
        CvImageDestroy(i);
      }
    }
    LibraryShaderTest::TearDown();
  }
  CtColour look(CtEnvironment env, CtVector d, CtDouble width = 0, CtPoint p = {0, 0, 0}) {
    CtColour c;
    si_environment_lookup(&c, env, &p, &d, width);
    return c;
  }
  CtImage images[6] = {};
  std::vector<CtNat8> memory[6];
};

} // namespace

TEST_F(Environment, DirectionsPickTheirFaceAndPlace) {
  make_faces(4);
  CtEnvironment env = CvEnvironmentCreateCube(images);
  ASSERT_NE(env, nullptr);
  // (1, 1, 0) ties to +x, at s = 0 (column 0), t = 0.5 (between rows 1 and 2).
  EXPECT_COLOUR_NEAR(look(env, {1, 1, 0}), 0, 90 / 255.0, 0, 1e-6);
  // +x at s = t = 0.5: x = y = 1.5 of 0..3.
  EXPECT_COLOUR_NEAR(look(env, {2, 0, 0}), 90 / 255.0, 90 / 255.0, 0, 1e-6);
  // The other faces by their flat colour; ties of y and z go to y.
  struct Case {
    CtVector d;
    int face;
  };
  const Case cases[] = {{{-1, 0.2f, 0.3f}, 1}, {{0.1f, 1, 0.2f}, 2}, {{0, -1, 0}, 3},
                        {{0.2f, 0.3f, 1}, 4},  {{0, 0, -1}, 5},      {{0, 1, 1}, 2}};
  for (const Case &c : cases)
    EXPECT_COLOUR_NEAR(look(env, c.d), 0, 0, 40 * c.face / 255.0, 1e-6) << c.face;
  // A wide cone takes level 0, the face's average: red and green 90.
  EXPECT_COLOUR_NEAR(look(env, {1, 0, 0}, 2.0), 90 / 255.0, 90 / 255.0, 0, 1e-6);
  // No environment: black; the current one is used when none is named.
  EXPECT_COLOUR_NEAR(look(nullptr, {0, 0, -1}), 0, 0, 0, 0);
  EXPECT_EQ(CvEnvironmentSet(env), 0u);
  EXPECT_EQ(CvEnvironmentGet(), env);
  EXPECT_COLOUR_NEAR(look(nullptr, {0, 0, -1}), 0, 0, 200 / 255.0, 1e-6);
  // Destroying the current one leaves none current.
  EXPECT_EQ(CvEnvironmentDestroy(env), 0u);
  EXPECT_EQ(CvEnvironmentGet(), nullptr);
}

TEST_F(Environment, FacesOfDifferentSizesOrMissingImagesAreRefused) {
  make_faces(4, 8);
  EXPECT_EQ(CvEnvironmentCreateCube(images), nullptr);
  CtImage keep = images[3];
  images[3] = nullptr;
  EXPECT_EQ(CvEnvironmentCreateCube(images), nullptr);
  images[3] = keep;
}

TEST_F(Environment, StitchedBordersCarryTheNeighboursEdges) {
  make_faces(4);
  CtEnvironment env = CvEnvironmentCreateCube(images);
  ASSERT_NE(env, nullptr);
  // At a middle level, the +y face's right edge meets the +x face's left
  // edge: a lookup on +y at s = 1 blends in +x's column 0 (red 0 .. 60,
  // some green), not just its own flat blue.
  CtColour c = look(env, {0.999f, 1, 0}, 0.6);
  EXPECT_GT(c.green, 0.0f);
  EXPECT_GT(c.blue, 0.0f);
  CvEnvironmentDestroy(env);
}

TEST_F(Environment, FixedCubesAreSeenFromThePoint) {
  make_faces(4);
  CtPoint centre = {10, 0, 0};
  CtEnvironment env = CvEnvironmentCreateFixedCube(images, &centre, 4);
  ASSERT_NE(env, nullptr);
  // From the centre along +x: the middle of +x.
  EXPECT_COLOUR_NEAR(look(env, {1, 0, 0}, 0, centre), 90 / 255.0, 90 / 255.0, 0, 1e-6);
  // From a point near the +x face looking along +y, the ray leaves through +y.
  EXPECT_COLOUR_NEAR(look(env, {0, 1, 0}, 0, {11.5f, 0, 0}), 0, 0, 80 / 255.0, 1e-6);
  CvEnvironmentDestroy(env);
}

TEST_F(Environment, EnvironmentBackgroundAndReflectance) {
  make_faces(4);
  CtEnvironment env = CvEnvironmentCreateCube(images);
  ASSERT_NE(env, nullptr);
  CvEnvironmentSet(env);
  G()->unitI = {0, 0, 1};
  CtShader bg = make(CV_SHADER_CLASS_BACKGROUND, "environment", {{"intensity", float_data(0.5f)}});
  evaluate(bg);
  EXPECT_COLOUR_NEAR(G()->Cb, 0, 0, 0.5 * 160 / 255.0, 1e-6);
  // Intensity -1: Cb is not written.
  CtShader off = make(CV_SHADER_CLASS_BACKGROUND, "environment", {{"intensity", float_data(-1)}});
  G()->Cb = {0.25f, 0.25f, 0.25f};
  evaluate(off);
  EXPECT_COLOUR_NEAR(G()->Cb, 0.25f, 0.25f, 0.25f, 0);
  // Reflectance with only the environment term: looking down -z onto a
  // normal +z reflects to +z.
  CtShader r = make(CV_SHADER_CLASS_REFLECTANCE, "environment",
                    {{"ambient factor", float_data(0)},
                     {"diffuse factor", float_data(0)},
                     {"specular factor", float_data(0)},
                     {"environment factor", float_data(1)}});
  *G()->N = {0, 0, 1};
  G()->Ng = {0, 0, 1};
  G()->unitI = {0, 0, -1};
  G()->Co = {1, 1, 1};
  evaluate(r);
  EXPECT_COLOUR_NEAR(G()->Co, 0, 0, 160 / 255.0, 1e-6);
  CvEnvironmentSet(nullptr);
  CvEnvironmentDestroy(env);
}
