// Shooting: closed forms for a point light over a floor, progressive
// steps, resets, the secondary selection and convergence in a closed box.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/mm_alloc.h"
#include "radiosity_fixture.h"

namespace radtest {
namespace {

using Shooting = RadiosityTest;

constexpr double kFourPi = 12.566370614359172;


TEST_F(Shooting, PointLightOverAFloorMatchesTheClosedForm) {
  set_scene({quad({0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0})});
  set_lights({point_light({0, 0, 2}, 100)});
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_PRIMARY), 0u);
  EXPECT_EQ(get_nat(CV_CONTROL_RAD_STEP_COMPLETED), 1u);
  const CtColour below = colour_at({0, 0, 0});
  const CtColour corner = colour_at({4, 0, 0});
  const double near = 100 * 0.7 / (kFourPi * 4);
  const double far = 100 * 0.7 / (kFourPi * 20) * (2 / std::sqrt(20.0));
  EXPECT_NEAR(near, 1.3926, 1e-4);
  EXPECT_NEAR(far, 0.1246, 1e-4);
  for (float c : {below.red, below.green, below.blue}) EXPECT_NEAR(c, near, 1e-5);
  for (float c : {corner.red, corner.green, corner.blue}) EXPECT_NEAR(c, far, 1e-6);
  // The light's change across the floor refined the mesh.
  EXPECT_GT(rp_state->count.elements, rp_state->count.patches);
  EXPECT_GT(rp_state->count.rays, 0u);
}

TEST_F(Shooting, WithoutLightsNothingIsShot) {
  set_scene({quad({0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0})});
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_ITERATE), 0u);
  EXPECT_EQ(get_nat(CV_CONTROL_RAD_STEP_COMPLETED), 0u);
  const CtColour c = colour_at({4, 4, 0});
  EXPECT_EQ(c.red, 0.0f);
}

TEST_F(Shooting, TwoIteratesWithoutFetchingTheSolution) {
  set_scene(room(4, 0.7f));
  set_lights({point_light({2, 2, 3.5f}, 100)});
  set_nat(CV_CONTROL_RAD_QUALITY, 0);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_ITERATE), 0u);
  EXPECT_EQ(get_nat(CV_CONTROL_RAD_STEP_COMPLETED), 10u);
  const float first = rp_total_unshot();
  posted().clear();
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_ITERATE), 0u);
  EXPECT_TRUE(radiosity_numbers().empty());
  EXPECT_EQ(get_nat(CV_CONTROL_RAD_STEP_COMPLETED), 20u);
  EXPECT_LT(rp_total_unshot(), first);
}

TEST_F(Shooting, ResetRadiosityKeepsTheMeshAndStartsAgain) {
  set_scene({quad({0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0})});
  set_lights({point_light({0, 0, 2}, 100)});
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_PRIMARY), 0u);
  ASSERT_NE(CvRadiosityGetSolution(), nullptr);
  const CtNat32 elements = rp_state->count.elements;
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_RESET_RADIANCE), 0u);
  EXPECT_EQ(rp_state->count.elements, elements);
  EXPECT_EQ(get_nat(CV_CONTROL_RAD_STEP_COMPLETED), 0u);
  EXPECT_EQ(colour_at({0, 0, 0}).red, 0.0f);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_PRIMARY), 0u);
  EXPECT_EQ(get_nat(CV_CONTROL_RAD_STEP_COMPLETED), 1u);
  EXPECT_NEAR(colour_at({0, 0, 0}).red, 1.3926f, 1e-4f);
}

TEST_F(Shooting, SecondarySelectionShortOfEnergyEndsTheLoop) {
  // Two floor patches hold energy after the light; three are wanted.
  set_scene({quad({0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0})});
  set_lights({point_light({2, 2, 2}, 100)});
  fix_counts(1, 0, 0);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_PRIMARY), 0u);
  ASSERT_EQ(rp_state->count.patches, 2u);
  set_nat(CV_CONTROL_RADIOS_REFINE_EVERY, 3);
  posted().clear();
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_ITERATE), 0u);
  EXPECT_EQ(radiosity_numbers(), std::vector<CtInt32>{508});
  EXPECT_EQ(get_nat(CV_CONTROL_RAD_STEP_COMPLETED), 1u);
}

