// Display groups of the 3D stand-in nested deep: a chain of N groups built
// from the bottom up (each level holding the one below, a box at the
// bottom), a bounding pass over the chain, and a chain where each level
// holds the one below twice (built only: drawing it visits 2^depth boxes).
#include "qd3d.h"

#include <benchmark/benchmark.h>

namespace {

struct Library {
  Library() { Q3Initialize(); }
  ~Library() { Q3Exit(); }
};

// A chain `depth` levels deep, each level holding the one below `holds` times.
TQ3GroupObject Chain(int depth, int holds) {
  TQ3BoxData data{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, nullptr, nullptr};
  TQ3GroupObject top = Q3DisplayGroup_New();
  TQ3GeometryObject box = Q3Box_New(&data);
  Q3Group_AddObject(top, box);
  Q3Object_Dispose(box);
  for (int level = 1; level < depth; ++level) {
    TQ3GroupObject up = Q3DisplayGroup_New();
    for (int k = 0; k < holds; ++k) Q3Group_AddObject(up, top);
    Q3Object_Dispose(top);
    top = up;
  }
  return top;
}

void BM_BuildAndFreeChain(benchmark::State &state) {
  Library library;
  for (auto _ : state) Q3Object_Dispose(Chain(int(state.range(0)), 1));
}
BENCHMARK(BM_BuildAndFreeChain)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_BoundChain(benchmark::State &state) {
  Library library;
  TQ3GroupObject chain = Chain(int(state.range(0)), 1);
  TQ3ViewObject view = Q3View_New();
  for (auto _ : state) {
    TQ3BoundingBox box{};
    Q3View_StartBoundingBox(view, kQ3ComputeBoundsExact);
    Q3Object_Submit(chain, view);
    Q3View_EndBoundingBox(view, &box);
    benchmark::DoNotOptimize(box);
  }
  Q3Object_Dispose(view);
  Q3Object_Dispose(chain);
}
BENCHMARK(BM_BoundChain)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_BuildAndFreeDoubledChain(benchmark::State &state) {
  Library library;
  for (auto _ : state) Q3Object_Dispose(Chain(int(state.range(0)), 2));
}
BENCHMARK(BM_BuildAndFreeDoubledChain)->Arg(16)->Arg(20)->Arg(28)->Unit(benchmark::kMillisecond);

} // namespace
