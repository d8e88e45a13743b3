/* ar_aa.cpp - the anti-aliased stage of the A-buffer renderer: edges and
 * the pixel walk along a row.
 *
 * Every edge keeps the exact points where it enters and leaves the row
 * (1/256 pixel with rational remainders) and, while the walk is in one of
 * its pixels, where it enters and leaves that pixel. The walk goes from
 * event to event: a pixel that edges cross gets a fragment per polygon
 * present (an exact sample mask from its edges, ar_pmask.cpp), and a run
 * of pixels no edge crosses is a span covered by whole polygons only. A
 * polygon whose last edge in a pixel has passed and which is inside along
 * the row's bottom boundary there (the inside flag, toggled where its
 * edges leave through that boundary) is open: it covers every following
 * pixel until one of its edges comes. */
#include "ar_aa.h"

#include "ar_bg.h"
#include "ar_edges.h"
#include "ar_frag.h"
#include "ar_frame.h"
#include "ar_link.h"
#include "ar_masks.h"
#include "ar_pmask.h"
#include "sr_setup.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

/* ---- Edges. */

/* floor(a / b) and the remainder in [0, b), b > 0. */
static void ar_floor_div(CtInt64 a, CtInt64 b, CtInt32 *q, CtInt32 *r) {
  CtInt64 f = a / b, m = a % b;
  if (m < 0) f -= 1, m += b;
  *q = (CtInt32)f;
  *r = (CtInt32)m;
}

/* The point of the edge on the vertical line x = X (X between its ends). */
static ArPoint ar_aa_at_x(const ArAEdge *a, CtInt32 X) {
  const SrEdge *e = &a->base.head;
  ArPoint p = {X, 0, e->y0, 0, e->z0};
  if (e->adx > 0) {
    CtInt64 dxa = X - e->x0;
    if (dxa < 0) dxa = -dxa;
    ar_floor_div(dxa * e->dy, e->adx, &p.y, &p.yr);
    p.y += e->y0;
    p.z = e->z0 + (CtInt32)((CtInt64)a->zstep_col * (X - e->x0) / 256);
  }
  return p;
}

/* Chooses the walk's entry, first and last pixel from row_in and row_out
 * in row y; the sort key is the entry's x. */
static void ar_aa_walk_ends(ArAEdge *a, CtInt32 y) {
  SrEdge *e = &a->base.head;
  CtNat32 bits;
  memcpy(&bits, &e->dxdy, sizeof bits);
  a->enter_at_row_in = !(bits > 0x80000000u);
  const ArPoint *in = a->enter_at_row_in ? &a->row_in : &a->row_out;
  const ArPoint *out = a->enter_at_row_in ? &a->row_out : &a->row_in;
  a->first_px = in->x / 256;
  a->last_px = out->x / 256;
  a->leave_px = a->row_out.y / 256 > y ? a->row_out.x / 256 : INT32_MIN;
  e->x = in->x;
  e->x_rem = in->xr;
}

static void ar_aa_edge_start(SrEdge *e, CtInt32 *row, const CtInt32 d[3], CtInt32 q, CtInt32 r) {
  ArAEdge *a = (ArAEdge *)e;
  a->base.tree_left = a->base.tree_right = nullptr;
  a->cross = ArCross{};
  a->cross.frag = &((ArAPoly *)e->poly)->frag;
  a->cross_next = a->poly_next = nullptr;
  CtInt32 dx = d[0], dz = d[2];
  a->ystep_col = a->ystep_col_rem = 0;
  if (e->adx > 0) ar_floor_div((CtInt64)256 * e->dy, e->adx, &a->ystep_col, &a->ystep_col_rem);
  if (dx == 0) {
    a->zstep_col = 0;
  } else {
    double k = (double)dz / (double)dx;
    a->zstep_col = k > 8388608.0 ? 8388608 : k < -8388608.0 ? -8388608 : (CtInt32)(256.0 * k);
  }
  a->row_in = ArPoint{e->x0, 0, e->y0, 0, e->z0};
  if (e->y1 / 256 == *row) {
    a->row_out = ArPoint{e->x1, 0, e->y1, 0, e->z1};
  } else {
    CtInt32 g = 256 - e->y0 % 256;
    CtInt64 gr = (CtInt64)g * r;
    a->row_out.x = e->x0 + g * q + (CtInt32)(gr / e->dy);
    a->row_out.xr = (CtInt32)(gr % e->dy);
    a->row_out.y = (*row + 1) * 256;
    a->row_out.yr = 0;
    a->row_out.z = e->z0 + (CtInt32)((CtInt64)e->zstep * g / 256);
  }
  e->y = *row * 256 + 128;
  ar_aa_walk_ends(a, *row);
}

