// What the kernel notes during a frame reaches the user: errors and
// warnings in one alert under the renderer's nickname, routine information
// one line a note to the idle-status method of the frame's view (for the
// application's progress display), debug notes nowhere, and nothing noted
// outside a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion_fixture.h"
#include "core/ss_diagn.h"
#include "q3_front.h"
#include "win32/win_headless.h"

namespace fronttest {
namespace {

void Post(CtStatus severity, CtInt32 number) {
  ss_diag_begin(severity | CV_STATUS_FAILED, number, CV_MODULE_SHADER);
  ss_diag_arg_nat(2049);
  ss_diag_post();
}

// The lines the view's idle-status method heard.
std::vector<std::string> g_status;
TQ3Status record_status(TQ3ViewObject, const void *, const char *status) {
  g_status.push_back(status);
  return kQ3Success;
}

class FrontDiagnostics : public ConversionTest {
 protected:
  void SetUp() override {
    ConversionTest::SetUp();
    w32::headless::Reset();
    g_status.clear();
    Q3View_SetIdleStatusMethod(view_, record_status, nullptr);
  }
  void TearDown() override {
    w32::headless::Reset();
    ConversionTest::TearDown();
  }
};

TEST_F(FrontDiagnostics, AFramesNotesAreShownInOneAlertAndItsRoutineNotesGoToTheView) {
  const bool started = q3_globals.kernel_started;
  ASSERT_EQ(q3_kernel_start(), CV_STATUS_OK);
  const std::string nickname = q3_globals.nickname;
  snprintf(q3_globals.nickname, sizeof q3_globals.nickname, "%s", "Front Test");
  Post(CV_SEVERITY_WARNING, 7770);     // before the frame
  Post(CV_SEVERITY_INFORMATION, 7769); // likewise
  q3_diagnostics_keep(view_);
  Post(CV_SEVERITY_ERROR, 7771);
  Post(CV_SEVERITY_WARNING, 7772);
  Post(CV_SEVERITY_INFORMATION, 7773);
  Post(CV_SEVERITY_DEBUG, 7774);
  q3_diagnostics_keep(view_); // a second pass of the frame keeps adding
  Post(CV_SEVERITY_INFORMATION, 7776);
  q3_diagnostics_show();
  Post(CV_SEVERITY_WARNING, 7775);     // after it
  Post(CV_SEVERITY_INFORMATION, 7777); // likewise
  q3_diagnostics_show();
  snprintf(q3_globals.nickname, sizeof q3_globals.nickname, "%s", nickname.c_str());
  if (!started) q3_kernel_stop();

  const auto &boxes = w32::headless::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Front Test");
  for (const char *shown : {"7771", "7772"})
    EXPECT_NE(boxes[0].text.find(shown), std::string::npos) << boxes[0].text;
  for (const char *hidden : {"7769", "7770", "7773", "7774", "7775", "7776", "7777"})
    EXPECT_EQ(boxes[0].text.find(hidden), std::string::npos) << boxes[0].text;
  // One line a routine note of the frame, in order, without its line end.
  ASSERT_EQ(g_status.size(), 2u);
  EXPECT_NE(g_status[0].find("7773"), std::string::npos) << g_status[0];
  EXPECT_NE(g_status[1].find("7776"), std::string::npos) << g_status[1];
  for (const std::string &line : g_status) EXPECT_EQ(line.find('\n'), std::string::npos);
}

// A light that casts shadows has its maps made before the picture: both
// notes reach the view in the messages' words, naming the light by its
// number, and no alert comes.
TEST_F(FrontDiagnostics, AShadowingLightsNotesReachTheViewInWordsAndNoAlert) {
  TQ3GroupObject lights = keep(Q3LightGroup_New());
  const TQ3PointLightData point = {
      {kQ3True, 1.0f, {1, 1, 1}}, kQ3True, kQ3AttenuationTypeNone, {0, 5, 0}};
  TQ3LightObject light = Q3PointLight_New(&point);
  Q3Group_AddObject(lights, light);
  Q3Object_Dispose(light);
  ASSERT_EQ(Q3Corvane_BR_SetConfigureFlags(renderer_, 7), kQ3Success); // shadows on
  TQ3TriangleData tri = {{{{0, 0, 0}, nullptr}, {{1, 0, 0}, nullptr}, {{0, 1, 0}, nullptr}},
                         nullptr};
  start(lights);
  Q3Object_Submit(keep(Q3Triangle_New(&tri)), view_);
  end();
  EXPECT_EQ(g_status, (std::vector<std::string>{"Making the shadow maps of light 1.",
                                                "Shadow maps of light 1 done."}));
  EXPECT_TRUE(w32::headless::MessageBoxes().empty());
}

} // namespace
} // namespace fronttest
