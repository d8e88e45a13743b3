// Intersection of two faceted spheres half a unit apart, both meshes cut:
// 74 x 80 (5 920 facets each) and 145 x 257 (37 265 facets each).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "cv.h"
#include "geometry_kernel.h"

namespace {

void BM_SpherePair(benchmark::State &state) {
  bench::GeometryKernel kernel;
  CtData both;
  CvDataSetBoolean(&both, CV_TRUE);
  // Both operands are to be cut, so neither sphere can serve a second pass and the loop builds a
  // new pair, untimed, each time.
  CvControlSet(CV_CONTROL_ISECT_UPDATE_BOTH, &both);
  const int rings = (int)state.range(0), sides = (int)state.range(1);
  for (auto _ : state) {
    state.PauseTiming();
    CtPrim a = bench::faceted_sphere(rings, sides, 0),
           b = bench::faceted_sphere(rings, sides, 0.5f, 0.3);
    CtPref ra = CvPrimitiveReferenceCreate(a), rb = CvPrimitiveReferenceCreate(b);
    state.ResumeTiming();
    CtStatus status = CvPrimitiveReferenceIntersect(ra, rb);
    state.PauseTiming();
    // The references go before the primitives they were made from; all four are freed before the
    // status is looked at, so a failed pass leaves none behind.
    CvPrimitiveReferenceDestroy(ra, CV_FALSE);
    CvPrimitiveReferenceDestroy(rb, CV_FALSE);
    CvPrimitiveDestroy(a);
    CvPrimitiveDestroy(b);
    if (status) {
      fprintf(stderr, "the intersection failed: 0x%x\n", status);
      state.SkipWithError("the intersection failed");
      break;
    }
    state.ResumeTiming();
  }
  // Facets of one sphere, not of the pair: 74 x 80 gives 5 920.
  state.counters["facets"] = rings * sides;
}
BENCHMARK(BM_SpherePair)
    ->Args({74, 80})
    ->Args({145, 257})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

BENCHMARK_MAIN();
