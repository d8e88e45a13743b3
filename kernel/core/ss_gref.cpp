/* ss_gref.cpp - generic reference rings (CtGref), the kernel's list type.
 *
 * A list is held by its tail; the tail's next is the first node. Append
 * swaps the two tails' next pointers, which splices ring b after ring a in
 * constant time. Nodes come from the system's reference pool, made at the
 * first initialise pass after the kernel opens. */
#include "ss_vars.h"
#include "cv_geom.h"
#include "ss_diagn.h"
#include "ss_flist.h"
#include "ss_handle.h"
#include "ss_msgs.h"

static CtFreeList ss_gref_pool(void) { return ss_state ? ss_state->gref_pool : nullptr; }

static CtGref ss_gref_make(void *item, bool holds) {
  CtFreeList pool = ss_gref_pool();
  if (!pool) return nullptr;
  CtGref r = (CtGref)ss_flist_allocate_own(pool);
  if (!r) return nullptr;
  r->next = r;
  r->item = item;
  if (holds) ss_handle_hold_by(r, item);
  return r;
}

CtGref CvGenericReferenceCreate(void *item) { return ss_gref_make(item, true); }

CtGref ss_vertex_ref_create(void *vertex) { return ss_gref_make(vertex, false); }

/* A node a caller may relink or refill: a live one, not the kernel's own,
 * and not one of the rings a frame reads while it is drawn. */
static CtStatus ss_gref_may_change(CtGref r, CtString who) { return ss_ring_may_change(r, who); }

void CvGenericReferenceSetItem(CtGref r, void *item) {
  if (!r || ss_gref_may_change(r, "CvGenericReferenceSetItem")) return;
  ss_handle_release_by(r, r->item);
  r->item = item;
  ss_handle_hold_by(r, item);
}

void CvGenericReferenceSetNext(CtGref r, CtGref next) {
  if (!r || ss_gref_may_change(r, "CvGenericReferenceSetNext") ||
      ss_gref_may_change(next, "CvGenericReferenceSetNext"))
    return;
  /* Linking r to a node of its own chain closes it; to a node of a ring
   * of others, it would leave r's ring open. */
  if (next && next != r && next->next != next) {
    const int reaches = ss_ring_reaches(next, r);
    if (reaches < 0) {
      ss_ring_check(next, SS_KIND_NONE, "CvGenericReferenceSetNext");
      return;
    }
    if (reaches == 0) {
      ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_RING_LINK, CV_MODULE_SYSTEM);
      ss_diag_arg_pointer(r);
      ss_diag_arg_pointer(next);
      ss_diag_post();
      return;
    }
  }
  r->next = next;
}

CtGref ss_gref_splice(CtGref a, CtGref b) {
  if (!a) return b;
  if (!b) return a;
  CtGref first_a = a->next;
  a->next = b->next;
  b->next = first_a;
  return b;
}

CtGref CvGenericReferenceAppend(CtGref a, CtGref b) {
  if (ss_ring_may_append(a, b, nullptr, "CvGenericReferenceAppend")) return nullptr;
  return ss_gref_splice(a, b);
}

CtStatus CvGenericReferenceDebug(CtGref list) {
  return ss_handle_check(list, SS_KIND_REF, "CvGenericReferenceDebug");
}

/* A vertex ring's nodes hold nothing, so they die together before any
 * goes, with one look each at their records, and go back to the pool as
 * the chain they make: the tail's next is the first node. */
CtStatus ss_vertex_ref_destroy(CtGref list, CtGrefItemFunc fn) {
  if (!list) return 0;
  CtNat32 count = 0;
  if (CtStatus s = ss_ring_retire(list, "CvGenericReferenceDestroy", &count)) return s;
  CtGref first = list->next;
  if (fn) {
    for (CtGref r = first;; r = r->next) {
      void *item = r->item;
      r->item = nullptr;
      if (item) fn(item);
      if (r == list) break;
    }
  } else {
    for (CtGref r = first;; r = r->next) {
      r->item = nullptr;
      if (r == list) break;
    }
  }
  ss_flist_give_back(ss_gref_pool(), first, list, count);
  return 0;
}

CtStatus CvGenericReferenceDestroy(CtGref list, CtGrefItemFunc fn) {
  if (!list) return 0;
  if (CtStatus s = ss_ring_may_destroy(list, "CvGenericReferenceDestroy")) return s;
  CtFreeList pool = ss_gref_pool();
  CtGref r = list->next;
  for (;;) {
    CtGref next = r->next;
    bool last = r == list;
    /* The node lets its item go before the item is destroyed, so that the
     * item is taken out of every other node still naming it. */
    void *item = r->item;
    ss_handle_release_by(r, item);
    r->item = nullptr;
    if (fn && item) fn(item);
    ss_flist_deallocate_own(pool, r);
    if (last) break;
    r = next;
  }
  return 0;
}

CtGref CvGenericReferenceCopy(CtGref list, CtGrefCopyFunc fn) {
  if (!list || ss_ring_check(list, SS_KIND_NONE, "CvGenericReferenceCopy")) return nullptr;
  /* The tail's copy is made first; the following copies link after it,
   * and the ring closes onto the first copy, which is the new tail. */
  CtGref tail = CvGenericReferenceCreate(fn ? fn(list->item) : list->item);
  if (!tail) return nullptr;
  CtGref last = tail;
  for (CtGref r = list->next; r != list; r = r->next) {
    CtGref c = CvGenericReferenceCreate(fn ? fn(r->item) : r->item);
    if (!c) {
      last->next = tail;
      CvGenericReferenceDestroy(tail, nullptr);
      return nullptr;
    }
    last->next = c;
    last = c;
  }
  last->next = tail;
  return tail;
}

CtGref CvGenericReferenceFromArray(CtNat32 n, void *items[]) {
  CtGref list = nullptr;
  for (CtNat32 k = 0; k < n && items; k++) {
    if (!items[k]) continue;
    CtGref r = CvGenericReferenceCreate(items[k]);
    if (!r) {
      CvGenericReferenceDestroy(list, nullptr);
      return nullptr;
    }
    list = ss_gref_splice(list, r);
  }
  return list;
}

CtGref CvGenericReferenceRemove(CtGref list, CtGref *node) {
  if (!list || ss_handle_check(list, SS_KIND_REF, "CvGenericReferenceRemove")) {
    if (node) *node = nullptr;
    return nullptr;
  }
  return ss_gref_take(list, node);
}

CtGref ss_gref_take(CtGref list, CtGref *node) {
  CtGref first = list->next;
  CtGref rest = list;
  if (first == list) {
    rest = nullptr;
  } else {
    list->next = first->next;
    first->next = first;
  }
  if (node) *node = first;
  return rest;
}
