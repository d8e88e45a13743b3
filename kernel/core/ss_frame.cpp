/* ss_frame.cpp - the frames being drawn, and what is refused while one
 * is (ss_handle.h). */
#include "ss_diagn.h"
#include "ss_handle.h"
#include "ss_msgs.h"

static int frames;           /* frames being drawn, one inside another */
static CtNat32 frames_begun; /* every frame entered since the library was loaded */

bool ss_frame_running(void) { return frames > 0; }
/* The rings the roots name are marked while a frame is counted: at its
 * start and again when it goes on after the kernel's own work set the
 * lists aside (which may have put others in their place). */
void ss_frame_enter(void) {
  frames_begun++;
  if (frames++ == 0) ss_ring_frame_mark();
}
CtNat32 ss_frame_number(void) { return frames_begun; }

static SsFrameFailed frame_failed;
void ss_frame_failed_set(SsFrameFailed hook) { frame_failed = hook; }
void ss_frame_failed(CtNat32 first) {
  if (frame_failed) frame_failed(first);
}
void ss_frame_leave(void) {
  if (frames > 0 && --frames == 0) ss_ring_frame_unmark();
}

int ss_frame_suspend(void) {
  const int depth = frames;
  if (frames > 0) ss_ring_frame_unmark();
  frames = 0;
  return depth;
}
void ss_frame_resume(int depth) {
  if (frames > 0) ss_ring_frame_unmark();
  frames = depth;
  if (frames > 0) ss_ring_frame_mark();
}

static SsFrameCheck frame_check;
void ss_frame_check_set(SsFrameCheck check) { frame_check = check; }
CtStatus ss_frame_check(void) { return frame_check ? frame_check() : CV_STATUS_OK; }

CtStatus ss_frame_refuse(CtString who) {
  ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_FRAME_RUNNING, CV_MODULE_SYSTEM);
  ss_diag_arg_string(who);
  ss_diag_post();
  return CV_STATUS_WARNING_ARGUMENT;
}

void ss_frame_reset(void) {
  frames = 0;
  ss_ring_frame_unmark();
}
