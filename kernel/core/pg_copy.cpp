/* pg_copy.cpp - deep copy of a primitive into the same or another
 * contents, with its correspondence table.
 *
 * While the copy is made, each source polygon, edge and vertex has its own
 * next-link replaced by a pointer to its copy (the saved links are kept in
 * arrays), so that every cross-reference - reference to vertex, edge to
 * polygon, edge to edge - is translated in constant time. The links are
 * written back at the end, and also when the copy fails part-way: a failed
 * copy restores every link it overwrote, destroys what it made and answers
 * null, leaving the source exactly as it was.
 *
 * The correspondence table holds (source, copy) pairs; it is filled in
 * creation order and sorted once, on the first lookup after an insert. */
#include <algorithm>

#include "mm_alloc.h"
#include "ss_handle.h"
#include "pg_internal.h"
#include "ss_flist.h"

typedef struct PgCorrPair {
  void *source;
  void *copy;
} PgCorrPair;

static struct {
  PgCorrPair *pairs;
  CtNat32 capacity, count;
  bool sorted;
} pg_corr;

/* Test seam: when positive, the block allocation that brings it to 0
 * fails, as if the heap were exhausted. */
CtInt32 pg_copy_fail_countdown = 0;

static bool pg_corr_make(CtNat32 capacity) {
  pg_corr_free();
  pg_corr.pairs = (PgCorrPair *)mm_alloc((capacity ? capacity : 1) * sizeof(PgCorrPair));
  if (!pg_corr.pairs) return false;
  pg_corr.capacity = capacity ? capacity : 1;
  pg_corr.count = 0;
  pg_corr.sorted = true;
  return true;
}

CtStatus pg_corr_insert(void *source, void *copy) {
  if (pg_corr.count >= pg_corr.capacity) return CV_STATUS_WARNING_MEMORY;
  pg_corr.pairs[pg_corr.count++] = {source, copy};
  pg_corr.sorted = false;
  return 0;
}

void *pg_corr_lookup(void *source) {
  if (!source || !pg_corr.count) return nullptr;
  if (!pg_corr.sorted) {
    std::sort(pg_corr.pairs, pg_corr.pairs + pg_corr.count,
              [](const PgCorrPair &a, const PgCorrPair &b) {
                return (uintptr_t)a.source < (uintptr_t)b.source;
              });
    pg_corr.sorted = true;
  }
  const PgCorrPair *end = pg_corr.pairs + pg_corr.count;
  const PgCorrPair *at = std::lower_bound(
      (const PgCorrPair *)pg_corr.pairs, end, source,
      [](const PgCorrPair &a, void *key) { return (uintptr_t)a.source < (uintptr_t)key; });
  return at != end && at->source == source ? at->copy : nullptr;
}

void pg_corr_free(void) {
  mm_free(pg_corr.pairs);
  pg_corr.pairs = nullptr;
  pg_corr.capacity = pg_corr.count = 0;
}

/* ---- one copy ---- */

static const CtProp pg_ring_prop[PG_NENTITIES] = {0, CV_PROP_PRIM_POLYS, CV_PROP_PRIM_EDGES,
                                                  CV_PROP_PRIM_VERTS};
static const CtProp pg_next_prop[PG_NENTITIES] = {0, CV_PROP_POLY_NEXT, CV_PROP_EDGE_NEXT,
                                                  CV_PROP_VERT_NEXT};

typedef struct PgCopyRing {
  void *head;     /* the source's first block */
  CtInt32 s_next; /* the source's next offset, -1 without */
  void **saved;   /* saved source links */
  CtNat32 capacity;
  CtNat32 forwarded; /* links overwritten so far */
  bool complete;     /* every source block was copied and forwarded */
} PgCopyRing;

/* The copy of source block x of ring e. */
static void *pg_fwd(PgCopyRing *ring, void *x) {
  if (!x) return nullptr;
  if (ring->complete && ring->s_next >= 0) return pg_get_ptr_at(x, ring->s_next);
  return pg_corr_lookup(x);
}

static void *pg_copy_block(CtPrim S, CtPrim R, int e, void *x) {
  if (pg_copy_fail_countdown > 0 && --pg_copy_fail_countdown == 0) return nullptr;
  PgLayout *rl = pg_layout(R, e), *sl = pg_layout(S, e);
  void *c = pg_state->zero_block;
  if (rl->pool) {
    if (!(c = ss_flist_allocate_own(rl->pool))) return nullptr;
    memset(c, 0, rl->block_size);
  }
  pg_block_copy(S, sl, x, R, rl, c, e);
  /* Links copied as bytes still name source blocks: clear them before
   * anything can follow them. */
  pg_set_ptr(R, c, pg_next_prop[e], nullptr);
  if (e == 1) {
    pg_set_ptr(R, c, CV_PROP_POLY_VREFS, nullptr);
    pg_set_ptr(R, c, CV_PROP_POLY_EDGES, nullptr); /* set again when edges are copied */
  }
  /* Properties the source lacks start as a fresh block would. */
  for (int i = 0; i < PG_NPROPS; i++)
    if (rl->offset[i] >= 0 && sl->offset[i] < 0)
      (void)pg_run_create(R, e, c, (CtNat32)(e + 1) << 8 | i);
  return c;
}

