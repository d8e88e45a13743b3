/* sr_setup.cpp - lazy scan conversion. Primitives wait in the bucket of
 * the first image row their projected bounds touch (one row early, and
 * are released one row late, so that rounding of the bounds never loses a
 * row); a primitive is expanded, culled and clipped only when the frame
 * loop reaches that row; each visible polygon then waits in the bucket of
 * its own first row; and its edges are built in fixed point only when the
 * stage's row_update reaches that row. Memory stays proportional to what
 * crosses the current rows.
 *
 * Edge stepping is integer arithmetic with exact remainders over dy: an
 * edge covers the row centres strictly below its upper end down to and
 * including its lower end, so two polygons that share an edge never both
 * claim the same pixel row of it. */
#include <cmath>
#include <cstring>

#include "core/pg_services.h"
#include "core/mm_alloc.h"
#include "core/ss_interrupt.h"
#include "sr_link.h"
#include "sr_setup.h"
#include "core/ss_flist.h"
#include "core/ss_handle.h"
#include "core/xf_apply.h"
#include "core/xf_prim.h"

CtStatus sr_poll_interrupt(void) {
  SrState *s = sr_state;
  if (s->check_interrupt && s->check_interrupt()) *s->status_word |= CV_STATUS_INTERRUPTED;
  /* An interrupt a step of the frame answered (faceting during an
   * expansion, say) counts as well, whatever that step left in the word. */
  if (ss_interrupted_since(s->interrupt_mark)) *s->status_word |= CV_STATUS_INTERRUPTED;
  return (*s->status_word & CV_STATUS_INTERRUPTED) ? CV_STATUS_INTERRUPTED : 0;
}

/* The buckets are the set-up's own rings: a node holding prim (one the
 * frame draws) joins them without the checks a program's rings take. */
static void sr_bucket_add(CtPref *bucket, CtPrim prim) {
  CtPref node = CvGenericReferenceCreate(prim);
  if (node) *bucket = ss_gref_splice(*bucket, node);
}

static void sr_bucket_one(CtPrim prim, CtInt32 lowest_row, bool consume) {
  SrState *s = sr_state;
  CtData d;
  CtBounds b;
  if (pg_prim_get_property(prim, CV_PROP_PRIM_BOUNDS, &d) || !d.value.ptr) return;
  std::memcpy(&b, d.value.ptr, sizeof b);
  if (CvPrimitiveGetFlags(prim) & CV_PRIM_FLAG_TRANSFORM) {
    CtBounds t = b;
    /* The primitive holds its transform: the kernel's own bounds mapping
     * needs no look at the transform's record. */
    if (s->bounds_transform == (SrBoundsTransform)CvTransformBounds)
      xf_own_bounds(&t, &b, xf_prim_transform(prim));
    else
      s->bounds_transform(&t, &b, xf_prim_transform(prim));
    b = t;
  }
  CtInt32 rect[4];
  if (CvViewProjectBoundsToImage(&b, rect) == CV_CLIP_OUTSIDE) {
    if (consume) sr_link_destroy_if_temporary(prim);
    return;
  }
  CtInt32 wy0 = (CtInt32)s->window[2];
  CtInt32 start = rect[2] - wy0 - 1;
  if (start < lowest_row) start = lowest_row;
  if (start > s->rows) start = s->rows;
  CtInt32 release = rect[3] - wy0 + 1;
  if ((CtNat32)release >= (CtNat32)s->rows) release = s->rows - 1;
  sr_bucket_add(&s->prim_buckets[start], prim);
  sr_bucket_add(&s->release_buckets[release], prim);
  sr_link_reset_shaders(prim);
}

