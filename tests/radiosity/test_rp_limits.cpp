// What bounds the mesh: the element budget, and the interrupt polled while
// the initial mesh is split and while refinement repeats its passes.
#include "radiosity_fixture.h"

namespace radtest {
namespace {

class Limits : public RadiosityTest {
 protected:
  // The closed room of one mesh lit by a point light, refined with no
  // minimum area at a mesh accuracy of 100: only the budget ends it.
  void unbounded_refinement() {
    set_scene({room_mesh(4)});
    set_lights({point_light({2, 1.8f, 2.5f}, 40)});
    set_float(CV_CONTROL_RADIOS_MIN_AREA, 0);
    set_float(CV_CONTROL_RADIOS_MESH_ACCURACY, 100);
    set_nat(CV_CONTROL_RAD_ITERATIONS, 3);
  }
  static std::vector<CtInt32> numbers(CtInt32 number) {
    std::vector<CtInt32> out;
    for (CtInt32 n : radiosity_numbers())
      if (n == number) out.push_back(n);
    return out;
  }
};

TEST_F(Limits, TheBudgetIsAControlWithADefault) {
  EXPECT_EQ(get_nat(CV_CONTROL_RADIOS_ELEMENT_BUDGET), CV_RADIOS_ELEMENT_BUDGET_DEFAULT);
  CtData d;
  CvDataSetNat32(&d, 0);
  EXPECT_EQ(CvControlSet(CV_CONTROL_RADIOS_ELEMENT_BUDGET, &d), CV_STATUS_ERROR_ARGUMENT);
  set_nat(CV_CONTROL_RADIOS_ELEMENT_BUDGET, 5000);
  EXPECT_EQ(get_nat(CV_CONTROL_RADIOS_ELEMENT_BUDGET), 5000u);
}

// The budget ends refinement and the initial split alike, with one warning
// and an answer that the work was done in part; a split under way still
// conforms, so a few elements more than the budget may be made.
TEST_F(Limits, TheBudgetEndsEverySplit) {
  const struct {
    const char *what;
    CtExecute execute;
    CtNat32 patches;
  } cases[] = {
      {"refinement", CV_EXECUTE_RAD_SIMULATE_ITERATE, 24},
      {"initial mesh", CV_EXECUTE_RAD_TRIANGULATE, 4000000000u},
  };
  for (const auto &c : cases) {
    CvExecute(CV_EXECUTE_RAD_RESET_ALL);
    unbounded_refinement();
    set_nat(CV_CONTROL_RADIOS_ELEMENT_BUDGET, 1500);
    fix_counts(c.patches, 0, 0);
    posted().clear();
    EXPECT_EQ(CvExecute(c.execute), CV_STATUS_WARNING_FAILED) << c.what;
    EXPECT_EQ(numbers(731).size(), 1u) << c.what;
    EXPECT_GE(rp_state->count.elements, 1500u) << c.what;
    EXPECT_LT(rp_state->count.elements, 1600u) << c.what;
    if (c.execute == CV_EXECUTE_RAD_SIMULATE_ITERATE) {
      EXPECT_EQ(get_nat(CV_CONTROL_RAD_STEP_COMPLETED), 3u);
    }
  }
}

// An interrupt ends the initial split and the refinement passes, polled
// every so much work rather than only between gathering steps.
TEST_F(Limits, TheInterruptEndsEverySplit) {
  const struct {
    const char *what;
    CtExecute execute;
    CtNat32 patches;
  } cases[] = {
      {"refinement", CV_EXECUTE_RAD_SIMULATE_ITERATE, 24},
      {"initial mesh", CV_EXECUTE_RAD_TRIANGULATE, 4000000000u},
  };
  for (const auto &c : cases) {
    CvExecute(CV_EXECUTE_RAD_RESET_ALL);
    unbounded_refinement();
    fix_counts(c.patches, 0, 0);
    rp_state->poll_every = 256;
    rtest::recorded().checks = 0;
    rtest::recorded().interrupt_at = 2;
    const CtStatus status = CvExecute(c.execute);
    EXPECT_EQ(status & CV_STATUS_INTERRUPTED, CV_STATUS_INTERRUPTED) << c.what;
    EXPECT_GE(rtest::recorded().checks, 2) << c.what;
    EXPECT_LE(rtest::recorded().checks, 3) << c.what; // and once more as the step ends
    EXPECT_LT(rp_state->count.elements, 600u) << c.what;
    EXPECT_LE(get_nat(CV_CONTROL_RAD_STEP_COMPLETED), 1u) << c.what;
    rtest::recorded().interrupt_at = -1;
  }
}

} // namespace
} // namespace radtest
