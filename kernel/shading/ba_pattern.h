/* ba_pattern.h - arithmetic shared by the patterned, noise and
 * displacement shaders of the advanced library: periodic wrapping,
 * guarded reciprocals and colour blends. */
#ifndef BA_PATTERN_H
#define BA_PATTERN_H

#include <cmath>

#include "cv.h"

/* x modulo p in [0, p) for positive x; a negative x gets p added, so a
 * negative whole multiple of p wraps to p itself (the end of its period). */
static inline CtFloat ba_wrap(CtFloat x, CtFloat p) {
  CtFloat r = std::fmod(x, p);
  return x < 0 ? r + p : r;
}

/* 1/x, or 10000 for |x| below 0.0001. */
static inline CtFloat ba_inv(CtFloat x) { return std::fabs(x) >= 0.0001f ? 1.0f / x : 10000.0f; }

/* a + f (b - a), channel by channel; f may leave [0, 1]. */
static inline CtColour ba_mix(const CtColour &a, const CtColour &b, CtFloat f) {
  return CtColour{a.red + f * (b.red - a.red), a.green + f * (b.green - a.green),
                  a.blue + f * (b.blue - a.blue)};
}

/* A cell index: x truncated toward zero, one less when x is negative. */
static inline CtInt32 ba_cell(CtFloat x) { return x < 0 ? (CtInt32)x - 1 : (CtInt32)x; }

#endif
