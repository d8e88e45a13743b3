// Ear clipping of a 500-corner star (alternating outer and inner radii,
// so half the corners are reflex): the segment ring alone, and the same
// star as a polygon primitive cut into a mesh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "cv.h"
#include "geometry_kernel.h"

namespace {

constexpr int kCorners = 500;

std::vector<float> star(void) {
  std::vector<float> p;
  for (int k = 0; k < kCorners; k++) {
    // Even corners lie at radius 1, odd ones at 0.6. The corner count must stay even for the
    // alternation to close: corner 499 at 0.6 meets corner 0 at 1.
    const double a = 2 * M_PI * k / kCorners, r = k % 2 ? 0.6 : 1.0;
    p.insert(p.end(), {(float)(r * std::cos(a)), (float)(r * std::sin(a)), 0.0f});
  }
  return p;
}

// A global, since the callback is a plain function and the triangulation call is given no pointer
// to a counter.
int g_triangles = 0;
CtStatus count(CtPointer, CtPointer, CtPointer) {
  g_triangles++;
  return 0;
}

void BM_StarRing(benchmark::State &state) {
  bench::GeometryKernel kernel;
  const std::vector<float> p = star();
  // Sized once and never grown, because the records point at each other inside the vector; the
  // modulo links corner 499 back to corner 0.
  std::vector<CtSegmentRecord> ring(kCorners);
  for (int k = 0; k < kCorners; k++)
    ring[k] = CtSegmentRecord{p[3 * k], p[3 * k + 1], nullptr, &ring[(k + 1) % kCorners]};
  CtSegmentLoopRecord loop = {CV_SEGMENT_FLAG_OUTER_LOOP, &ring[0], &ring[kCorners - 1], nullptr};
  for (auto _ : state) {
    g_triangles = 0;
    CvSegmentLoopTriangulate(&loop, count);
    benchmark::DoNotOptimize(g_triangles);
  }
  // Reset on each pass, the count is that of the last one. A simple polygon of n corners gives n -
  // 2 triangles, here 498.
  if (g_triangles != kCorners - 2) state.SkipWithError("the star was not cut to the end");
}
BENCHMARK(BM_StarRing)->Unit(benchmark::kMillisecond);

void BM_StarPolygon(benchmark::State &state) {
  bench::GeometryKernel kernel;
  std::vector<float> p = star();
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetFloatPtr(&values[0], p.data());
  for (auto _ : state) {
    state.PauseTiming();
    // Triangulating changes the primitive, so each pass needs a fresh polygon, made untimed.
    CtPrim prim = CvPrimitiveCreatePolygon(kCorners, 1, props, values);
    state.ResumeTiming();
    if (CvPrimitiveTriangulate(prim, CV_TRIANGULATE_SIMPLE)) state.SkipWithError("failed");
    state.PauseTiming();
    CvPrimitiveDestroy(prim);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StarPolygon)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
