// The records every handle has (core/ss_handle.h), asked directly: n
// objects (1k to 1M) kept on the heap or as the elements of pool blocks are
// born, checked, held by their neighbours, let go of and destroyed, in the
// order they were made and in a shuffled order (the order a scene's walk
// meets them once it has been rebuilt a few times). Items per second are
// record operations.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/ss_handle.h"
#include "cv.h"
#include "kernel_once.h"

namespace {

using bench::kernel;

enum Where { kHeap, kPool };
enum Order { kMade, kShuffled };

constexpr CtNat32 kStride = 32, kPerBlock = SS_HANDLE_BLOCK_BYTES / kStride;

// n addresses of objects: heap chunks of their own, or the elements of
// blocks the records know as a pool's.
struct Objects {
  Where where;
  std::vector<void *> chunks; // what goes back to the heap
  std::vector<void *> at;     // the objects, in the order of the run
  Objects(Where w, size_t n, Order order) : where(w) {
    if (where == kHeap) {
      for (size_t k = 0; k < n; k++) chunks.push_back(malloc(kStride));
      at = chunks;
    } else {
      for (size_t k = 0; k < n; k += kPerBlock) {
        void *block = aligned_alloc(SS_HANDLE_BLOCK_BYTES, SS_HANDLE_BLOCK_BYTES);
        chunks.push_back(block);
        ss_handle_block_add(block, kStride, kPerBlock);
        for (CtNat32 e = 0; e < kPerBlock && at.size() < n; e++)
          at.push_back((unsigned char *)block + e * kStride);
      }
    }
    if (order == kShuffled) std::shuffle(at.begin(), at.end(), std::mt19937(7));
  }
  ~Objects() {
    for (void *chunk : chunks) {
      if (where == kHeap)
        ss_handle_forget(chunk);
      else
        ss_handle_block_forget(chunk, kStride, kPerBlock);
      free(chunk);
    }
  }
  void born() {
    for (void *p : at)
      if (where == kHeap)
        ss_handle_born(p, SS_KIND_DATA);
      else
        ss_handle_element_born(p, SS_KIND_DATA);
  }
  void died() {
    for (void *p : at) ss_handle_died(p);
  }
};

// A birth, four checks, a hold and a release of the next object, and a
// death for each object.
void BM_RecordLives(benchmark::State &state, Where where, Order order) {
  kernel();
  const size_t n = (size_t)state.range(0);
  Objects objects(where, n, order);
  for (auto _ : state) {
    objects.born();
    CtStatus failed = 0;
    for (int round = 0; round < 4; round++)
      for (void *p : objects.at) failed |= ss_handle_check(p, SS_KIND_DATA, "bench");
    for (size_t k = 0; k < n; k++) ss_handle_hold_by(objects.at[k], objects.at[(k + 1) % n]);
    for (size_t k = 0; k < n; k++) ss_handle_release_by(objects.at[k], objects.at[(k + 1) % n]);
    objects.died();
    if (failed) state.SkipWithError("a live object was refused");
    benchmark::DoNotOptimize(failed);
  }
  state.SetItemsProcessed((int64_t)(state.iterations() * n * 8));
}

// Checks alone of n live objects, and of each again after it died (refused:
// the diagnostics of a refusal are not part of what is timed, so the dead
// are asked through ss_handle_dead instead).
void BM_RecordChecks(benchmark::State &state, Where where, Order order) {
  kernel();
  const size_t n = (size_t)state.range(0);
  Objects objects(where, n, order);
  objects.born();
  for (auto _ : state) {
    CtStatus failed = 0;
    for (void *p : objects.at) failed |= ss_handle_check(p, SS_KIND_DATA, "bench");
    if (failed) state.SkipWithError("a live object was refused");
    benchmark::DoNotOptimize(failed);
  }
  objects.died();
  bool dead = true;
  for (void *p : objects.at) dead = dead && (where == kHeap || ss_handle_dead(p));
  if (!dead) state.SkipWithError("a destroyed object did not answer dead");
  state.SetItemsProcessed((int64_t)(state.iterations() * n));
}

} // namespace

BENCHMARK_CAPTURE(BM_RecordLives, heap_made, kHeap, kMade)
    ->RangeMultiplier(32)
    ->Range(1 << 10, 1 << 20);
BENCHMARK_CAPTURE(BM_RecordLives, heap_shuffled, kHeap, kShuffled)
    ->RangeMultiplier(32)
    ->Range(1 << 10, 1 << 20);
BENCHMARK_CAPTURE(BM_RecordLives, pool_made, kPool, kMade)
    ->RangeMultiplier(32)
    ->Range(1 << 10, 1 << 20);
BENCHMARK_CAPTURE(BM_RecordLives, pool_shuffled, kPool, kShuffled)
    ->RangeMultiplier(32)
    ->Range(1 << 10, 1 << 20);
BENCHMARK_CAPTURE(BM_RecordChecks, heap_shuffled, kHeap, kShuffled)
    ->RangeMultiplier(32)
    ->Range(1 << 10, 1 << 20);
BENCHMARK_CAPTURE(BM_RecordChecks, pool_shuffled, kPool, kShuffled)
    ->RangeMultiplier(32)
    ->Range(1 << 10, 1 << 20);

BENCHMARK_MAIN();
