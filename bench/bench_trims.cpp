// Trim cost in the loops' vertices: a flat sheet faceted with one jagged
// star hole of n vertices (every other one at radius 0.4 about the middle,
// the others at seeded radii from 0.2 to 0.4), or with n / 4 small slanted
// square holes on a grid, for n from 8 192 to 65 536 (items: trim
// vertices). A loop crossing itself is looked for by a sweep, and the
// monotone split's rays find their hit in a tree of slabs that keeps the
// edges across their lines in order along them, so a long spike is held in
// a few nodes and a ray looks at a few edges whatever their lengths: the
// star's faceting costs about 2.06 times as many instructions per doubling
// from 8 192 to 65 536 (n log n would be about 2.14; 2.2 to 2.4 with the
// split's earlier grid, 2.7 to 3.3 before that), the split itself about
// 2.14. The trim nesting pairs only the points and sides of different
// loops whose boxes meet in both x and y (a sweep over x holding the boxes
// under it by their lowest y), so the small holes' faceting costs 1.9 to
// 2.1 times per doubling (against 2.2 to 2.5 when every hole of a column
// was paired), their trim nesting 2.0 to 2.2 (against 2.8); what grows
// faster there is the subdivision of the sheet about the holes (2.4 to
// 2.5) and the monotone split of the cells that hold many holes, whose
// cost swings with how the holes' grid falls on the cells'. Run from a
// Release build; one faceting's instructions under callgrind,
// --toggle-collect=CvPrimitiveCreateFacets.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "facet_scene.h"

namespace {

bool started() {
  static const bool ok = facetscene::start_kernel();
  return ok;
}

// The unit sheet (x = u, y = v) trimmed by the clockwise rings of 2D
// points given, refined to a flatness of 0.01.
CtPrim sheet(const std::vector<std::vector<CtDouble>> &rings) {
  const CtDouble corners[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  CtPrim p = CvPrimitiveCreateBiLinearPatch(CV_FALSE, corners);
  std::vector<CtNat32> counts;
  std::vector<CtDouble> points;
  for (const auto &r : rings) {
    counts.push_back(static_cast<CtNat32>(r.size() / 2 + 1));
    points.insert(points.end(), r.begin(), r.end());
    points.insert(points.end(), r.begin(), r.begin() + 2);
  }
  if (p && (CvPrimitiveLinearTrimming(p, static_cast<CtNat32>(rings.size()), counts.data(),
                                      points.data()) ||
            !facetscene::refine(p, CV_FACET_CRIT_WORLD_FLATNESS, 0.01))) {
    CvPrimitiveDestroy(p);
    return nullptr;
  }
  return p;
}

// A clockwise star of n vertices about (0.5, 0.5): every other vertex at
// radius 0.4, the others at seeded radii from 0.2 to 0.4.
CtPrim star(int n) {
  std::mt19937 rng(113);
  std::uniform_real_distribution<double> radius(0.2, 0.4);
  std::vector<CtDouble> uv;
  for (int i = 0; i < n; i++) {
    const double t = -2 * std::numbers::pi * i / n, r = i % 2 ? 0.4 : radius(rng);
    uv.insert(uv.end(), {0.5 + r * std::cos(t), 0.5 + r * std::sin(t)});
  }
  return sheet({uv});
}

// n / 4 clockwise squares turned by 30 degrees, one in each cell of a grid.
CtPrim squares(int n) {
  const int holes = n / 4, side = static_cast<int>(std::ceil(std::sqrt(holes)));
  const double cell = 1.0 / side, r = 0.3 * cell, turn = std::numbers::pi / 6;
  std::vector<std::vector<CtDouble>> rings;
  for (int h = 0; h < holes; h++) {
    const double cu = (h % side + 0.5) * cell, cv = (h / side + 0.5) * cell;
    std::vector<CtDouble> uv;
    for (int k = 0; k < 4; k++) {
      const double t = turn - k * std::numbers::pi / 2;
      uv.insert(uv.end(), {cu + r * std::cos(t), cv + r * std::sin(t)});
    }
    rings.push_back(uv);
  }
  return sheet(rings);
}

void facet(benchmark::State &state, CtPrim (*make)(int)) {
  const int n = static_cast<int>(state.range(0));
  CtPrim p = started() ? make(n) : nullptr;
  if (!p) {
    state.SkipWithError("the trimmed sheet could not be made");
    return;
  }
  for (auto _ : state)
    if (CvPrimitiveCreateFacets(p, nullptr)) {
      state.SkipWithError("faceting failed");
      break;
    }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
  CvPrimitiveDestroy(p);
}

void BM_TrimJaggedStar(benchmark::State &state) { facet(state, star); }
BENCHMARK(BM_TrimJaggedStar)->RangeMultiplier(2)->Range(8192, 65536)->Unit(benchmark::kMillisecond);

void BM_TrimSlantedHoles(benchmark::State &state) { facet(state, squares); }
BENCHMARK(BM_TrimSlantedHoles)
    ->RangeMultiplier(2)
    ->Range(8192, 65536)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
