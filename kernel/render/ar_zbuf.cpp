/* ar_zbuf.cpp - the preview stage of the A-buffer renderer.
 *
 * One x-sorted active edge list per row: each edge toggles its polygon's
 * inside flag, so the edges pair up into spans (an opening edge's first
 * pixel is the first whose centre lies strictly right of it, a closing
 * edge's last pixel the last whose centre lies at or left of it: polygons
 * sharing an edge never both take a pixel). The spans are swept for
 * visibility (ar_zsweep.cpp) so that every visible pixel is shaded exactly
 * once, at the polygon's vertex records interpolated perspective-correctly
 * to the pixel. A shadow map runs the same sweep and stores a distance per
 * pixel instead of a colour. */
#include "ar_zbuf.h"

#include "ar_bg.h"
#include "ar_edges.h"
#include "ar_frame.h"
#include "ar_link.h"
#include "cv_abuffer.h"

#include <stdint.h>

static void ar_z_poly_init(SrPoly *p) {
  ArZPoly *zp = (ArZPoly *)p;
  zp->screen_off = CvContentsFindOffset(CvPrimitiveGetContents(p->prim), CV_PROP_VERT_SCREEN);
  zp->scratch = ar_frame_scratch(p->prim);
  zp->left = nullptr;
  zp->row = INT32_MIN;
  zp->bind.ready = 0;
}

static void ar_z_poly_free(SrPoly *p) {
  ArZPoly *zp = (ArZPoly *)p;
  ar_frame_scratch_release(p->prim, zp->scratch);
  zp->scratch = nullptr;
}

/* Edge parameter at the current row. */
static CtFloat ar_z_edge_t(const SrEdge *e) { return (CtFloat)(e->y - e->y0) * e->inv_dy; }

/* Span parameter at pixel a and its step per pixel. */
static void ar_z_span_param(const SrEdge *l, const SrEdge *r, CtInt32 a, CtFloat *t, CtFloat *step) {
  CtInt32 xl = l->x, xr = r->x;
  if (xl == xr) {
    *t = 0.0f;
    *step = 0.0f;
    return;
  }
  *step = 256.0f / (CtFloat)(xr - xl);
  *t = (CtFloat)(a * 256 - xl + 128) * *step / 256.0f;
}

static void ar_z_span_shaded(ArZSpan *sp, CtInt32 a, CtInt32 b) {
  ArState *s = ar_state;
  ArZPoly *zp = (ArZPoly *)sp->poly;
  SrEdge *l = (SrEdge *)sp->left, *r = (SrEdge *)sp->right;
  CtPrim prim = zp->head.prim;
  ar_link_bind_polygon(&zp->bind, prim, zp->head.poly);
  ar_edge_vertex(l, ar_z_edge_t(l), zp->screen_off);
  ar_edge_vertex(r, ar_z_edge_t(r), zp->screen_off);
  CtFloat wl = ar_vertex_w(l->scratch, zp->screen_off), wr = ar_vertex_w(r->scratch, zp->screen_off);
  CtFloat t, step;
  ar_z_span_param(l, r, a, &t, &step);
  *s->xi = (CtFloat)(a - s->x0) * s->inv_width + s->first_xi;
  void *pixel = ar_pixel_address(a);
  for (CtInt32 x = a; x <= b; x++) {
    *s->xp = (CtNat32)x;
    ar_link_shade_between(&zp->bind, l->scratch, r->scratch, wl, wr, t, zp->scratch);
    pixel = s->pixel_store(s->Co, pixel);
    t += step;
    *s->xi += s->inv_width;
  }
}

/* World position and w of an edge at the current row. */
static void ar_z_edge_world(const SrEdge *e, CtInt32 world_off, CtInt32 screen_off, CtPoint *p,
                            CtFloat *w) {
  CtFloat t = ar_z_edge_t(e);
  CtFloat ws = ar_vertex_w(e->v0, screen_off), we = ar_vertex_w(e->v1, screen_off);
  CtFloat den = we - (we - ws) * t;
  CtFloat u = den != 0.0f ? t * ws / den : t;
  const CtPoint *a = (const CtPoint *)((const unsigned char *)e->v0 + world_off);
  const CtPoint *b = (const CtPoint *)((const unsigned char *)e->v1 + world_off);
  *p = CtPoint{a->x + u * (b->x - a->x), a->y + u * (b->y - a->y), a->z + u * (b->z - a->z)};
  *w = ws + u * (we - ws);
}

