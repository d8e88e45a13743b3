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

#include "ar_masks.h"
#include "ar_vars.h"

static CtInt32 ar_clamp_depth(CtInt64 z) {
  if (z > 0x7fffffff) return 0x7fffffff; /* the largest depth a mask holds */
  if (z < -0x7fffffff) return -0x7fffffff;
  return (CtInt32)z;
}

static void ar_widen(ArFragment *f, CtInt32 z) {
  if (z < f->zmin) f->zmin = z;
  if (z > f->zmax) f->zmax = z;
}

/* Adds the edge to the fragment's left-border crossings at y, ascending. */
static void ar_crossing_add(ArFragment *f, ArCross *e, CtInt32 y) {
  e->lb_key = y;
  ArCross **at = &f->lb_head;
  while (*at && (*at)->lb_key <= y) at = &(*at)->lb_next;
  e->lb_next = *at;
  *at = e;
  f->lb_count++;
}

static bool ar_on_left(const ArPoint *p, CtInt32 left) { return p->x == left && p->xr == 0; }

/* 1 on the row's top boundary, 2 on its bottom boundary, else 0. */
static int ar_row_boundary(const ArPoint *p, CtInt32 top) {
  if (p->yr != 0) return 0;
  if (p->y == top) return 1;
  if (p->y == top + 256) return 2;
  return 0;
}

static void ar_count_touch(ArFragment *f, const ArPoint *p, CtInt32 top) {
  int where = ar_row_boundary(p, top);
  if (where == 1) f->top_touch++;
  if (where == 2) f->bottom_touch++;
}

static void ar_close_mask(ArFragment *f, CtInt32 px, CtInt32 row) {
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
    if (bl) ar_widen(f, ar_clamp_depth(zbl));
    if (br) ar_widen(f, ar_clamp_depth(zbr));
    if (tl) ar_widen(f, ar_clamp_depth(ztl));
    if (tr) ar_widen(f, ar_clamp_depth(ztr));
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

CtInt32 ar_pixel_mask_add_edge(CtInt32 px, CtInt32 row, ArCross *edge) {
  ArFragment *f = edge->frag;
  if (f->pending <= 0) {
    f->pending = f->crossing_edges > 0 ? f->crossing_edges : 1;
    f->mask = 0;
    f->lb_head = nullptr;
    f->lb_count = f->top_touch = f->bottom_touch = 0;
    f->zmin = f->zmax = edge->entry.z;
  }
  ar_widen(f, edge->entry.z);
  ar_widen(f, edge->exit.z);

  CtInt32 left = 256 * px, top = 256 * row;
  const ArPoint *in = &edge->entry, *out = &edge->exit;
  if (edge->degenerate) {
    if (ar_row_boundary(in, top) == 2) {
      f->bottom_touch++;
      ar_crossing_add(f, edge, in->y);
      edge->degenerate = 0;
    }
  } else {
    CtNat32 m = ar_mask_lookup(ar_mask_position(px, row, out->x, out->y),
                               ar_mask_position(px, row, in->x, in->y));
    bool in_left = ar_on_left(in, left), out_left = ar_on_left(out, left);
    bool in_row = !ar_row_boundary(in, top), out_row = !ar_row_boundary(out, top);
    if (in_left && out_left) {
      /* A segment along the left border meets the border at both ends: an
       * end inside the row is a crossing as much as the end of the edge
       * that leaves the border there (counting only the other edge's end
       * would flip the border's state and leave a hole where a
       * pixel-aligned vertical edge meets another edge). Two such ends
       * toggle the border between them, which cancels the segment's own
       * mask exactly. */
      if (in_row && out_row) m = 0;
      else if (in_row) ar_crossing_add(f, edge, in->y);
      else if (out_row) ar_crossing_add(f, edge, out->y);
    } else if (in_left && in_row) {
      ar_crossing_add(f, edge, in->y);
    } else if (out_left && out_row) {
      ar_crossing_add(f, edge, out->y);
    }
    f->mask ^= m;
    ar_count_touch(f, in, top);
    ar_count_touch(f, out, top);
  }
  f->current = edge;
  if (--f->pending > 0) return 0;
  ar_close_mask(f, px, row);
  return 1;
}