/* Next row: answers false when the edge ends in row y. */
static bool ar_aa_edge_next_row(ArAEdge *a, CtInt32 y) {
  SrEdge *e = &a->base.head;
  if (e->y1 <= 256 * y + 256) return false;
  a->row_in = a->row_out;
  if (e->y1 < 256 * y + 512) {
    a->row_out = ArPoint{e->x1, 0, e->y1, 0, e->z1};
  } else {
    ArPoint &o = a->row_out;
    o.x += e->xstep;
    o.xr += e->xstep_rem;
    if (e->dy > 0) {
      o.x += o.xr / e->dy;
      o.xr %= e->dy;
    }
    o.y += 256;
    o.z += e->zstep;
  }
  e->y += 256;
  ar_aa_walk_ends(a, y + 1);
  return true;
}

/* ---- Polygons. */

/* A polygon's walk state at the start of row y: outside along the row's
 * bottom boundary, no edge in the crossing list, not open, no active edge
 * gathered yet. Set when the row's walk over the active list meets the
 * polygon's first edge. */
static void ar_aa_poly_row_start(ArAPoly *p, CtInt32 y) {
  p->row = y;
  p->edges_head = p->edges_tail = nullptr;
  p->frag.inside = 1;
  p->frag.crossing_edges = 0;
  p->frag.pending = 0;
  p->frag.full = 0;
  p->is_open = 0;
  p->open_next = p->open_prev = nullptr;
  p->left = nullptr;
}

/* Whether the primitive's material lets nothing through; a frame's
 * polygons come primitive by primitive, so the last answer is kept. */
static CtNat32 ar_aa_opaque(CtPrim prim) {
  ArState *s = ar_state;
  if (prim != s->opaque_prim) {
    s->opaque_answer = ar_link_opaque(prim);
    s->opaque_prim = prim;
  }
  return s->opaque_answer;
}

static void ar_aa_poly_init(SrPoly *p) {
  ArAPoly *ap = (ArAPoly *)p;
  ArFragment *f = &ap->frag;
  *f = ArFragment{};
  f->prim = p->prim;
  f->owner = ap;
  f->depth_plane = ar_depth_plane(p->plane, ap->depth_plane) ? ap->depth_plane : nullptr;
  f->gx = p->dzdx;
  f->gy = p->dzdy;
  f->inside = 1;
  f->opaque = ar_aa_opaque(p->prim);
  /* 64 bits: gradients at the ends of the 32-bit range do not overflow. */
  CtInt64 gx = p->dzdx, gy = p->dzdy;
  ap->zoff_min = (gx < 0 ? gx : 0) - (gy > 0 ? gy : 0);
  ap->zoff_max = (gx > 0 ? gx : 0) - (gy < 0 ? gy : 0);
  ap->screen_off = CvContentsFindOffset(CvPrimitiveGetContents(p->prim), CV_PROP_VERT_SCREEN);
  ap->scratch = ar_frame_scratch(p->prim);
  ap->open_next = ap->open_prev = nullptr;
  ap->is_open = 0;
  ap->left = ap->right = nullptr;
  ap->edges_head = ap->edges_tail = nullptr;
  ap->row = INT32_MIN;
  ap->bind.ready = 0;
}

static void ar_aa_poly_free(SrPoly *p) {
  ArAPoly *ap = (ArAPoly *)p;
  ar_frame_scratch_release(p->prim, ap->scratch);
  ap->scratch = nullptr;
}

static void ar_aa_open_remove(ArAPoly *p) {
  if (!p->is_open) return;
  if (p->open_prev) p->open_prev->open_next = p->open_next;
  else ar_state->open_head = p->open_next;
  if (p->open_next) p->open_next->open_prev = p->open_prev;
  p->open_next = p->open_prev = nullptr;
  p->is_open = 0;
}

static void ar_aa_open_push(ArAPoly *p) {
  p->open_prev = nullptr;
  p->open_next = ar_state->open_head;
  if (p->open_next) p->open_next->open_prev = p;
  ar_state->open_head = p;
  p->is_open = 1;
}

