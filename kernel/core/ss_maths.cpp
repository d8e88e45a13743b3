/* ss_maths.cpp - integer powers and the table-driven square root.
 *
 * The square root keeps the top b mantissa bits of its argument: an
 * exponent table halves the biased exponent, and two mantissa tables (for
 * even and odd exponents, since an odd exponent leaves a factor of two
 * under the root) hold the mantissa bits of the root of each cut mantissa.
 * A lookup is one conversion, two table reads and an OR. */
#include <math.h>
#include <string.h>

#include "mm_alloc.h"
#include "ss_pools.h"
#include "ss_vars.h"

#define SS_SQRT_BITS 12

CtDouble CvIntPower(CtDouble x, CtNat32 n) {
  CtDouble result = 1.0;
  while (n != 0) {
    if (n & 1u) result *= x;
    n >>= 1;
    x *= x;
  }
  return result;
}

static CtNat32 ss_float_bits(CtFloat f) {
  CtNat32 bits;
  memcpy(&bits, &f, sizeof bits);
  return bits;
}

static CtFloat ss_bits_float(CtNat32 bits) {
  CtFloat f;
  memcpy(&f, &bits, sizeof f);
  return f;
}

/* Fills a mantissa table from the pattern start in steps of one cut mantissa. */
static void ss_sqrt_fill(CtNat32 *table, CtNat32 start, CtInt32 bits) {
  CtNat32 step = 1u << (23 - bits), count = 1u << bits;
  for (CtNat32 k = 0; k < count; k++)
    table[k] = ss_float_bits(sqrtf(ss_bits_float(start + k * step))) & 0x7FFFFFu;
}

CtStatus ss_sqrt_create(void) {
  if (!ss_state) return CV_STATUS_WARNING_MEMORY;
  if (ss_state->sqrt_exponent) return 0;
  CtInt32 bits = SS_SQRT_BITS;
  size_t entries = (size_t)1 << bits;
  CtNat32 *exponent = (CtNat32 *)mm_alloc(256 * sizeof(CtNat32));
  CtNat32 *even = (CtNat32 *)mm_alloc(entries * sizeof(CtNat32));
  CtNat32 *odd = (CtNat32 *)mm_alloc(entries * sizeof(CtNat32));
  if (!exponent || !even || !odd) {
    mm_free(exponent);
    mm_free(even);
    mm_free(odd);
    return CV_STATUS_WARNING_MEMORY;
  }
  for (CtNat32 i = 0; i < 256; i++) exponent[i] = ((i + 127) / 2) << 23;
  ss_sqrt_fill(even, 0x3F000000u, bits); /* mantissas of [0.5, 1) */
  ss_sqrt_fill(odd, 0x3F800000u, bits);  /* mantissas of [1, 2) */
  ss_state->sqrt_bits = bits;
  ss_state->sqrt_exponent = exponent;
  ss_state->sqrt_even = even;
  ss_state->sqrt_odd = odd;
  return 0;
}

void ss_sqrt_destroy(void) {
  if (!ss_state) return;
  mm_free(ss_state->sqrt_exponent);
  mm_free(ss_state->sqrt_even);
  mm_free(ss_state->sqrt_odd);
  ss_state->sqrt_exponent = ss_state->sqrt_even = ss_state->sqrt_odd = nullptr;
}

CtDouble CvSqrtFast(CtDouble x) {
  CtFloat f = (CtFloat)x;
  if (!ss_state || !ss_state->sqrt_exponent) return sqrtf(fabsf(f)); /* kernel not started */
  CtNat32 bits = ss_float_bits(f);
  CtNat32 e = (bits >> 23) & 0xFFu;
  const CtNat32 *table = (e & 1u) ? ss_state->sqrt_odd : ss_state->sqrt_even;
  CtNat32 mantissa = table[(bits & 0x7FFFFFu) >> (23 - ss_state->sqrt_bits)];
  return ss_bits_float(mantissa | ss_state->sqrt_exponent[e]);
}
