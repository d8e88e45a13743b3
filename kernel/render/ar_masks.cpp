/* ar_masks.cpp - the segment mask table and sample coverage.
 *
 * Entry (P, Q) of the table is the mask of the segment between positions
 * P and Q, taken downward: in every sub-row whose sample centres lie in
 * the segment's half-open y range, the samples strictly right of the
 * segment. XORing such masks over a closed boundary leaves exactly the
 * samples inside it, which is what the polygon mask relies on. Positions
 * and sample centres are small dyadic fractions, so the float arithmetic
 * here is exact. */
#include "ar_masks.h"

#include "ar_vars.h"
#include "core/mm_alloc.h"

/* Mask of the downward segment (x0, y0) - (x1, y1), y0 < y1, in unit
 * pixel coordinates. */
static CtNat32 ar_segment_mask(CtInt32 a, CtInt32 b, CtFloat x0, CtFloat y0, CtFloat x1,
                               CtFloat y1) {
  CtNat32 mask = 0;
  CtFloat dy = 1.0f / (CtFloat)b, dx = 1.0f / (CtFloat)a;
  CtFloat y = 0.5f * dy;
  CtFloat fx = (y0 - y1) * dx; /* F's change per sample along a sub-row */
  for (CtInt32 j = 0; j < b; j++, y += dy) {
    mask <<= a;
    if (!(y0 <= y && y < y1)) continue;
    CtFloat x = 0.5f * dx;
    CtFloat f = (x - x0) * (y0 - y1) + (x1 - x0) * (y - y0);
    CtInt32 i = 0;
    while (i < a && !(f < 0.0f)) {
      f += fx;
      i++;
    }
    if (i < a) mask |= ((CtNat32)1 << (a - i)) - 1u;
  }
  return mask;
}

CtStatus ar_masks_build(CtInt32 a, CtInt32 b, CtInt32 c, CtInt32 d) {
  if (!ar_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (a <= 0 || b <= 0 || a > 8 || b > 8 || a * b > 32 || c <= 0 || d <= 0)
    return CV_STATUS_WARNING_ARGUMENT;
  CtInt32 n = c + 1;
  CtInt32 s = n * (d + 1);
  CtNat32 *table = (CtNat32 *)mm_alloc(sizeof(CtNat32) * (size_t)s * (size_t)s);
  if (!table) return CV_STATUS_WARNING_MEMORY;
  for (CtInt32 p = 0; p < s; p++) {
    CtFloat xp = (CtFloat)(p % n) / (CtFloat)c, yp = (CtFloat)(p / n) / (CtFloat)d;
    for (CtInt32 q = 0; q < s; q++) {
      CtFloat xq = (CtFloat)(q % n) / (CtFloat)c, yq = (CtFloat)(q / n) / (CtFloat)d;
      CtNat32 m = 0;
      if (yp < yq)
        m = ar_segment_mask(a, b, xp, yp, xq, yq);
      else if (yq < yp)
        m = ar_segment_mask(a, b, xq, yq, xp, yp);
      table[p * s + q] = m;
    }
  }
  ar_masks_free();
  ar_state->mask_table = table;
  ar_state->mask_positions = n;
  ar_state->mask_stride = s;
  ar_state->mask_c = c;
  ar_state->mask_d = d;
  ar_state->cover_unit = 1.0f / (CtFloat)(a * b);
  ar_state->mask_left_border = table[d * n]; /* from (0, 0) to (0, d) */
  for (CtInt32 k = 0; k <= 256; k++) {
    CtInt32 xi = (k * c + 128) >> 8, yi = (k * d + 128) >> 8;
    if (xi > c) xi = c;
    if (yi > d) yi = d;
    ar_state->mask_col[k] = xi;
    ar_state->mask_row[k] = yi * n;
    ar_state->mask_col_stride[k] = xi * s;
    ar_state->mask_row_stride[k] = yi * n * s;
  }
  return 0;
}

void ar_masks_free(void) {
  if (!ar_state) return;
  mm_free(ar_state->mask_table);
  ar_state->mask_table = nullptr;
}