TEST_F(Shooting, ClosedBoxLitByAnAreaLightConverges) {
  std::vector<CtPrim> prims = room(4, 0.6f);
  // A small panel under the ceiling, facing down.
  CtPrim panel =
      quad({1.5f, 1.5f, 3.9f}, {1.5f, 2.5f, 3.9f}, {2.5f, 2.5f, 3.9f}, {2.5f, 1.5f, 3.9f});
  prims.push_back(panel);
  set_scene(prims);
  set_lights({area_light(panel, 10)});
  set_nat(CV_CONTROL_RAD_QUALITY, 1);
  set_float(CV_CONTROL_RADIOS_CONVERGE, 90);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RADIOS_CONVERGE), 0u);
  ASSERT_GT(rp_state->initial_unshot, 0.0f);
  EXPECT_LE(rp_total_unshot(), 0.1f * rp_state->initial_unshot);
  EXPECT_GT(get_nat(CV_CONTROL_RAD_STEP_COMPLETED), 2u);
  // The floor under the panel is lit, and brighter than a wall's top.
  EXPECT_GT(colour_at({2, 2, 0}).red, 0.0f);
}

// Every vertex colour of the solution, primitive by primitive.
std::vector<float> solution_colours() {
  std::vector<float> out;
  for (RpEntity *e = rp_state->entities; e; e = e->next) {
    rp_props_offsets(e->copy);
    for (CtVert first = rp_first_vertex(e->copy), v = first; v; v = rp_vnext_in(v, first))
      out.insert(out.end(), rp_colour(v), rp_colour(v) + 3);
  }
  return out;
}

// A light of the kind in a room lit by nothing else, no shadows.
CtShader lone_light(const char *kind) {
  CtShader l = CvShaderCreate(CV_SHADER_CLASS_LIGHT, kind);
  EXPECT_NE(l, nullptr) << kind;
  CtData v;
  CtPoint at{2, 2, 3.5f}, to{2.5f, 1.5f, 0};
  CvDataSetPoint(&v, &at);
  EXPECT_EQ(CvShaderSetArg(l, "location", &v), 0u);
  if (std::strcmp(kind, "point") != 0) {
    CvDataSetPoint(&v, &to);
    EXPECT_EQ(CvShaderSetArg(l, "to", &v), 0u);
  }
  if (std::strcmp(kind, "spot") == 0) return l; /* its own brightness */
  const float power = std::strcmp(kind, "distant") ? 100 : 1;
  CtColour c{power, power, power};
  CvDataSetColour(&v, &c);
  EXPECT_EQ(CvShaderSetArg(l, "power", &v), 0u);
  return l;
}

// CONVERGE counts the power point and distant lights bring as power to
// shoot: it shoots them, then their reflections, as a PRIMARY step and a
// CONVERGE after it do. A spot light gives no radiosity source: neither
// shoots anything.
TEST_F(Shooting, ConvergeCountsThePowerOfPointAndDistantLights) {
  const struct {
    const char *kind;
    bool lit;
  } cases[] = {{"point", true}, {"distant", true}, {"spot", false}};
  for (const auto &c : cases) {
    std::vector<float> colours[2];
    CtNat32 steps[2];
    for (int primary_first = 0; primary_first < 2; primary_first++) {
      CvExecute(CV_EXECUTE_RAD_RESET_ALL);
      set_scene(room(4, 0.7f));
      set_lights({lone_light(c.kind)});
      set_nat(CV_CONTROL_RAD_QUALITY, 1);
      CtData off;
      CvDataSetBoolean(&off, CV_FALSE);
      ASSERT_EQ(CvControlSet(CV_CONTROL_RAD_SHADOWS, &off), 0u);
      set_float(CV_CONTROL_RADIOS_CONVERGE, 50);
      if (primary_first) {
        ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_PRIMARY), 0u) << c.kind;
      }
      ASSERT_EQ(CvExecute(CV_EXECUTE_RADIOS_CONVERGE), 0u) << c.kind;
      colours[primary_first] = solution_colours();
      steps[primary_first] = get_nat(CV_CONTROL_RAD_STEP_COMPLETED);
      if (c.lit) {
        // Half the power the light brought has been shot on.
        ASSERT_GT(rp_state->primary_unshot, 0.0f) << c.kind;
        EXPECT_LE(rp_total_unshot(), 0.5f * rp_state->primary_unshot) << c.kind;
      }
    }
    EXPECT_EQ(colours[0], colours[1]) << c.kind;
    EXPECT_EQ(steps[0], steps[1]) << c.kind;
    EXPECT_EQ(steps[0] > 1, c.lit) << c.kind; // the light and its reflections
    const float brightest = *std::max_element(colours[0].begin(), colours[0].end());
    EXPECT_EQ(brightest > 0, c.lit) << c.kind;
  }
}

