// The view's lights as kernel light shaders: arguments of every kind, lights
// switched off, and shadows only when the renderer draws them.
#include <cmath>

#include "conversion_fixture.h"

namespace fronttest {
namespace {

class LightTest : public ConversionTest {
 protected:
  // The one group that a test fills through add() and then hands to start(). Lights are added
  // before start(), and lights() is read between start() and end(), while the pass still holds its
  // list.
  TQ3GroupObject group_ = nullptr;
  void SetUp() override {
    ConversionTest::SetUp();
    group_ = keep(Q3LightGroup_New());
  }
  // Passes the caller's reference on: the group holds one of its own once the light is in it, so
  // the creating reference is dropped here and a test can write the New call inline. A null light
  // fails the test, but the assertion returns only from this helper.
  void add(TQ3LightObject light) {
    ASSERT_NE(light, nullptr);
    Q3Group_AddObject(group_, light);
    Q3Object_Dispose(light);
  }
  // The pass's light shaders in the order of the group: the ring is held
  // by its last node, and each new light became its first.
  std::vector<CtShader> lights() {
    std::vector<CtShader> out;
    // The tail's next is the newest light. With A, B and C added, the walk meets C, B, A, and
    // inserting each at the front turns that into A, B, C. A null tail gives an empty vector, and
    // the walk stops after the tail because the ring never reaches null.
    CtSref tail = record()->light_state->lights;
    for (CtSref r = tail; r;) {
      r = r->next;
      out.insert(out.begin(), (CtShader)r->item);
      if (r == tail) break;
    }
    return out;
  }
  static std::string kind(CtShader s) {
    // The name stays null when the enquiry sets none, and the helper then gives an empty string,
    // which a test sees as a mismatch instead of reading through null.
    CtString name = nullptr;
    CvShaderEnquire(s, nullptr, &name, nullptr, nullptr);
    return name ? name : "";
  }
};

// The three channels and the brightness all differ, so a swapped channel or an intensity
// multiplied into the colour would show in the comparisons.
const TQ3LightData kOn = {kQ3True, 0.75f, {1, 0.5f, 0.25f}};

TEST_F(LightTest, EveryKindOfLightBecomesItsShader) {
  TQ3LightData off = kOn;
  off.isOn = kQ3False;
  add(Q3AmbientLight_New(&kOn));
  // The switched-off light stands second, between lights that are on. Skipping it must close the
  // gap, so that the directional light comes out at index 1.
  add(Q3AmbientLight_New(&off));
  TQ3DirectionalLightData directional = {kOn, kQ3False, {0, -1, 0}};
  add(Q3DirectionalLight_New(&directional));
  const float pi = 3.1415927410125732f;
  // The two angles are measured from the axis in radians, while the shader's are in degrees across
  // the cone. The outer pi / 4 is 45 degrees, so the cone angle is 90; the delta is 45 less the
  // inner 22.5, which leaves 22.5.
  TQ3SpotLightData spot = {kOn,    kQ3False, kQ3AttenuationTypeNone, {1, 2, 3}, {0, 0, -1},
                           pi / 8, pi / 4,   kQ3FallOffTypeNone};
  add(Q3SpotLight_New(&spot));
  // Only the fall-off changes between the two spots, so the differing beam distribution, 0 and
  // then 2, can come from nothing else.
  spot.fallOff = kQ3FallOffTypeCosine;
  add(Q3SpotLight_New(&spot));
  start(group_);
  std::vector<CtShader> all = lights();
  ASSERT_EQ(all.size(), 4u) << "the light that is off adds nothing";
  EXPECT_EQ(CvLightListGet(), record()->light_state->lights);
  for (CtShader s : all) {
    EXPECT_FLOAT_EQ(float_arg(s, "intensity"), 0.75f);
    EXPECT_EQ(colour_arg(s, "colour"), (V3{1, 0.5f, 0.25f}));
  }
  EXPECT_EQ(kind(all[0]), "ambient");
  EXPECT_EQ(kind(all[1]), "distant");
  EXPECT_EQ(colour_arg(all[1], "location"), (V3{0, 0, 0}));
  EXPECT_EQ(colour_arg(all[1], "to"), (V3{0, -1, 0}));
  EXPECT_EQ(kind(all[2]), "spot");
  EXPECT_EQ(colour_arg(all[2], "location"), (V3{1, 2, 3}));
  // The shader aims at a point, not along a vector: location plus direction, (1, 2, 3) + (0, 0,
  // -1), gives (1, 2, 2).
  EXPECT_EQ(colour_arg(all[2], "to"), (V3{1, 2, 2}));
  EXPECT_FLOAT_EQ(float_arg(all[2], "cone angle"), 90.0f);
  EXPECT_FLOAT_EQ(float_arg(all[2], "cone delta angle"), 22.5f);
  EXPECT_EQ(float_arg(all[2], "beam distribution"), 0.0f);
  EXPECT_EQ(float_arg(all[3], "beam distribution"), 2.0f);
  end();
  EXPECT_EQ(record()->light_state->lights, nullptr);
  EXPECT_EQ(CvLightListGet(), nullptr) << "the kernel names no light that is gone";
}

TEST_F(LightTest, AttenuationBecomesTheFallOff) {
  const TQ3AttenuationType kinds[] = {kQ3AttenuationTypeNone, kQ3AttenuationTypeInverseDistance,
                                      kQ3AttenuationTypeInverseDistanceSquared};
  for (TQ3AttenuationType a : kinds) {
    TQ3PointLightData point = {kOn, kQ3False, a, {0, 5, 0}};
    add(Q3PointLight_New(&point));
  }
  start(group_);
  std::vector<CtShader> all = lights();
  ASSERT_EQ(all.size(), 3u);
  for (CtNat32 k = 0; k < 3; k++) {
    EXPECT_EQ(kind(all[k]), "point");
    // The expected number follows the order of the array above: 1 for no attenuation, 2 for
    // inverse distance, 3 for inverse square.
    EXPECT_EQ(word_arg(all[k], "fall off"), k + 1);
    EXPECT_EQ(colour_arg(all[k], "location"), (V3{0, 5, 0}));
  }
}

// Shadow maps begun, counted from the kernel's diagnostics, and the light
// each note of a map names.
int g_maps_begun = 0;
std::vector<CtData> g_map_lights;
CtStatus count_maps(CtStatus, CtInt32 number, CtInt32, CtInt32 count, CtData *args) {
  if (number == 454) g_maps_begun++; // a light's shadow map is being made
  // Both notes carry the light as their first argument, so the count is tested before args[0] is
  // read. A finished map thus leaves two entries here but adds one to g_maps_begun.
  if ((number == 454 || number == 455) && count >= 1) g_map_lights.push_back(args[0]);
  return 0;
}

// A light's place in the list the kernel renders with (1 for the first).
CtInt32 place_in_light_list(CtShader light) {
  // Counts in ring order, newest light first, which is the reverse of lights(). Of two lights the
  // one added first is the tail and has place 2. An empty list or an unlisted light gives 0.
  CtSref tail = CvLightListGet();
  CtInt32 place = 0;
  for (CtSref r = tail ? tail->next : nullptr; r; r = r->next) {
    ++place;
    if (r->item == light) return place;
    if (r == tail) break;
  }
  return 0;
}

TEST_F(LightTest, ShadowsOnlyWhenTheLightCastsThemAndTheRendererDrawsThem) {
  struct Case {
    TQ3Uns32 flags;
    TQ3Boolean casts;
    bool transparent;
    CtNat32 shadows;
    int maps;
    // Flags 7 and 6 differ only in the lowest bit, which turns shadows on. The transparent shadow
    // control needs three things at once: that bit, a casting light and a see-through surface, so
    // only the second row expects 1.
    CtNat32 transparent_shadow;
  } cases[] = {{7, kQ3True, false, 1, 1, 0},
               {7, kQ3True, true, 1, 1, 1},
               {6, kQ3True, true, 0, 0, 0},
               {7, kQ3False, true, 0, 0, 0}};
  CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)count_maps);
  TQ3AttributeSet see_through = new_set(objects_);
  const TQ3ColorRGB half = {0.5f, 0.5f, 0.5f};
  Q3AttributeSet_Add(see_through, kQ3AttributeTypeTransparencyColor, &half);
  TQ3TriangleData tri = {{{{0, 0, 0}, nullptr}, {{1, 0, 0}, nullptr}, {{0, 1, 0}, nullptr}},
                         nullptr};
  for (const Case &c : cases) {
    // The group outlives each case, so it is emptied first; otherwise the lights would pile up and
    // the count of two would fail from the second case on.
    Q3Group_EmptyObjects(group_);
    TQ3PointLightData point = {kOn, c.casts, kQ3AttenuationTypeNone, {0, 5, 0}};
    add(Q3PointLight_New(&point));
    // A second light that never casts shows that the shadow setting belongs to each light and not
    // to the whole pass.
    TQ3DirectionalLightData unshadowed = {kOn, kQ3False, {0, -1, 0}};
    add(Q3DirectionalLight_New(&unshadowed));
    ASSERT_EQ(Q3Corvane_BR_SetConfigureFlags(renderer_, c.flags), kQ3Success);
    start(group_);
    tri.triangleAttributeSet = c.transparent ? see_through : nullptr;
    Q3Object_Submit(keep(Q3Triangle_New(&tri)), view_);
    std::vector<CtShader> all = lights();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(word_arg(all[0], "shadows"), c.shadows) << c.flags;
    EXPECT_EQ(word_arg(all[1], "shadows"), 0u);
    EXPECT_EQ(record()->light_state->casts_shadows, c.shadows == 1) << c.flags;
    // Cleared after the submits and read after end(), so the counts cover what end() does. The
    // place has to be looked up before end() as well, because the kernel's light list is empty
    // afterwards.
    g_maps_begun = 0;
    g_map_lights.clear();
    const CtInt32 place = place_in_light_list(all[0]);
    end();
    EXPECT_EQ(g_maps_begun, c.maps) << "only the shadowing light has a map; flags " << c.flags;
    // The notes name the light by its place in the list, not its address.
    EXPECT_EQ(g_map_lights.size(), size_t(2 * c.maps));
    for (const CtData &light : g_map_lights) {
      EXPECT_EQ(light.type, CV_TYPE_INT32);
      EXPECT_GE(place, 1);
      EXPECT_EQ(light.value.i32, place);
    }
    CtData control;
    ASSERT_EQ(CvControlGet(CV_CONTROL_TRANSPARENT_SHADOW, &control), 0u);
    EXPECT_EQ(control.value.n32, c.transparent_shadow) << c.flags;
  }
  // The callback is removed so that later tests in the same process do not go on feeding these
  // globals.
  CvCallBackSet(CV_CALL_DIAGNOSTIC, nullptr);
}

} // namespace
} // namespace fronttest
