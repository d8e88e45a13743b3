/* ar_edges.cpp - edge buckets and the x-sorted active edge list shared by
 * both A-buffer stages.
 *
 * New edges wait in the bucket of their first row, already in x order (a
 * search tree over each bucket finds the insertion point). Once per row
 * the active list, which moved since the last row, is put back in order
 * by adjacent exchanges (ar_active_sort: one walk, each edge out of order
 * carried back to its place) and the row's bucket is merged in. */
#include "ar_edges.h"

#include "core/mm_alloc.h"
#include "sr_setup.h"
#include "sr_vars.h"
#include "core/ss_flist.h"

#include <string.h>

static bool ar_before(const SrEdge *a, const SrEdge *b) {
  return a->x < b->x || (a->x == b->x && a->dxdy < b->dxdy);
}

void ar_edge_insert(SrPoly *, CtInt32 row, SrEdge *edge) {
  ArState *s = ar_state;
  ArEdge *e = (ArEdge *)edge;
  e->tree_left = e->tree_right = nullptr;
  if (row < 0) row = 0;
  if (row >= s->bucket_count) row = s->bucket_count - 1;
  ArBucket *b = &s->buckets[row];
  SrEdgeList list = {b->head, b->tail};
  if (!b->root) {
    b->root = e;
    edge->prev = edge->next = nullptr;
    sr_edge_append(&list, edge);
  } else {
    ArEdge *node = b->root;
    for (;;) {
      if (edge->x < node->head.x) {
        if (node->tree_left) {
          node = node->tree_left;
          continue;
        }
        node->tree_left = e;
        sr_edge_insert_after(&list, node->head.prev, edge);
      } else {
        if (node->tree_right) {
          node = node->tree_right;
          continue;
        }
        node->tree_right = e;
        sr_edge_insert_after(&list, &node->head, edge);
      }
      break;
    }
  }
  b->head = list.head;
  b->tail = list.tail;
}

/* Releases a polygon record through the running stage. */
static void ar_poly_release(SrPoly *p) {
  SrStage *st = ar_state->stage_index ? ar_state->astage : ar_state->zstage;
  st->poly_free(p);
  ss_flist_deallocate_own(st->poly_pool, p);
}

void ar_edge_release(SrEdge *e) {
  SrPoly *p = e->poly;
  sr_edge_free(e);
  if (--p->live_edges <= 0) ar_poly_release(p);
}

/* Puts the active list back in order by adjacent exchanges of edges out
 * of order, equal keys never exchanged. Each edge found before its
 * predecessor is exchanged backwards until it meets an edge it does not
 * precede: one walk of the list plus the exchanges themselves, where
 * repeated passes would walk the whole list again for every position an
 * edge has to move back. Both give the same order, the only one that
 * keeps edges with equal keys in their previous order. */
static void ar_active_sort(SrEdgeList *l) {
  if (!l->head) return;
  for (SrEdge *e = l->head->next; e;) {
    SrEdge *next = e->next;
    if (ar_before(e, e->prev)) {
      SrEdge *after = e->prev->prev;
      while (after && ar_before(e, after)) after = after->prev;
      sr_edge_unlink(l, e);
      sr_edge_insert_after(l, after, e);
    }
    e = next;
  }
}

void ar_row_update(CtInt32 row, SrPoly **bucket) {
  ArState *s = ar_state;
  while (SrPoly *p = *bucket) {
    *bucket = p->next;
    p->next = p->prev = nullptr;
    sr_edge_setup(p);
    if (p->live_edges <= 0) ar_poly_release(p);
  }
  if (row < 0 || row >= s->bucket_count) return;
  ArBucket *b = &s->buckets[row];
  SrEdgeList *a = &s->active;
  if (!a->head) {
    a->head = b->head;
    a->tail = b->tail;
  } else {
    ar_active_sort(a);
    /* Merge: each bucket edge after every active edge ordered before it. */
    SrEdge *after = nullptr; /* the edge the next one goes after; null: front */
    SrEdge *cursor = a->head;
    for (SrEdge *e = b->head; e;) {
      SrEdge *next = e->next;
      while (cursor && ar_before(cursor, e)) {
        after = cursor;
        cursor = cursor->next;
      }
      sr_edge_insert_after(a, after, e);
      after = e;
      e = next;
    }
  }
  b->head = b->tail = nullptr;
  b->root = nullptr;
}

CtStatus ar_buckets_allocate(void) {
  ArState *s = ar_state;
  s->active.head = s->active.tail = nullptr;
  s->bucket_count = (CtInt32)s->resolution[1] + 1;
  s->buckets = (ArBucket *)mm_alloc(sizeof(ArBucket) * (size_t)s->bucket_count);
  if (!s->buckets) {
    s->bucket_count = 0;
    return CV_STATUS_WARNING_MEMORY;
  }
  memset(s->buckets, 0, sizeof(ArBucket) * (size_t)s->bucket_count);
  return 0;
}

void ar_edges_release_all(void) {
  ArState *s = ar_state;
  while (SrEdge *e = sr_edge_pop_front(&s->active)) ar_edge_release(e);
  for (CtInt32 i = 0; i < s->bucket_count; i++) {
    SrEdgeList l = {s->buckets[i].head, s->buckets[i].tail};
    while (SrEdge *e = sr_edge_pop_front(&l)) ar_edge_release(e);
  }
  mm_free(s->buckets);
  s->buckets = nullptr;
  s->bucket_count = 0;
}