static void ar_z_span_depth(ArZSpan *sp, CtInt32 a, CtInt32 b, bool perspective) {
  ArState *s = ar_state;
  ArZPoly *zp = (ArZPoly *)sp->poly;
  SrEdge *l = (SrEdge *)sp->left, *r = (SrEdge *)sp->right;
  CtInt32 world_off =
      CvContentsFindOffset(CvPrimitiveGetContents(zp->head.prim), CV_PROP_VERT_WORLD);
  CtFloat *out = (CtFloat *)ar_pixel_address(a);
  if (world_off < 0) {
    for (CtInt32 x = a; x <= b; x++) *out++ = 1e20f;
    return;
  }
  CtPoint pl, pr;
  CtFloat wl, wr;
  ar_z_edge_world(l, world_off, zp->screen_off, &pl, &wl);
  ar_z_edge_world(r, world_off, zp->screen_off, &pr, &wr);
  CtFloat t, step;
  ar_z_span_param(l, r, a, &t, &step);
  /* The eye and view direction straight from the view: the same values
   * the lights' begin frame puts into E and unitI. */
  const CtPoint e = {s->from[0], s->from[1], s->from[2]};
  const CtVector d = {s->view_dir[0], s->view_dir[1], s->view_dir[2]};
  for (CtInt32 x = a; x <= b; x++, t += step) {
    CtFloat den = wr - (wr - wl) * t;
    CtFloat u = den != 0.0f ? t * wl / den : t;
    CtFloat px = pl.x + u * (pr.x - pl.x) - e.x;
    CtFloat py = pl.y + u * (pr.y - pl.y) - e.y;
    CtFloat pz = pl.z + u * (pr.z - pl.z) - e.z;
    if (perspective) *out++ = px * px + py * py + pz * pz;
    else *out++ = px * d.x + py * d.y + pz * d.z - *s->near_distance;
  }
}

static void ar_z_span_depth_perspective(ArZSpan *sp, CtInt32 a, CtInt32 b) {
  ar_z_span_depth(sp, a, b, true);
}
static void ar_z_span_depth_parallel(ArZSpan *sp, CtInt32 a, CtInt32 b) {
  ar_z_span_depth(sp, a, b, false);
}

static CtStatus ar_z_frame_begin(void) {
  ArState *s = ar_state;
  ar_frame_geometry();
  if (s->execute == CV_EXECUTE_REN_SHADOW_MAP) {
    s->zspan_writer = s->perspective ? ar_z_span_depth_perspective : ar_z_span_depth_parallel;
    s->background_writer = ar_background_depth;
    s->background = nullptr;
    /* One float per pixel; the stride stays at least the output type's
     * pixel size, because without a row output override the row goes to
     * the image driver, which reads whole output pixels. */
    ar_frame_pixel_functions();
    CtInt32 stride = s->pixel_size > (CtInt32)sizeof(CtFloat) ? s->pixel_size : (CtInt32)sizeof(CtFloat);
    s->pixel_size = (CtInt32)sizeof(CtFloat);
    return ar_frame_buffers_allocate(stride);
  } else {
    ar_frame_pixel_functions();
    s->zspan_writer = ar_z_span_shaded;
    ar_background_choose(CV_SHADER_SLOT_EVALUATE);
  }
  return ar_frame_buffers_allocate(s->pixel_size);
}

static CtStatus ar_z_frame_end(void) {
  ar_frame_buffers_free();
  return 0;
}

/* The first pixel whose centre lies strictly right of x, and the last
 * whose centre lies at or left of it. */
static CtInt32 ar_z_first_pixel(CtInt32 x) {
  CtInt32 f = (x < 0 ? -x : x) % 256;
  return f < 128 ? x / 256 : x / 256 + 1;
}
static CtInt32 ar_z_last_pixel(CtInt32 x) {
  CtInt32 f = (x < 0 ? -x : x) % 256;
  return f < 128 ? x / 256 - 1 : x / 256;
}

