/* pg_ring.cpp - walking a primitive's polygon, edge and vertex rings, and
 * the counts and bounds derived from them.
 *
 * A ring is closed through the entity's next property; a walk reads the
 * next link before it calls its function, so the function may destroy the
 * block. A walk also stops at a null link or a block that points at
 * itself, which a ring still being built may hold. */
#include <math.h>

#include "pg_internal.h"

static const CtProp pg_ring_prop[PG_NENTITIES] = {0, CV_PROP_PRIM_POLYS, CV_PROP_PRIM_EDGES,
                                                  CV_PROP_PRIM_VERTS};
static const CtProp pg_next_prop[PG_NENTITIES] = {0, CV_PROP_POLY_NEXT, CV_PROP_EDGE_NEXT,
                                                  CV_PROP_VERT_NEXT};

CtStatus pg_ring_walk(CtPrim prim, int e, PgBlockFunc fn, void *context) {
  void *head = pg_get_ptr(prim, prim->data, pg_ring_prop[e]);
  if (!head) return 0;
  CtInt32 no = pg_offset(prim, pg_next_prop[e]);
  if (no < 0) return fn(prim, head, context);
  CtStatus s = 0;
  void *x = head;
  for (;;) {
    void *next = pg_get_ptr_at(x, no);
    s |= fn(prim, x, context);
    if (!next || next == head || next == x) break;
    x = next;
  }
  return s;
}

CtNat32 pg_ring_count(CtPrim prim, int e) {
  void *head = pg_get_ptr(prim, prim->data, pg_ring_prop[e]);
  if (!head) return 0;
  CtInt32 no = pg_offset(prim, pg_next_prop[e]);
  if (no < 0) return 1;
  CtNat32 n = 0;
  void *x = head;
  for (;;) {
    n++;
    void *next = pg_get_ptr_at(x, no);
    if (!next || next == head || next == x) break;
    x = next;
  }
  return n;
}

CtNat32 pg_vref_count(CtVref ring) {
  if (!ring) return 0;
  CtNat32 n = 1;
  for (CtVref r = ring->next; r != ring; r = r->next) n++;
  return n;
}

static CtStatus pg_add_poly_verts(CtPrim prim, void *poly, void *context) {
  *(CtNat32 *)context += pg_vref_count((CtVref)pg_get_ptr(prim, poly, CV_PROP_POLY_VREFS));
  return 0;
}

CtNat32 pg_total_poly_verts(CtPrim prim) {
  CtNat32 n = 0;
  pg_ring_walk(prim, 1, pg_add_poly_verts, &n);
  return n;
}

typedef struct PgBoundsWalk {
  CtFloat b[6];
  bool any; /* a finite vertex has been seen */
} PgBoundsWalk;

/* A vertex with a NaN or infinite coordinate is left out: it makes no
 * segment, triangle or face that is drawn, and a comparison with NaN
 * would leave the bounds as they were. */
static CtStatus pg_widen_bounds(CtPrim prim, void *vert, void *context) {
  PgBoundsWalk *walk = (PgBoundsWalk *)context;
  CtFloat w[3];
  memcpy(w, (unsigned char *)vert + pg_offset(prim, CV_PROP_VERT_WORLD), sizeof w);
  if (!isfinite(w[0]) || !isfinite(w[1]) || !isfinite(w[2])) return 0;
  CtFloat *b = walk->b;
  if (!walk->any) {
    b[0] = b[1] = w[0], b[2] = b[3] = w[1], b[4] = b[5] = w[2];
    walk->any = true;
    return 0;
  }
  for (int k = 0; k < 3; k++) {
    if (w[k] < b[2 * k]) b[2 * k] = w[k];
    if (w[k] > b[2 * k + 1]) b[2 * k + 1] = w[k];
  }
  return 0;
}

/* Bounds of the finite world positions; out stays as it was without
 * any. */
void pg_vertex_bounds(CtPrim prim, CtFloat out[6]) {
  if (pg_offset(prim, CV_PROP_VERT_WORLD) < 0) return;
  PgBoundsWalk walk = {{0, 0, 0, 0, 0, 0}, false};
  pg_ring_walk(prim, 3, pg_widen_bounds, &walk);
  if (walk.any) memcpy(out, walk.b, sizeof walk.b);
}

void pg_bounds_empty(CtFloat box[6]) {
  for (int a = 0; a < 3; a++) box[2 * a] = INFINITY, box[2 * a + 1] = -INFINITY;
}

void pg_bounds_include(CtFloat box[6], const CtFloat w[6]) {
  for (int a = 0; a < 3; a++) {
    box[2 * a] = fminf(box[2 * a], w[2 * a]);
    box[2 * a + 1] = fmaxf(box[2 * a + 1], w[2 * a + 1]);
  }
}

void pg_bounds_close(CtFloat box[6]) {
  for (int a = 0; a < 3; a++)
    if (!(box[2 * a] <= box[2 * a + 1])) box[2 * a] = box[2 * a + 1] = 0;
}

void pg_cache_offsets(CtPrim prim) {
  PgOffsets *o = &pg_state->off;
  if (o->contents == prim->contents) return;
  o->contents = prim->contents;
  o->poly_next = pg_offset(prim, CV_PROP_POLY_NEXT);
  o->poly_vrefs = pg_offset(prim, CV_PROP_POLY_VREFS);
  o->poly_edges = pg_offset(prim, CV_PROP_POLY_EDGES);
  o->poly_prim = pg_offset(prim, CV_PROP_POLY_PRIM);
  o->edge_next = pg_offset(prim, CV_PROP_EDGE_NEXT);
  o->edge_flags = pg_offset(prim, CV_PROP_EDGE_FLAGS);
  o->edge_vrefs = pg_offset(prim, CV_PROP_EDGE_VREFS);
  o->edge_polys = pg_offset(prim, CV_PROP_EDGE_POLYS);
  o->edge_edges = pg_offset(prim, CV_PROP_EDGE_EDGES);
  o->vert_next = pg_offset(prim, CV_PROP_VERT_NEXT);
  o->vert_world = pg_offset(prim, CV_PROP_VERT_WORLD);
  o->vert_screen = pg_offset(prim, CV_PROP_VERT_SCREEN);
  o->vert_convert = pg_offset(prim, CV_PROP_VERT_CONVERT);
  o->prim_polys = pg_offset(prim, CV_PROP_PRIM_POLYS);
  o->prim_verts = pg_offset(prim, CV_PROP_PRIM_VERTS);
  o->prim_edges = pg_offset(prim, CV_PROP_PRIM_EDGES);
}
