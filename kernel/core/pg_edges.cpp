/* pg_edges.cpp - building the shared edges of a primitive's polygons.
 *
 * Each polygon's reference ring is walked once. An edge between two
 * vertices is made once, registered at its start vertex, and found again
 * when a second polygon runs it (forwards: slot 0, backwards: slot 1).
 * Once both slots are filled it is classed internal, or bridging when the
 * same polygon fills both (the seam that joins a hole to its outline), and
 * leaves the table; what is left at the end is boundary.
 *
 * The adjacency table of a vertex (three edge slots and an overflow chain)
 * is a record from the module's edge-table pool; the vertex's screen field
 * holds the pointer to it while edges are built, since a pointer-wide
 * table does not fit four 32-bit words on a 64-bit build. */
#include "pg_internal.h"
#include "ss_flist.h"

typedef struct PgEdgeNode { /* overflow: one more edge of a vertex */
  struct PgEdgeNode *next;
  CtEdge edge;
} PgEdgeNode;

typedef struct PgVertTable {
  CtEdge slot[3];
  PgEdgeNode *overflow;
  struct PgVertTable *all; /* every table of this build, in creation order */
} PgVertTable;

static PgVertTable *pg_tables_first, *pg_tables_last;

CtStatus pg_edges_init(void) {
  pg_state->edge_table_pool = CvFreeListCreate(PG_POOL_EDGE_TABLE, sizeof(PgVertTable));
  return pg_state->edge_table_pool ? 0 : CV_STATUS_WARNING_MEMORY;
}

void pg_edges_term(void) {
  CvFreeListDestroy(pg_state->edge_table_pool);
  pg_state->edge_table_pool = nullptr;
  pg_tables_first = pg_tables_last = nullptr;
}

/* ---- field access through the cached offsets ---- */

static inline PgOffsets *O(void) { return &pg_state->off; }
static inline CtVert pg_ref_vert(CtVref r) { return (CtVert)r->item; }
static inline CtVref e_vref(CtEdge e) { return (CtVref)pg_get_ptr_at(e, O()->edge_vrefs); }
static inline CtNat32 e_flags(CtEdge e) {
  CtNat32 f;
  memcpy(&f, (unsigned char *)e + O()->edge_flags, 4);
  return f;
}
static inline void e_set_flags(CtEdge e, CtNat32 f) {
  memcpy((unsigned char *)e + O()->edge_flags, &f, 4);
}
static inline CtPoly e_poly(CtEdge e, int s) {
  return (CtPoly)pg_get_ptr_at(e, O()->edge_polys + s * (CtInt32)sizeof(void *));
}
static inline void e_set_poly(CtEdge e, int s, CtPoly p) {
  pg_set_ptr_at(e, O()->edge_polys + s * (CtInt32)sizeof(void *), p);
}
static inline CtEdge e_link(CtEdge e, int s) {
  return (CtEdge)pg_get_ptr_at(e, O()->edge_edges + s * (CtInt32)sizeof(void *));
}
static inline void e_set_link(CtEdge e, int s, CtEdge x) {
  pg_set_ptr_at(e, O()->edge_edges + s * (CtInt32)sizeof(void *), x);
}
static inline PgVertTable *v_table(CtVert v) {
  return (PgVertTable *)pg_get_ptr_at(v, O()->vert_screen);
}
static inline void v_set_table(CtVert v, PgVertTable *t) { pg_set_ptr_at(v, O()->vert_screen, t); }

/* A reference whose vertex names an equal vertex is re-pointed to it. */
static inline void pg_convert(CtVref r) {
  if (O()->vert_convert < 0 || !r->item) return;
  CtVert target = (CtVert)pg_get_ptr_at(r->item, O()->vert_convert);
  if (target) r->item = target;
}

/* ---- the adjacency tables ---- */

static PgVertTable *pg_table_of(CtVert v, bool make) {
  PgVertTable *t = v_table(v);
  if (t || !make) return t;
  t = (PgVertTable *)ss_flist_allocate_own(pg_state->edge_table_pool);
  if (!t) return nullptr;
  memset(t, 0, sizeof *t);
  if (pg_tables_last)
    pg_tables_last->all = t;
  else
    pg_tables_first = t;
  pg_tables_last = t;
  v_set_table(v, t);
  return t;
}

static bool pg_table_add(CtVert v, CtEdge e) {
  PgVertTable *t = pg_table_of(v, true);
  if (!t) return false;
  for (int k = 0; k < 3; k++)
    if (!t->slot[k]) {
      t->slot[k] = e;
      return true;
    }
  PgEdgeNode *n = (PgEdgeNode *)ss_flist_allocate_own(pg_state->edge_table_pool);
  if (!n) return false;
  n->edge = e;
  n->next = t->overflow;
  t->overflow = n;
  return true;
}