void ar_aa_depth_range(const ArAPoly *p, CtInt32 px, CtInt32 y, CtInt32 *zmin, CtInt32 *zmax) {
  const ArPoint &o = p->left ? p->left_out : ArPoint{256 * px, 0, 256 * y + 256, 0, 0};
  CtInt64 base = (CtInt64)(256 * px - o.x) * p->head.dzdx / 256 +
                 (CtInt64)(256 * y + 256 - o.y) * p->head.dzdy / 256 + o.z;
  CtInt64 lo = base + p->zoff_min, hi = base + p->zoff_max;
  *zmin = lo > 0x7fffffff ? 0x7fffffff : lo < -0x7fffffff ? -0x7fffffff : (CtInt32)lo;
  *zmax = hi > 0x7fffffff ? 0x7fffffff : hi < -0x7fffffff ? -0x7fffffff : (CtInt32)hi;
}

/* Whether the edge's part in this row spans the row centre d. */
static bool ar_aa_spans_centre(const ArAEdge *a, CtInt32 d) {
  return a->row_in.y <= d && d < a->row_out.y;
}

/* x (pixels) of an edge at y = d, and its vertex there. */
static CtFloat ar_aa_centre_x(ArAEdge *a, CtInt32 d, CtInt32 screen_off, CtFloat *w) {
  SrEdge *e = &a->base.head;
  CtFloat t = e->dy ? (CtFloat)(d - e->y0) * e->inv_dy : 0.0f;
  ar_edge_vertex(e, t, screen_off);
  *w = ar_vertex_w(e->scratch, screen_off);
  return ((CtFloat)e->x0 + t * (CtFloat)(e->x1 - e->x0)) / 256.0f;
}

/* The polygon is inside from pixel e + 1 on: find the edges that bound
 * that part at the row centre. Its own active edges are walked, in the
 * active list's order: the left edge is the last one up to `from` that
 * spans the centre (else the first after it), the right one the first
 * after the left whose x there is not smaller. */
static void ar_aa_open(ArAPoly *p, ArAEdge *from, CtInt32 y) {
  CtInt32 d = 256 * y + 128;
  ArAEdge *left = nullptr, *right = nullptr;
  bool past_from = false;
  for (ArAEdge *a = p->edges_head; a; a = a->poly_next) {
    if (past_from && left) break;
    if (ar_aa_spans_centre(a, d)) left = a;
    if (a == from) past_from = true;
  }
  if (!left) left = from;
  CtFloat wl, wr;
  CtFloat xl = ar_aa_centre_x(left, d, p->screen_off, &wl), xr = xl;
  wr = wl;
  for (ArAEdge *a = left->poly_next; a; a = a->poly_next) {
    if (!ar_aa_spans_centre(a, d)) continue;
    CtFloat w;
    CtFloat x = ar_aa_centre_x(a, d, p->screen_off, &w);
    if (x >= xl) {
      right = a;
      xr = x;
      wr = w;
      break;
    }
  }
  if (!right) right = left;
  p->left = left;
  p->left_out = left->row_out; /* kept with the polygon: read at every pixel it covers */
  p->right = right;
  p->xl = xl;
  p->xr = xr;
  p->wl = wl;
  p->wr = wr;
  p->step = xr > xl ? 1.0f / (xr - xl) : 0.0f;
  p->frag.full = 1;
  ar_aa_open_push(p);
}

/* ---- The row walk. */

/* The far point of the edge in the row (where the walk leaves it). */
static const ArPoint *ar_aa_far(const ArAEdge *a) {
  return a->enter_at_row_in ? &a->row_out : &a->row_in;
}

/* The edge's point on the pixel border one column right of p, itself a
 * point on a pixel border: y moves by the per-column step with its
 * remainder carried (exactly what ar_aa_at_x works out by division). */
static ArPoint ar_aa_next_column(const ArAEdge *a, const ArPoint &p) {
  const SrEdge *e = &a->base.head;
  ArPoint n = p;
  n.x += 256;
  if (e->adx > 0) {
    if (e->x1 >= e->x0) { /* moving away from the start */
      n.y += a->ystep_col;
      n.yr += a->ystep_col_rem;
      if (n.yr >= e->adx) n.yr -= e->adx, n.y++;
    } else { /* moving towards it */
      n.y -= a->ystep_col;
      n.yr -= a->ystep_col_rem;
      if (n.yr < 0) n.yr += e->adx, n.y--;
    }
    n.z = e->z0 + (CtInt32)((CtInt64)a->zstep_col * (n.x - e->x0) / 256);
  }
  return n;
}

