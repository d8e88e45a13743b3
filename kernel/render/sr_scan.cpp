/* sr_scan.cpp - the methods the three scanline stages share: edge lists
 * per polygon, row update (edge set-up and activation of edges), the row
 * render with its one-row depth buffer, frame begin and end, and the
 * building of the stages.
 *
 * Visibility is resolved polygon by polygon in list order: a pixel is
 * hidden only by a strictly nearer depth, so at equal depth the polygon
 * later in the active list wins. A span covers the pixels whose centres
 * lie in [left x, right x]. */
#include "core/mm_alloc.h"
#include "sr_link.h"
#include "sr_scan.h"
#include "sr_setup.h"
#include "core/ss_flist.h"

// Called through poly_init from sr_poly_setup, before the polygon has any edge; edge_insert and
// the release loops read these heads, so both lists must start empty.
static void sr_scan_poly_init(SrPoly *p) {
  SrScanPoly *sp = (SrScanPoly *)p;
  sp->edges.head = sp->edges.tail = nullptr;
  sp->pending.head = sp->pending.tail = nullptr;
}

// Keeps pending sorted by first_row, which lets the row update stop at the first edge that is not
// yet due.
static void sr_scan_edge_insert(SrPoly *p, CtInt32 row, SrEdge *e) {
  SrScanPoly *sp = (SrScanPoly *)p;
  ((SrScanEdge *)e)->first_row = row;
  SrEdge *after = nullptr;
  for (SrEdge *q = sp->pending.head; q && ((SrScanEdge *)q)->first_row < row; q = q->next) after = q;
  sr_edge_insert_after(&sp->pending, after, e);
}

// At equal x the slope decides, so two edges leaving one vertex are already in left-to-right order
// for the rows below it.
static bool sr_edge_before(const SrEdge *a, const SrEdge *b) {
  return a->x < b->x || (a->x == b->x && a->dxdy < b->dxdy);
}

// Moves one row down without drift: x_rem gathers the part of the step that the whole xstep leaves
// out. With dx 100 and dy 768 (three rows), xstep is 33 and xstep_rem 256; from x_rem 0 the steps
// are 33, 33 and 34, exactly 100. The set-up's floor division keeps the remainder non-negative for
// left-leaning edges too.
static void sr_edge_step(SrEdge *e) {
  e->x += e->xstep;
  e->x_rem += e->xstep_rem;
  if (e->dy > 0) {
    e->x += e->x_rem / e->dy;
    e->x_rem %= e->dy;
  }
  e->z += e->zstep;
}

static void sr_activate_edge(SrScanPoly *sp, SrEdge *e) {
  SrEdge *h = sp->edges.head;
  if (!h || sr_edge_before(e, h)) {
    sr_edge_insert_after(&sp->edges, nullptr, e);
    return;
  }
  SrEdge *pos = h;
  while (pos->next && sr_edge_before(pos->next, e)) pos = pos->next;
  sr_edge_insert_after(&sp->edges, pos, e);
}

static void sr_scan_row_update(CtInt32 row, SrPoly **bucket) {
  SrState *s = sr_state;
  SrPoly *p = *bucket;
  *bucket = nullptr;
  while (p) {
    // Read first, because p is about to be relinked into the active list or handed back to the
    // pool.
    SrPoly *next = p->next;
    // Calls back into this stage (poly_bind, the edge vertex methods, edge_insert, poly_done),
    // which fills the pending list and live_edges.
    sr_edge_setup(p);
    if (p->live_edges > 0) {
      sr_poly_append(&s->active, p);
      p->active = 1;
    } else {
      // No live edge means none was inserted, so the record goes back with nothing else to
      // release.
      ss_flist_deallocate_own(s->stage->poly_pool, p);
    }
    p = next;
  }
  // Visits older polygons as well as the new ones, since an edge may start at any row of its
  // polygon.
  for (SrPoly *q = s->active.head; q; q = q->next) {
    SrScanPoly *sp = (SrScanPoly *)q;
    while (sp->pending.head && ((SrScanEdge *)sp->pending.head)->first_row <= row) {
      SrEdge *e = sr_edge_pop_front(&sp->pending);
      /* An edge whose first row is already behind catches up. */
      for (CtInt32 k = ((SrScanEdge *)e)->first_row; k < row; k++) e->y += 256, sr_edge_step(e);
      sr_activate_edge(sp, e);
    }
  }
}

// Must run before the polygon's record is returned, because sr_edge_free reaches the primitive
// through e->poly.
static void sr_poly_release_edges(SrScanPoly *sp) {
  while (SrEdge *e = sr_edge_pop_front(&sp->edges)) sr_edge_free(e);
  while (SrEdge *e = sr_edge_pop_front(&sp->pending)) sr_edge_free(e);
}

