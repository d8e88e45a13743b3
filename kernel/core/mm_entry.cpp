/* mm_entry.cpp - the memory manager module "cvmemman" (id 17).
 *
 * It has no behaviour of its own: its controls accept every id and change
 * nothing, and its one callback is the memory report hook, a function that
 * does nothing, called at the end of the memory diagnostic. It has no
 * state record, so initialise and terminate have nothing to do. */
#include "ss_query.h"

static CtStatus mm_initialise(void) { return 0; }

static CtStatus mm_terminate(void) { return 0; }

static CtStatus mm_control_set(CtControl, CtData *) { return 0; }

static CtStatus mm_control_get(CtControl, CtData *) { return 0; }

static CtStatus mm_report(void) { return 0; }

static CtStatus mm_callback(CtBoolean set, CtCallBack id, CtFunction *fn) {
  if (set || id != CV_CALL_MEMORY_REPORT || !fn) return CV_STATUS_WARNING_ARGUMENT;
  *fn = (CtFunction)mm_report;
  return 0;
}

static const SsModuleEntry mm_entry = {
    CV_MODULE_MEMORY, "cvmemman",
    mm_initialise,    mm_terminate,
    nullptr,          nullptr, /* no update, no purge */
    mm_control_set,   mm_control_get,
    nullptr,          mm_callback, /* no execute */
    nullptr,
};

CtStatus mm_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer(&mm_entry, code, answer);
}