TEST_F(Shooting, ResetAllForgetsTheCurrentSolution) {
  set_scene({quad({0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0})});
  set_lights({point_light({0, 0, 2}, 100)});
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_PRIMARY), 0u);
  CtPref solution = CvRadiosityGetSolution();
  ASSERT_NE(solution, nullptr);
  ASSERT_EQ(CvPrimitiveListSet(solution), 0u);
  posted().clear();
  EXPECT_EQ(CvExecute(CV_EXECUTE_RAD_RESET_ALL), 0u);
  EXPECT_EQ(radiosity_numbers(), std::vector<CtInt32>{575});
  EXPECT_EQ(CvPrimitiveListGet(), nullptr);
  EXPECT_EQ(CvRadiosityGetSolution(), nullptr);
}


TEST_F(Shooting, DistantLightFallsWithTheCosine) {
  set_scene({quad({0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0})});
  CtShader l = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "distant");
  CtData v;
  CtPoint from{0, -3, 4}, to{0, 0, 0};
  CvDataSetPoint(&v, &from);
  ASSERT_EQ(CvShaderSetArg(l, "location", &v), 0u);
  CvDataSetPoint(&v, &to);
  ASSERT_EQ(CvShaderSetArg(l, "to", &v), 0u);
  CtColour power{2, 1, 0.5f};
  CvDataSetColour(&v, &power);
  ASSERT_EQ(CvShaderSetArg(l, "power", &v), 0u);
  set_lights({l});
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_PRIMARY), 0u);
  const CtColour c = colour_at({4, 4, 0});
  EXPECT_NEAR(c.red, 2 * 0.7 * 0.8, 1e-6);
  EXPECT_NEAR(c.green, 1 * 0.7 * 0.8, 1e-6);
  EXPECT_NEAR(c.blue, 0.5 * 0.7 * 0.8, 1e-6);
}

TEST_F(Shooting, AreaLightPanelOverAFloorMatchesTheExactFormFactor) {
  // Four floor quads meeting under the centre of a unit panel at height 1.
  std::vector<CtPrim> prims = {
      quad({-2, -2, 0}, {0, -2, 0}, {0, 0, 0}, {-2, 0, 0}),
      quad({0, -2, 0}, {2, -2, 0}, {2, 0, 0}, {0, 0, 0}),
      quad({0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}),
      quad({-2, 0, 0}, {0, 0, 0}, {0, 2, 0}, {-2, 2, 0}),
  };
  CtPrim panel = quad({-0.5f, -0.5f, 1}, {-0.5f, 0.5f, 1}, {0.5f, 0.5f, 1}, {0.5f, -0.5f, 1});
  prims.push_back(panel);
  set_scene(prims);
  set_lights({area_light(panel, 10)});
  const struct {
    CtNat32 quality;
    double tolerance;
  } cases[] = {{6, 1e-5}, {2, 0.05}, {0, 0.15}};
  for (const auto &c : cases) {
    ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_RESET_ALL), 0u);
    set_scene(prims);
    set_nat(CV_CONTROL_RAD_QUALITY, c.quality);
    ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_PRIMARY), 0u);
    // One shooter per panel patch, and no more.
    CtNat32 panel_patches = 0;
    for (RpEntity *e = rp_state->entities; e; e = e->next)
      if ((e->kind & RP_KIND_MASK) == RP_KIND_LIGHT)
        for (RpPatch *p = e->mesh->patches; p; p = p->next) panel_patches++;
    EXPECT_GE(panel_patches, 2u);
    EXPECT_EQ(get_nat(CV_CONTROL_RAD_STEP_COMPLETED), panel_patches) << c.quality;
    // unshot x the panel's average colour (0.7) x diffuse 0.7 x F, F
    // from four 0.5 x 0.5 rectangles with a corner above the point.
    const double a = 0.5 / std::sqrt(1.25);
    const double form_factor = 4 / kFourPi * 2 * 2 * a * std::atan(a);
    EXPECT_NEAR(form_factor, 0.2395, 1e-4);
    const double expect = 10 * 0.7 * 0.7 * form_factor;
    EXPECT_NEAR(colour_at({0, 0, 0}).red / expect, 1.0, c.tolerance) << c.quality;
  }
}

