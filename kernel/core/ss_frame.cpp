/* ss_frame.cpp - the frames being drawn, and what is refused while one
 * is (ss_handle.h). */
#include "ss_diagn.h"
#include "ss_handle.h"
#include "ss_msgs.h"

static int frames; /* frames being drawn, one inside another */
static CtNat32 frames_begun; /* every frame entered since the library was loaded */

bool ss_frame_running(void) { return frames > 0; }
void ss_frame_enter(void) {
  frames++;
  frames_begun++;
}
CtNat32 ss_frame_number(void) { return frames_begun; }

static SsFrameFailed frame_failed;
void ss_frame_failed_set(SsFrameFailed hook) { frame_failed = hook; }
void ss_frame_failed(CtNat32 first) {
  if (frame_failed) frame_failed(first);
}
void ss_frame_leave(void) {
  if (frames > 0) frames--;
}

int ss_frame_suspend(void) {
  const int depth = frames;
  frames = 0;
  return depth;
}
void ss_frame_resume(int depth) { frames = depth; }

static SsFrameCheck frame_check;
void ss_frame_check_set(SsFrameCheck check) { frame_check = check; }
CtStatus ss_frame_check(void) { return frame_check ? frame_check() : CV_STATUS_OK; }

CtStatus ss_frame_refuse(CtString who) {
  ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_FRAME_RUNNING, CV_MODULE_SYSTEM);
  ss_diag_arg_string(who);
  ss_diag_post();
  return CV_STATUS_WARNING_ARGUMENT;
}

void ss_frame_reset(void) { frames = 0; }
