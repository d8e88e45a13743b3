// Shadows where geometry puts them: a floor lit by a spot light straight
// above it, with a rectangle half way between casting a shadow twice its
// size, through a shadow map and through shadow rays. Seen from above in
// an orthographic view: world (x, y) lies at pixel (x, 64 - y).
#include "rt_test_fixture.h"

#include <iterator>

namespace rtest {
namespace {

class Shadows : public RayTrace {
 protected:
  CtShader spot_ = nullptr;

  // Floor z = 0 over [0, 64]^2, white and matte; the occluder
  // [20, 28] x [30, 44] at z = 5; the spot at (32, 32, 10) pointing down.
  // The shadow on the floor: x' = 32 + 2 (x - 32), so [8, 24] x [28, 56].
  void scene(CtInt32 resolution) {
    set_view(64, 64);
    CtMaterial white = material(CtColour{1, 1, 1}, "matte");
    CtMaterial grey = material(CtColour{0.5f, 0.5f, 0.5f}, "matte");
    set_scene({rect_z(0, 64, 0, 64, 0, white), rect_z(20, 28, 30, 44, 5, grey)});
    spot_ = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "spot");
    ASSERT_NE(spot_, nullptr);
    CtData v;
    CtPoint at{32, 32, 10}, to{32, 32, 0};
    CvDataSetPoint(&v, &at);
    ASSERT_EQ(CvShaderSetArg(spot_, "location", &v), 0u);
    CvDataSetPoint(&v, &to);
    ASSERT_EQ(CvShaderSetArg(spot_, "to", &v), 0u);
    CvDataSetFloat(&v, 150);
    ASSERT_EQ(CvShaderSetArg(spot_, "cone angle", &v), 0u);
    CvDataSetFloat(&v, 8);
    ASSERT_EQ(CvShaderSetArg(spot_, "intensity", &v), 0u);
    CvDataSetBoolean(&v, CV_TRUE);
    ASSERT_EQ(CvShaderSetArg(spot_, "shadows", &v), 0u);
    CvDataSetInt32(&v, resolution);
    ASSERT_EQ(CvShaderSetArg(spot_, "shadow resolution", &v), 0u);
    set_lights({spot_});
  }

  // Brightness of the floor at world (x, y); y = 50 lies inside the
  // shadow's rows and outside the occluder's, y = 22 outside both.
  static int floor_at(float x, float y = 50) {
    std::vector<CtNat8> p = pixel8((int)x, (int)(64 - y));
    return p.empty() ? -1 : p[0];
  }

  // A white pane whose "plain" transparency passes `filter` (its colour
  // is 1 - the transmission).
  static CtMaterial pane(CtColour filter) {
    CtMaterial m = material(CtColour{1, 1, 1}, "matte");
    EXPECT_EQ(CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_TRANSPARENCY, "plain"), 0u);
    CtData c;
    const CtColour colour{1 - filter.red, 1 - filter.green, 1 - filter.blue};
    CvDataSetColour(&c, &colour);
    EXPECT_EQ(CvShaderSetArg(CvMaterialGetShader(m, CV_SHADER_CLASS_TRANSPARENCY), "colour", &c),
              0u);
    return m;
  }

  // Transparent shadow rays, and a light dim enough that the open floor
  // stays below white.
  void transparent_shadows() {
    CtData v;
    CvDataSetBitfield(&v, 0x1);
    ASSERT_EQ(CvControlSet(CV_CONTROL_TRANSPARENT_SHADOW, &v), 0u);
    CvDataSetFloat(&v, 5);
    ASSERT_EQ(CvShaderSetArg(spot_, "intensity", &v), 0u);
  }

  static void expect_shadow_edges() {
    for (float x : {5.5f, 6.5f, 26.5f, 30.5f, 40.5f}) EXPECT_GT(floor_at(x), 4) << "lit at " << x;
    for (float x : {10.5f, 14.5f, 18.5f, 21.5f}) EXPECT_EQ(floor_at(x), 0) << "dark at " << x;
    for (float y : {22.5f, 26.5f, 58.5f}) EXPECT_GT(floor_at(14.5f, y), 20) << "lit at y " << y;
    for (float y : {30.5f, 54.5f}) EXPECT_EQ(floor_at(14.5f, y), 0) << "dark at y " << y;
  }
};

TEST_F(Shadows, AShadowMapPutsTheShadowWhereTheGeometryDoes) {
  scene(256);
  ASSERT_EQ(CvLightCreateShadow(spot_), 0u);
  ASSERT_EQ(render(CV_EXECUTE_REN_PREVIEW), 0u);
  expect_shadow_edges();
  // A second creation keeps the valid maps; destroying them lights all.
  EXPECT_EQ(CvLightCreateShadow(spot_), 0u);
  EXPECT_EQ(CvLightDestroyShadow(spot_), 0u);
  ASSERT_EQ(render(CV_EXECUTE_REN_PREVIEW), 0u);
  EXPECT_GT(floor_at(14.5f), 20);
}