void sr_bucket_primitives(CtPref ring, CtInt32 lowest_row, bool consume) {
  if (!ring) return;
  if (consume) {
    while (ring) {
      CtPref node = nullptr;
      ring = ss_gref_take(ring, &node);
      CtPrim prim = (CtPrim)node->item;
      pg_ref_destroy_own(node);
      if (prim) sr_bucket_one(prim, lowest_row, true);
    }
    return;
  }
  CtPref r = ring->next;
  for (;;) {
    CtPrim prim = CvPrimitiveReferenceGetPrim(r);
    if (prim) sr_bucket_one(prim, lowest_row, false);
    if (r == ring) break;
    r = r->next;
  }
}

/* Adds the screen position, clipped ring and plane to a primitive's
 * contents when any of them is missing. */
static void sr_ensure_contents(CtPrim prim) {
  static CtProp need[3] = {CV_PROP_VERT_SCREEN, CV_PROP_POLY_VREFSCLIP, CV_PROP_POLY_PLANE};
  CtContents c = CvPrimitiveGetContents(prim);
  for (CtProp p : need)
    if (CvContentsFindOffset(c, p) < 0) {
      CtContents u = CvContentsUnion(c, 3, need);
      if (u) pg_set_contents(prim, u);
      return;
    }
}

static CtPoly sr_first_poly(CtPrim prim) {
  CtData d;
  if (pg_prim_get_property(prim, CV_PROP_PRIM_POLYS, &d) || !d.value.ptr) return nullptr;
  return *(CtPoly *)d.value.ptr;
}

static CtPoly sr_next_poly(CtPrim prim, CtPoly poly) {
  CtData d;
  if (pg_polygon_get_own(prim, poly, CV_PROP_POLY_NEXT, &d) || !d.value.ptr) return nullptr;
  return *(CtPoly *)d.value.ptr;
}

CtStatus sr_activate_row(CtInt32 row, CtPref *bucket, CtContents contents, CtNat32 flags) {
  SrState *s = sr_state;
  CtFloat xi = *s->xi, yi = *s->yi;
  CtStatus status = 0;
  while (*bucket) {
    CtPref node = nullptr;
    *bucket = ss_gref_take(*bucket, &node);
    CtPrim prim = (CtPrim)node->item;
    pg_ref_destroy_own(node);
    if (!prim) continue;
    CtNat32 f = flags;
    if (sr_link_texspace_is_uv(prim)) {
      if (s->stage->render_mode == 2) f |= 0x80;
      else if (s->stage->render_mode == 3) f |= 0x180;
    }
    CtPref expanded = sr_link_expand(prim, contents, f);
    if (expanded) {
      sr_bucket_primitives(expanded, row, true);
    } else {
      CtPrimType type = CvPrimitiveGetFlags(prim) & CV_PRIM_TYPE_MASK;
      if (type == CV_PRIM_TYPE_POLY || type == CV_PRIM_TYPE_MESH) {
        sr_ensure_contents(prim);
        if (sr_link_cull_and_clip(prim)) {
          CtInt32 lo, hi;
          CtPoly first = sr_first_poly(prim);
          if (type == CV_PRIM_TYPE_POLY) {
            if (first) sr_poly_setup(prim, first, &lo, &hi);
          } else {
            for (CtPoly p = first; p;) {
              sr_poly_setup(prim, p, &lo, &hi);
              p = sr_next_poly(prim, p);
              if (p == first) break;
            }
          }
        }
      }
    }
    if (sr_poll_interrupt()) {
      status = CV_STATUS_INTERRUPTED;
      break;
    }
  }
  *s->xi = xi, *s->yi = yi;
  return status;
}

static CtVref sr_clipped_ring(CtPrim prim, CtPoly poly) {
  CtData d;
  if (pg_polygon_get_own(prim, poly, CV_PROP_POLY_VREFSCLIP, &d) || !d.value.ptr) return nullptr;
  return *(CtVref *)d.value.ptr;
}

static const CtHPoint *sr_screen(CtVert v, CtInt32 offset) {
  return (const CtHPoint *)((const unsigned char *)v + offset);
}

