/* ar_masks.h - sample masks of the anti-aliased stage.
 *
 * A pixel is a grid of a x b samples (8 x 4), one bit each in a 32-bit
 * mask: the top sub-row in the highest byte, the leftmost sample the
 * highest bit of its sub-row. The mask of an edge segment inside a pixel is
 * never computed per sample at render time: both endpoints are quantised to
 * a (c + 1) x (d + 1) grid of positions (9 x 5) and the mask looked up in a
 * table of every pair of positions, built once. */
#ifndef AR_MASKS_H
#define AR_MASKS_H

#include "ar_types.h"
#include "ar_vars.h"

#define AR_MASK_FULL 0xffffffffu

/* Builds the table in the module state for a x b samples and c x d
 * position steps; 0x20000012 for impossible sizes, 0x20000006 without
 * memory. Replaces any earlier table. */
CtStatus ar_masks_build(CtInt32 a, CtInt32 b, CtInt32 c, CtInt32 d);
void ar_masks_free(void);

/* The ones below run several times for every edge in every pixel that
 * edges cross, hence inline. */

/* Number of set samples, by adding bits in ever wider fields (without
 * an instruction for it, std::popcount is a library call). */
static inline CtInt32 ar_mask_count(CtNat32 mask) {
  mask = mask - ((mask >> 1) & 0x55555555u);
  mask = (mask & 0x33333333u) + ((mask >> 2) & 0x33333333u);
  return (CtInt32)((((mask + (mask >> 4)) & 0x0f0f0f0fu) * 0x01010101u) >> 24);
}

/* Set samples times the coverage unit 1 / (a x b). */
static inline CtFloat ar_mask_coverage(CtNat32 mask) {
  return (CtFloat)ar_mask_count(mask) * ar_state->cover_unit;
}

/* Table index of a point of pixel (px, py), in 1/256 pixel. (The shifts
 * divide by 256 rounding down rather than towards zero: the two differ
 * only below 0, which the clamp makes 0 either way.) */
static inline CtInt32 ar_mask_position(CtInt32 px, CtInt32 py, CtInt32 x, CtInt32 y) {
  CtInt32 c = ar_state->mask_c, d = ar_state->mask_d;
  CtInt32 xi = ((x - 256 * px) * c + 128) >> 8;
  CtInt32 yi = ((y - 256 * py) * d + 128) >> 8;
  if (xi < 0) xi = 0;
  if (xi > c) xi = c;
  if (yi < 0) yi = 0;
  if (yi > d) yi = d;
  return yi * ar_state->mask_positions + xi;
}

/* Mask of the segment between two positions (table entry). */
static inline CtNat32 ar_mask_lookup(CtInt32 p, CtInt32 q) {
  return ar_state->mask_table[p * ar_state->mask_stride + q];
}

#endif