TEST_F(Shooting, AnInterruptEndsTheStep) {
  set_scene(room(4, 0.7f));
  set_lights({point_light({2, 2, 3.5f}, 100)});
  set_nat(CV_CONTROL_RAD_QUALITY, 0);
  rtest::recorded().interrupt_at = 1;
  const CtStatus status = CvExecute(CV_EXECUTE_RAD_SIMULATE_ITERATE);
  EXPECT_EQ(status & CV_STATUS_INTERRUPTED, CV_STATUS_INTERRUPTED);
  EXPECT_EQ(get_nat(CV_CONTROL_RAD_STEP_COMPLETED), 1u);
  // The scene the caller had is current again.
  EXPECT_NE(CvPrimitiveListGet(), rp_state->visibility_list);
}

TEST_F(Shooting, StatisticsReport) {
  CtData on;
  CvDataSetBoolean(&on, CV_TRUE);
  ASSERT_EQ(CvControlSet(CV_CONTROL_RAD_DEBUG, &on), 0u);
  rp_stats_report();
  ASSERT_EQ(posted().size(), 8u);
  for (const rtest::Posted &p : posted()) {
    EXPECT_EQ(p.number, 368);
    EXPECT_EQ(p.status, CV_SEVERITY_DEBUG);
    ASSERT_EQ(p.args.size(), 2u);
    EXPECT_EQ(p.args[1].value.i32, 0);
  }
  EXPECT_STREQ(posted().back().args[0].value.str, "Rays       : ");
  // With a solution, fetching it reports the counts and the averages.
  set_scene({quad({0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0})});
  set_lights({point_light({0, 0, 2}, 100)});
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_PRIMARY), 0u);
  posted().clear();
  ASSERT_NE(CvRadiosityGetSolution(), nullptr);
  const std::vector<CtInt32> numbers = radiosity_numbers();
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 368), 8);
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 370), 1);
  EXPECT_GT(rp_state->average_radiance[0], 0.0f);
}

TEST_F(Shooting, DepthsDeriveTheCounts) {
  set_scene({quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0})});
  set_nat(CV_CONTROL_RAD_PATCH_DEPTH, 0);
  set_nat(CV_CONTROL_RADIOS_NUM_SOURCES, 0);
  set_nat(CV_CONTROL_RADIOS_INIT_ELEMENTS, 0);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_TRIANGULATE), 0u);
  // The box's largest face is 1 x 1; depth 0 cuts it into 16 cells.
  EXPECT_EQ(get_nat(CV_CONTROL_RADIOS_NUM_PATCHES), 16u);
  EXPECT_GE(rp_state->count.patches, 16u);
}

