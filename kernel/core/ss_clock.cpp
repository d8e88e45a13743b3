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

static SsClockSource ss_clock_source;

void ss_clock_set_source(SsClockSource source) { ss_clock_source = source; }

CtNat32 ss_clock_ms(void) {
  if (ss_clock_source) return ss_clock_source();
  SsClockOrigin now = ss_clock_now();
  return (CtNat32)((now.seconds - ss_clock_origin.seconds) * 1000 + now.milliseconds -
                   ss_clock_origin.milliseconds);
}

CtFloat CvClock(void) { return (CtFloat)(ss_clock_ms() * 0.001); }
