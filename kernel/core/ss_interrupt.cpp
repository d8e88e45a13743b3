/* ss_interrupt.cpp - the tally of interrupts the kernel has answered. */
#include "ss_interrupt.h"

#include "ss_vars.h"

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
