/* ss_cback.cpp - callbacks: functions lent between modules by id.
 *
 * The system module keeps its two callbacks itself; every other id goes to
 * the owning module's callback handler. A successful change runs every
 * module's update, so that modules fetch the functions they borrow again. */
#include "ss_module.h"
#include "ss_modules.h"

CtStatus CvCallBackSet(CtCallBack id, CtFunction fn) {
  if (!ss_table || !ss_table->started || !ss_state) return CV_STATUS_WARNING_ARGUMENT;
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
    if (id == CV_CALL_DIAGNOSTIC) return (CtFunction)ss_state->diagnostic_callback;
    if (id == CV_CALL_JOURNAL_TEXT) return (CtFunction)ss_state->journal_callback;
    return nullptr;
  }
  SsModule *m = ss_module_owner(id);
  if (!m || !m->callback) return nullptr;
  CtFunction value = nullptr;
  if (m->callback(CV_FALSE, id, &value)) return nullptr;
  return value;
}
