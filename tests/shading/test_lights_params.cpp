// Light parameters: tags and defaults, shadow sampling, map validity,
// the derived axes and up vectors.
#include <cmath>
#include <cstring>

#include "lights_scene.h"

using namespace shtest;

namespace {

// Fixture for tests that create lights and query or reset them directly, without placing them in a
// light list. Since no list reference owns these shaders, the fixture keeps them itself and
// destroys each one after the test.
class LightParams : public ShadingTest {
 protected:
  // Runs even when an ASSERT_ has left the test body early, so lights made up to that point are
  // still destroyed. They go before the base fixture's own teardown.
  void TearDown() override {
    for (CtShader s : made) CvShaderDestroy(s);
    ShadingTest::TearDown();
  }
  // Creates a light through make_light and records it in made. Calling make_light directly in
  // these tests would leave the shader without an owner to destroy it.
  CtShader light(const char *kind, std::initializer_list<LightArg> args = {}) {
    CtShader s = make_light(kind, args);
    made.push_back(s);
    return s;
  }
  std::vector<CtShader> made;
};

// Reads arguments back from freshly made lights that were given none, so every value in the table
// is a default. The tag matters as well as the value, because it tells the caller which member of
// the result to read.
TEST_F(LightParams, ArgumentsAnswerTheirTagsAndDefaults) {
  struct Case {
    const char *light, *arg;
    CtDataType tag;
    float v0, v1, v2;
  } cases[] = {
      {"ambient", "intensity", CV_TYPE_FLOAT, 0.1f, 0, 0},
      {"eye", "intensity", CV_TYPE_FLOAT, 1.0f, 0, 0},
      {"point", "colour", CV_TYPE_COLOUR, 1, 1, 1},
      {"distant", "location", CV_TYPE_POINT, 0, 0, 1},
      {"spot", "location", CV_TYPE_POINT, 0, 0, 1},
      {"point", "location", CV_TYPE_POINT, 0, 0, 0},
      {"spot", "cone angle", CV_TYPE_FLOAT, 60, 0, 0},
      {"spot", "cone delta angle", CV_TYPE_FLOAT, 5, 0, 0},
      {"spot", "beam distribution", CV_TYPE_FLOAT, 2, 0, 0},
      {"projector", "angle", CV_TYPE_FLOAT, 60, 0, 0},
      {"projector", "up vector", CV_TYPE_VECTOR, 0, 1, 0},
      {"area", "radiance", CV_TYPE_COLOUR, 1, 1, 1},
  };
  for (const Case &c : cases) {
    CtShader s = light(c.light);
    CtData out;
    // Stops on a failed query, because out has no initial value and must not be read then.
    ASSERT_EQ(CvShaderGetArg(s, c.arg, &out), 0u) << c.light << " " << c.arg;
    EXPECT_EQ(out.type, c.tag) << c.light << " " << c.arg;
    EXPECT_FLOAT_EQ(out.value.floats[0], c.v0) << c.light << " " << c.arg;
    // A float fills just the first slot; the zeros in v1 and v2 of the float rows are padding and
    // are not compared.
    if (c.tag != CV_TYPE_FLOAT) {
      EXPECT_FLOAT_EQ(out.value.floats[1], c.v1);
      EXPECT_FLOAT_EQ(out.value.floats[2], c.v2);
    }
  }
  // Integer, Boolean and enumeration arguments.
  CtShader p = light("point");
  CtData out;
  CvShaderGetArg(p, "shadow resolution", &out);
  EXPECT_EQ(out.type, CV_TYPE_INT32);
  EXPECT_EQ(out.value.i32, 256);
  CvShaderGetArg(p, "shadows", &out);
  EXPECT_EQ(out.type, CV_TYPE_BOOLEAN);
  EXPECT_EQ(out.value.i32, CV_FALSE);
  CvShaderGetArg(p, "fall off", &out);
  EXPECT_EQ(out.type, CV_TYPE_ENUM);
  EXPECT_EQ(out.value.n32, CV_FALL_OFF_CONSTANT);
  // A double is refused for a float argument, and nothing changes.
  CtData twice = double_data(2.0);
  EXPECT_NE(CvShaderSetArg(p, "intensity", &twice), 0u);
  CvShaderGetArg(p, "intensity", &out);
  EXPECT_FLOAT_EQ(out.value.f32, 1.0f);
}

// Sets a colour under one argument name and reads it back under the other: "power" with "radiant
// intensity" on a point light, "unshot" with "radiance" on an area light.
TEST_F(LightParams, RadiantIntensityAndPowerShareStorage) {
  CtShader p = light("point", {{"power", colour_data(0.2f, 0.4f, 0.6f)}});
  CtData out;
  CvShaderGetArg(p, "radiant intensity", &out);
  EXPECT_FLOAT_EQ(out.value.floats[1], 0.4f);
  CtShader a = light("area", {{"unshot", colour_data(0.5f, 0, 0)}});
  CvShaderGetArg(a, "radiance", &out);
  EXPECT_FLOAT_EQ(out.value.floats[0], 0.5f);
}

// Checks the sampling values that a reset derives from quality and softness. In each row the step
// is the filter width on both sides divided by the sample count, 2 * filter / nx: with softness
// 1.5 and 3 samples, 2 * 1.5 / 3 = 1.
TEST_F(LightParams, ShadowSamplingFromResolutionQualityAndSoftness) {
  struct Case {
    CtInt32 quality;
    float softness;
    CtInt32 nx, ny;
    float filter, step;
  } cases[] = {
      // Defaults: f = 256 * 1 / 256 = 1; trunc(2.5) = 2 raised to the minimum 4.
      {4, 1.0f, 4, 4, 1.0f, 0.5f},
      {1, 1.0f, 1, 1, 1.0f, 2.0f},     // quality 1: one sample
      {4, 0.5f, 4, 4, 1.0f, 0.5f},     // softness below 1 counts as 1
      {2, 1.5f, 3, 3, 1.5f, 1.0f},       // 4 f f = 9 < 16: trunc(2 f + 0.5) = 3
      // 4 f f = 36 >= 16: ny = trunc(sqrt(16 f / f) + 0.5) = 4, nx = trunc(16 / 4 + 0.5) = 4
      {2, 3.0f, 4, 4, 3.0f, 1.5f},
      {40, 10.0f, 16, 16, 10.0f, 1.25f}, // quality 40: raised to the minimum 16, at most 16
  };
  for (const Case &c : cases) {
    CtShader s = light("spot", {{"shadow quality", int_data(c.quality)},
                                {"shadow softness", float_data(c.softness)}});
    ASSERT_EQ(CvShaderReset(s), 0u);
    StLightData *d = data_of(s);
    EXPECT_EQ(d->samples_x, c.nx) << c.quality << " " << c.softness;
    EXPECT_EQ(d->samples_y, c.ny) << c.quality << " " << c.softness;
    EXPECT_FLOAT_EQ(d->filter_x, c.filter);
    EXPECT_FLOAT_EQ(d->step_x, c.step);
    // The jitter is half a step; for the default row that is 0.25.
    EXPECT_FLOAT_EQ(d->jitter_x, c.step / 2);
    EXPECT_FLOAT_EQ(d->bias, 0.005f);
  }
}

TEST_F(LightParams, MovingALightOrResizingItsMapsInvalidatesThem) {
  CtShader s = light("spot");
  StLightData *d = data_of(s);
  // The rows run in order on one light, and each value is compared with what earlier rows left
  // behind. Swapping the two "location" rows would make both of them a move and break the first
  // expectation.
  struct Step {
    const char *arg;
    CtData value;
    bool stays_valid;
  } steps[] = {
      {"location", point_data(0, 0, 1), true}, // the same value
      {"location", point_data(0, 0, 1.0001f), false},
      {"to", point_data(0, 0, 0), true},
      {"to", point_data(0.5f, 0, 0), false},
      {"cone angle", float_data(60), true},
      {"cone angle", float_data(61), false},
      {"shadow resolution", int_data(256), true},
      {"shadow resolution", int_data(512), false},
      {"cone delta angle", float_data(9), true},
      {"shadow softness", float_data(3), true},
      {"shadow quality", int_data(8), true},
      {"beam distribution", float_data(1), true},
  };
  for (Step &st : steps) {
    // Both flags are raised by hand before each set, so no maps need to be built and an earlier
    // invalidation cannot hide the result of this row.
    d->maps_valid = 1;
    d->up_to_date = 1;
    ASSERT_EQ(CvShaderSetArg(s, st.arg, &st.value), 0u);
    EXPECT_EQ(d->maps_valid != 0, st.stays_valid) << st.arg;
    EXPECT_EQ(d->up_to_date, 0) << st.arg; // every set clears the flag
  }
  // The map resolution changes only when maps are built.
  CvShaderReset(s);
  // The loop left the "shadow resolution" argument at 512, yet after the reset this field still
  // holds 256.
  EXPECT_EQ(d->map_resolution, 256);
}

// The axis runs from "to" back toward "location", so a light above the origin has axis +z although
// it shines down.
TEST_F(LightParams, AxesAndUpVectors) {
  // Straight down: up falls back to (1, 0, 0).
  CtShader d = light("distant", {{"location", point_data(0, 0, 5)}});
  CvShaderReset(d);
  StLightData *dd = data_of(d);
  EXPECT_FLOAT_EQ(dd->axis.z, 1.0f);
  EXPECT_FLOAT_EQ(dd->up.x, 1.0f);
  EXPECT_FLOAT_EQ(dd->up.z, 0.0f);
  // Map axes: x = up x axis = (1,0,0) x (0,0,1) = (0,-1,0); y = x x axis = (-1,0,0).
  EXPECT_FLOAT_EQ(dd->map_x.y, -1.0f);
  EXPECT_FLOAT_EQ(dd->map_y.x, -1.0f);

  // Sideways: up is (0, 0, 1); "to" and "location" closer than 0.001 give axis +z.
  CtShader s = light("spot", {{"location", point_data(3, 0, 0)}});
  CvShaderReset(s);
  EXPECT_FLOAT_EQ(data_of(s)->axis.x, 1.0f);
  EXPECT_FLOAT_EQ(data_of(s)->up.z, 1.0f);
  // Spot map axes are scaled by 0.5 / tan 30.
  double scale = 0.5 / tan(30 * M_PI / 180);
  // The unscaled map x axis here is (0,0,1) x (1,0,0) = (0,1,0), of length 1, so the measured
  // length is the scale alone: 0.5 / tan 30, about 0.866. The 30 is half the default cone angle of
  // 60.
  CtVector mx = data_of(s)->map_x;
  EXPECT_NEAR(sqrt(mx.x * mx.x + mx.y * mx.y + mx.z * mx.z), scale, 1e-5);

  CtShader c = light("spot", {{"location", point_data(0, 0, 0.0005f)}});
  CvShaderReset(c);
  EXPECT_FLOAT_EQ(data_of(c)->axis.z, 1.0f);

  // A projector's up vector shorter than 0.001 is ignored.
  CtShader pr = light("projector");
  CtData tiny;
  CtVector v = {0, 0.0001f, 0};
  CvDataSetVector(&tiny, &v);
  CvShaderSetArg(pr, "up vector", &tiny);
  CtData out;
  CvShaderGetArg(pr, "up vector", &out);
  // Still the default (0, 1, 0), not the 0.0001 just passed in.
  EXPECT_FLOAT_EQ(out.value.floats[1], 1.0f);
}

// Cl is intensity times colour, worked out by the reset: 2 * (0.5, 0.25, 1) = (1, 0.5, 2). Blue
// shows that the product is not clamped to 1.
TEST_F(LightParams, IntensityAndColourGiveClAtTheNextReset) {
  CtShader p = light("point", {{"intensity", float_data(2)}, {"colour", colour_data(0.5f, 0.25f, 1)}});
  CvShaderReset(p);
  EXPECT_FLOAT_EQ(data_of(p)->Cl.red, 1.0f);
  EXPECT_FLOAT_EQ(data_of(p)->Cl.green, 0.5f);
  EXPECT_FLOAT_EQ(data_of(p)->Cl.blue, 2.0f);
}

} // namespace