static CtStatus pg_copy_ring(CtPrim S, CtPrim R, int e, PgCopyRing *ring) {
  CtInt32 r_next = pg_offset(R, pg_next_prop[e]);
  void *first = nullptr, *last = nullptr;
  void *x = ring->head;
  CtStatus s = 0;
  while (x) {
    void *c = pg_copy_block(S, R, e, x);
    if (!c) {
      s = CV_STATUS_WARNING_MEMORY;
      break;
    }
    if (pg_corr_insert(x, c)) {
      pg_block_unmake(R, e, pg_layout(R, e), c);
      s = CV_STATUS_WARNING_MEMORY;
      break;
    }
    if (e == 1) {
      pg_block_reset(R, 1, c, CV_PROP_POLY_PREV);
      pg_block_reset(R, 1, c, CV_PROP_POLY_PRIM);
      pg_block_reset(R, 1, c, CV_PROP_POLY_VREFSCLIP);
    }
    if (!first) first = c;
    if (last && r_next >= 0) pg_set_ptr_at(last, r_next, c);
    last = c;
    pg_set_ptr(R, R->data, pg_ring_prop[e], first);
    if (ring->s_next < 0 || r_next < 0) break; /* a ring of one block */
    void *next = pg_get_ptr_at(x, ring->s_next);
    if (ring->forwarded >= ring->capacity) break;
    ring->saved[ring->forwarded++] = next;
    pg_set_ptr_at(x, ring->s_next, c);
    if (!next || next == ring->head || next == x) break;
    x = next;
  }
  if (r_next >= 0 && last) pg_set_ptr_at(last, r_next, first);
  ring->complete = s == 0 && ring->s_next >= 0 && r_next >= 0;
  return s;
}

/* Write back every link a ring copy overwrote. */
static void pg_restore_ring(PgCopyRing *ring) {
  void *x = ring->head;
  for (CtNat32 k = 0; k < ring->forwarded && x; k++) {
    pg_set_ptr_at(x, ring->s_next, ring->saved[k]);
    x = ring->saved[k];
  }
  ring->forwarded = 0;
  ring->complete = false;
}

/* The reference rings of the copied polygons. */
static CtStatus pg_copy_vrefs(CtPrim S, CtPrim R, PgCopyRing *polys, PgCopyRing *verts) {
  CtInt32 sv = pg_offset(S, CV_PROP_POLY_VREFS), rv = pg_offset(R, CV_PROP_POLY_VREFS);
  CtInt32 r_next = pg_offset(R, CV_PROP_POLY_NEXT);
  void *sp = polys->head;
  void *rp = pg_get_ptr(R, R->data, CV_PROP_PRIM_POLYS);
  CtNat32 k = 0;
  bool have_verts = pg_offset(R, CV_PROP_PRIM_VERTS) >= 0;
  while (sp && rp) {
    CtVref src = sv >= 0 ? (CtVref)pg_get_ptr_at(sp, sv) : nullptr;
    CtVref ring = nullptr;
    if (src) {
      CtVref r = src;
      do {
        r = r->next;
        /* A vertex ring, as the polygon's own: its nodes hold nothing. */
        CtVref c = ss_vertex_ref_create(have_verts ? pg_fwd(verts, r->item) : nullptr);
        if (!c || pg_corr_insert(r, c)) {
          if (c) ss_vertex_ref_destroy(c, nullptr);
          ss_vertex_ref_destroy(ring, nullptr);
          return CV_STATUS_WARNING_MEMORY;
        }
        ring = ss_gref_splice(ring, c);
      } while (r != src);
    }
    if (rv >= 0)
      pg_set_ptr_at(rp, rv, ring);
    else
      ss_vertex_ref_destroy(ring, nullptr);
    /* Next source polygon through the saved links, next copy through its own. */
    if (polys->s_next < 0 || k >= polys->forwarded) break;
    sp = polys->saved[k++];
    if (sp == polys->head) break;
    void *next = r_next >= 0 ? pg_get_ptr_at(rp, r_next) : nullptr;
    if (next == pg_get_ptr(R, R->data, CV_PROP_PRIM_POLYS)) break;
    rp = next;
  }
  return 0;
}

