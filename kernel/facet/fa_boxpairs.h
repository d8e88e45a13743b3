/* fa_boxpairs.h - the pairs of boxes of different rings that meet, found
 * by a sweep over x whose boxes under the line are held by their lowest
 * y, in a tree that keeps for each run of them the highest top of any
 * ring and the highest of any other ring: a box asks only for those whose
 * y range meets its own and that belong to another ring, so the cost is
 * n log n in the boxes plus log n for each pair met, however many boxes
 * of one ring, or of others far off in y, share its x range. */
#ifndef FA_BOXPAIRS_H
#define FA_BOXPAIRS_H

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

/* Calls fn(i, j) for each pair i < j of items of different rings whose
 * boxes [lo, hi] x [ylo, yhi] meet, i ascending and j ascending for each i.
 * The items are sorted by lo; each has lo, hi, ylo, yhi (one integer type)
 * and ring. */
template <typename Item, typename Fn>
void fa_each_box_pair(const std::vector<Item> &items, Fn fn) {
  using Coord = decltype(items[0].lo);
  const size_t n = items.size();
  if (std::all_of(items.begin(), items.end(),
                  [&](const Item &b) { return b.ring == items[0].ring; }))
    return; /* one ring (a single loop): no pairs */
  /* The tree's leaves: the items by lowest y (then index). */
  std::vector<uint32_t> by_y(n), leaf(n), by_hi(n);
  std::iota(by_y.begin(), by_y.end(), 0u);
  std::sort(by_y.begin(), by_y.end(), [&](uint32_t a, uint32_t b) {
    return items[a].ylo != items[b].ylo ? items[a].ylo < items[b].ylo : a < b;
  });
  std::vector<Coord> lows(n);
  for (size_t k = 0; k < n; k++)
    leaf[by_y[k]] = static_cast<uint32_t>(k), lows[k] = items[by_y[k]].ylo;
  std::iota(by_hi.begin(), by_hi.end(), 0u);
  std::sort(by_hi.begin(), by_hi.end(),
            [&](uint32_t a, uint32_t b) { return items[a].hi < items[b].hi; });
  /* A run of leaves: the highest top among its boxes under the line and
   * its ring, and the highest top of any other ring. */
  struct Top {
    Coord top, other;
    int ring;
  };
  constexpr Coord none = std::numeric_limits<Coord>::lowest();
  size_t size = 1;
  while (size < n) size *= 2;
  std::vector<Top> tree(2 * size, Top{none, none, -1});
  auto pull = [&](size_t k) {
    const Top &a = tree[2 * k], &b = tree[2 * k + 1];
    Top t = a.top >= b.top ? a : b;
    const Top &u = a.top >= b.top ? b : a;
    t.other = std::max(t.other, u.ring == t.ring ? u.other : u.top);
    const bool same = t.top == tree[k].top && t.other == tree[k].other && t.ring == tree[k].ring;
    tree[k] = t;
    return !same;
  };
  auto set = [&](uint32_t item, bool on) {
    size_t k = size + leaf[item];
    tree[k] = on ? Top{items[item].yhi, none, items[item].ring} : Top{none, none, -1};
    for (k /= 2; k > 0; k /= 2)
      if (!pull(k)) break; /* above a run that did not change, none does */
  };
  struct Run {
    size_t node, first, count; /* a node, its first leaf and how many it spans */
  };
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  std::vector<Run> stack;
  size_t gone = 0;
  for (uint32_t j = 0; j < n; j++) {
    const Item &b = items[j];
    /* Boxes ending before this one starts leave the line for good. */
    for (; gone < n && items[by_hi[gone]].hi < b.lo; gone++) set(by_hi[gone], false);
    /* The boxes under the line starting no higher than this one's top,
     * of another ring, reaching up to its bottom. */
    const size_t below =
        static_cast<size_t>(std::upper_bound(lows.begin(), lows.end(), b.yhi) - lows.begin());
    stack.assign(1, Run{1, 0, size});
    while (!stack.empty()) {
      const Run r = stack.back();
      stack.pop_back();
      if (r.first >= below) continue;
      const Top &t = tree[r.node];
      if ((t.ring != b.ring ? t.top : t.other) < b.ylo) continue;
      if (r.count == 1) {
        pairs.push_back({by_y[r.first], j});
        continue;
      }
      const size_t half = r.count / 2;
      stack.push_back({2 * r.node, r.first, half});
      stack.push_back({2 * r.node + 1, r.first + half, half});
    }
    set(j, true);
  }
  std::sort(pairs.begin(), pairs.end());
  for (const auto &[i, j] : pairs) fn(size_t{i}, size_t{j});
}

#endif
