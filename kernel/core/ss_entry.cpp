/* ss_entry.cpp - the system module "cvsystem" (id 1): its entry query,
 * initialise, terminate and update, its controls and its execute.
 *
 * The system module is registered by the open itself and initialised by
 * the first pass. It has no purge and no callback handler: its two
 * callbacks are kept by the callback router directly. Its terminate runs
 * last of all modules and releases the system pools and every free list
 * still registered. */
#include "ss_diagn.h"
#include "ss_file.h"
#include "ss_flist.h"
#include "ss_module.h"
#include "ss_pools.h"
#include "ss_query.h"
#include "../interp/ss_journ.h"

/* ---- life -------------------------------------------------------------- */

static CtStatus ss_initialise(void) {
  ss_state->file_diagnostics = 1;
  if (ss_sqrt_create()) return CV_STATUS_WARNING_MEMORY;
  return ss_journal_init();
}

static CtStatus ss_terminate(void) {
  CtStatus status = ss_journal_term();
  ss_rand_destroy();
  ss_sqrt_destroy();
  ss_glist_pool_destroy();
  ss_data_pool_destroy();
  status |= ss_flist_destroy_all();
  /* Last, so that nothing writes to them after: a file a script left open
   * is closed here, its failed writes told. */
  status |= ss_file_close_left_open();
  ss_state->file_diagnostics = 0;
  return status;
}

static CtStatus ss_update(void) {
  ss_diag_select_output();
  return 0;
}

/* The pools every later initialise pass makes sure of (each once). */
CtStatus ss_pools_create(void) {
  CtStatus status = ss_data_pool_create();
  status |= ss_glist_pool_create();
  status |= ss_rand_create();
  return status;
}

/* ---- controls ---------------------------------------------------------- */

static CtStatus ss_control_set(CtControl id, CtData *value) {
  switch (id) {
    case CV_CONTROL_MESSAGES_FILE:
    case CV_CONTROL_DIAGNOSTIC_FILE:
    case CV_CONTROL_DIAGNOSTIC_FILTER: return ss_diag_control_set(id, value);
    case CV_CONTROL_DEBUG: ss_state->debug_level = value->value.n32; return 0;
    case CV_CONTROL_JOURNAL_FILE:
    case CV_CONTROL_JOURNALING: return ss_journal_control_set(id, value);
    case CV_CONTROL_FREE_LIST_DEALLOCATE: ss_flist_set_deallocate(value->value.i32); return 0;
    default: return CV_STATUS_UNHANDLED;
  }
}

static CtStatus ss_control_get(CtControl id, CtData *out) {
  switch (id) {
    case CV_CONTROL_MESSAGES_FILE:
    case CV_CONTROL_DIAGNOSTIC_FILE:
    case CV_CONTROL_DIAGNOSTIC_FILTER: return ss_diag_control_get(id, out);
    case CV_CONTROL_DEBUG: CvDataSetNat32(out, 0); return 0;
    case CV_CONTROL_JOURNAL_FILE:
    case CV_CONTROL_JOURNALING: return ss_journal_control_get(id, out);
    case CV_CONTROL_STATUS: CvDataSetGenericPtr(out, &ss_state->status_word); return 0;
    case CV_CONTROL_FREE_LIST_DEALLOCATE: CvDataSetBoolean(out, ss_state->deallocate); return 0;
    default: return CV_STATUS_UNHANDLED;
  }
}

/* ---- execute ----------------------------------------------------------- */

static CtStatus ss_execute(CtExecute id) {
  if (id != CV_EXECUTE_MODULE_INFO) return CV_STATUS_UNHANDLED;
  for (const SsModule *m = ss_table->first; m; m = m->next)
    if (m->registered && m->initialised) ss_module_info(m);
  return 0;
}

/* ---- entry ------------------------------------------------------------- */

static const SsModuleEntry ss_entry = {
    CV_MODULE_SYSTEM, "cvsystem",
    ss_initialise,    ss_terminate,
    ss_update,        nullptr, /* purge */
    ss_control_set,   ss_control_get,
    ss_execute,       nullptr, /* callbacks are kept by the router */
    nullptr,
};

CtStatus ss_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer(&ss_entry, code, answer);
}
