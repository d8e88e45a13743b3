/* ss_clock.h - the kernel's millisecond wall clock. */
#ifndef SS_CLOCK_H
#define SS_CLOCK_H

#include "cv.h"

/* Milliseconds since the clock origin, taken when the library was loaded. */
CtNat32 ss_clock_ms(void);

/* Tests: from now on ss_clock_ms answers what source answers; null puts
 * the wall clock back. */
typedef CtNat32 (*SsClockSource)(void);
void ss_clock_set_source(SsClockSource source);

#endif