CtInt32 sr_poly_setup(CtPrim prim, CtPoly poly, CtInt32 *lowest, CtInt32 *highest) {
  SrState *s = sr_state;
  CtVref ring = sr_clipped_ring(prim, poly);
  if (!ring) return 0;
  CtInt32 off = CvContentsFindOffset(CvPrimitiveGetContents(prim), CV_PROP_VERT_SCREEN);
  if (off < 0) return 0;
  CtInt32 height = (CtInt32)s->resolution[1], width = (CtInt32)s->resolution[0];
  *lowest = height, *highest = 0;
  SrPoly *p = (SrPoly *)ss_flist_allocate_own(s->stage->poly_pool);
  if (!p) return 0;
  p->prev = p->next = nullptr;
  p->prim = prim, p->poly = poly, p->inside = 1, p->active = 0, p->live_edges = 0;

  CtData d;
  CtFloat plane[4] = {0, 0, 0, 0};
  if (!pg_polygon_get_own(prim, poly, CV_PROP_POLY_PLANE, &d) && d.value.ptr)
    std::memcpy(plane, d.value.ptr, sizeof plane);
  const CtDouble *m = s->matrices + 16; /* screen-to-world */
  for (int k = 0; k < 4; k++)
    p->plane[k] = (CtFloat)(plane[0] * m[4 * k] + plane[1] * m[4 * k + 1] + plane[2] * m[4 * k + 2] +
                            plane[3] * m[4 * k + 3]);
  if (std::fabs(p->plane[2]) < 0.00001f) {
    p->dzdx = p->dzdy = 0;
  } else {
    double gx = -(double)p->plane[0] / ((double)p->plane[2] * width);
    double gy = -(double)p->plane[1] / ((double)p->plane[2] * height);
    gx = gx < -1 ? -1 : gx > 1 ? 1 : gx;
    gy = gy < -1 ? -1 : gy > 1 ? 1 : gy;
    p->dzdx = (CtInt32)(gx * 2147483647.0);
    p->dzdy = (CtInt32)(gy * 2147483647.0);
  }
  s->stage->poly_init(p);

  CtInt32 wy0 = (CtInt32)s->window[2], wy1 = (CtInt32)s->window[3];
  CtVref r = ring->next;
  for (;;) {
    const CtHPoint *h = sr_screen(CvVertexReferenceGetVert(r), off);
    /* The row is worked out exactly as the edge set-up works out y, so
     * that no edge of the polygon starts in a row above the polygon's
     * bucket (an edge bucket behind the current row is never read). */
    double v = h->y * (1.0 / h->w);
    CtInt32 row;
    if (v <= s->clip_screen[2]) row = wy0;
    else if (v >= s->clip_screen[3]) row = wy1;
    else row = (CtInt32)((CtInt64)((double)height * v * 256.0) / 256);
    if (row < *lowest) *lowest = row;
    if (row > *highest) *highest = row;
    if (r == ring) break;
    r = r->next;
  }
  CtInt32 index = wy0 > *lowest ? 0 : *lowest - wy0;
  if (index > s->rows) index = s->rows;
  p->next = s->poly_buckets[index];
  s->poly_buckets[index] = p;
  return 1;
}

void sr_edge_free(SrEdge *e) {
  if (e->scratch) pg_vertex_destroy_own(e->poly->prim, e->scratch);
  e->scratch = nullptr;
  ss_flist_deallocate_own(sr_state->stage->edge_pool, e);
}

static CtInt32 sr_clamp(CtInt64 v, CtInt32 lo, CtInt32 hi) {
  return v < lo ? lo : v > hi ? hi : (CtInt32)v;
}

/* floor(a / b) and the remainder in [0, b) for b > 0. */
static void sr_floor_div(CtInt64 a, CtInt64 b, CtInt32 *q, CtInt32 *r) {
  CtInt64 f = a / b, m = a % b;
  if (m < 0) f -= 1, m += b;
  *q = (CtInt32)f, *r = (CtInt32)m;
}

