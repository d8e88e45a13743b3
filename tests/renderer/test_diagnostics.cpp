// What the kernel notes during a frame reaches the user in one alert, under
// the renderer's nickname: errors and warnings, never routine information
// or debug notes, and nothing noted outside a frame.
#include <gtest/gtest.h>

#include <string>

#include "core/ss_diagn.h"
#include "q3_front.h"
#include "win32/win_headless.h"

namespace {

void Post(CtStatus severity, CtInt32 number) {
  ss_diag_begin(severity | CV_STATUS_FAILED, number, CV_MODULE_SHADER);
  ss_diag_arg_nat(2049);
  ss_diag_post();
}

TEST(FrontDiagnostics, AFramesNotesAreShownInOneAlert) {
  w32::headless::Reset();
  const bool started = q3_globals.kernel_started;
  ASSERT_EQ(q3_kernel_start(), CV_STATUS_OK);
  const std::string nickname = q3_globals.nickname;
  snprintf(q3_globals.nickname, sizeof q3_globals.nickname, "%s", "Front Test");
  Post(CV_SEVERITY_WARNING, 7770); // before the frame
  q3_diagnostics_keep();
  Post(CV_SEVERITY_ERROR, 7771);
  Post(CV_SEVERITY_WARNING, 7772);
  Post(CV_SEVERITY_INFORMATION, 7773);
  Post(CV_SEVERITY_DEBUG, 7774);
  q3_diagnostics_keep(); // a second pass of the frame keeps adding
  q3_diagnostics_show();
  Post(CV_SEVERITY_WARNING, 7775); // after it
  q3_diagnostics_show();
  snprintf(q3_globals.nickname, sizeof q3_globals.nickname, "%s", nickname.c_str());
  if (!started) q3_kernel_stop();

  const auto &boxes = w32::headless::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Front Test");
  for (const char *shown : {"7771", "7772"})
    EXPECT_NE(boxes[0].text.find(shown), std::string::npos) << boxes[0].text;
  for (const char *hidden : {"7770", "7773", "7774", "7775"})
    EXPECT_EQ(boxes[0].text.find(hidden), std::string::npos) << boxes[0].text;
  w32::headless::Reset();
}

} // namespace