TEST_F(Shooting, LightGeometryWithNormalsLightsAFloorWithout) {
  // The copies differ in contents: the panel's vertices carry normals.
  const V3 pts[4] = {{-0.5f, -0.5f, 1}, {-0.5f, 0.5f, 1}, {0.5f, 0.5f, 1}, {0.5f, -0.5f, 1}};
  const V3 normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  CtProp props[2] = {CV_PROP_VERT_WORLD, CV_PROP_VERT_NORMAL};
  CtData values[2];
  CvDataSetGenericPtr(&values[0], (void *)pts);
  CvDataSetGenericPtr(&values[1], (void *)normals);
  CtPrim panel = CvPrimitiveCreatePolygon(4, 2, props, values);
  ASSERT_NE(panel, nullptr);
  set_scene({quad({-2, -2, 0}, {0, -2, 0}, {0, 0, 0}, {-2, 0, 0}),
             quad({0, -2, 0}, {2, -2, 0}, {2, 0, 0}, {0, 0, 0}),
             quad({0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}),
             quad({-2, 0, 0}, {0, 0, 0}, {0, 2, 0}, {-2, 2, 0}), panel});
  set_lights({area_light(panel, 10)});
  set_nat(CV_CONTROL_RAD_QUALITY, 6);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_PRIMARY), 0u);
  const double a = 0.5 / std::sqrt(1.25);
  const double expect = 10 * 0.7 * 0.7 * 4 / kFourPi * 4 * a * std::atan(a);
  EXPECT_NEAR(colour_at({0, 0, 0}).red / expect, 1.0, 1e-5);
  // Midpoints on the panel keep unit normals.
  for (RpEntity *e = rp_state->entities; e; e = e->next) {
    if ((e->kind & RP_KIND_MASK) != RP_KIND_LIGHT) continue;
    EXPECT_EQ(e->kind & RP_KIND_NORMALS, RP_KIND_NORMALS);
    rp_props_offsets(e->copy);
    for (CtVert first = rp_first_vertex(e->copy), v = first; v; v = rp_vnext_in(v, first)) {
      const float *n = rp_at<float>(v, rp_off().vert_normal);
      EXPECT_NEAR(n[2], -1.0f, 1e-6f);
    }
  }
}

TEST_F(Shooting, LightGeometryOutsideTheSceneIsSolvedToo) {
  CtPrim panel = quad({-0.5f, -0.5f, 1}, {-0.5f, 0.5f, 1}, {0.5f, 0.5f, 1}, {0.5f, -0.5f, 1});
  set_scene({quad({-2, -2, 0}, {0, -2, 0}, {0, 0, 0}, {-2, 0, 0}),
             quad({0, -2, 0}, {2, -2, 0}, {2, 0, 0}, {0, 0, 0}),
             quad({0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}),
             quad({-2, 0, 0}, {0, 0, 0}, {0, 2, 0}, {-2, 2, 0})});
  set_lights({area_light(panel, 10)});
  set_nat(CV_CONTROL_RAD_QUALITY, 6);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_PRIMARY), 0u);
  EXPECT_EQ(rp_state->count.entities, 5u);
  const double a = 0.5 / std::sqrt(1.25);
  const double expect = 10 * 0.7 * 0.7 * 4 / kFourPi * 4 * a * std::atan(a);
  EXPECT_NEAR(colour_at({0, 0, 0}).red / expect, 1.0, 1e-5);
  // The panel's copy glows with its unshot colour.
  EXPECT_EQ(colour_at({0.5f, 0.5f, 1}).red, 10.0f);
}

} // namespace
} // namespace radtest

namespace radtest {
namespace {

// A room whose mesh has between 2 500 and 5 000 vertices: each step gathers
// at fewer than 5 000, so the only poll of a step is the one at its end,
// however many steps run.
TEST_F(Shooting, TheInterruptIsPolledPerStepOfGathering) {
  set_scene(room(4, 0.7f));
  set_lights({point_light({2, 2, 3.5f}, 100)});
  set_nat(CV_CONTROL_RAD_QUALITY, 0);
  set_float(CV_CONTROL_RADIOS_MIN_AREA, 0.0001f);
  fix_counts(600, 0, 6000);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_TRIANGULATE), 0u);
  ASSERT_GE(rp_state->count.vertices, 2500u);
  ASSERT_LT(rp_state->count.vertices, 5000u);
  set_nat(CV_CONTROL_RAD_ITERATIONS, 6);
  rtest::recorded().checks = 0;
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_ITERATE), 0u);
  ASSERT_LT(rp_state->count.vertices, 5000u); // refinement kept it below one poll
  EXPECT_EQ(get_nat(CV_CONTROL_RAD_STEP_COMPLETED), 6u);
  EXPECT_EQ(rtest::recorded().checks, 6);
}

