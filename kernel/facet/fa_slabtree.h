/* fa_slabtree.h - segments across a family of parallel lines (x along the
 * lines, y across them), held so that those a line at height y meets are
 * found near any x in about log^2 n steps whatever their lengths: a tree
 * of slabs along y in which each segment lies in the few nodes whose slab
 * its span covers, each node keeping its segments in their order along x
 * across the slab. A node whose segments cross inside its slab keeps no
 * order and is read whole. Built once; n log n entries. */
#ifndef FA_SLABTREE_H
#define FA_SLABTREE_H

#include <algorithm>
#include <vector>

#include "cv_geops.h"

struct FaSlabTree {
  struct Segment {
    CtDouble x0, y0, x1, y1;
    int id;
  };
  /* Indexes segments of non-zero span in y. Reach: how far from the line
   * asked about a caller still looks (it widens each node's x window by
   * its steepest slope); tolerance: how far two segments may stand out of
   * order and the node still count as ordered. */
  void build(const std::vector<Segment> &segments, CtDouble reach, CtDouble tolerance);
  /* Calls fn(id) for each segment whose span holds y and which, within
   * the reach of y, may come inside [lo(), hi()] along x: from lo upwards
   * when up, from hi downwards otherwise. lo and hi are asked again after
   * each call, so a window that narrows as the caller finds things ends
   * the walk early. A segment through y at the end of a slab may be named
   * twice; a node shared by the heights of one query (see next_query) is
   * walked once. */
  template <typename Lo, typename Hi, typename Fn>
  void each_near(CtDouble y, bool up, Lo lo, Hi hi, Fn fn);
  /* Starts a new query: nodes walked before may be walked again. */
  void next_query();
  bool empty() const { return entries.empty(); }

 private:
  struct Line {
    CtDouble x, y, slope; /* a point and dx / dy */
    int id;
  };
  struct Node {
    CtDouble ya, yb, slack; /* the slab; x reach plus order tolerance */
    int begin, end;
    bool ordered;
  };
  std::vector<CtDouble> y_;
  std::vector<Line> lines_;
  std::vector<Node> nodes_;
  std::vector<int> entries; /* lines by node, in their order along x */
  std::vector<unsigned> stamp_;
  unsigned query_ = 1;
  int size_ = 0, leaves_ = 0;

  CtDouble x_at(int line, CtDouble y) const {
    const Line &l = lines_[static_cast<size_t>(line)];
    return l.x + (y - l.y) * l.slope;
  }
  template <typename Lo, typename Hi, typename Fn>
  void walk(int node, CtDouble y, bool up, Lo &lo, Hi &hi, Fn &fn);
};

template <typename Lo, typename Hi, typename Fn>
void FaSlabTree::walk(int n, CtDouble y, bool up, Lo &lo, Hi &hi, Fn &fn) {
  const Node &node = nodes_[static_cast<size_t>(n)];
  if (node.begin == node.end || stamp_[static_cast<size_t>(n)] == query_) return;
  stamp_[static_cast<size_t>(n)] = query_;
  const int *first = entries.data() + node.begin, *last = entries.data() + node.end;
  auto id = [&](int line) { return lines_[static_cast<size_t>(line)].id; };
  if (!node.ordered) {
    for (const int *e = first; e != last; ++e) {
      const CtDouble x = x_at(*e, y);
      if (x >= lo() - node.slack && x <= hi() + node.slack) fn(id(*e));
    }
    return;
  }
  if (up) {
    const CtDouble from = lo() - node.slack;
    const int *e = std::partition_point(first, last, [&](int a) { return x_at(a, y) < from; });
    for (; e != last && x_at(*e, y) <= hi() + node.slack; ++e) fn(id(*e));
  } else {
    const CtDouble from = hi() + node.slack;
    const int *e = std::partition_point(first, last, [&](int a) { return x_at(a, y) <= from; });
    while (e != first && x_at(*(e - 1), y) >= lo() - node.slack) fn(id(*--e));
  }
}

template <typename Lo, typename Hi, typename Fn>
void FaSlabTree::each_near(CtDouble y, bool up, Lo lo, Hi hi, Fn fn) {
  if (leaves_ < 1 || !(y >= y_.front() && y <= y_.back())) return;
  /* The leaf slab [y_[i], y_[i + 1]] holding y, and the one below when y
   * is its low end. */
  int i = static_cast<int>(std::upper_bound(y_.begin(), y_.end(), y) - y_.begin()) - 1;
  const int leaf[2] = {std::min(i, leaves_ - 1), y_[static_cast<size_t>(i)] == y ? i - 1 : -1};
  for (int l : leaf) {
    if (l < 0 || l >= leaves_) continue;
    for (int n = l + size_; n >= 1; n >>= 1) walk(n, y, up, lo, hi, fn);
  }
}

#endif