static void pg_table_remove(CtVert v, CtEdge e) {
  PgVertTable *t = pg_table_of(v, false);
  if (!t) return;
  for (int k = 0; k < 3; k++)
    if (t->slot[k] == e) {
      for (int j = k; j < 2; j++) t->slot[j] = t->slot[j + 1];
      t->slot[2] = nullptr;
      if (t->overflow) {
        PgEdgeNode *n = t->overflow;
        t->slot[2] = n->edge;
        t->overflow = n->next;
        ss_flist_deallocate_own(pg_state->edge_table_pool, n);
      }
      return;
    }
  for (PgEdgeNode **p = &t->overflow; *p; p = &(*p)->next)
    if ((*p)->edge == e) {
      PgEdgeNode *n = *p;
      *p = n->next;
      ss_flist_deallocate_own(pg_state->edge_table_pool, n);
      return;
    }
}

/* Does edge e run from vertex a to vertex b? */
static bool pg_edge_runs(CtEdge e, CtVert a, CtVert b) {
  CtVref s = e_vref(e);
  if (!s) return false;
  pg_convert(s);
  pg_convert(s->next);
  return pg_ref_vert(s) == a && pg_ref_vert(s->next) == b;
}

static CtEdge pg_table_find(CtVert from, CtVert to, int slot, CtPoly P) {
  PgVertTable *t = pg_table_of(from, false);
  if (!t) return nullptr;
  bool polys = O()->edge_polys >= 0;
  for (int k = 0; k < 3; k++) {
    CtEdge e = t->slot[k];
    if (e && (!polys || !e_poly(e, slot) || e_poly(e, slot) == P) && pg_edge_runs(e, from, to))
      return e;
  }
  for (PgEdgeNode *n = t->overflow; n; n = n->next) {
    CtEdge e = n->edge;
    if ((!polys || !e_poly(e, slot) || e_poly(e, slot) == P) && pg_edge_runs(e, from, to)) return e;
  }
  return nullptr;
}

/* ---- finishing ---- */

static void pg_finish_edge(CtEdge e) {
  if (e_flags(e) == 0) e_set_flags(e, CV_EDGE_FLAG_BOUNDARY);
  CtInt32 no = O()->edge_next;
  if (!pg_state->finished_last) {
    pg_state->finished_first = pg_state->finished_last = e;
    pg_set_ptr_at(e, no, e);
    return;
  }
  pg_set_ptr_at(e, no, pg_get_ptr_at(pg_state->finished_last, no));
  pg_set_ptr_at(pg_state->finished_last, no, e);
  pg_state->finished_last = e;
}

/* Does the pair (a, b) occur as b then a in P's ring? */
static bool pg_ring_has_reverse(CtVref ring, CtVert a, CtVert b) {
  CtVref r = ring;
  do {
    if (pg_ref_vert(r) == b && pg_ref_vert(r->next) == a) return true;
    r = r->next;
  } while (r != ring);
  return false;
}

static void pg_attach(CtEdge e, int s, CtPoly P, CtVref ring) {
  CtVert start = pg_ref_vert(e_vref(e));
  if (O()->edge_polys >= 0) {
    e_set_poly(e, s, P);
    CtPoly p0 = e_poly(e, 0), p1 = e_poly(e, 1);
    if (!p0 || !p1) return;
    e_set_flags(e, e_flags(e) | (p0 == p1 ? CV_EDGE_FLAG_BRIDGING : CV_EDGE_FLAG_INTERNAL));
    pg_table_remove(start, e);
    pg_finish_edge(e);
    return;
  }
  pg_table_remove(start, e);
  CtVert end = pg_ref_vert(e_vref(e)->next);
  bool bridge = ring && pg_ring_has_reverse(ring, start, end);
  e_set_flags(e, e_flags(e) | (bridge ? CV_EDGE_FLAG_BRIDGING : CV_EDGE_FLAG_INTERNAL));
  pg_finish_edge(e);
}

/* Insert e (in slot s of P) after the previous edge of P's ring. */
static void pg_link_into_poly(CtEdge e, int s, CtEdge *first, CtEdge *prev, int *prev_slot) {
  if (O()->edge_edges >= 0) {
    if (*prev) {
      e_set_link(e, s, e_link(*prev, *prev_slot));
      e_set_link(*prev, *prev_slot, e);
    } else {
      e_set_link(e, s, e); /* an edge met again may hold an old link */
    }
  }
  if (!*first) *first = e;
  *prev = e;
  *prev_slot = s;
}

