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

/* Offset of a coordinate from the pixel's edge at base, in 1/256 pixel,
 * clamped to the pixel (the points of edges in a pixel lie in it: one
 * unsigned test passes them). */
static inline CtInt32 ar_mask_offset(CtInt32 v, CtInt32 base) {
  const CtInt32 k = v - base;
  if (__builtin_expect((CtNat32)k <= 256u, 1)) return k;
  return k < 0 ? 0 : 256;
}

/* Table index of a point of pixel (px, py), in 1/256 pixel: each
 * coordinate goes to the nearest of the c + 1 (d + 1) steps across the
 * pixel, through the per-offset parts worked out with the table. */
static inline CtInt32 ar_mask_position(CtInt32 px, CtInt32 py, CtInt32 x, CtInt32 y) {
  const ArState *s = ar_state;
  return s->mask_col[ar_mask_offset(x, 256 * px)] + s->mask_row[ar_mask_offset(y, 256 * py)];
}

/* Mask of the segment between two positions (table entry). */
static inline CtNat32 ar_mask_lookup(CtInt32 p, CtInt32 q) {
  return ar_state->mask_table[p * ar_state->mask_stride + q];
}

/* Mask of the segment from point (px, py) to point (qx, qy) of pixel
 * (x, y): ar_mask_lookup of their positions, without multiplying. */
static inline CtNat32 ar_mask_segment(CtInt32 x, CtInt32 y, CtInt32 px, CtInt32 py, CtInt32 qx,
                                      CtInt32 qy) {
  const ArState *s = ar_state;
  const CtInt32 left = 256 * x, top = 256 * y;
  const CtInt32 p =
      s->mask_col_stride[ar_mask_offset(px, left)] + s->mask_row_stride[ar_mask_offset(py, top)];
  return s->mask_table[p + s->mask_col[ar_mask_offset(qx, left)] +
                       s->mask_row[ar_mask_offset(qy, top)]];
}

#endif
