// The A-buffer's resolution of one pixel whose fragments all
// interpenetrate: 10, 30 and 100 panes of glass of different primitives,
// every depth range overlapping every other, over the background; fully
// covering (one kind of sample) and each covering its own half of the
// samples (up to 32 kinds).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ar_frag.h"
#include "ar_masks.h"
#include "ar_vars.h"

namespace {

void resolve_stack(benchmark::State &state, bool partial) {
  ar_state_alloc();
  ar_masks_build(8, 4, 8, 4);
  const int count = (int)state.range(0);
  std::vector<ArFragment> frags(count + 1);
  CtNat32 bits = 0x9e3779b9u;
  for (int i = 0; i < count; i++) {
    ArFragment &f = frags[i];
    f = ArFragment{};
    f.colour = {0.1f, 0.2f, 0.05f};
    f.trans = {0.8f, 0.5f, 0.9f};
    f.alpha = 1.0f;
    bits ^= bits << 13, bits ^= bits >> 17, bits ^= bits << 5;
    f.mask = partial ? bits | 1u : AR_MASK_FULL;
    f.zmin = 10 * i;
    f.zmax = 10 * i + 10 * count + 7 * (i % 5);
    f.prim = reinterpret_cast<CtPrim>(0x10000 + 16 * (uintptr_t)i);
  }
  ArFragment &bg = frags[count];
  bg = ArFragment{};
  bg.colour = {0.5f, 0.5f, 0.5f};
  bg.mask = AR_MASK_FULL;
  bg.zmin = bg.zmax = 0x7fffffff;
  bg.opaque = bg.full = 1;
  for (int i = 0; i < count; i++) frags[i].next = &frags[i + 1];
  ar_state->frag_head = frags.data();
  ar_state->frag_count = count + 1;
  for (auto _ : state) {
    ArResolved r = ar_pixel_resolve(partial ? 1 : 0);
    benchmark::DoNotOptimize(r);
  }
  ar_masks_free();
  ar_state_free();
}

void BM_ResolveFullCover(benchmark::State &state) { resolve_stack(state, false); }
void BM_ResolveHalfCover(benchmark::State &state) { resolve_stack(state, true); }

BENCHMARK(BM_ResolveFullCover)->Arg(10)->Arg(30)->Arg(100);
BENCHMARK(BM_ResolveHalfCover)->Arg(10)->Arg(30)->Arg(100);

} // namespace

BENCHMARK_MAIN();
