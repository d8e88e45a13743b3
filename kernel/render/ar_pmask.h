/* ar_pmask.h - the sample mask of one polygon in one pixel (the method is
 * described in ar_pmask.cpp). Adding an edge runs for every edge in every
 * pixel that edges cross, hence inline; its rarer steps are not. */
#ifndef AR_PMASK_H
#define AR_PMASK_H

#include "ar_masks.h"
#include "ar_types.h"

/* Adds edge e to fragment f's left-border crossings at y, ascending. */
static inline void ar_pixel_mask_crossing(ArFragment *f, ArCross *e, CtInt32 y) {
  e->lb_key = y;
  ArCross **at = &f->lb_head;
  while (*at && (*at)->lb_key <= y) at = &(*at)->lb_next;
  e->lb_next = *at;
  *at = e;
  f->lb_count++;
}
/* Closes f's mask along the left border of pixel (px, row) after its last
 * edge there and completes its depth range with the corners inside. */
void ar_pixel_mask_close(ArFragment *f, CtInt32 px, CtInt32 row);

static inline void ar_pmask_widen(ArFragment *f, CtInt32 z) {
  if (z < f->zmin) f->zmin = z;
  if (z > f->zmax) f->zmax = z;
}

static inline bool ar_pmask_on_left(const ArPoint *p, CtInt32 left) {
  return p->x == left && p->xr == 0;
}

/* 1 on the row's top boundary, 2 on its bottom boundary, else 0. */
static inline int ar_pmask_row_boundary(const ArPoint *p, CtInt32 top) {
  if (p->yr != 0) return 0;
  if (p->y == top) return 1;
  if (p->y == top + 256) return 2;
  return 0;
}

/* Adds one edge segment of a polygon crossing pixel (px, row). The
 * polygon's fragment counts its edges in the pixel down from
 * crossing_edges; after the last one the mask is closed along the pixel's
 * left border and 1 is answered (mask and depth range complete), else 0. */
static inline CtInt32 ar_pixel_mask_add_edge(CtInt32 px, CtInt32 row, ArCross *edge) {
  ArFragment *f = edge->frag;
  if (f->pending <= 0) {
    f->pending = f->crossing_edges > 0 ? f->crossing_edges : 1;
    f->mask = 0;
    f->lb_head = nullptr;
    f->lb_count = f->top_touch = f->bottom_touch = 0;
    f->zmin = f->zmax = edge->entry.z;
  }
  ar_pmask_widen(f, edge->entry.z);
  ar_pmask_widen(f, edge->exit.z);

  CtInt32 left = 256 * px, top = 256 * row;
  const ArPoint *in = &edge->entry, *out = &edge->exit;
  if (edge->degenerate) {
    if (ar_pmask_row_boundary(in, top) == 2) {
      f->bottom_touch++;
      ar_pixel_mask_crossing(f, edge, in->y);
      edge->degenerate = 0;
    }
  } else {
    CtNat32 m = ar_mask_segment(px, row, out->x, out->y, in->x, in->y);
    const int in_at = ar_pmask_row_boundary(in, top), out_at = ar_pmask_row_boundary(out, top);
    const bool in_left = ar_pmask_on_left(in, left), out_left = ar_pmask_on_left(out, left);
    const bool in_row = !in_at, out_row = !out_at;
    if (in_left && out_left) {
      /* A segment along the left border meets the border at both ends: an
       * end inside the row is a crossing as much as the end of the edge
       * that leaves the border there (counting only the other edge's end
       * would flip the border's state and leave a hole where a
       * pixel-aligned vertical edge meets another edge). Two such ends
       * toggle the border between them, which cancels the segment's own
       * mask exactly. */
      if (in_row && out_row)
        m = 0;
      else if (in_row)
        ar_pixel_mask_crossing(f, edge, in->y);
      else if (out_row)
        ar_pixel_mask_crossing(f, edge, out->y);
    } else if (in_left && in_row) {
      ar_pixel_mask_crossing(f, edge, in->y);
    } else if (out_left && out_row) {
      ar_pixel_mask_crossing(f, edge, out->y);
    }
    f->mask ^= m;
    f->top_touch += (in_at == 1) + (out_at == 1);
    f->bottom_touch += (in_at == 2) + (out_at == 2);
  }
  f->current = edge;
  if (--f->pending > 0) return 0;
  ar_pixel_mask_close(f, px, row);
  return 1;
}

#endif
