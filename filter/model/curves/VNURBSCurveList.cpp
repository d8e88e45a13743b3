/*
 * Keeps head, tail, count and the current mark in step as nodes come and go. A node passed in for
 * removal or as an insertion anchor is first looked up by a walk from the head, so a foreign node
 * is refused, at a cost that grows with the list. Removing a run works backwards from the tail
 * through Remove, and the destructor clears the list that way from the head.
 */
#include "VNURBSCurveList.h"

#include <new>

// With an empty list head is null, RemoveFrom refuses it and nothing happens.
VNURBSCurveList::~VNURBSCurveList() { RemoveFrom(head); }

bool VNURBSCurveList::Contains(const ListNode* node) const {
  if (!node) return false;
  for (const ListNode* n = head; n; n = n->next)
    if (n == node) return true;
  return false;
}

bool VNURBSCurveList::Insert(ListNode* after, VCNurbsCurve* curve) {
  if (!curve) return false;
  // A node of another list (or a stale one) cannot anchor an insertion.
  if (after && !Contains(after)) return false;
  ListNode* node = new (std::nothrow) ListNode(curve);
  if (!node) return false;
  if (!after) {
    node->next = head;
    if (head) head->prev = node;
    head = node;
    if (!tail) tail = node;
  } else {
    node->prev = after;
    node->next = after->next;
    if (after->next)
      after->next->prev = node;
    else
      tail = node;
    after->next = node;
  }
  ++count;
  current = node;
  return true;
}

bool VNURBSCurveList::Remove(ListNode* node) {
  if (!Contains(node)) return false;
  if (node->prev)
    node->prev->next = node->next;
  else
    head = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else
    tail = node->prev;
  // The mark does not pass to a neighbour; it stays null until it is set again, for instance by
  // the next Insert.
  if (current == node) current = nullptr;
  delete node;
  --count;
  return true;
}

bool VNURBSCurveList::RemoveFrom(ListNode* node) {
  if (!Contains(node)) return false;
  // For A, B, C and node B, C goes first, then B, and A is left as the tail.
  for (;;) {
    ListNode* last = tail;
    Remove(last);
    if (last == node) return true;
  }
}

VNURBSCurveList::ListNode* VNURBSCurveList::Find(const VCNurbsCurve* curve,
                                                  ListNode* start) const {
  for (ListNode* n = start ? start : head; n; n = n->next)
    if (n->curve == curve) return n;
  return nullptr;
}
