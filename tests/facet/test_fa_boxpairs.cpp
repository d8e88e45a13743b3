// The pairs of boxes of different rings that meet, as the trim nesting's
// passes take them: every pair, each once, in the order of a plain scan
// over the boxes sorted by their left side.
#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fa_boxpairs.h"

namespace {

struct Box {
  long long lo, hi, ylo, yhi;
  int ring;
};

// Seeded boxes of a layout: small ones scattered, long thin ones (along x
// or y), or a ring of many boxes crossing a few of others; corners on a
// coarse lattice so that boxes often share a side or a corner.
std::vector<Box> layout(const std::string &kind, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<long long> at(0, 400), small(0, 12), long_side(50, 300);
  std::uniform_int_distribution<int> ring(0, 9), coin(0, 1);
  std::vector<Box> boxes;
  for (int k = 0; k < 600; k++) {
    const long long x = at(rng), y = at(rng);
    long long w = small(rng), h = small(rng);
    int r = ring(rng);
    if (kind == "long" && coin(rng)) (coin(rng) ? w : h) = long_side(rng);
    if (kind == "one ring") {
      r = k % 40 ? 0 : 1 + ring(rng);
      if (r == 0) w = long_side(rng), h = long_side(rng);
    }
    if (kind == "lattice") w = 10 * (w % 3), h = 10 * (h % 3);
    boxes.push_back({kind == "lattice" ? x / 10 * 10 : x, (kind == "lattice" ? x / 10 * 10 : x) + w,
                     kind == "lattice" ? y / 10 * 10 : y, (kind == "lattice" ? y / 10 * 10 : y) + h,
                     r});
  }
  std::sort(boxes.begin(), boxes.end(), [](const Box &a, const Box &b) { return a.lo < b.lo; });
  return boxes;
}

TEST(BoxPairs, EveryMeetingPairOfDifferentRingsOnceInScanOrder) {
  for (const std::string kind : {"small", "long", "one ring", "lattice"})
    for (unsigned seed = 1; seed <= 5; seed++) {
      const std::vector<Box> boxes = layout(kind, seed);
      std::vector<std::pair<size_t, size_t>> want, got;
      for (size_t i = 0; i < boxes.size(); i++)
        for (size_t j = i + 1; j < boxes.size(); j++) {
          const Box &a = boxes[i], &b = boxes[j];
          if (a.ring != b.ring && a.lo <= b.hi && b.lo <= a.hi && a.ylo <= b.yhi && b.ylo <= a.yhi)
            want.push_back({i, j});
        }
      fa_each_box_pair(boxes, [&](size_t i, size_t j) { got.push_back({i, j}); });
      EXPECT_EQ(got, want) << kind << ", seed " << seed;
      EXPECT_FALSE(want.empty()) << kind << ", seed " << seed;
    }
}

} // namespace