static CtStatus pg_polygon_edges(CtPrim prim, CtPoly P) {
  CtVref ring = (CtVref)pg_get_ptr_at(P, O()->poly_vrefs);
  if (!ring) return 0;
  CtEdge first = nullptr, prev = nullptr;
  int prev_slot = 0;
  CtVref r = ring->next; /* the first reference */
  for (;;) {
    CtVref n = r->next;
    pg_convert(r);
    pg_convert(n);
    CtVert a = pg_ref_vert(r), b = pg_ref_vert(n);
    int slot = 0;
    CtEdge e = pg_table_find(a, b, 0, P);
    if (e) {
      pg_attach(e, 0, P, ring);
    } else if ((e = pg_table_find(b, a, 1, P))) {
      slot = 1;
      pg_attach(e, 1, P, ring);
    } else {
      e = CvEdgeCreate(prim);
      if (!e) return CV_STATUS_WARNING_MEMORY;
      pg_set_ptr_at(e, O()->edge_vrefs, r);
      if (O()->edge_polys >= 0) {
        e_set_poly(e, 0, P);
        e_set_poly(e, 1, nullptr);
      }
      if (!pg_table_add(a, e)) {
        pg_finish_edge(e);
        return CV_STATUS_WARNING_MEMORY;
      }
    }
    pg_link_into_poly(e, slot, &first, &prev, &prev_slot);
    if (r == ring) break;
    r = n;
  }
  if (O()->poly_edges >= 0) pg_set_ptr_at(P, O()->poly_edges, first);
  return 0;
}

static CtStatus pg_line_edges(CtPrim prim, CtPoly P) {
  CtVref ring = (CtVref)pg_get_ptr_at(P, O()->poly_vrefs);
  if (!ring) return 0;
  CtEdge first = nullptr, prev = nullptr;
  int prev_slot = 0;
  bool open = (prim->flags & CV_PRIM_FLAG_OPEN) != 0;
  CtVref r = ring->next;
  for (;;) {
    if (r == ring && open) break; /* no closing edge */
    if (r == ring && r->next == r) break; /* a single point */
    CtEdge e = CvEdgeCreate(prim);
    if (!e) return CV_STATUS_WARNING_MEMORY;
    pg_set_ptr_at(e, O()->edge_vrefs, r);
    if (O()->edge_polys >= 0) e_set_poly(e, 0, P);
    pg_finish_edge(e);
    pg_link_into_poly(e, 0, &first, &prev, &prev_slot);
    if (r == ring) break;
    r = r->next;
  }
  if (O()->poly_edges >= 0) pg_set_ptr_at(P, O()->poly_edges, first);
  return 0;
}

static CtStatus pg_clear_table(CtPrim, void *vert, void *) {
  v_set_table((CtVert)vert, nullptr);
  return 0;
}

static CtStatus pg_prepare(CtPrim prim) {
  if (pg_offset(prim, CV_PROP_VERT_SCREEN) < 0) {
    CtProp screen = CV_PROP_VERT_SCREEN;
    CtContents c = CvContentsUnion(prim->contents, 1, &screen);
    if (!c) return CV_STATUS_WARNING_MEMORY;
    CtStatus s = pg_set_contents(prim, c);
    if (s) return s;
  }
  pg_cache_offsets(prim);
  pg_tables_first = pg_tables_last = nullptr;
  pg_ring_walk(prim, 3, pg_clear_table, nullptr);
  return 0;
}

static void pg_finish(CtPrim prim) {
  for (PgVertTable *t = pg_tables_first; t;) {
    PgVertTable *next = t->all;
    for (int k = 0; k < 3; k++)
      if (t->slot[k]) pg_finish_edge(t->slot[k]);
    /* The overflow chain holds the newest edge first; finish the oldest first. */
    CtEdge stack[64];
    int depth = 0;
    for (PgEdgeNode *n = t->overflow; n;) {
      PgEdgeNode *after = n->next;
      if (depth < 64)
        stack[depth++] = n->edge;
      else
        pg_finish_edge(n->edge);
      ss_flist_deallocate_own(pg_state->edge_table_pool, n);
      n = after;
    }
    while (depth) pg_finish_edge(stack[--depth]);
    ss_flist_deallocate_own(pg_state->edge_table_pool, t);
    t = next;
  }
  pg_tables_first = pg_tables_last = nullptr;
  pg_ring_walk(prim, 3, pg_clear_table, nullptr);
  CvFreeListPurge(pg_state->edge_table_pool);
}

