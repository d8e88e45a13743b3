/* ss_contv.cpp - routing of control values to their owning module.
 *
 * A set first reads the control's current value and refuses a new value
 * whose tag differs (warning 444), and a number, colour, point or vector
 * with a part that is NaN or infinite (warning 555), so that no handler
 * ever sees a value of the wrong kind or one that is no number. Each direction keeps a one-entry cache of the last id
 * and its handler: renderers ask the same control over and over. */
#include <cstdio>

#include "ss_data.h"
#include "ss_diagn.h"
#include "ss_handle.h"
#include "ss_module.h"
#include "ss_msgs.h"
#include "interp/ss_journ.h"
#include "ss_control.h"

static CtStatus ss_control_get_handler(CtControl id, CtControlGetHandler *handler) {
  if (id == ss_table->cache_get_id && ss_table->cache_get) {
    *handler = ss_table->cache_get;
    return 0;
  }
  SsModule *m = ss_module_owner(id);
  if (!m || !m->control_get) return CV_STATUS_FAILED;
  ss_table->cache_get_id = id;
  ss_table->cache_get = *handler = m->control_get;
  return 0;
}

static CtStatus ss_control_set_handler(CtControl id, CtControlSetHandler *handler) {
  if (id == ss_table->cache_set_id && ss_table->cache_set) {
    *handler = ss_table->cache_set;
    return 0;
  }
  SsModule *m = ss_module_owner(id);
  if (!m || !m->control_set) return CV_STATUS_FAILED;
  ss_table->cache_set_id = id;
  ss_table->cache_set = *handler = m->control_set;
  return 0;
}

/* Get through the handler, posting 204 on failure. */
static CtStatus ss_control_read(CtControl id, CtData *out) {
  CtControlGetHandler handler = nullptr;
  CtStatus status = ss_control_get_handler(id, &handler);
  if (!status) status = handler(id, out);
  if (status) {
    ss_diag_begin(status, SS_MSG_CONTROL_GET_FAILED, CV_MODULE_SYSTEM);
    ss_diag_arg_int((CtInt32)id);
    ss_diag_arg_int((CtInt32)CV_ID_MODULE(id));
    ss_diag_arg_int((CtInt32)CV_ID_ITEM(id));
    ss_diag_post();
  }
  return status;
}

CtStatus CvControlGet(CtControl id, CtData *out) {
  if (!ss_table || !ss_table->started) return CV_STATUS_KERNEL_NOT_STARTED;
  if (!out) return CV_STATUS_WARNING_ARGUMENT;
  return ss_control_read(id, out);
}

/* The controls whose value is a FILE. */
static bool ss_control_takes_file(CtControl id) {
  return id == CV_CONTROL_GEOMETRY_FILE || id == CV_CONTROL_DRIVER_FILE ||
         id == CV_CONTROL_MESSAGES_FILE || id == CV_CONTROL_DIAGNOSTIC_FILE ||
         id == CV_CONTROL_JOURNAL_FILE;
}

/* The controls a frame does not read: where diagnostics, messages and the
 * journal go, the kernel's debug word and its free lists, and the orbit
 * of the view calls. Every other control (a renderer's, the shading's, the
 * faceting's, the drivers', the memory limits, ...) is read while a frame
 * is drawn and is not set from inside one. */
static const CtControl ss_frame_safe_controls[] = {
    CV_CONTROL_MESSAGES_FILE, CV_CONTROL_DIAGNOSTIC_FILE,      CV_CONTROL_DIAGNOSTIC_FILTER,
    CV_CONTROL_DEBUG,         CV_CONTROL_JOURNAL_FILE,         CV_CONTROL_JOURNALING,
    CV_CONTROL_STATUS,        CV_CONTROL_FREE_LIST_DEALLOCATE, CV_CONTROL_VIEW_FIXED_ORBIT};

static bool ss_control_frame_safe(CtControl id) {
  for (CtControl safe : ss_frame_safe_controls)
    if (id == safe) return true;
  return false;
}

SS_JOURNALLED(CtStatus, CvControlSet, (CtControl id, CtData *value), id, value) {
  if (!ss_table || !ss_table->started) return CV_STATUS_KERNEL_NOT_STARTED;
  if (!value) return CV_STATUS_WARNING_ARGUMENT;
  if (ss_frame_running() && !ss_control_frame_safe(id)) return ss_frame_refuse("CvControlSet");
  return ss_control_set_own(id, value);
}

CtStatus ss_control_set_own(CtControl id, CtData *value) {
  if (!ss_table || !ss_table->started) return CV_STATUS_KERNEL_NOT_STARTED;
  if (!value) return CV_STATUS_WARNING_ARGUMENT;
  /* The value's record, and a FILE in it, must live (a data object of the
   * kernel's, or a caller's own record; a FILE the kernel opened or the
   * caller's own). */
  if (CtStatus s = ss_handle_check_foreign(value, SS_KIND_DATA, "CvControlSet")) return s;
  if (ss_control_takes_file(id) && value->type == CV_TYPE_POINTER)
    if (CtStatus s = ss_handle_check_foreign(value->value.ptr, SS_KIND_FILE, "CvControlSet"))
      return s;
  CtData current;
  CvDataSetNull(&current);
  CtStatus status = ss_control_read(id, &current);
  if (status) return status;
  if (current.type != value->type) {
    ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_CONTROL_WRONG_TYPE, CV_MODULE_SYSTEM);
    ss_diag_arg_int((CtInt32)value->type);
    ss_diag_arg_int((CtInt32)id);
    ss_diag_arg_int((CtInt32)current.type);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  if (!ss_data_finite(value)) {
    char name[32];
    snprintf(name, sizeof name, "control 0x%x", (unsigned)id);
    ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_NOT_FINITE, CV_MODULE_SYSTEM);
    ss_diag_arg_string(name);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  CtControlSetHandler handler = nullptr;
  status = ss_control_set_handler(id, &handler);
  if (status) return status;
  return handler(id, value);
}