TEST_F(Shadows, ShadowRaysPutTheShadowWhereTheGeometryDoes) {
  scene(0);
  ASSERT_EQ(render(CV_EXECUTE_REN_PREVIEW), 0u);
  expect_shadow_edges();
  recorded().rows8.clear();
  ASSERT_EQ(render(CV_EXECUTE_REN_RTPREVIEW), 0u);
  expect_shadow_edges();
}

TEST_F(Shadows, ASceneThatCastsNoShadowsMakesNoMaps) {
  scene(64);
  CtPref list = CvPrimitiveListGet();
  for (CtPref n = list->next;; n = n->next) {
    ASSERT_EQ(CvPrimitiveSetShadowCast(CvPrimitiveReferenceGetPrim(n), CV_FALSE), 0u);
    if (n == list) break;
  }
  ASSERT_EQ(CvLightCreateShadow(spot_), 0u);
  ASSERT_EQ(render(CV_EXECUTE_REN_PREVIEW), 0u);
  EXPECT_GT(floor_at(14.5f), 20);
}

// A shadow ray that passes a transparent occluder goes on towards the
// light and no further: a plate beyond the light (at z = 12, behind the
// eye at z = 10 and so out of sight; facing up, so a ray from below can
// meet its back) shadows neither the opaque nor the continued ray.
TEST_F(Shadows, WhatLiesBeyondTheLightCastsNoShadowThroughATransparentOccluder) {
  scene(0);
  CtData v;
  CvDataSetBitfield(&v, 0x1);
  ASSERT_EQ(CvControlSet(CV_CONTROL_TRANSPARENT_SHADOW, &v), 0u);
  CtMaterial white = material(CtColour{1, 1, 1}, "matte");
  CtMaterial glass = material(CtColour{1, 1, 1}, "matte");
  ASSERT_EQ(CvMaterialSetShaderByPrototype(glass, CV_SHADER_CLASS_TRANSPARENCY, "plain"), 0u);
  CtColour half{0.5f, 0.5f, 0.5f};
  CvDataSetColour(&v, &half);
  ASSERT_EQ(CvShaderSetArg(CvMaterialGetShader(glass, CV_SHADER_CLASS_TRANSPARENCY), "colour", &v),
            0u);
  CtPrim floor = rect_z(0, 64, 0, 64, 0, white);
  CtPrim occluder = rect_z(20, 28, 30, 44, 5, glass);
  CtPrim beyond = rect_z(0, 64, 0, 64, 12, white);
  // In the occluder's shadow (x' = 32 + 2 (x - 32)) and out of it.
  const float xs[] = {10.5f, 14.5f, 18.5f, 40.5f};
  std::vector<int> without, with;
  set_scene({floor, occluder});
  ASSERT_EQ(render(CV_EXECUTE_REN_PREVIEW), 0u);
  for (float x : xs) without.push_back(floor_at(x));
  set_scene({floor, occluder, beyond});
  ASSERT_EQ(render(CV_EXECUTE_REN_PREVIEW), 0u);
  for (float x : xs) with.push_back(floor_at(x));
  EXPECT_EQ(with, without);
  // The occluder passes half the light: its shadow is neither dark nor
  // as bright as the open floor.
  for (int k = 0; k < 3; k++) {
    EXPECT_GT(without[k], 4) << xs[k];
    EXPECT_LT(without[k], without[3]) << xs[k];
  }
}

// Two tinted panes stacked between the floor and the light, one at z = 5
// and one at z = 2.5: where both shadows fall, the light comes through
// both filters, whichever order the scene lists the panes in; where only
// one shadow falls, through that one. Expected: the open floor's value at
// the same pixel times the filters the light crosses there.
TEST_F(Shadows, TheLightPassesEveryStackedPaneWhateverTheSceneOrder) {
  scene(0);
  transparent_shadows();
  const CtColour high_filter{1.0f, 0.5f, 0.5f}, low_filter{0.5f, 0.5f, 1.0f};
  CtPrim floor = rect_z(0, 64, 0, 64, 0, material(CtColour{1, 1, 1}, "matte"));
  CtPrim high = rect_z(20, 28, 30, 44, 5, pane(high_filter));
  CtPrim low = rect_z(20, 28, 30, 44, 2.5f, pane(low_filter));
  // The high pane's shadow spans x in [8, 24], the low one's [16, 26.7]
  // (x' = 32 + (x - 32) 10 / (10 - z)); y = 46.5 lies in both shadows and
  // beyond the panes themselves, which end at y = 44.
  const struct {
    float x;
    CtColour filter;
  } points[] = {{18.5f, {0.5f, 0.25f, 0.5f}}, {10.5f, high_filter}, {25.5f, low_filter}};
  auto pixel = [](float x) { return pixel8((int)x, (int)(64 - 46.5f)); };
  set_scene({floor});
  ASSERT_EQ(render(CV_EXECUTE_REN_PREVIEW), 0u);
  std::vector<std::vector<CtNat8>> open;
  for (const auto &p : points) open.push_back(pixel(p.x));
  const std::vector<std::vector<CtPrim>> orders = {
      {floor, high, low}, {floor, low, high}, {low, floor, high}};
  for (const auto &order : orders) {
    SCOPED_TRACE(order[0] == floor ? (order[1] == high ? "high first" : "low first")
                                   : "floor last");
    set_scene(order);
    ASSERT_EQ(render(CV_EXECUTE_REN_PREVIEW), 0u);
    for (size_t i = 0; i < std::size(points); i++) {
      SCOPED_TRACE(points[i].x);
      std::vector<CtNat8> got = pixel(points[i].x);
      ASSERT_GE(got.size(), 3u);
      ASSERT_GT(open[i][0], 40);
      ASSERT_LT(open[i][0], 250);
      const float *f = &points[i].filter.red;
      for (int k = 0; k < 3; k++) EXPECT_NEAR(got[k], open[i][k] * f[k], 2.0) << "channel " << k;
    }
  }
}

