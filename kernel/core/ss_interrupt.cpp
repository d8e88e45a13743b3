/* ss_interrupt.cpp - the tally of interrupts the kernel has answered. */
#include "ss_interrupt.h"

#include "ss_vars.h"
#include "cv_driver.h"

#include <errno.h>

// Keeps one file-wide tally of answered interrupts, which callers compare for equality with a mark
// taken earlier, so the unsigned count may wrap without harm short of a full cycle.
static CtNat32 ss_interrupts_answered = 0;

void ss_interrupt_note(void) { ss_interrupts_answered++; }

CtNat32 ss_interrupt_count(void) { return ss_interrupts_answered; }

CtBoolean ss_interrupted_since(CtNat32 mark) {
  if (ss_interrupts_answered == mark) return CV_FALSE;
  if (ss_state) ss_state->status_word |= CV_STATUS_INTERRUPTED;
  return CV_TRUE;
}

CtStatus ss_interrupt_status(CtNat32 mark, CtStatus status) {
  return ss_interrupted_since(mark) ? CV_STATUS_INTERRUPTED : status;
}

CtBoolean ss_interrupt_poll(void) {
  typedef CtStatus (*Check)(void);
  Check check = (Check)CvCallBackGet(ID_FUNC_CHECK_INTERRUPT);
  return check && (check() & CV_STATUS_INTERRUPTED) ? CV_TRUE : CV_FALSE;
}

CtBoolean ss_interrupt_retry(FILE *stream) {
  // Read errno before anything else, because clearerr and the callback behind the poll may change
  // it.
  if (errno != EINTR) return CV_FALSE;
  if (stream) clearerr(stream);
  return ss_interrupt_poll() ? CV_FALSE : CV_TRUE;
}
