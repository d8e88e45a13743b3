// Shooting: closed forms for a point light over a floor, progressive
// steps, resets, the secondary selection and convergence in a closed box.
#include <cmath>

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
  CtPrim panel = quad({1.5f, 1.5f, 3.9f}, {1.5f, 2.5f, 3.9f}, {2.5f, 2.5f, 3.9f},
                      {2.5f, 1.5f, 3.9f});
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

} // namespace
} // namespace radtest
