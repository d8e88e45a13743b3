// The lights' own shadow functions over depth maps made by hand: a
// uniform 4 x 4 face whose depth is either nearer or farther than the
// shaded point, for a spot, a point and a distant light.
#include <cmath>

#include "core/mm_alloc.h"
#include "lights_scene.h"

using namespace shtest;

namespace {

class LightShadow : public ShadingTest {
 protected:
  void TearDown() override {
    for (CtShader s : made) CvShaderDestroy(s); // frees the maps too
    ShadingTest::TearDown();
  }
  CtShader light(const char *kind, std::initializer_list<LightArg> args) {
    CtShader s = make_light(kind, args);
    made.push_back(s);
    return s;
  }
  // Gives the light uniform 4 x 4 faces of the given depth; r = 4.
  static void give_maps(StLightData *d, int faces, float depth) {
    d->map_resolution = 4;
    st_light_sampling_step(d);
    float *block = static_cast<float *>(mm_alloc(sizeof(float) * 16 * faces));
    for (int k = 0; k < 16 * faces; k++) block[k] = depth;
    for (int f = 0; f < faces; f++) d->face[f] = {block + 16 * f, 0, 3, 0, 3};
    d->maps_valid = 1;
  }
  std::vector<CtShader> made;
};

TEST_F(LightShadow, SpotMapInsideOutsideNearerFarther) {
  CtShader s = light("spot", {{"location", point_data(0, 0, 1)}, {"shadows", bool_data(CV_TRUE)}});
  CvShaderReset(s);
  StLightData *d = data_of(s);
  const CtPoint origin = {0, 0, 0};
  const CtVector ng = {0, 0, 1}, up = {0, 0, 1};
  // No maps: never shadowed.
  EXPECT_EQ(d->own_shadow(&origin, &up, &ng, d), 0.0f);
  // The point lies at squared distance about 1 from the light.
  give_maps(d, 1, 0.5f);
  EXPECT_EQ(d->own_shadow(&origin, &up, &ng, d), 1.0f);
  for (int k = 0; k < 16; k++) d->face[0].data[k] = 2.0f;
  EXPECT_EQ(d->own_shadow(&origin, &up, &ng, d), 0.0f);
  // Outside the map square (beyond the 30 degree half angle): fully shadowed.
  const CtPoint aside = {2, 0, 0};
  EXPECT_EQ(d->own_shadow(&aside, &up, &ng, d), 1.0f);
}

TEST_F(LightShadow, PointLightPicksTheCubeFaceOfTheDirection) {
  CtShader p = light("point", {{"location", point_data(0, 0, 1)}, {"shadows", bool_data(CV_TRUE)}});
  CvShaderReset(p);
  StLightData *d = data_of(p);
  give_maps(d, 6, 100.0f);
  // The origin lies straight below the light: the -z face (5).
  const CtPoint origin = {0, 0, 0};
  const CtVector ng = {0, 0, 1}, up = {0, 0, 1};
  EXPECT_EQ(d->own_shadow(&origin, &up, &ng, d), 0.0f);
  for (int k = 0; k < 16; k++) d->face[5].data[k] = 0.5f;
  EXPECT_EQ(d->own_shadow(&origin, &up, &ng, d), 1.0f);
  // A point off to +x at the light's height (squared distance about 9) is
  // seen through face 0 only.
  const CtPoint side = {3, 0, 1};
  const CtVector nx = {-1, 0, 0};
  EXPECT_EQ(d->own_shadow(&side, &up, &nx, d), 0.0f);
  for (int k = 0; k < 16; k++) d->face[0].data[k] = 4.0f;
  EXPECT_EQ(d->own_shadow(&side, &up, &nx, d), 1.0f);
}

TEST_F(LightShadow, DistantLightOutsideItsMapIsUnshadowed) {
  CtShader l = light("distant", {{"location", point_data(0, 0, 5)}, {"shadows", bool_data(CV_TRUE)}});
  CvShaderReset(l);
  StLightData *d = data_of(l);
  give_maps(d, 1, -100.0f); // every texel nearer than anything
  d->location = {0, 0, 5};  // the shadow view's eye
  d->map_size = 2;
  d->near_distance = 0;
  const CtVector ng = {0, 0, 1}, up = {0, 0, 1};
  const CtPoint inside = {0.2f, 0.1f, 0}, outside = {3, 0, 0};
  EXPECT_EQ(d->own_shadow(&inside, &up, &ng, d), 1.0f);
  EXPECT_EQ(d->own_shadow(&outside, &up, &ng, d), 0.0f);
}

TEST_F(LightShadow, AmbientAndEyeLightsAreNeverShadowed) {
  for (const char *kind : {"ambient", "eye"}) {
    CtShader s = light(kind, {});
    StLightData *d = data_of(s);
    ASSERT_NE(d->own_shadow, nullptr);
    const CtPoint p = {0, 0, 0};
    const CtVector v = {0, 0, 1};
    EXPECT_EQ(d->own_shadow(&p, &v, &v, d), 0.0f) << kind;
  }
  EXPECT_EQ(data_of(light("area", {}))->own_shadow, nullptr);
}

} // namespace