// Two tinted panes however close together: the upper one at z = 5, the
// lower one `gap` below it, from well under the ray tracer's shadow offset
// (0.001) to a whole unit. Where both shadows fall the light comes through
// both filters in either scene order: the open floor's value times the
// product of the two transmissions.
TEST_F(Shadows, TheLightPassesBothOfTwoClosePanesInEitherOrder) {
  scene(0);
  transparent_shadows();
  const CtColour upper_filter{1.0f, 0.5f, 0.5f}, lower_filter{0.5f, 0.5f, 1.0f};
  const float both[3] = {0.5f, 0.25f, 0.5f};
  CtPrim floor = rect_z(0, 64, 0, 64, 0, material(CtColour{1, 1, 1}, "matte"));
  // (18.5, 46.5) lies in both shadows for every gap up to 1: the upper
  // pane's spans [8, 24] x [28, 56], one at z = 4 [12, 25.3] x [28.7, 52].
  auto pixel = [] { return pixel8(18, (int)(64 - 46.5f)); };
  set_scene({floor});
  ASSERT_EQ(render(CV_EXECUTE_REN_PREVIEW), 0u);
  const std::vector<CtNat8> open = pixel();
  ASSERT_GE(open.size(), 3u);
  ASSERT_GT(open[0], 40);
  ASSERT_LT(open[0], 250);
  CtMaterial upper_glass = pane(upper_filter), lower_glass = pane(lower_filter);
  for (float gap : {1e-5f, 3e-5f, 1e-4f, 5e-4f, 1e-3f, 2e-3f, 1e-2f, 0.1f, 1.0f}) {
    CtPrim upper = rect_z(20, 28, 30, 44, 5, upper_glass);
    CtPrim lower = rect_z(20, 28, 30, 44, 5 - gap, lower_glass);
    for (bool upper_first : {true, false}) {
      SCOPED_TRACE(::testing::Message()
                   << "gap " << gap << (upper_first ? " upper" : " lower") << " pane first");
      set_scene(upper_first ? std::vector<CtPrim>{floor, upper, lower}
                            : std::vector<CtPrim>{floor, lower, upper});
      ASSERT_EQ(render(CV_EXECUTE_REN_PREVIEW), 0u);
      const std::vector<CtNat8> got = pixel();
      ASSERT_GE(got.size(), 3u);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(got[k], open[k] * both[k], 2.0) << "channel " << k;
    }
  }
}

// A shadow ray sees only what can block it: it passes a one-sided face
// seen from the front without stopping there, so a face just behind it,
// closer than the shadow offset, still blocks.
TEST_F(RayTrace, AShadowRayPassesFacesThatCannotBlockIt) {
  CtPrim front = rect_z(0, 1, 0, 1, 1, nullptr, true); // faces the ray
  CtPrim back = rect_z(0, 1, 0, 1, 1.0005f, nullptr);  // seen from behind
  CtPoint o{0.5f, 0.5f, 0};
  CtVector up{0, 0, 1};
  set_scene({front});
  EXPECT_EQ(rt_shadow_ray(&o, &up, 0, 10, nullptr), 0.0f);
  CvRayTraceTerminate();
  set_scene({front, back});
  EXPECT_EQ(rt_shadow_ray(&o, &up, 0, 10, nullptr), 1.0f);
  EXPECT_EQ(rt_shadow_ray(&o, &up, 0, 1.0004, nullptr), 0.0f); // the light is before it
  // Other rays see both faces again.
  EXPECT_FALSE(rt_state->blockers_only);
  CtVector down{0, 0, -1};
  CtPoint above{0.5f, 0.5f, 5};
  EXPECT_NE(CvRayTraceVisibility(&above, &down, 0, 10, nullptr), nullptr);
  CtPoint hit;
  rt_get_hit_point(&hit);
  EXPECT_FLOAT_EQ(hit.z, 1.0005f);
}

} // namespace
} // namespace rtest
