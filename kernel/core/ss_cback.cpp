/* ss_cback.cpp - callbacks: functions lent between modules by id.
 *
 * The system module keeps its two callbacks itself; every other id goes to
 * the owning module's callback handler. A successful change runs every
 * module's update, so that modules fetch the functions they borrow again.
 *
 * Each slot calls its function with its own signature. A caller that
 * cannot make functions (the command interpreter) has only the ones
 * CvCallBackGet handed out, so its calls of CvCallBackSet take only a
 * function handed out from that same slot (ss_callback_check): the kernel
 * keeps which slot each came from. A C caller's own functions, and the
 * kernel's own, are typed by the compiler. */
#include "ss_handle.h"
#include "ss_module.h"
#include "ss_modules.h"

namespace {

/* The functions handed out and their slots, the oldest replaced first. */
struct Handed {
  /* Holder rule: the kernel's own (what CvCallBackGet handed out). */
  CtFunction fn;
  CtCallBack id;
};
Handed handed[128];
unsigned handed_next;

bool handed_from(CtCallBack id, CtFunction fn) {
  for (const Handed &h : handed)
    if (h.fn == fn && h.id == id) return true;
  return false;
}

CtFunction hand_out(CtCallBack id, CtFunction fn) {
  if (fn && !handed_from(id, fn)) handed[handed_next++ % 128] = {fn, id};
  return fn;
}

} // namespace

CtStatus ss_callback_check(CtCallBack id, CtFunction fn) {
  if (fn && !handed_from(id, fn))
    return ss_handle_refuse(reinterpret_cast<const void *>(fn), SS_KIND_CALLBACK, "CvCallBackSet");
  return 0;
}

/* The callbacks no frame calls: where diagnostics, journal text and the
 * memory report go. Every other slot (a driver's functions, a renderer's
 * row output and pixel store, the ray tracer's, the faceting's, ...) is
 * called while a frame is drawn, and a set runs every module's update, so
 * none is set from inside a frame (485). The kernel's own sets are made
 * outside frames (or with the frame suspended). */
static bool ss_callback_frame_safe(CtCallBack id) {
  return id == CV_CALL_DIAGNOSTIC || id == CV_CALL_JOURNAL_TEXT || id == CV_CALL_MEMORY_REPORT;
}

CtStatus CvCallBackSet(CtCallBack id, CtFunction fn) {
  if (!ss_table || !ss_table->started || !ss_state) return CV_STATUS_WARNING_ARGUMENT;
  if (ss_frame_running() && !ss_callback_frame_safe(id)) return ss_frame_refuse("CvCallBackSet");
  CtStatus status;
  if (CV_ID_MODULE(id) == CV_MODULE_SYSTEM) {
    if (id == CV_CALL_DIAGNOSTIC)
      ss_state->diagnostic_callback = (CtDiagnosticFunc)fn;
    else if (id == CV_CALL_JOURNAL_TEXT)
      ss_state->journal_callback = (CtTextFunc)fn;
    else
      return CV_STATUS_WARNING_ARGUMENT;
    status = 0;
  } else {
    SsModule *m = ss_module_owner(id);
    if (!m || !m->callback) return CV_STATUS_FAILED;
    CtFunction value = fn;
    status = m->callback(CV_TRUE, id, &value);
  }
  if (status) return status;
  ss_modules_update();
  return 0;
}

CtFunction CvCallBackGet(CtCallBack id) {
  if (!ss_table || !ss_table->started || !ss_state) return nullptr;
  if (CV_ID_MODULE(id) == CV_MODULE_SYSTEM) {
    if (id == CV_CALL_DIAGNOSTIC) return hand_out(id, (CtFunction)ss_state->diagnostic_callback);
    if (id == CV_CALL_JOURNAL_TEXT) return hand_out(id, (CtFunction)ss_state->journal_callback);
    return nullptr;
  }
  SsModule *m = ss_module_owner(id);
  if (!m || !m->callback) return nullptr;
  CtFunction value = nullptr;
  if (m->callback(CV_FALSE, id, &value)) return nullptr;
  return hand_out(id, value);
}