void sr_edge_setup(SrPoly *P) {
  SrState *s = sr_state;
  SrStage *st = s->stage;
  CtPrim prim = P->prim;
  CtData d;
  CtInt32 n = 0;
  if (!pg_polygon_get_own(prim, P->poly, CV_PROP_POLY_NVERTS, &d) && d.value.ptr)
    std::memcpy(&n, d.value.ptr, sizeof n);
  CtVref ring = sr_clipped_ring(prim, P->poly);
  CtInt32 off = CvContentsFindOffset(CvPrimitiveGetContents(prim), CV_PROP_VERT_SCREEN);
  P->live_edges = 0;
  P->active = 0;
  if (!ring || off < 0) return;
  /* The clipped ring may hold more points than the polygon: count it. */
  CtInt32 count = 0;
  for (CtVref r = ring->next;; r = r->next) {
    count++;
    if (r == ring) break;
  }
  if (count > n) n = count;
  if (s->vertex_capacity < 2 * n) {
    mm_free(s->vertices);
    CtInt32 grow = 2 * n - s->vertex_capacity;
    s->vertex_capacity += (grow + 127) / 128 * 128;
    s->vertices = (CtInt32 *)mm_alloc((size_t)s->vertex_capacity * 3 * sizeof(CtInt32));
    if (!s->vertices) {
      s->vertex_capacity = 0;
      return;
    }
  }
  CtInt32 width = (CtInt32)s->resolution[0], height = (CtInt32)s->resolution[1];
  CtInt32 *pt = s->vertices;
  CtInt32 i = 0;
  for (CtVref r = ring->next;; r = r->next, i++) {
    const CtHPoint *h = sr_screen(CvVertexReferenceGetVert(r), off);
    double f = 1.0 / h->w;
    double z = h->z * f;
    z = z < 0 ? 0 : z > 1 ? 1 : z;
    pt[3 * i + 0] = sr_clamp((CtInt64)((double)width * (h->x * f) * 256.0), s->clamp_xmin, s->clamp_xmax);
    pt[3 * i + 1] = sr_clamp((CtInt64)((double)height * (h->y * f) * 256.0), s->clamp_ymin, s->clamp_ymax);
    pt[3 * i + 2] = (CtInt32)(z * 2147483647.0);
    if (r == ring) break;
  }
  st->poly_bind(P);
  CtInt32 edges = count;
  CtVref prev_ref = ring; /* the last vertex precedes the first */
  CtInt32 ip = count - 1;
  i = 0;
  for (CtVref r = ring->next;; prev_ref = r, r = r->next, ip = i, i++) {
    const CtInt32 *a = pt + 3 * ip, *b = pt + 3 * i;
    CtVert va = CvVertexReferenceGetVert(prev_ref), vb = CvVertexReferenceGetVert(r);
    bool drop = false;
    if (st->drop_flat_edges && (-128 - a[1]) / 256 == (-128 - b[1]) / 256) drop = true;
    else if (a[0] == b[0] && a[1] == b[1]) drop = true;
    SrEdge *e = drop ? nullptr : (SrEdge *)ss_flist_allocate_own(st->edge_pool);
    if (!e) {
      edges--;
    } else {
      std::memset(e, 0, sizeof *e);
      e->poly = P;
      bool prev_is_start = a[1] < b[1] || (a[1] == b[1] && a[0] < b[0]);
      const CtInt32 *ps = prev_is_start ? a : b, *pe = prev_is_start ? b : a;
      if (prev_is_start) {
        st->edge_vertices(e, va, vb);
        e->v0 = va, e->v1 = vb;
      } else {
        st->edge_vertices_reversed(e, va, vb);
        e->v0 = vb, e->v1 = va;
      }
      e->x0 = ps[0], e->y0 = ps[1], e->z0 = ps[2];
      e->x1 = pe[0], e->y1 = pe[1], e->z1 = pe[2];
      e->dw = sr_screen(e->v1, off)->w - sr_screen(e->v0, off)->w;
      CtInt32 dx = e->x1 - e->x0, dy = e->y1 - e->y0, dz = e->z1 - e->z0;
      e->adx = dx < 0 ? -dx : dx;
      e->dy = dy;
      CtInt32 q = 0, rem = 0;
      if (dy != 0) {
        sr_floor_div((CtInt64)256 * dx, dy, &e->xstep, &e->xstep_rem);
        double dq = (double)dz / (double)dy;
        e->zstep = std::fabs(dq) > 8388608.0 ? 8388608 : (CtInt32)(dq * 256.0);
        e->dxdy = (CtFloat)dx / (CtFloat)dy;
        e->inv_dy = 1.0f / (CtFloat)dy;
        sr_floor_div(dx, dy, &q, &rem);
      } else {
        e->xstep = 0x800000, e->xstep_rem = 0, e->zstep = 0;
        e->dxdy = 1e20f;
        e->inv_dy = dx ? 1.0f / (CtFloat)dx : 0.0f;
      }
      CtInt32 row = e->y0 / 256;
      const CtInt32 deltas[3] = {dx, dy, dz};
      st->edge_start(e, &row, deltas, q, rem);
      e->scratch = pg_vertex_create_own(prim);
      st->edge_insert(P, row - (CtInt32)s->window[2], e);
    }
    if (r == ring) break;
  }
  P->live_edges = edges;
  P->active = 0;
  if (edges > 0) st->poly_done(P);
}

