/* ha_regapi.cpp - the render test harness as the interpreter sees it: one
 * function registered without a function, whose wrapper runs the harness
 * on the named command file and stores no result. After the harness's
 * "exit" the interpreter ends too. The compatibility layer registers
 * nothing. */
#include "ci_interp.h"
#include "ci_regapi.h"
#include "ci_rows.h"
#include "ci_vars.h"
#include "ha_vars.h"

static void CvHarnessReadInput_wrapper(CtData *a, CtData *) {
  /* A file that cannot be read, a fatal limit (a file nested too deep)
   * or an interrupt (2), or a command the harness refused, fails the run. */
  const CtInt32 answer = CvHarnessReadInput(a[0].value.str);
  if (ha_take_refused() || answer != 0) ci_fail_run();
  if (ha_take_exit() && ci_state) ci_state->quit = ci_state->stop = CV_TRUE;
}

static const CiRow ha_functions[] = {
    CI_FN_NOFN(CvHarnessReadInput, 0x140001, "CtVoid", "CtString"),
};

CtStatus ha_register_api(void) {
  ci_register_rows(ha_functions, CI_COUNT(ha_functions));
  return CV_STATUS_OK;
}

CtStatus co_register_api(void) { return CV_STATUS_OK; }
