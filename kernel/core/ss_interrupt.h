/* ss_interrupt.h - the tally of interrupts the kernel has answered.
 *
 * A driver's interrupt check answers each interrupt signal once, to the
 * first poll after it; that poll may be made deep inside a step whose
 * status is not the one its caller sees (faceting inside an expansion,
 * the ray tracer's set-up inside the first ray), and the status word it
 * marks may be overwritten by a later call's status. The check therefore
 * also counts every interrupt it answers here, and a long operation that
 * took the count at its start knows afterwards whether any poll made on
 * its behalf was answered, whichever module made it. Kernel thread only:
 * the signal handler never touches the tally. */
#ifndef SS_INTERRUPT_H
#define SS_INTERRUPT_H

#include "cv.h"

#include <stdio.h>

/* Counts one interrupt answered by a driver's check. */
void ss_interrupt_note(void);

/* The number of interrupts answered since the library was loaded; an
 * operation compares it with the value it took at its start. */
CtNat32 ss_interrupt_count(void);

/* True when an interrupt was answered since `mark` was taken; then bit
 * 0x40 is also set in the kernel status word, so that every poll that
 * reads the word stops too. */
CtBoolean ss_interrupted_since(CtNat32 mark);

/* What an operation that took `mark` at its start answers: 64 when an
 * interrupt was answered since (whatever its steps answered), else its
 * own status. */
CtStatus ss_interrupt_status(CtNat32 mark, CtStatus status);

/* Polls the current driver's interrupt check, as a long loop does every
 * so many steps: true when it answered an interrupt (posted and counted
 * by the check). A call that may block on another process (an open of a
 * FIFO, a read or write of a pipe) waits first through ss_wait.h, which
 * asks this with the ending signals held and lets them in only by the wait
 * itself; the signal handlers are installed without SA_RESTART so that
 * the wait returns. */
CtBoolean ss_interrupt_poll(void);

/* True when a stream call that just failed was cut short by a signal
 * (errno EINTR) that was no interrupt: the stream's error is cleared and
 * the call may be retried. False when it failed otherwise, or when the
 * signal was an interrupt (answered by the poll; the caller fails). */
CtBoolean ss_interrupt_retry(FILE *stream);

#endif
