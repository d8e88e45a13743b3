// The pairs of a crowded cell's edges that the hidden-line crossing search
// tests: over seeded random cells of stacked, parallel, fanned and loose
// edges, and pencils of lines a hair apart, every pair whose crossing
// could split one of its edges is among them, in ascending order; and a
// stack of edges lying on one another, or of parallel ones, gives no pair
// at all.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "render/hl_cell_pairs.h"

namespace {

const HlCell kCell = {0, 100, 0, 100};

// Views over edge data they own.
struct Views {
  std::vector<HlEdgeData> data;
  std::vector<HlEdgeView> views;
  explicit Views(size_t capacity) { data.reserve(capacity); }
  void add(CtHPoint a, CtHPoint b, bool silhouette, CtPoly poly) {
    data.push_back({});
    hl_line(&data.back(), &a, &b);
    HlEdgeView v;
    v.d = &data.back();
    v.a = a, v.b = b;
    v.flags = silhouette ? CV_EDGE_FLAG_SILHOUETTE : 0;
    v.p0 = poly;
    views.push_back(v);
  }
};

// Whether testing the pair could change a split list: one of the two is a
// silhouette and they meet where a split adds a parameter.
bool matters(const HlEdgeView &e1, const HlEdgeView &e2) {
  if (!e1.silhouette() && !e2.silhouette()) return false;
  CtFloat t1, t2;
  if (!hl_edges_meet(e1, e2, kCell, &t1, &t2)) return false;
  return !hl_split_changes_nothing(t1) || !hl_split_changes_nothing(t2);
}

TEST(HiddenLineCellPairs, EveryPairThatCanSplitAnEdgeIsFound) {
  std::mt19937 random(86);
  std::uniform_real_distribution<float> at(-10, 110), z(-5, 5), unit(0, 1);
  std::vector<uint64_t> pairs;
  for (int cell = 0; cell < 40; cell++) {
    SCOPED_TRACE("cell " + std::to_string(cell));
    Views v(400);
    auto poly = [&] { return (CtPoly)(uintptr_t)(1 + random() % 8 * 16); };
    auto point = [&] { return CtHPoint{at(random), at(random), z(random), 1}; };
    while (v.views.size() < 120) {
      const CtHPoint a = point(), b = point();
      const int copies = 1 + (int)(random() % 6);
      switch (random() % 5) {
      case 0: // a stack: the same ends at other depths
        for (int k = 0; k < copies; k++)
          v.add({a.x, a.y, z(random), 1}, {b.x, b.y, z(random), 1}, unit(random) < 0.7f, poly());
        break;
      case 1: // parallel, moved sideways and along
        for (int k = 0; k < copies; k++) {
          const float s = unit(random) * 8, u = unit(random);
          const CtHPoint off = {s * (b.y - a.y) / 100 + u * (b.x - a.x) / 4,
                                s * (a.x - b.x) / 100 + u * (b.y - a.y) / 4, 0, 0};
          v.add({a.x + off.x, a.y + off.y, z(random), 1}, {b.x + off.x, b.y + off.y, z(random), 1},
                unit(random) < 0.7f, poly());
        }
        break;
      case 2: // a fan from one end, and edges ending on its spokes
        for (int k = 0; k < copies; k++) {
          const CtHPoint c = point();
          v.add(a, c, unit(random) < 0.7f, poly());
          const float t = unit(random);
          v.add({a.x + t * (c.x - a.x), a.y + t * (c.y - a.y), z(random), 1}, point(), true,
                poly());
        }
        break;
      case 3: // a pencil through one point, a hair apart: wider than a hair from end to end
        for (int k = 0, first = (int)(random() % 300000); k < 8 * copies; k++) {
          const double angle = 1e-5 * first + 8e-6 * k, dx = 40 * cos(angle), dy = 40 * sin(angle);
          v.add({a.x - (float)dx, a.y - (float)dy, z(random), 1},
                {a.x + (float)dx, a.y + (float)dy, z(random), 1}, true, poly());
        }
        break;
      default: v.add(a, b, unit(random) < 0.7f, poly());
      }
    }
    if (cell % 8 == 0) // a number that is not finite
      v.add({std::numeric_limits<float>::quiet_NaN(), 5, 0, 1}, point(), true, poly());
    hl_cell_pairs(v.views, kCell, &pairs);
    const std::set<uint64_t> found(pairs.begin(), pairs.end());
    EXPECT_EQ(found.size(), pairs.size()) << "no pair twice";
    EXPECT_TRUE(std::is_sorted(pairs.begin(), pairs.end()));
    int needed = 0;
    for (uint64_t i = 0; i < v.views.size(); i++)
      for (uint64_t j = i + 1; j < v.views.size(); j++)
        if (matters(v.views[i], v.views[j])) {
          needed++;
          EXPECT_TRUE(found.count(i << 32 | j)) << i << " " << j;
        }
    EXPECT_GT(needed, 0) << "the cell has crossings to find";
  }
}

// 500 silhouette edges: on one another (the three sides of a pile of
// triangles in one plane), or parallel side by side across the cell.
TEST(HiddenLineCellPairs, StacksAndParallelEdgesGiveNoPairs) {
  std::vector<uint64_t> pairs;
  Views stack(1500);
  const CtHPoint corners[3] = {{10, 10, 0, 1}, {90, 20, 0, 1}, {40, 95, 0, 1}};
  for (int k = 0; k < 500; k++)
    for (int side = 0; side < 3; side++) {
      CtHPoint a = corners[side], b = corners[(side + 1) % 3];
      a.z = b.z = -0.001f * (float)k;
      stack.add(a, b, true, (CtPoly)(uintptr_t)(16 * (k + 1)));
    }
  hl_cell_pairs(stack.views, kCell, &pairs);
  EXPECT_TRUE(pairs.empty()) << pairs.size() << " pairs";
  Views parallel(500);
  for (int k = 0; k < 500; k++) {
    const float s = 0.15f * (float)k;
    parallel.add({5 + s, 0, 0, 1}, {30 + s, 100, 0, 1}, true, (CtPoly)(uintptr_t)(16 * (k + 1)));
  }
  hl_cell_pairs(parallel.views, kCell, &pairs);
  EXPECT_TRUE(pairs.empty()) << pairs.size() << " pairs";
}

} // namespace
