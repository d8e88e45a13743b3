/* fa_slabtree.cpp - the tree of slabs (see fa_slabtree.h). */
#include "fa_slabtree.h"

#include <bit>
#include <cmath>
#include <utility>

void FaSlabTree::next_query() {
  // A stamp of 0 marks a node not walked, so no query may have that number; when the counter
  // wraps, old stamps could match reused numbers, so they are cleared first.
  if (++query_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0u);
    query_ = 1;
  }
}

void FaSlabTree::build(const std::vector<Segment> &segments, CtDouble reach, CtDouble tolerance) {
  y_.clear();
  lines_.clear();
  nodes_.clear();
  entries.clear();
  stamp_.clear();
  size_ = leaves_ = 0;
  y_.reserve(2 * segments.size());
  lines_.reserve(segments.size());
  // The later passes skip level segments by the same test in the same order, which keeps their
  // line numbers in step with lines_.
  for (const Segment &s : segments)
    if (s.y0 != s.y1) {
      y_.insert(y_.end(), {s.y0, s.y1});
      lines_.push_back({s.x0, s.y0, (s.x1 - s.x0) / (s.y1 - s.y0), s.id});
    }
  std::sort(y_.begin(), y_.end());
  y_.erase(std::unique(y_.begin(), y_.end()), y_.end());
  if (y_.size() < 2) return;
  leaves_ = static_cast<int>(y_.size()) - 1;
  // A power of two puts leaf i at node size_ + i and the parent of n at n / 2; 5 leaves give 8.
  size_ = static_cast<int>(std::bit_ceil(static_cast<unsigned>(leaves_)));
  /* The nodes whose slabs make up the leaves a to b, each once. */
  auto each_node = [&](const Segment &s, auto fn) {
    const CtDouble lo = std::fmin(s.y0, s.y1), hi = std::fmax(s.y0, s.y1);
    const int a = static_cast<int>(std::lower_bound(y_.begin(), y_.end(), lo) - y_.begin());
    const int b = static_cast<int>(std::lower_bound(y_.begin(), y_.end(), hi) - y_.begin()) - 1;
    // Climbs from both ends of a half-open range, taking a node where its parent would reach
    // outside. With size_ 8, leaves 1 to 4 start as l = 9, r = 13 and give nodes 9, 12 and 5.
    for (int l = a + size_, r = b + size_ + 1; l < r; l >>= 1, r >>= 1) {
      if (l & 1) fn(l++);
      if (r & 1) fn(--r);
    }
  };
  // Counts go one place up, so that after the running sum count[n] is where node n's entries begin
  // and count[n + 1] where they end.
  std::vector<int> count(2 * static_cast<size_t>(size_) + 1, 0);
  for (const Segment &s : segments)
    if (s.y0 != s.y1) each_node(s, [&](int n) { count[static_cast<size_t>(n) + 1]++; });
  for (size_t n = 1; n < count.size(); n++) count[n] += count[n - 1];
  nodes_.resize(2 * static_cast<size_t>(size_));
  stamp_.assign(nodes_.size(), 0u);
  for (size_t n = 1; n < nodes_.size(); n++) {
    Node &node = nodes_[n];
    node.begin = count[n];
    node.end = count[n + 1];
    const int level = std::bit_width(static_cast<unsigned>(n)) - 1;
    // With size_ 8, node 5 is on level 2, spans 2 leaves and starts at leaf 2.
    const int span = size_ >> level, first = (static_cast<int>(n) - (1 << level)) * span;
    // Leaves past the last real one get an empty slab at the top height.
    node.ya = y_[static_cast<size_t>(std::min(first, leaves_))];
    node.yb = y_[static_cast<size_t>(std::min(first + span, leaves_))];
    node.slack = tolerance;
    node.ordered = true;
  }
  entries.resize(static_cast<size_t>(count.back()));
  std::vector<int> fill(count.begin(), count.end() - 1);
  int line = 0;
  for (const Segment &s : segments) {
    if (s.y0 == s.y1) continue;
    // Moving by reach in y shifts a line's x by at most reach times its slope.
    const CtDouble steep = reach * std::fabs(lines_[static_cast<size_t>(line)].slope) + tolerance;
    each_node(s, [&](int n) {
      entries[static_cast<size_t>(fill[static_cast<size_t>(n)]++)] = line;
      Node &node = nodes_[static_cast<size_t>(n)];
      if (steep > node.slack) node.slack = steep;
    });
    line++;
  }
  /* Each node's lines by their x across the middle of its slab. */
  std::vector<std::pair<CtDouble, int>> order;
  for (size_t n = 1; n < nodes_.size(); n++) {
    Node &node = nodes_[n];
    int *first = entries.data() + node.begin, *last = entries.data() + node.end;
    if (last - first < 2) continue;
    const CtDouble middle = 0.5 * (node.ya + node.yb);
    order.clear();
    for (const int *e = first; e != last; ++e) order.emplace_back(x_at(*e, middle), *e);
    std::sort(order.begin(), order.end());
    for (size_t i = 0; i < order.size(); i++) first[i] = order[i].second;
    /* In order at both ends of the slab (within the tolerance), the lines
     * are in order across it. */
    CtDouble most_a = -HUGE_VAL, most_b = -HUGE_VAL;
    for (const int *e = first; e != last && node.ordered; ++e) {
      const CtDouble xa = x_at(*e, node.ya), xb = x_at(*e, node.yb);
      // Comparing with the largest x so far keeps small steps back from adding up; a NaN fails the
      // test too.
      if (!(most_a <= xa + tolerance && most_b <= xb + tolerance)) node.ordered = false;
      if (xa > most_a) most_a = xa;
      if (xb > most_b) most_b = xb;
    }
    if (!std::isfinite(node.slack)) node.ordered = false;
  }
}
