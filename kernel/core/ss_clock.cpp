/* ss_clock.cpp - milliseconds since the library was loaded. The origin
 * (seconds and milliseconds of the wall clock) is taken by a static
 * initialiser, once. */
#include "ss_clock.h"

#include <sys/time.h>

typedef struct SsClockOrigin {
  CtInt64 seconds;
  CtInt64 milliseconds;
} SsClockOrigin;

static SsClockOrigin ss_clock_now(void) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  return {(CtInt64)now.tv_sec, (CtInt64)(now.tv_usec / 1000)};
}

static const SsClockOrigin ss_clock_origin = ss_clock_now();

static CtNat32 ss_clock_held = SS_CLOCK_RUNNING;

void ss_clock_hold(CtNat32 ms) { ss_clock_held = ms; }

CtNat32 ss_clock_ms(void) {
  if (ss_clock_held != SS_CLOCK_RUNNING) return ss_clock_held;
  SsClockOrigin now = ss_clock_now();
  return (CtNat32)((now.seconds - ss_clock_origin.seconds) * 1000 + now.milliseconds -
                   ss_clock_origin.milliseconds);
}

CtFloat CvClock(void) { return (CtFloat)(ss_clock_ms() * 0.001); }