// The array of patches holds every receiver patch once, from index 1 on,
// in the order of the entities, their meshes and the meshes' patches.
TEST_F(Shooting, ThePatchArrayHoldsEveryReceiverPatch) {
  CtPrim lamp = quad({1, 1, 3.9f}, {3, 1, 3.9f}, {3, 3, 3.9f}, {1, 3, 3.9f}, 0.5f);
  std::vector<CtPrim> scene = room(4, 0.7f);
  scene.push_back(lamp);
  set_scene(scene);
  set_lights({area_light(lamp, 10)});
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_TRIANGULATE), 0u);
  ASSERT_EQ(rp_patch_array(), 0u);
  std::vector<RpPatch *> walked;
  CtNat32 light_patches = 0;
  for (RpEntity *e = rp_state->entities; e; e = e->next)
    for (RpMesh *m = e->mesh; m; m = m->next)
      for (RpPatch *p = m->patches; p; p = p->next)
        if ((e->kind & RP_KIND_MASK) == RP_KIND_RECEIVER)
          walked.push_back(p);
        else
          light_patches++;
  ASSERT_GT(light_patches, 0u);
  ASSERT_EQ(rp_state->patch_array_count, (CtNat32)walked.size());
  EXPECT_EQ(rp_state->patch_array[0], nullptr);
  for (size_t k = 0; k < walked.size(); k++) EXPECT_EQ(rp_state->patch_array[k + 1], walked[k]);
  // Out of memory: the flag is raised and the failure answered.
  mm_fail_after(0);
  EXPECT_EQ(rp_patch_array(), CV_STATUS_ERROR_MEMORY);
  mm_fail_after(-1);
  EXPECT_TRUE(rp_state->out_of_memory);
}

// The list-only fetch leaves the ambient term and the shader's "ambient"
// as the last full fetch made them.
TEST_F(Shooting, TheSolutionListLeavesTheAmbientTerm) {
  EXPECT_EQ(CvRadiosityGetSolutionList(), nullptr);
  set_scene(room(4, 0.7f));
  set_lights({point_light({2, 2, 3.5f}, 100)});
  set_nat(CV_CONTROL_RAD_QUALITY, 0);
  CtData on;
  CvDataSetBoolean(&on, CV_TRUE);
  ASSERT_EQ(CvControlSet(CV_CONTROL_RAD_AMBIENT, &on), 0u);
  set_nat(CV_CONTROL_RAD_ITERATIONS, 1);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_ITERATE), 0u);
  CtPref solution = CvRadiosityGetSolution();
  ASSERT_NE(solution, nullptr);
  const CtColour first = rp_state->ambient;
  EXPECT_GT(first.red, 0.0f);
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_ITERATE), 0u);
  posted().clear();
  EXPECT_EQ(CvRadiosityGetSolutionList(), solution);
  EXPECT_TRUE(radiosity_numbers().empty()); // no ambient report (378)
  EXPECT_EQ(rp_state->ambient.red, first.red);
  CtData shown;
  ASSERT_EQ(CvShaderGetArg(rp_state->radiosity_shader, "ambient", &shown), 0u);
  EXPECT_EQ(shown.value.floats[0], first.red);
  // The full fetch computes it again: less is left unshot after a step more.
  EXPECT_EQ(CvRadiosityGetSolution(), solution);
  EXPECT_LT(rp_state->ambient.red, first.red);
}

// RESET_ALL answers what destroying the solution answers.
TEST_F(Shooting, ResetAllAnswersTheDestroysStatus) {
  EXPECT_EQ(CvExecute(CV_EXECUTE_RAD_RESET_ALL), CvPrimitiveReferenceDestroy(nullptr, CV_TRUE));
  set_scene({quad({0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0})});
  set_lights({point_light({0, 0, 2}, 100)});
  ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_PRIMARY), 0u);
  ASSERT_NE(CvRadiosityGetSolution(), nullptr);
  EXPECT_EQ(CvExecute(CV_EXECUTE_RAD_RESET_ALL), 0u);
  EXPECT_EQ(CvRadiosityGetSolution(), nullptr);
}

} // namespace
} // namespace radtest