static void ar_z_row_render(CtInt32 y) {
  ArState *s = ar_state;
  CtInt32 xlast = s->x0 + s->columns - 1;

  /* 1. Pair the edges into spans. Every polygon starts the row outside:
   * its flag is set at its first edge of the row, which saves a walk of
   * the list just for that. */
  for (SrEdge *e = s->active.head; e; e = e->next) {
    ArZEdge *ze = (ArZEdge *)e;
    ArZPoly *zp = (ArZPoly *)e->poly;
    if (zp->row != y) {
      zp->row = y;
      e->poly->inside = 1;
    }
    ze->was_inside = e->poly->inside;
    e->poly->inside ^= 1u;
    ze->opening = 0;
    if (ze->was_inside) {
      ze->pixel = ar_z_first_pixel(e->x);
      zp->left = &ze->base;
      continue;
    }
    ze->pixel = ar_z_last_pixel(e->x);
    ArZEdge *l = (ArZEdge *)zp->left;
    zp->left = nullptr;
    if (!l) continue;
    CtInt32 first = l->pixel < s->x0 ? s->x0 : l->pixel;
    CtInt32 last = ze->pixel > xlast ? xlast : ze->pixel;
    if (last < first) continue;
    ArZSpan *sp = &l->span;
    sp->poly = zp;
    sp->left = l;
    sp->right = ze;
    sp->first = first;
    sp->last = last;
    sp->zx = first;
    sp->gx = zp->head.dzdx;
    sp->z = (CtInt64)l->base.head.z +
            (CtInt64)(first * 256 + 128 - l->base.head.x) * zp->head.dzdx / 256;
    l->opening = 1;
  }
  ArZSpan *spans = nullptr, **tail = &spans;
  for (SrEdge *e = s->active.head; e; e = e->next) {
    ArZEdge *ze = (ArZEdge *)e;
    if (!ze->opening) continue;
    *tail = &ze->span;
    tail = &ze->span.next;
  }
  *tail = nullptr;

  /* 2-3. Sweep, then the background to the row's end. */
  *s->xp = (CtNat32)s->x0;
  *s->xi = s->first_xi;
  CtInt32 e = ar_zsweep(spans, s->x0, s->zspan_writer, s->background_writer);
  if (e <= xlast) s->background_writer(e, xlast);

  /* 4. Every edge one row on. */
  for (SrEdge *edge = s->active.head; edge;) {
    SrEdge *next = edge->next;
    edge->y += 256;
    if (edge->y > edge->y1) {
      sr_edge_unlink(&s->active, edge);
      ar_edge_release(edge);
    } else {
      edge->x += edge->xstep;
      edge->x_rem += edge->xstep_rem;
      if (edge->dy > 0) {
        edge->x += edge->x_rem / edge->dy;
        edge->x_rem %= edge->dy;
      }
      edge->z += edge->zstep;
    }
    edge = next;
  }
}

static CtStatus ar_set(SrStage *st, CtNat32 id, CtFunction f) { return sr_stage_set_method(st, id, f); }

CtStatus ar_zbuf_build(void) {
  ArState *s = ar_state;
  s->zpoly_pool = CvFreeListCreate(AR_POOL_POLY, sizeof(ArZPoly));
  s->zedge_pool = CvFreeListCreate(AR_POOL_EDGE, sizeof(ArZEdge));
  SrStage *st = s->zpoly_pool && s->zedge_pool ? sr_stage_create() : nullptr;
  if (!st) return CV_STATUS_WARNING_MEMORY;
  s->zstage = st;
  s->zpoly_release = ar_z_poly_free;
  CtStatus status = 0;
  status |= ar_set(st, SR_METHOD_POLY_INIT, (CtFunction)ar_z_poly_init);
  status |= ar_set(st, SR_METHOD_POLY_FREE, (CtFunction)ar_z_poly_free);
  status |= ar_set(st, SR_METHOD_EDGE_INSERT, (CtFunction)ar_edge_insert);
  status |= ar_set(st, SR_METHOD_ROW_UPDATE, (CtFunction)ar_row_update);
  status |= ar_set(st, SR_METHOD_ROW_RENDER, (CtFunction)ar_z_row_render);
  status |= ar_set(st, SR_METHOD_FRAME_BEGIN, (CtFunction)ar_z_frame_begin);
  status |= ar_set(st, SR_METHOD_FRAME_END, (CtFunction)ar_z_frame_end);
  st->render_mode = 2;
  st->row_buffer = &s->row_buffer;
  st->poly_pool = s->zpoly_pool;
  st->edge_pool = s->zedge_pool;
  return status ? CV_STATUS_WARNING_MEMORY : 0;
}

void ar_zbuf_destroy(void) {
  ArState *s = ar_state;
  if (s->zstage) sr_stage_destroy(s->zstage);
  s->zstage = nullptr;
  if (s->zpoly_pool) CvFreeListDestroy(s->zpoly_pool);
  if (s->zedge_pool) CvFreeListDestroy(s->zedge_pool);
  s->zpoly_pool = s->zedge_pool = nullptr;
}