typedef CtStatus (*PgPolyEdgeFunc)(CtPrim, CtPoly);

static CtStatus pg_each_poly(CtPrim prim, void *poly, void *context) {
  return ((PgPolyEdgeFunc)context)(prim, (CtPoly)poly);
}

/* Runs fn on the first polygon only, or on every polygon of the ring. */
static CtStatus pg_polys_do(CtPrim prim, bool all, PgPolyEdgeFunc fn) {
  void *head = pg_get_ptr(prim, prim->data, CV_PROP_PRIM_POLYS);
  if (!head) return 0;
  if (!all) return fn(prim, (CtPoly)head);
  return pg_ring_walk(prim, 1, pg_each_poly, (void *)fn);
}

CtEdge pg_build_edges(CtPrim prim) {
  CtPrimType t = prim->flags & CV_PRIM_TYPE_MASK;
  bool lines = t == CV_PRIM_TYPE_POLY_LINE || t == CV_PRIM_TYPE_POLY_LINE_SET;
  if (t < CV_PRIM_TYPE_POLY || t > CV_PRIM_TYPE_POLY_LINE_SET) return nullptr;
  /* Without polygons there is nothing to build, and no reason to widen the
   * contents by the screen field (a primitive just created keeps its own). */
  if (!pg_get_ptr(prim, prim->data, CV_PROP_PRIM_POLYS)) return nullptr;
  if (pg_prepare(prim)) return nullptr;
  pg_state->finished_first = pg_state->finished_last = nullptr;
  pg_state->build_flags = prim->flags;
  bool all = t == CV_PRIM_TYPE_MESH || t == CV_PRIM_TYPE_MESH_WITH_HOLES ||
             t == CV_PRIM_TYPE_POLY_LINE_SET;
  pg_polys_do(prim, all, lines ? pg_line_edges : pg_polygon_edges);
  pg_finish(prim);
  CtEdge first = pg_state->finished_first;
  pg_state->finished_first = pg_state->finished_last = nullptr;
  return first;
}

static CtStatus pg_register_edge(CtPrim, void *edge, void *) {
  CtVref s = e_vref((CtEdge)edge);
  e_set_poly((CtEdge)edge, 0, nullptr);
  e_set_poly((CtEdge)edge, 1, nullptr);
  if (s) pg_table_add(pg_ref_vert(s), (CtEdge)edge);
  return 0;
}

CtStatus pg_relink_edges(CtPrim prim) {
  CtInt32 oe = pg_offset(prim, CV_PROP_PRIM_EDGES);
  if (oe < 0) return 0;
  CtEdge first = (CtEdge)pg_get_ptr_at(prim->data, oe);
  if (!first || pg_offset(prim, CV_PROP_EDGE_POLYS) < 0) return 0;
  pg_cache_offsets(prim);
  if (e_poly(first, 0) || e_poly(first, 1)) return 0;
  CtPrimType t = prim->flags & CV_PRIM_TYPE_MASK;
  if (t < CV_PRIM_TYPE_POLY || t > CV_PRIM_TYPE_MESH_WITH_HOLES) return 0;
  if (pg_prepare(prim)) return CV_STATUS_WARNING_MEMORY;
  pg_state->finished_first = pg_state->finished_last = nullptr;
  /* Existing edges: flags are recomputed from the polygons found. */
  pg_ring_walk(prim, 2, pg_register_edge, nullptr);
  for (PgVertTable *tb = pg_tables_first; tb; tb = tb->all) {
    for (int k = 0; k < 3; k++)
      if (tb->slot[k]) e_set_flags(tb->slot[k], e_flags(tb->slot[k]) & ~(CV_EDGE_FLAG_BOUNDARY |
                                                 CV_EDGE_FLAG_INTERNAL | CV_EDGE_FLAG_BRIDGING));
    for (PgEdgeNode *n = tb->overflow; n; n = n->next)
      e_set_flags(n->edge, e_flags(n->edge) & ~(CV_EDGE_FLAG_BOUNDARY | CV_EDGE_FLAG_INTERNAL |
                                                CV_EDGE_FLAG_BRIDGING));
  }
  pg_polys_do(prim, true, pg_polygon_edges);
  pg_finish(prim);
  pg_set_ptr(prim, prim->data, CV_PROP_PRIM_EDGES, pg_state->finished_first);
  pg_state->finished_first = pg_state->finished_last = nullptr;
  return 0;
}