/* The exit from pixel e. When the entry is where the edge crossed into
 * pixel e from pixel e - 1 (moved), the exit is one column further. */
static void ar_aa_set_exit(ArAEdge *a, CtInt32 e, bool moved) {
  ArCross *c = &a->cross;
  if (e >= a->last_px) {
    c->exit = *ar_aa_far(a);
    c->degenerate = c->entry.x == c->exit.x && c->entry.xr == c->exit.xr &&
                    c->entry.y == c->exit.y && c->entry.yr == c->exit.yr;
  } else {
    c->exit = moved ? ar_aa_next_column(a, c->entry) : ar_aa_at_x(a, (e + 1) * 256);
    c->degenerate = 0;
  }
}

/* After pixel e: inside flags, edges leaving the crossing list, polygons
 * becoming open. */
static ArAEdge *ar_aa_after_pixel(CtInt32 e, CtInt32 y) {
  ArState *s = ar_state;
  ArAEdge *prev = nullptr;
  for (ArAEdge *a = s->cross_head; a;) {
    ArAEdge *next = a->cross_next;
    ArAPoly *p = (ArAPoly *)a->base.head.poly;
    if (a->leave_px == e) p->frag.inside ^= 1u;
    if (e >= a->last_px) {
      if (prev) prev->cross_next = next;
      else s->cross_head = next;
      a->cross_next = nullptr;
      if (--p->frag.crossing_edges == 0 && p->frag.inside == 0) ar_aa_open(p, a, y);
    } else {
      prev = a;
    }
    a = next;
  }
  return prev;
}

static void ar_aa_row_render(CtInt32 y) {
  ArState *s = ar_state;
  CtInt32 xlast = s->x0 + s->columns - 1;
  CtInt32 e = s->x0;
  *s->xp = (CtNat32)s->x0;
  *s->xi = s->first_xi;
  s->cross_head = nullptr;
  s->open_head = nullptr;

  /* Each polygon's walk state is reset and its active edges gathered, in
   * order, so that opening it walks its own edges only. */
  for (SrEdge *edge = s->active.head; edge; edge = edge->next) {
    ArAEdge *a = (ArAEdge *)edge;
    ArAPoly *p = (ArAPoly *)edge->poly;
    a->poly_next = nullptr;
    if (p->row != y) {
      ar_aa_poly_row_start(p, y);
      p->edges_head = a;
    } else {
      p->edges_tail->poly_next = a;
    }
    p->edges_tail = a;
  }

  SrEdge *next_edge = s->active.head;
  ArAEdge *cross_tail = nullptr;
  while (next_edge || s->cross_head) {
    /* a. Edges already crossing move to pixel e. */
    for (ArAEdge *a = s->cross_head; a; a = a->cross_next) {
      a->cross.entry = a->cross.exit;
      ar_aa_set_exit(a, e, true);
    }
    /* b. Edges whose first pixel is e join. */
    while (next_edge && ((ArAEdge *)next_edge)->first_px <= e) {
      ArAEdge *a = (ArAEdge *)next_edge;
      next_edge = next_edge->next;
      ArAPoly *p = (ArAPoly *)a->base.head.poly;
      a->cross_next = nullptr;
      if (!s->cross_head) s->cross_head = a;
      else cross_tail->cross_next = a;
      cross_tail = a;
      if (p->is_open) {
        ar_aa_open_remove(p);
        p->frag.full = 0;
      }
      p->frag.crossing_edges++;
      a->cross.entry = a->enter_at_row_in ? a->row_in : a->row_out;
      ar_aa_set_exit(a, e, false);
    }
    if (s->cross_head) {
      /* c. A pixel with edges. */
      ar_fragments_clear();
      for (ArAEdge *a = s->cross_head; a; a = a->cross_next) {
        if (ar_pixel_mask_add_edge(e, y, &a->cross)) {
          ArFragment *f = a->cross.frag;
          f->current = &a->cross;
          f->full = 0;
          f->needs_shading = 1;
          ar_fragment_add(f, e, y);
        }
      }
      for (ArAPoly *p = s->open_head; p; p = p->open_next) {
        ArFragment *f = &p->frag;
        f->mask = AR_MASK_FULL;
        f->needs_shading = 1;
        ar_aa_depth_range(p, e, y, &f->zmin, &f->zmax);
        ar_fragment_add(f, e, y);
      }
      ar_aa_pixel(e, ar_fragments_prune());
      cross_tail = ar_aa_after_pixel(e, y);
      e++;
    } else {
      /* d. A run without edges up to the next edge. */
      CtInt32 r = ((ArAEdge *)next_edge)->first_px;
      if (r > e) {
        if (!s->open_head) s->background_writer(e, r - 1);
        else if (!s->open_head->open_next) ar_aa_span_one(s->open_head, e, r - 1);
        else ar_aa_span_many(e, r - 1);
      }
      e = r;
    }
  }
  if (e <= xlast) s->background_writer(e, xlast);

  /* 4. Every edge one row on. */
  for (SrEdge *edge = s->active.head; edge;) {
    SrEdge *next = edge->next;
    if (!ar_aa_edge_next_row((ArAEdge *)edge, y)) {
      sr_edge_unlink(&s->active, edge);
      ar_edge_release(edge);
    }
    edge = next;
  }
}

