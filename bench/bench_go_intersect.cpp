// Intersection of two faceted spheres half a unit apart, both meshes cut:
// 74 x 80 (5 920 facets each) and 145 x 257 (37 265 facets each).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "cv.h"

namespace {

struct Kernel {
  Kernel() {
    ss_system_open();
    ss_module_register(mm_module_query);
    ss_modules_initialise();
    ss_module_register(pg_module_query);
    ss_module_register(pi_module_query);
    ss_module_register(go_module_query);
    ss_modules_initialise();
    CtData d;
    CvDataSetBoolean(&d, CV_TRUE);
    CvControlSet(CV_CONTROL_ISECT_UPDATE_BOTH, &d);
  }
  ~Kernel() { ss_system_close(); }
};

/* A unit sphere of rings x sides facets (triangles at the poles), its axis
 * tipped by tilt radians about x, moved by dx along x. */
CtPrim sphere(int rings, int sides, double tilt, float dx) {
  std::vector<float> pos;
  auto add = [&](double x, double y, double z) {
    pos.insert(pos.end(), {(float)x + dx, (float)(y * std::cos(tilt) - z * std::sin(tilt)),
                           (float)(y * std::sin(tilt) + z * std::cos(tilt))});
  };
  add(0, 0, 1);
  for (int i = 1; i < rings; i++)
    for (int j = 0; j < sides; j++) {
      double t = M_PI * i / rings, p = 2 * M_PI * j / sides;
      add(std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t));
    }
  add(0, 0, -1);
  const CtNat32 south = (CtNat32)(pos.size() / 3 - 1);
  auto v = [&](int i, int j) { return (CtNat32)(1 + (i - 1) * sides + (j % sides)); };
  std::vector<CtNat32> nverts, idx;
  for (int j = 0; j < sides; j++) {
    nverts.push_back(3);
    idx.insert(idx.end(), {0, v(1, j), v(1, j + 1)});
  }
  for (int i = 1; i + 1 < rings; i++)
    for (int j = 0; j < sides; j++) {
      nverts.push_back(4);
      idx.insert(idx.end(), {v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j + 1)});
    }
  for (int j = 0; j < sides; j++) {
    nverts.push_back(3);
    idx.insert(idx.end(), {v(rings - 1, j), south, v(rings - 1, j + 1)});
  }
  CtProp props[] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetFloatPtr(&values[0], pos.data());
  return CvPrimitiveCreateMeshCounted((CtNat32)nverts.size(), nullptr, nverts.data(), idx.data(),
                                      (CtNat32)(pos.size() / 3), 1, props, values);
}

void BM_SpherePair(benchmark::State &state) {
  Kernel kernel;
  const int rings = (int)state.range(0), sides = (int)state.range(1);
  for (auto _ : state) {
    state.PauseTiming();
    CtPrim a = sphere(rings, sides, 0, 0), b = sphere(rings, sides, 0.3, 0.5f);
    CtPref ra = CvPrimitiveReferenceCreate(a), rb = CvPrimitiveReferenceCreate(b);
    state.ResumeTiming();
    CtStatus status = CvPrimitiveReferenceIntersect(ra, rb);
    state.PauseTiming();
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
  state.counters["facets"] = rings * sides;
}
BENCHMARK(BM_SpherePair)
    ->Args({74, 80})
    ->Args({145, 257})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

BENCHMARK_MAIN();
