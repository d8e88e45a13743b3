/* sr_lists.cpp - the doubly linked polygon and edge lists of the scanline
 * stages: push, append, insert after an element, unlink and pop. Popping
 * an empty list gives null. */
#include "sr_stage.h"

// The links live inside the element, so it can be on only one list at a time through them. In an
// empty list the element becomes the tail too.
template <typename L, typename T> static void sr_push_front(L *list, T *e) {
  e->prev = nullptr;
  e->next = list->head;
  if (list->head) list->head->prev = e;
  else list->tail = e;
  list->head = e;
}

template <typename L, typename T> static void sr_append(L *list, T *e) {
  e->next = nullptr;
  e->prev = list->tail;
  if (list->tail) list->tail->next = e;
  else list->head = e;
  list->tail = e;
}

// The element must be on this very list: a missing neighbour is taken to mean it is the head or
// tail, and that end is moved.
template <typename L, typename T> static void sr_unlink(L *list, T *e) {
  if (e->prev) e->prev->next = e->next;
  else list->head = e->next;
  if (e->next) e->next->prev = e->prev;
  else list->tail = e->prev;
  // Cleared links keep a removed element from leading back into the list.
  e->prev = e->next = nullptr;
}

void sr_poly_push_front(SrPolyList *list, SrPoly *p) { sr_push_front(list, p); }
void sr_poly_append(SrPolyList *list, SrPoly *p) { sr_append(list, p); }
void sr_poly_unlink(SrPolyList *list, SrPoly *p) { sr_unlink(list, p); }
SrPoly *sr_poly_pop_front(SrPolyList *list) {
  SrPoly *p = list->head;
  if (p) sr_unlink(list, p);
  return p;
}

void sr_edge_append(SrEdgeList *list, SrEdge *e) { sr_append(list, e); }
void sr_edge_unlink(SrEdgeList *list, SrEdge *e) { sr_unlink(list, e); }
SrEdge *sr_edge_pop_front(SrEdgeList *list) {
  SrEdge *e = list->head;
  if (e) sr_unlink(list, e);
  return e;
}

// A null position means the front. Inserting B after A in A, C reads A's old next before
// overwriting it, giving A, B, C.
void sr_edge_insert_after(SrEdgeList *list, SrEdge *after, SrEdge *e) {
  if (!after) {
    sr_push_front(list, e);
    return;
  }
  e->prev = after;
  e->next = after->next;
  if (after->next) after->next->prev = e;
  else list->tail = e;
  after->next = e;
}