static void pg_copy_edge_links(CtPrim S, CtPrim R, PgCopyRing *edges, PgCopyRing *polys) {
  CtInt32 s_vr = pg_offset(S, CV_PROP_EDGE_VREFS), r_vr = pg_offset(R, CV_PROP_EDGE_VREFS);
  CtInt32 s_po = pg_offset(S, CV_PROP_EDGE_POLYS), r_po = pg_offset(R, CV_PROP_EDGE_POLYS);
  CtInt32 s_ed = pg_offset(S, CV_PROP_EDGE_EDGES), r_ed = pg_offset(R, CV_PROP_EDGE_EDGES);
  CtInt32 r_next = pg_offset(R, CV_PROP_EDGE_NEXT);
  bool single_poly = pg_offset(S, CV_PROP_POLY_NEXT) < 0;
  void *r_first_poly = pg_get_ptr(R, R->data, CV_PROP_PRIM_POLYS);
  const CtInt32 w = (CtInt32)sizeof(void *);
  void *se = edges->head;
  void *re = pg_get_ptr(R, R->data, CV_PROP_PRIM_EDGES);
  CtNat32 k = 0;
  while (se && re) {
    if (r_vr >= 0)
      pg_set_ptr_at(re, r_vr, s_vr >= 0 ? pg_corr_lookup(pg_get_ptr_at(se, s_vr)) : nullptr);
    for (int s = 0; s < 2; s++) {
      if (r_po >= 0) {
        void *p = s_po >= 0 ? pg_get_ptr_at(se, s_po + s * w) : nullptr;
        void *cp = !p ? nullptr : single_poly ? (s == 0 ? r_first_poly : nullptr) : pg_fwd(polys, p);
        pg_set_ptr_at(re, r_po + s * w, cp);
      }
      if (r_ed >= 0 && s_ed >= 0) pg_set_ptr_at(re, r_ed + s * w, pg_fwd(edges, pg_get_ptr_at(se, s_ed + s * w)));
    }
    if (edges->s_next < 0 || k >= edges->forwarded) break;
    se = edges->saved[k++];
    if (se == edges->head || r_next < 0) break;
    re = pg_get_ptr_at(re, r_next);
  }
  /* Each copied polygon's entry into its edge ring. */
  CtInt32 s_pe = pg_offset(S, CV_PROP_POLY_EDGES), r_pe = pg_offset(R, CV_PROP_POLY_EDGES);
  if (s_pe < 0 || r_pe < 0) return;
  CtInt32 rp_next = pg_offset(R, CV_PROP_POLY_NEXT);
  void *sp = polys->head, *rp = r_first_poly;
  k = 0;
  while (sp && rp) {
    pg_set_ptr_at(rp, r_pe, pg_fwd(edges, pg_get_ptr_at(sp, s_pe)));
    if (polys->s_next < 0 || k >= polys->forwarded || rp_next < 0) break;
    sp = polys->saved[k++];
    if (sp == polys->head) break;
    rp = pg_get_ptr_at(rp, rp_next);
  }
}

static CtStatus pg_reset_poly_derived(CtPrim prim, void *poly, void *) {
  pg_block_reset(prim, 1, poly, CV_PROP_POLY_NVERTS);
  pg_block_reset(prim, 1, poly, CV_PROP_POLY_PLANE);
  return 0;
}

/* The primitive's own block copied as pg_block_copy does, but for the
 * property `skip` (none when 0), which keeps what the create gave it. */
static void pg_copy_prim_block(CtPrim S, CtPrim R, CtProp skip) {
  if (!skip) {
    pg_block_copy(S, pg_layout(S, 0), S->data, R, pg_layout(R, 0), R->data, 0);
    return;
  }
  PgLayout *sl = pg_layout(S, 0), *rl = pg_layout(R, 0);
  const int skipped = pg_prop_index(skip);
  for (int i = 0; i < PG_NPROPS; i++) {
    if (i == skipped || sl->offset[i] < 0 || rl->offset[i] < 0) continue;
    PgPropDesc *d = &pg_state->registry->entity[0].desc[i];
    if (d->copy)
      (void)((CtPrimPropCopy)d->copy)(S, R);
    else
      memcpy((unsigned char *)R->data + rl->offset[i], (unsigned char *)S->data + sl->offset[i],
             d->size);
  }
}

static CtPrim pg_copy_made(CtPrim S, CtContents C, CtProp skip);

/* The copy's record and own block, as CvPrimitiveCreate makes them, but
 * the create callbacks run only for the properties the source cannot give
 * (those it lacks, and `skip`): the others are copied over at once, and a
 * link's create would hold its default only until the copy replaced it. */