/* Paints one polygon's spans of the row through the depth buffer. */
static void sr_scan_poly_spans(SrScanPoly *sp) {
  SrState *s = sr_state;
  CtInt32 x0 = (CtInt32)s->window[0], xlast = x0 + s->columns - 1;
  // Edges pair up even-odd in list order; a last edge without a partner paints nothing.
  for (SrEdge *l = sp->edges.head; l && l->next; l = l->next->next) {
    SrEdge *r = l->next;
    CtInt32 xl = l->x, xr = r->x;
    // Pixel centres sit at 256 * px + 128. A left x of 384 gives pixel 1, whose centre it touches,
    // and 385 gives 2; a right x of 384 gives 1 and 383 gives 0.
    CtInt32 left = xl / 256 + ((xl % 256) > 128 ? 1 : 0);
    CtInt32 right = xr / 256 - ((xr % 256) < 128 ? 1 : 0);
    if (left < x0) left = x0;
    if (right > xlast) right = xlast;
    // A span may fall between two centres: 400 to 600 gives left 2 and right 1.
    if (right < left) continue;
    ((SrScanEdge *)l)->left = left, ((SrScanEdge *)l)->right = right;
    CtInt64 gx = sp->head.dzdx;
    // Carries the depth from the edge's exact x to the centre of the first pixel, in 64 bits
    // because gx alone can fill 32.
    CtInt64 z = (CtInt64)l->z + ((CtInt64)left * 256 - xl + 128) * gx / 256;
    CtInt32 *depth = s->depth - x0;
    CtInt32 run = -1;
    for (CtInt32 px = left; px <= right; px++, z += gx) {
      // Only the stored copy is clamped; z keeps its full value so later pixels stay on the plane.
      // The upper limit equals the cleared depth, and equal is not hidden, so the farthest pixels
      // still paint.
      CtInt32 zi = z > 0x7fffffff ? 0x7fffffff : z < -0x7fffffff ? -0x7fffffff : (CtInt32)z;
      if (depth[px] < zi) { /* hidden */
        // A hidden pixel ends the run, so one span may reach the writer in several pieces.
        if (run >= 0) s->span((SrPoly *)sp, l, r, run, px - 1), run = -1;
        continue;
      }
      depth[px] = zi;
      if (run < 0) run = px;
    }
    if (run >= 0) s->span((SrPoly *)sp, l, r, run, right);
  }
}

static void sr_scan_row_render(CtInt32 y) {
  (void)y;
  SrState *s = sr_state;
  CtInt32 x0 = (CtInt32)s->window[0];
  // The whole row gets background first, even with no active polygon; spans then overwrite it.
  s->span_background(x0, x0 + s->columns - 1);
  if (!s->active.head) return;
  for (CtInt32 i = 0; i < s->columns; i++) s->depth[i] = 0x7fffffff;
  // The Phong writer skips its binding when the polygon pointer matches the last one, and a pooled
  // record may return as a different polygon.
  sr_span_phong_reset();
  for (SrPoly *p = s->active.head; p; p = p->next) sr_scan_poly_spans((SrScanPoly *)p);
  /* Advance every edge by one row. */
  for (SrPoly *p = s->active.head; p;) {
    SrPoly *next = p->next;
    SrScanPoly *sp = (SrScanPoly *)p;
    for (SrEdge *e = sp->edges.head; e;) {
      SrEdge *en = e->next;
      e->y += 256;
      // An edge ending exactly on this row centre stays, as the lower end is included.
      if (e->y > e->y1) {
        sr_edge_unlink(&sp->edges, e);
        sr_edge_free(e);
        // live_edges also counts pending edges, so a polygon between edges stays active. The flat
        // average was taken in poly_done and is unaffected.
        p->live_edges--;
      } else {
        sr_edge_step(e);
      }
      e = en;
    }
    if (p->live_edges <= 0) {
      sr_poly_release_edges(sp);
      sr_poly_unlink(&s->active, p);
      p->active = 0;
      ss_flist_deallocate_own(s->stage->poly_pool, p);
    }
    p = next;
  }
}

static CtStatus sr_scan_frame_begin(void) {
  SrState *s = sr_state;
  switch (s->execute) {
  case CV_EXECUTE_REN_GOURAUD: s->span = sr_span_gouraud; break;
  case CV_EXECUTE_REN_PHONG: s->span = sr_span_phong; break;
  default:
    // The writer must fit the pixel layout: three floats, four floats or three bytes.
    s->span = s->output == CV_OUTPUT_RGB_FLOAT || s->output == CV_OUTPUT_RGB_FLOAT_CLAMP
                  ? sr_span_flat_float
              : s->output == CV_OUTPUT_RGBA_FLOAT_CLAMP ? sr_span_flat_rgba
                                                        : sr_span_flat_nat8;
    break;
  }
  s->span_background = sr_span_background;
  s->depth = (CtInt32 *)mm_alloc((size_t)s->resolution[0] * sizeof(CtInt32));
  s->active.head = s->active.tail = nullptr;
  return s->depth ? 0 : CV_STATUS_WARNING_MEMORY;
}

static CtStatus sr_flat_frame_begin(void) {
  SrState *s = sr_state;
  // The byte average and the float sums share a union, so the form poly_done leaves must be the
  // one the chosen writer reads.
  s->flat->poly_done = s->output == CV_OUTPUT_RGB_NAT8 ? sr_flat_done_nat8 : sr_flat_done_float;
  return sr_scan_frame_begin();
}

