// VNURBSCurveList: a doubly linked list of curves, each node owning one
// VCNurbsCurve, with a current-node mark that insertion moves to the node
// just added. Removing a node deletes its curve.
#pragma once

#include <cstdint>

#include "VCNurbsCurve.h"

class VNURBSCurveList {
 public:
  class ListNode {
   public:
    explicit ListNode(VCNurbsCurve* c) : curve(c) {}
    virtual ~ListNode() { delete curve; }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    ListNode* next = nullptr;
    ListNode* prev = nullptr;
    VCNurbsCurve* curve = nullptr;
  };

  VNURBSCurveList() = default;
  virtual ~VNURBSCurveList();

  VNURBSCurveList(const VNURBSCurveList&) = delete;
  VNURBSCurveList& operator=(const VNURBSCurveList&) = delete;

  bool Contains(const ListNode* node) const;
  // after null: the new node becomes the head. Takes ownership of the curve
  // on success; false (nothing changes) for a null curve or no memory.
  bool Insert(ListNode* after, VCNurbsCurve* curve);
  bool Remove(ListNode* node);
  // Removes the node and everything after it.
  bool RemoveFrom(ListNode* node);
  bool RemoveFromCurrent() { return RemoveFrom(current); }
  ListNode* Find(const VCNurbsCurve* curve, ListNode* start = nullptr) const;

  int32_t count = 0;
  ListNode* head = nullptr;
  ListNode* tail = nullptr;
  ListNode* current = nullptr;
};
