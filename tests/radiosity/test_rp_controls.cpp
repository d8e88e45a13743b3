// The radiosity module's controls, quality presets, executes and the
// solution call before any scene.
#include "radiosity_fixture.h"

namespace radtest {
namespace {

using Controls = RadiosityTest;

// The values are read back with no execute in between, so setting the quality must apply the
// preset at once.
TEST_F(Controls, QualityFiveSetsItsPreset) {
  set_nat(CV_CONTROL_RAD_QUALITY, 5);
  EXPECT_EQ(get_nat(CV_CONTROL_RAD_QUALITY), 5u);
  EXPECT_EQ(get_nat(CV_CONTROL_RAD_SHADOWS), (CtNat32)CV_TRUE);
  EXPECT_EQ(get_nat(CV_CONTROL_RADIOS_FF_ACCURACY), 1u);
  EXPECT_EQ(get_nat(CV_CONTROL_RADIOS_MIN_SAMPLES), 3u);
  EXPECT_EQ(get_nat(CV_CONTROL_RADIOS_MAX_SAMPLES), 6u);
  EXPECT_EQ(get_float(CV_CONTROL_RADIOS_MESH_ACCURACY), 60.0f);
  EXPECT_EQ(get_float(CV_CONTROL_RADIOS_MIN_AREA), 0.001f);
  EXPECT_EQ(get_float(CV_CONTROL_RADIOS_CONVERGE), 50.0f);
}

TEST_F(Controls, QualityAboveNineIsRefusedAndKept) {
  // Quality 4 is not the default of 2, so the checks at the end can tell a kept value from one
  // that was reset.
  set_nat(CV_CONTROL_RAD_QUALITY, 4);
  // Drops whatever the valid setting posted, so 511 must be the refused call's only message.
  posted().clear();
  CtData d;
  CvDataSetNat32(&d, 10);
  EXPECT_EQ(CvControlSet(CV_CONTROL_RAD_QUALITY, &d), CV_STATUS_WARNING_ARGUMENT);
  // Stops the test when the list is empty, since front() below needs an entry.
  ASSERT_EQ(radiosity_numbers(), std::vector<CtInt32>{511});
  const rtest::Posted &p = posted().front();
  ASSERT_EQ(p.args.size(), 3u);
  // The arguments are the value given, then the lowest and highest allowed: 10, 0, 9.
  EXPECT_EQ(p.args[0].value.i32, 10);
  EXPECT_EQ(p.args[1].value.i32, 0);
  EXPECT_EQ(p.args[2].value.i32, 9);
  EXPECT_EQ(get_nat(CV_CONTROL_RAD_QUALITY), 4u);
  // 40 belongs to quality 4, as 50 does to quality 5, so the refused call left the preset alone
  // too.
  EXPECT_EQ(get_float(CV_CONTROL_RADIOS_CONVERGE), 40.0f);
}

TEST_F(Controls, AliasesReachTheSameSetting) {
  const struct {
    CtControl name, alias;
    bool boolean;
  } pairs[] = {{CV_CONTROL_RAD_ITERATIONS, CV_CONTROL_RADIOS_ITERATIONS, false},
               {CV_CONTROL_RAD_QUALITY, CV_CONTROL_RADIOS_QUALITY, false},
               {CV_CONTROL_RAD_SHADOWS, CV_CONTROL_RADIOS_SHADOWS, true},
               {CV_CONTROL_RAD_AMBIENT, CV_CONTROL_RADIOS_AMBIENT, true},
               {CV_CONTROL_RAD_VIEW_DEPENDENCE, CV_CONTROL_RADIOS_VIEW_DEPEND, true}};
  // Each value differs from the one before, so a write that was ignored would show. The boolean
  // pairs see true, false, true and read back 1, 0, 1.
  for (CtNat32 value : {1u, 0u, 3u}) {
    for (const auto &p : pairs) {
      CtData d;
      if (p.boolean)
        CvDataSetBoolean(&d, value ? CV_TRUE : CV_FALSE);
      else
        CvDataSetNat32(&d, value);
      ASSERT_EQ(CvControlSet(p.alias, &d), 0u) << std::hex << p.alias;
      const CtNat32 expect = p.boolean ? (value ? 1u : 0u) : value;
      EXPECT_EQ(get_nat(p.name), expect) << std::hex << p.name;
      EXPECT_EQ(get_nat(p.alias), expect) << std::hex << p.alias;
    }
  }
}

TEST_F(Controls, DefaultsUnservedIdsAndStepsDone) {
  EXPECT_EQ(get_nat(CV_CONTROL_RAD_ITERATIONS), 10u);
  EXPECT_EQ(get_nat(CV_CONTROL_RAD_QUALITY), 2u);
  EXPECT_EQ(get_nat(CV_CONTROL_RADIOS_REFINE_EVERY), 1u);
  // All bits set stands for no depth; the source depth reads the same below once its count is set.
  EXPECT_EQ(get_nat(CV_CONTROL_RAD_PATCH_DEPTH), 0xffffffffu);
  CtData d;
  EXPECT_NE(CvControlGet(CV_CONTROL_RAD_FF_DEPTH, &d), 0u);
  CvDataSetNat32(&d, 3);
  EXPECT_NE(CvControlSet(CV_CONTROL_RAD_STEP_COMPLETED, &d), 0u);
  EXPECT_NE(CvControlSet(CV_CONTROL_RAD_MAX_MESH_DEPTH, &d), 0u);
  // Setting a count marks it as the caller's and forgets its depth.
  set_nat(CV_CONTROL_RAD_SOURCE_DEPTH, 2);
  // The depth is set first so that there is something for the count to forget.
  set_nat(CV_CONTROL_RADIOS_NUM_SOURCES, 12);
  EXPECT_EQ(get_nat(CV_CONTROL_RAD_SOURCE_DEPTH), 0xffffffffu);
  // Equality, not a bit test: no other count may be marked.
  EXPECT_EQ(rp_state->level_flags, (CtNat32)RP_LEVEL_SOURCES);
}

TEST_F(Controls, SolutionBeforeAnyExecuteIsNull) { EXPECT_EQ(CvRadiosityGetSolution(), nullptr); }

TEST_F(Controls, UnknownExecuteIsRefused) {
  EXPECT_EQ(CvExecute(0x60008), CV_STATUS_WARNING_ARGUMENT);
}

// The setter accepts any of these values with status 0; the clamp to 0 through 100 shows only
// after the triangulation.
TEST_F(Controls, MinimumAreaIsClampedWhenTheMeshIsBuilt) {
  set_scene({quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0})});
  const struct {
    float given, kept;
    bool warned;
  } cases[] = {
      {150.0f, 100.0f, true}, {-1.0f, 0.0f, true}, {-0.0f, -0.0f, false}, {50.0f, 50.0f, false}};
  for (const auto &c : cases) {
    // The reset precedes the setting, so it cannot undo the value under test.
    ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_RESET_MODULE), 0u);
    set_float(CV_CONTROL_RADIOS_MIN_AREA, c.given);
    // Cleared last, so that a 376 found below comes from the triangulation.
    posted().clear();
    // A clamped value posts a warning, yet the execute still answers 0.
    ASSERT_EQ(CvExecute(CV_EXECUTE_RAD_TRIANGULATE), 0u) << c.given;
    // Negative zero compares equal to zero, so this check cannot tell the two apart; the case
    // matters for its missing warning.
    EXPECT_EQ(get_float(CV_CONTROL_RADIOS_MIN_AREA), c.kept) << c.given;
    const std::vector<CtInt32> numbers = radiosity_numbers();
    // Searches for 376 instead of comparing the whole list, so other messages do not fail the
    // case.
    const bool warned = std::find(numbers.begin(), numbers.end(), 376) != numbers.end();
    EXPECT_EQ(warned, c.warned) << c.given;
  }
}

} // namespace
} // namespace radtest
