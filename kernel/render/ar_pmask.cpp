/* ar_pmask.cpp - the sample mask of one polygon in one pixel.
 *
 * Each edge segment inside the pixel contributes, by exclusive or, the
 * samples to its right (one table lookup). What this leaves out is the
 * part of the polygon entered from the pixel's left border: the polygon's
 * state at the bottom-left corner (known from the row walk) and the places
 * where its edges cross the left border cut that border into pieces that
 * are alternately inside and outside, and each inside piece adds its whole
 * sub-rows. Points exactly on the row's top or bottom boundary are counted
 * separately, so that the corner states (and with them the depth range)
 * stay right when an edge passes through a corner. */
#include "ar_pmask.h"

static CtInt32 ar_clamp_depth(CtInt64 z) {
  if (z > 0x7fffffff) return 0x7fffffff; /* the largest depth a mask holds */
  if (z < -0x7fffffff) return -0x7fffffff;
  return (CtInt32)z;
}

void ar_pixel_mask_close(ArFragment *f, CtInt32 px, CtInt32 row) {
  CtNat32 bl = f->inside == 0;
  CtNat32 br = bl ^ (CtNat32)(f->bottom_touch & 1);
  CtNat32 tl = bl ^ (CtNat32)(f->lb_count & 1);
  CtNat32 tr = tl ^ (CtNat32)(f->top_touch & 1);

  /* Depth at the corners inside, from the last edge's entry point (a
   * sliver crossing the pixel often has none). */
  if (bl | br | tl | tr) {
    const ArPoint *e = &f->current->entry;
    CtInt64 zbl = (CtInt64)(256 * px - e->x) * f->gx / 256 +
                  (CtInt64)(256 * row + 256 - e->y) * f->gy / 256 + e->z;
    CtInt64 zbr = zbl + f->gx, ztl = zbl - f->gy, ztr = ztl + f->gx;
    if (bl) ar_pmask_widen(f, ar_clamp_depth(zbl));
    if (br) ar_pmask_widen(f, ar_clamp_depth(zbr));
    if (tl) ar_pmask_widen(f, ar_clamp_depth(ztl));
    if (tr) ar_pmask_widen(f, ar_clamp_depth(ztr));
  }

  /* The left border, top to bottom, cut at the crossings (most often
   * there are none). */
  if (!f->lb_head) {
    if (tl) f->mask ^= ar_state->mask_left_border;
    return;
  }
  CtInt32 left = 256 * px, top = 256 * row;
  CtInt32 from = ar_mask_position(px, row, left, top);
  CtNat32 in = tl;
  for (ArCross *c = f->lb_head; c; c = c->lb_next) {
    CtInt32 to = ar_mask_position(px, row, left, c->lb_key);
    if (in) f->mask ^= ar_mask_lookup(from, to);
    in ^= 1u;
    from = to;
  }
  if (in) f->mask ^= ar_mask_lookup(from, ar_mask_position(px, row, left, top + 256));
}
