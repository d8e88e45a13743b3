/* ss_start.cpp - opening and closing the kernel and the initialise pass.
 *
 * Open creates the system state and the module table and runs a first
 * initialise pass that starts the system module alone, silently. Every
 * later pass first makes the system pools, then initialises the newly
 * registered modules in registration order with a diagnostic each. Close
 * terminates newest first, so the system module (registered first) goes
 * last and takes the pools and free lists with it. */
#include <string.h>

#include "mm_alloc.h"
#include "ss_diagn.h"
#include "ss_handle.h"
#include "ss_flist.h"
#include "ss_module.h"
#include "ss_msgs.h"
#include "ss_pools.h"
#include "../interp/ss_journ.h"
#include "ss_modules.h"

CtStatus ss_system_open(void) {
  if (ss_table) return 0; /* already open: the kernel is opened at most once */
  SsState *state = (SsState *)mm_alloc(sizeof *state);
  if (!state) return CV_STATUS_WARNING_MEMORY;
  memset(state, 0, sizeof *state);
  state->diagnostic_callback = ss_diag_format;
  state->journal_callback = ss_journal_write_default;
  state->deallocate = CV_TRUE;
  ss_state = state;

  SsModuleTable *table = (SsModuleTable *)mm_alloc(sizeof *table);
  if (!table) {
    ss_state = nullptr;
    mm_free(state);
    return CV_STATUS_ERROR_MEMORY;
  }
  memset(table, 0, sizeof *table);
  ss_table = table;
  CtStatus status = ss_module_grow(CV_MODULE_SYSTEM);
  if (!status) status = ss_diag_open();
  if (!status) status = ss_module_register(ss_module_query);
  if (status) {
    ss_system_close();
    return status;
  }
  table->started = 1;
  table->initialised = 0;
  table->announced = 0;
  return ss_modules_initialise();
}

static void ss_post_module(CtStatus status, CtInt32 number, const SsModule *m) {
  ss_diag_begin(status, number, CV_MODULE_SYSTEM);
  ss_diag_arg_string(m->name ? m->name : "?");
  ss_diag_arg_int((CtInt32)m->id);
  ss_diag_post();
}

CtStatus ss_modules_initialise(void) {
  if (!ss_table) return CV_STATUS_WARNING_NOT_INITIALISED;
  CtStatus result = 0;
  bool later_pass = ss_table->initialised != 0;
  if (later_pass && !ss_table->announced) {
    if (SsModule *system = ss_table->slots[CV_MODULE_SYSTEM])
      ss_post_module(CV_SEVERITY_DEBUG, SS_MSG_MODULE_INITIALISED, system);
    ss_table->announced = 1;
  }
  if (later_pass) result |= ss_pools_create();
  for (SsModule *m = ss_table->first; m; m = m->next) {
    if (!m->registered || m->initialised || !m->initialise) continue;
    CtStatus status = m->initialise();
    if (status) {
      if (later_pass) ss_post_module(CV_SEVERITY_DEBUG, SS_MSG_MODULE_INIT_FAILED, m);
      return status;
    }
    if (later_pass) ss_post_module(CV_SEVERITY_DEBUG, SS_MSG_MODULE_INITIALISED, m);
    m->initialised = 1;
  }
  if (later_pass) {
    ss_diag_begin(CV_SEVERITY_DEBUG, SS_MSG_PASS_COMPLETE, CV_MODULE_SYSTEM);
    ss_diag_post();
    CvModuleGetVersion(0);
  }
  ss_table->initialised = 1;
  return result | ss_modules_update();
}

CtStatus ss_modules_update(void) {
  if (!ss_table) return CV_STATUS_WARNING_NOT_INITIALISED;
  CtStatus result = 0;
  for (SsModule *m = ss_table->first; m; m = m->next)
    if (m->registered && m->initialised && m->update) result |= m->update();
  return result;
}

CtStatus ss_system_close(void) {
  if (!ss_table) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (ss_frame_running()) return ss_frame_refuse("ss_system_close");
  CtStatus result = 0;
  for (SsModule *m = ss_table->last; m; m = m->prev) {
    if (!m->registered || !m->initialised || !m->terminate) continue;
    CtStatus status = m->terminate();
    m->initialised = 0;
    result |= status;
    /* Nothing may reach into a terminated module: forget the cached
     * handlers and choose the text output again (a terminated driver no
     * longer answers for it) before reporting. */
    ss_table->cache_set_id = ss_table->cache_get_id = ss_table->cache_execute_id = 0;
    ss_table->cache_set = nullptr;
    ss_table->cache_get = nullptr;
    ss_table->cache_execute = nullptr;
    ss_diag_select_output();
    ss_post_module(CV_SEVERITY_DEBUG,
                   status ? SS_MSG_MODULE_TERM_FAILED : SS_MSG_MODULE_TERMINATED, m);
  }
  for (CtInt32 k = 0; k < ss_table->capacity; k++) mm_free(ss_table->slots[k]);
  mm_free(ss_table->slots);
  result |= ss_diag_close();
  mm_free(ss_state);
  ss_state = nullptr;
  mm_free(ss_table);
  ss_table = nullptr;
  ss_handle_reset();
  return result;
}

CtStatus CvSystemPurge(void) {
  if (!ss_table) return CV_STATUS_KERNEL_NOT_STARTED;
  CtStatus result = ss_flist_purge_all();
  for (SsModule *m = ss_table->first; m; m = m->next)
    if (m->registered && m->initialised && m->purge) result |= m->purge();
  return result;
}
