/* ss_execu.cpp - routing of executes to their owning module, with a
 * one-entry cache. An interrupted execute answers 64 undiagnosed; only an
 * argument error (bit 0x10) is reported (205). */
#include "ss_diagn.h"
#include "ss_handle.h"
#include "ss_module.h"
#include "ss_modules.h"
#include "ss_msgs.h"
#include "interp/ss_journ.h"
#include "ss_handle.h"

SS_JOURNALLED(CtStatus, CvExecute, (CtExecute id), id) {
  if (!ss_table || !ss_table->started) return CV_STATUS_FAILED;
  /* A frame reads the scene, the lights and the view from start to end:
   * an execute asked from inside one (from an interrupt check, say) would
   * change them under it. The kernel's own nested executes go through
   * ss_execute_nested. */
  if (ss_frame_running()) return ss_frame_refuse("CvExecute");
  if (CtStatus s = ss_frame_check()) return s;
  return ss_execute_nested(id);
}

/* The first expansion failure of the execute running (the innermost,
 * for the kernel's nested ones). */
static CtStatus ss_left_out;

void ss_execute_note_left_out(CtStatus status) {
  if (!ss_left_out) ss_left_out = status;
}

/* The executes that draw a frame (or write the scene out) from the
 * scene and light lists and the current view: the renderers' and the
 * geometry output's. Other modules' executes set those lists themselves
 * as part of their work (the radiosity solution, a pick). */
bool ss_execute_draws(CtExecute id) {
  switch (CV_ID_MODULE(id)) {
  case CV_MODULE_RAY:
  case CV_MODULE_WIREFRAME:
  case CV_MODULE_SCANLINE:
  case CV_MODULE_HIDDEN:
  case CV_MODULE_ABUFFER:
  case CV_MODULE_REALTIME:
  case CV_MODULE_GEOOUT: return true;
  default: return false;
  }
}

CtStatus ss_execute_nested(CtExecute id) {
  if (!ss_table || !ss_table->started) return CV_STATUS_FAILED;
  CtExecuteHandler handler = nullptr;
  if (id == ss_table->cache_execute_id && ss_table->cache_execute) {
    handler = ss_table->cache_execute;
  } else {
    SsModule *m = ss_module_owner(id);
    if (!m || !m->execute) return CV_STATUS_FAILED;
    ss_table->cache_execute_id = id;
    ss_table->cache_execute = handler = m->execute;
  }
  const bool frame = ss_execute_draws(id);
  if (frame) ss_frame_enter();
  const CtNat32 first = ss_frame_number();
  /* A primitive the execute could not expand (its faceting over the
   * budget, say, 610 posted) was left out of what it drew or made: the
   * execute fails with that status, whatever its own. An outer execute's
   * failures wait for it. */
  const CtStatus outer_left_out = ss_left_out;
  ss_left_out = 0;
  CtStatus status = handler(id);
  const CtStatus left_out = ss_left_out;
  ss_left_out = outer_left_out;
  if (left_out && !(status & (CV_STATUS_FAILED | CV_STATUS_INTERRUPTED))) status = left_out;
  if (frame) ss_frame_leave();
  /* A drawing that failed or was interrupted leaves no picture behind
   * that looks whole, whichever step failed after its image was ended. */
  if (frame && (status & (CV_STATUS_FAILED | CV_STATUS_INTERRUPTED))) ss_frame_failed(first);
  if (status & CV_STATUS_BAD_ARGUMENT) {
    ss_diag_begin(status, SS_MSG_EXECUTE_FAILED, CV_MODULE_SYSTEM);
    ss_diag_arg_int((CtInt32)id);
    ss_diag_arg_int((CtInt32)CV_ID_MODULE(id));
    ss_diag_arg_int((CtInt32)CV_ID_ITEM(id));
    ss_diag_post();
  }
  return status;
}
