/* ss_clock.h - the kernel's millisecond wall clock. */
#ifndef SS_CLOCK_H
#define SS_CLOCK_H

#include "cv.h"

/* Milliseconds since the clock origin, taken when the library was loaded. */
CtNat32 ss_clock_ms(void);

/* Tests: from now on ss_clock_ms answers ms (0xFFFFFFFF lets the wall
 * clock run again). */
#define SS_CLOCK_RUNNING 0xFFFFFFFFu
void ss_clock_hold(CtNat32 ms);

#endif