/* ---- Frame and stage. */

static CtStatus ar_aa_frame_begin(void) {
  ArState *s = ar_state;
  ar_frame_geometry();
  ar_frame_pixel_functions();
  CtStatus status = ar_frame_buffers_allocate(s->pixel_size);
  if (status) return status;
  ar_background_choose(CV_SHADER_SLOT_EVALUATE_FULL);
  s->opaque_prim = nullptr;
  ArFragment *bg = &s->bg_frag;
  *bg = ArFragment{};
  bg->mask = AR_MASK_FULL;
  bg->zmin = bg->zmax = 0x7fffffff;
  bg->opaque = 1;
  bg->full = 1;
  return 0;
}

static CtStatus ar_aa_frame_end(void) {
  ar_frame_buffers_free();
  return 0;
}

CtStatus ar_aa_build(void) {
  ArState *s = ar_state;
  s->apoly_pool = CvFreeListCreate(AR_POOL_POLY, sizeof(ArAPoly));
  s->aedge_pool = CvFreeListCreate(AR_POOL_EDGE, sizeof(ArAEdge));
  SrStage *st = s->apoly_pool && s->aedge_pool ? sr_stage_create() : nullptr;
  if (!st) return CV_STATUS_WARNING_MEMORY;
  s->astage = st;
  s->apoly_release = ar_aa_poly_free;
  CtStatus status = 0;
  status |= sr_stage_set_method(st, SR_METHOD_POLY_INIT, (CtFunction)ar_aa_poly_init);
  status |= sr_stage_set_method(st, SR_METHOD_POLY_FREE, (CtFunction)ar_aa_poly_free);
  status |= sr_stage_set_method(st, SR_METHOD_EDGE_START, (CtFunction)ar_aa_edge_start);
  status |= sr_stage_set_method(st, SR_METHOD_EDGE_INSERT, (CtFunction)ar_edge_insert);
  status |= sr_stage_set_method(st, SR_METHOD_ROW_UPDATE, (CtFunction)ar_row_update);
  status |= sr_stage_set_method(st, SR_METHOD_ROW_RENDER, (CtFunction)ar_aa_row_render);
  status |= sr_stage_set_method(st, SR_METHOD_FRAME_BEGIN, (CtFunction)ar_aa_frame_begin);
  status |= sr_stage_set_method(st, SR_METHOD_FRAME_END, (CtFunction)ar_aa_frame_end);
  st->drop_flat_edges = 0;
  st->render_mode = 3;
  st->row_buffer = &s->row_buffer;
  st->poly_pool = s->apoly_pool;
  st->edge_pool = s->aedge_pool;
  return status ? CV_STATUS_WARNING_MEMORY : 0;
}

void ar_aa_destroy(void) {
  ArState *s = ar_state;
  if (s->astage) sr_stage_destroy(s->astage);
  s->astage = nullptr;
  if (s->apoly_pool) CvFreeListDestroy(s->apoly_pool);
  if (s->aedge_pool) CvFreeListDestroy(s->aedge_pool);
  s->apoly_pool = s->aedge_pool = nullptr;
}