static CtStatus sr_scan_frame_end(void) {
  SrState *s = sr_state;
  // Polygons still active here, such as those running past the last row, give back their edges and
  // then their record.
  while (SrPoly *p = sr_poly_pop_front(&s->active)) {
    sr_poly_release_edges((SrScanPoly *)p);
    p->active = 0;
    ss_flist_deallocate_own(s->stage->poly_pool, p);
  }
  mm_free(s->depth);
  s->depth = nullptr;
  return 0;
}

static CtStatus sr_scan_stage(SrStage **out, bool flat, bool gouraud) {
  SrStage *st = sr_stage_create();
  *out = st;
  if (!st) return CV_STATUS_WARNING_MEMORY;
  CtStatus status = 0;
  CtData v;
  CvDataSetGenericPtr(&v, sr_state->poly_pool);
  status |= sr_stage_set_value(st, SR_VALUE_POLY_POOL, &v);
  CvDataSetGenericPtr(&v, sr_state->edge_pool);
  status |= sr_stage_set_value(st, SR_VALUE_EDGE_POOL, &v);
  // Passes the address of the pointer, because the buffer itself is allocated anew by
  // sr_frame_buffers_allocate.
  CvDataSetGenericPtr(&v, &sr_state->row_buffer);
  status |= sr_stage_set_value(st, SR_VALUE_ROW_BUFFER, &v);
  CvDataSetInt32(&v, 1);
  status |= sr_stage_set_value(st, SR_VALUE_RENDER_MODE, &v);
  CvDataSetNat32(&v, flat ? 0 : 1);
  status |= sr_stage_set_value(st, SR_VALUE_NORMALS, &v);
  status |= sr_stage_set_method(st, SR_METHOD_POLY_INIT, (CtFunction)sr_scan_poly_init);
  status |= sr_stage_set_method(st, SR_METHOD_EDGE_INSERT, (CtFunction)sr_scan_edge_insert);
  status |= sr_stage_set_method(st, SR_METHOD_ROW_UPDATE, (CtFunction)sr_scan_row_update);
  status |= sr_stage_set_method(st, SR_METHOD_FRAME_BEGIN,
                                flat ? (CtFunction)sr_flat_frame_begin : (CtFunction)sr_scan_frame_begin);
  status |= sr_stage_set_method(st, SR_METHOD_FRAME_END, (CtFunction)sr_scan_frame_end);
  status |= sr_stage_set_method(st, SR_METHOD_ROW_RENDER, (CtFunction)sr_scan_row_render);
  // Phong installs none of these: sr_span_phong binds the polygon and shades per pixel.
  if (flat) {
    status |= sr_stage_set_method(st, SR_METHOD_POLY_BIND, (CtFunction)sr_flat_bind);
    status |= sr_stage_set_method(st, SR_METHOD_POLY_DONE, (CtFunction)sr_flat_done_nat8);
    // Both directions share one method, since flat shades the preceding ring vertex whichever way
    // the edge runs.
    status |= sr_stage_set_method(st, SR_METHOD_EDGE_VERTICES, (CtFunction)sr_flat_accumulate);
    status |= sr_stage_set_method(st, SR_METHOD_EDGE_VERTICES_REVERSED, (CtFunction)sr_flat_accumulate);
  } else if (gouraud) {
    status |= sr_stage_set_method(st, SR_METHOD_POLY_BIND, (CtFunction)sr_gouraud_bind);
    status |= sr_stage_set_method(st, SR_METHOD_EDGE_VERTICES, (CtFunction)sr_gouraud_vertices);
    status |= sr_stage_set_method(st, SR_METHOD_EDGE_VERTICES_REVERSED,
                                  (CtFunction)sr_gouraud_vertices_reversed);
  }
  return status ? CV_STATUS_WARNING_MEMORY : 0;
}

CtStatus sr_scan_build(void) {
  SrState *s = sr_state;
  // All three stages draw on these two pools, whose record sizes make the casts to SrScanPoly and
  // SrScanEdge valid.
  s->poly_pool = CvFreeListCreate(SR_POOL_POLY, sizeof(SrScanPoly));
  s->edge_pool = CvFreeListCreate(SR_POOL_EDGE, sizeof(SrScanEdge));
  if (!s->poly_pool || !s->edge_pool) return CV_STATUS_WARNING_MEMORY;
  CtStatus status = 0;
  status |= sr_scan_stage(&s->flat, true, false);
  status |= sr_scan_stage(&s->gouraud, false, true);
  status |= sr_scan_stage(&s->phong, false, false);
  return status;
}

// Copes with a partial build by testing each pointer; clearing them makes a repeated call do
// nothing.
void sr_scan_destroy(void) {
  SrState *s = sr_state;
  if (s->flat) sr_stage_destroy(s->flat);
  if (s->gouraud) sr_stage_destroy(s->gouraud);
  if (s->phong) sr_stage_destroy(s->phong);
  s->flat = s->gouraud = s->phong = nullptr;
  if (s->poly_pool) CvFreeListDestroy(s->poly_pool);
  if (s->edge_pool) CvFreeListDestroy(s->edge_pool);
  s->poly_pool = s->edge_pool = nullptr;
}
