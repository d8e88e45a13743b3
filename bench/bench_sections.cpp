// Section speed: CvPrimitiveSectionCylinder on a unit cylinder with sweeps
// of 10^k degrees (k = 2, 12, 20); the turns are reduced at once, so a huge
// sweep costs what a small one does. Run from a Release build.
#include <benchmark/benchmark.h>

#include <cmath>

#include "facet_scene.h"

namespace {

struct Post {
  bool ok = false;
  CtPrim cylinder = nullptr;
  Post() {
    const CtDouble base[3] = {0, 0, 0}, top[3] = {0, 0, 1};
    ok = facetscene::start_kernel() && (cylinder = CvPrimitiveCreateCylinder(base, top, 1));
  }
  ~Post() {
    if (cylinder) CvPrimitiveDestroy(cylinder);
    ss_system_close();
  }
};

void BM_SectionCylinder(benchmark::State &state) {
  static Post post;
  if (!post.ok) {
    state.SkipWithError("the kernel could not be started");
    return;
  }
  const CtDouble start[3] = {1, 0, 0};
  const CtDouble sweep = std::pow(10.0, static_cast<double>(state.range(0)));
  for (auto _ : state)
    if (CvPrimitiveSectionCylinder(post.cylinder, start, sweep)) {
      state.SkipWithError("the section failed");
      return;
    }
}
BENCHMARK(BM_SectionCylinder)->Arg(2)->Arg(12)->Arg(20)->ArgName("log10_degrees");

} // namespace

BENCHMARK_MAIN();