CtStatus sr_frame_buffers_allocate(void) {
  SrState *s = sr_state;
  CtInt32 width = (CtInt32)s->resolution[0], height = (CtInt32)s->resolution[1];
  CtInt32 x0 = (CtInt32)s->window[0], y0 = (CtInt32)s->window[2];
  s->row_buffer = mm_alloc((size_t)width * s->pixel_size);
  s->bucket_count = height + 1;
  s->prim_buckets = (CtPref *)mm_alloc((size_t)s->bucket_count * sizeof(CtPref));
  s->release_buckets = (CtPref *)mm_alloc((size_t)s->bucket_count * sizeof(CtPref));
  s->poly_buckets = (SrPoly **)mm_alloc((size_t)s->bucket_count * sizeof(SrPoly *));
  if (!s->row_buffer || !s->prim_buckets || !s->release_buckets || !s->poly_buckets) {
    mm_free(s->row_buffer), mm_free(s->prim_buckets), mm_free(s->release_buckets),
        mm_free(s->poly_buckets);
    s->row_buffer = nullptr, s->prim_buckets = s->release_buckets = nullptr;
    s->poly_buckets = nullptr;
    return CV_STATUS_WARNING_MEMORY;
  }
  std::memset(s->row_buffer, 0, (size_t)width * s->pixel_size);
  for (CtInt32 i = 0; i < s->bucket_count; i++)
    s->prim_buckets[i] = s->release_buckets[i] = nullptr, s->poly_buckets[i] = nullptr;
  s->clamp_xmin = x0 * 256 + 1;
  s->clamp_xmax = (s->columns + x0) * 256 - 1;
  s->clamp_ymin = y0 * 256 + 1;
  s->clamp_ymax = (s->rows + y0) * 256 - 1;
  return 0;
}

void sr_frame_buffers_free(void) {
  SrState *s = sr_state;
  if (!s->poly_buckets) return;
  for (CtInt32 i = 0; i < s->bucket_count; i++) {
    while (SrPoly *p = s->poly_buckets[i]) {
      s->poly_buckets[i] = p->next;
      s->stage->poly_free(p);
      ss_flist_deallocate_own(s->stage->poly_pool, p);
    }
    pg_ref_release_own(s->release_buckets[i]);
    pg_ref_destroy_own(s->prim_buckets[i]);
  }
  mm_free(s->prim_buckets), mm_free(s->release_buckets), mm_free(s->poly_buckets);
  mm_free(s->row_buffer);
  s->prim_buckets = s->release_buckets = nullptr;
  s->poly_buckets = nullptr;
  s->row_buffer = nullptr;
}
