// Destroying n views and n environments (1k to 64k), in the order they
// were made and newest first: each destroy takes its object out at once,
// so both orders grow linearly with n (the fitted complexity is printed
// beside each pair).
#include <benchmark/benchmark.h>

#include <vector>

#include "cv.h"
#include "kernel_once.h"

namespace {

using bench::kernel;

enum Order { kOldestFirst, kNewestFirst };

template <typename T, typename Destroy>
void destroy_all(std::vector<T> &made, Order order, Destroy destroy) {
  if (order == kOldestFirst)
    for (T t : made) destroy(t);
  else
    for (size_t k = made.size(); k-- > 0;) destroy(made[k]);
}

void BM_DestroyViews(benchmark::State &state, Order order) {
  kernel();
  const size_t n = (size_t)state.range(0);
  std::vector<CtView> made(n);
  for (auto _ : state) {
    state.PauseTiming();
    for (CtView &v : made) v = CvViewCreate();
    state.ResumeTiming();
    destroy_all(made, order, [](CtView v) { CvViewDestroy(v); });
  }
  state.SetComplexityN((int64_t)n);
}

// Six faces of one pixel each: the smallest cube an environment is made of.
struct Faces {
  CtNat8 pixel[3] = {10, 20, 30};
  CtImage images[6] = {};
  Faces() {
    for (CtImage &i : images) {
      i = CvImageCreate();
      i->pixels = pixel;
      i->width = i->height = 1;
      i->stride = 3;
      i->x1 = i->y1 = 0;
    }
  }
  ~Faces() {
    for (CtImage &i : images) {
      i->pixels = nullptr; // the benchmark's memory
      CvImageDestroy(i);
    }
  }
};

void BM_DestroyEnvironments(benchmark::State &state, Order order) {
  kernel();
  Faces faces;
  const size_t n = (size_t)state.range(0);
  std::vector<CtEnvironment> made(n);
  for (auto _ : state) {
    state.PauseTiming();
    for (CtEnvironment &e : made) e = CvEnvironmentCreateCube(faces.images);
    state.ResumeTiming();
    destroy_all(made, order, [](CtEnvironment e) { CvEnvironmentDestroy(e); });
  }
  state.SetComplexityN((int64_t)n);
}

BENCHMARK_CAPTURE(BM_DestroyViews, oldest_first, kOldestFirst)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_CAPTURE(BM_DestroyViews, newest_first, kNewestFirst)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_CAPTURE(BM_DestroyEnvironments, oldest_first, kOldestFirst)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_CAPTURE(BM_DestroyEnvironments, newest_first, kNewestFirst)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();
