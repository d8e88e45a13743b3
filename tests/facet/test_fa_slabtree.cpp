// The tree of slabs finds, for a line across it and a window along the
// line, every segment the line meets inside the window (and the nearest
// one past a point when the window narrows as they are found), whatever
// the segments' lengths and whether or not they cross: checked against
// every segment tried in turn, over seeded layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "fa_slabtree.h"

namespace {

using Segments = std::vector<FaSlabTree::Segment>;

// Long spikes about (0.5, 0.5) meeting at their ends, as a jagged star's
// sides are.
Segments star(int n, std::mt19937 &rng) {
  std::uniform_real_distribution<double> radius(0.05, 0.45);
  std::vector<double> x, y;
  for (int i = 0; i < n; i++) {
    const double t = 2 * M_PI * i / n, r = i % 2 ? 0.45 : radius(rng);
    x.push_back(0.5 + r * std::cos(t));
    y.push_back(0.5 + r * std::sin(t));
  }
  Segments s;
  for (int i = 0; i < n; i++) s.push_back({x[i], y[i], x[(i + 1) % n], y[(i + 1) % n], i});
  return s;
}

// Seeded segments anywhere, crossing one another.
Segments tangle(int n, std::mt19937 &rng) {
  std::uniform_real_distribution<double> at(0, 1);
  Segments s;
  for (int i = 0; i < n; i++) s.push_back({at(rng), at(rng), at(rng), at(rng), i});
  return s;
}

// Segments between points of a coarse grid: many share their ends'
// heights, some lie along the lines.
Segments grid(int n, std::mt19937 &rng) {
  std::uniform_int_distribution<int> at(0, 8);
  Segments s;
  for (int i = 0; i < n; i++)
    s.push_back({at(rng) / 8.0, at(rng) / 8.0, at(rng) / 8.0, at(rng) / 8.0, i});
  return s;
}

// Where the segment meets the line at height y; NaN when it does not.
double x_on(const FaSlabTree::Segment &s, double y) {
  if (std::fmin(s.y0, s.y1) > y || std::fmax(s.y0, s.y1) < y || s.y0 == s.y1) return NAN;
  return s.x0 + (y - s.y0) * (s.x1 - s.x0) / (s.y1 - s.y0);
}

TEST(SlabTree, FindsEverySegmentALineMeetsInAWindow) {
  struct Row {
    const char *name;
    Segments (*make)(int, std::mt19937 &);
    int n;
  };
  const Row rows[] = {{"a long-spiked star", star, 2000},
                      {"a tangle of crossing segments", tangle, 300},
                      {"segments on a coarse grid", grid, 300}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    std::mt19937 rng(113);
    const Segments segments = row.make(row.n, rng);
    FaSlabTree tree;
    tree.build(segments, 1e-9, 1e-9);
    std::uniform_real_distribution<double> at(-0.05, 1.05);
    for (int q = 0; q < 400; q++) {
      /* Heights at segments' ends as well as anywhere. */
      const FaSlabTree::Segment &e = segments[rng() % segments.size()];
      const double y = q % 3 == 0 ? at(rng) : q % 3 == 1 ? e.y0 : e.y1;
      double lo = at(rng), hi = at(rng);
      if (lo > hi) std::swap(lo, hi);
      const bool up = q % 2;
      std::set<int> found;
      tree.next_query();
      tree.each_near(
          y, up, [&] { return lo; }, [&] { return hi; }, [&](int id) { found.insert(id); });
      for (const FaSlabTree::Segment &s : segments) {
        const double x = x_on(s, y);
        if (x >= lo && x <= hi) {
          EXPECT_TRUE(found.count(s.id)) << "segment " << s.id << " at y " << y;
        }
      }
      /* The nearest past lo (or before hi) with the window closing on
       * what is found. */
      double best = up ? HUGE_VAL : -HUGE_VAL, expected = best;
      for (const FaSlabTree::Segment &s : segments) {
        const double x = x_on(s, y);
        if (up && x >= lo && x < expected) expected = x;
        if (!up && x <= hi && x > expected) expected = x;
      }
      tree.next_query();
      tree.each_near(
          y, up, [&] { return up ? lo : best; }, [&] { return up ? best : hi; },
          [&](int id) {
            const double x = x_on(segments[static_cast<size_t>(id)], y);
            if (up && x >= lo && x < best) best = x;
            if (!up && x <= hi && x > best) best = x;
          });
      EXPECT_EQ(best, expected) << "from " << (up ? lo : hi) << " at y " << y;
    }
  }
}

} // namespace