static CtPrim pg_copy_prim_create(CtPrim S, CtContents T, CtProp skip) {
  CtPrim R = (CtPrim)ss_flist_allocate_own(pg_state->prim_pool);
  if (!R) return nullptr;
  R->contents = T;
  R->flags = S->flags & CV_PRIM_TYPE_MASK;
  PgLayout *rl = T->layout[0], *sl = pg_layout(S, 0);
  void *b = pg_state->zero_block;
  if (rl->pool) {
    if (!(b = ss_flist_allocate_own(rl->pool))) {
      ss_flist_deallocate_own(pg_state->prim_pool, R);
      return nullptr;
    }
    memset(b, 0, rl->block_size);
  }
  R->data = (unsigned char *)b;
  const int skipped = skip ? pg_prop_index(skip) : -1;
  for (CtNat32 k = 0; k < rl->nprops; k++) {
    const int i = rl->present[k];
    if (i != skipped && sl->offset[i] >= 0) continue;
    (void)pg_run_create(R, 0, b, (CtProp)(1u << 8 | (CtNat32)i));
  }
  return R;
}

CtPrim pg_copy_internal(CtPrim S, CtContents C) { return pg_copy_made(S, C, 0); }

CtPrim pg_copy_world(CtPrim S, CtContents C) { return pg_copy_made(S, C, CV_PROP_PRIM_TRANSFORM); }

static CtPrim pg_copy_made(CtPrim S, CtContents C, CtProp skip) {
  if (!S || !pg_state) return nullptr;
  CtContents T = C ? C : S->contents;
  CtPrim R = pg_copy_prim_create(S, T, skip);
  if (!R) return nullptr;

  PgCopyRing ring[PG_NENTITIES];
  memset(ring, 0, sizeof ring);
  CtNat32 total = 1;
  bool ok = true;
  for (int e = 1; e < PG_NENTITIES; e++) {
    if (pg_offset(R, pg_ring_prop[e]) < 0) continue;
    ring[e].head = pg_get_ptr(S, S->data, pg_ring_prop[e]);
    ring[e].s_next = pg_offset(S, pg_next_prop[e]);
    /* Sized from the rings themselves, so a stale count cannot overrun. */
    ring[e].capacity = pg_ring_count(S, e);
    total += ring[e].capacity;
    if (ring[e].capacity) {
      ring[e].saved = (void **)mm_alloc(ring[e].capacity * sizeof(void *));
      if (!ring[e].saved) ok = false;
    }
  }
  if (ring[1].capacity) total += pg_total_poly_verts(S);
  if (!ok || !pg_corr_make(total)) {
    for (int e = 1; e < PG_NENTITIES; e++) mm_free(ring[e].saved);
    pg_corr_free();
    R->flags &= CV_PRIM_TYPE_MASK;
    CvPrimitiveDestroy(R);
    return nullptr;
  }

  pg_copy_prim_block(S, R, skip);
  for (int e = 1; e < PG_NENTITIES; e++) pg_set_ptr(R, R->data, pg_ring_prop[e], nullptr);
  pg_set_ptr(R, R->data, CV_PROP_PRIM_NEXT, nullptr);
  R->flags = S->flags;

  CtStatus s = 0;
  if (ring[1].capacity) s = pg_copy_ring(S, R, 1, &ring[1]);
  if (!s && ring[2].capacity) s = pg_copy_ring(S, R, 2, &ring[2]);
  if (!s && ring[3].capacity) s = pg_copy_ring(S, R, 3, &ring[3]);
  if (!s && ring[1].capacity && pg_offset(R, CV_PROP_PRIM_POLYS) >= 0)
    s = pg_copy_vrefs(S, R, &ring[1], &ring[3]);
  if (!s && ring[2].capacity) pg_copy_edge_links(S, R, &ring[2], &ring[1]);

  /* Vertices first, then polygons, then edges. */
  pg_restore_ring(&ring[3]);
  pg_restore_ring(&ring[1]);
  pg_restore_ring(&ring[2]);
  for (int e = 1; e < PG_NENTITIES; e++) mm_free(ring[e].saved);

  if (s) {
    pg_corr_free();
    /* The copy shares nothing it may release: its procedural data stays the
     * source's, and no protection may stop its removal. */
    pg_set_ptr(R, R->data, CV_PROP_PRIM_PROCCLASS, nullptr);
    pg_set_ptr(R, R->data, CV_PROP_PRIM_PROCDATA, nullptr);
    R->flags &= CV_PRIM_TYPE_MASK;
    CvPrimitiveDestroy(R);
    return nullptr;
  }

  /* A copy into contents without edges has none, built or not. */
  if (!pg_get_ptr(R, R->data, CV_PROP_PRIM_EDGES)) R->flags &= ~CV_PRIM_FLAG_EDGES_BUILT;
  pg_block_reset(R, 0, R->data, CV_PROP_PRIM_NPOLYS);
  pg_block_reset(R, 0, R->data, CV_PROP_PRIM_NEDGES);
  pg_block_reset(R, 0, R->data, CV_PROP_PRIM_NVERTS);
  pg_ring_walk(R, 1, pg_reset_poly_derived, nullptr);
  return R;
}
