/* rp_split.cpp - splitting an entity's largest element until it holds a
 * wanted number: the elements wait in a heap ordered by area, equal areas
 * in ring order (the order a scan of the ring from its first element
 * meets them), so that the mesh is the one a scan for the largest element
 * before every split would make, in n log n.
 *
 * Ring order is kept as 64-bit labels that grow along the ring; a split
 * labels its new half between the element it came from and that
 * element's successor, and relabels the ring when no label is left
 * between them. Every split pushes both halves anew; an entry whose
 * element has been split since is stale and skipped. */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "rp_internal.h"

namespace {

/* Label and split count of each element, by its address. */
class LabelTable {
 public:
  struct Value {
    uint64_t label;
    CtNat32 splits;
  };
  void clear(size_t elements) {
    size_t capacity = 16;
    while (capacity < 2 * elements) capacity *= 2;
    slots_.assign(capacity, Slot{});
    used_ = 0;
  }
  Value &at(CtPoly p) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    Slot &s = find(p);
    if (!s.key) s.key = p, used_++;
    return s.value;
  }

 private:
  struct Slot {
    CtPoly key;
    Value value;
  };
  Slot &find(CtPoly p) {
    const size_t mask = slots_.size() - 1;
    size_t k = (size_t)(((uintptr_t)p >> 4) * 0x9e3779b97f4a7c15ull) & mask;
    while (slots_[k].key && slots_[k].key != p) k = (k + 1) & mask;
    return slots_[k];
  }
  void grow() {
    std::vector<Slot> old(2 * slots_.size(), Slot{});
    old.swap(slots_);
    for (const Slot &s : old)
      if (s.key) find(s.key) = s;
  }
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

struct Entry {
  CtFloat area;
  CtNat32 splits;
  uint64_t label;
  CtPoly poly;
};

/* The heap's order: the larger area first, then the smaller label. */
bool after(const Entry &a, const Entry &b) {
  return a.area < b.area || (a.area == b.area && a.label > b.label);
}

constexpr uint64_t kLabelRange = uint64_t(1) << 62;

class ElementHeap : public RpSplitWatch {
 public:
  explicit ElementHeap(RpEntity *e) : entity_(e) {
    made = [](RpSplitWatch *w, CtPoly kept, CtPoly added) {
      static_cast<ElementHeap *>(w)->split(kept, added);
    };
    relabel();
  }
  /* The largest element that may be split (with a visible vertex when
   * asked), or null. */
  CtPoly largest(bool visible_only) {
    while (!heap_.empty()) {
      const Entry top = heap_.front();
      std::pop_heap(heap_.begin(), heap_.end(), after);
      heap_.pop_back();
      if (labels_.at(top.poly).splits != top.splits) continue; /* split since */
      if (visible_only && !visible(top.poly)) continue;
      return top.poly;
    }
    return nullptr;
  }

 private:
  static bool visible(CtPoly p) {
    CtVert v[3];
    rp_triangle(p, v);
    return (*rp_vflags(v[0]) | *rp_vflags(v[1]) | *rp_vflags(v[2])) & RP_VERT_FLAG_VISIBLE;
  }
  void push(CtPoly p, const LabelTable::Value &v) {
    const CtFloat area = *rp_area(p);
    if (!(area == area)) return; /* a NaN area is never the largest */
    heap_.push_back(Entry{area, v.splits, v.label, p});
    std::push_heap(heap_.begin(), heap_.end(), after);
  }
  /* Labels the ring afresh, evenly spaced, and makes the heap of it. */
  void relabel() {
    CtNat32 n = 0;
    CtPoly p = entity_->ring;
    do n++, p = rp_pnext(p);
    while (p != entity_->ring);
    labels_.clear(n);
    heap_.clear();
    heap_.reserve(n);
    const uint64_t gap = kLabelRange / (n + 1);
    uint64_t label = 0;
    do {
      p = rp_pnext(p);
      LabelTable::Value &v = labels_.at(p);
      v.label = label += gap;
      push(p, v);
    } while (p != entity_->ring);
  }
  void split(CtPoly kept, CtPoly added) {
    /* After the ring's last element the new half starts the ring. */
    const uint64_t lo = kept == entity_->ring ? 0 : labels_.at(kept).label;
    const uint64_t hi = labels_.at(rp_pnext(added)).label;
    if (hi - lo < 2 || hi < lo) {
      relabel();
      return;
    }
    LabelTable::Value &k = labels_.at(kept);
    k.splits++;
    push(kept, k);
    LabelTable::Value &a = labels_.at(added);
    a = LabelTable::Value{lo + (hi - lo) / 2, 0};
    push(added, a);
  }

  RpEntity *entity_;
  LabelTable labels_;
  std::vector<Entry> heap_;
};

} // namespace

CtNat32 rp_split_largest(RpEntity *e, CtNat32 aim, CtBoolean visible_only) {
  RpState *s = rp_state;
  if (!e->ring) return 0;
  CtNat32 n = 0;
  CtPoly p = e->ring;
  do n++, p = rp_pnext(p);
  while (p != e->ring);
  const CtNat32 start = n;
  if (n >= aim) return 0;
  ElementHeap heap(e);
  s->split_watch = &heap;
  while (n < aim && !rp_poll_work(16)) {
    CtPoly best = heap.largest(visible_only);
    if (!best) break;
    const CtNat32 added = rp_bisect(e, best, nullptr);
    if (!added) break;
    n += added;
  }
  s->split_watch = nullptr;
  return n - start;
}
