// The radiosity mesh's cost: the initial mesh of 25 000, 50 000 and
// 100 000 patches over a closed room of six inward quads (one mesh), a
// 300 x 300 grid floor at the default quality, the room at patch depth 6,
// and the adaptive refinement of three steps with no minimum area at a
// mesh accuracy of 100 (bounded by the element budget).
#include <benchmark/benchmark.h>

#include <vector>

#include "cv.h"
#include "radiosity/rp_internal.h"
#include "room_light.h"

namespace {

void set_nat(CtControl id, CtNat32 value) {
  CtData d;
  CvDataSetNat32(&d, value);
  CvControlSet(id, &d);
}

void set_float(CtControl id, float value) {
  CtData d;
  CvDataSetFloat(&d, value);
  CvControlSet(id, &d);
}

// The room [0,4]^3 as one mesh of six quads facing inward.
CtPrim room() {
  static const CtPoint corners[8] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0},
                                     {0, 0, 4}, {4, 0, 4}, {0, 4, 4}, {4, 4, 4}};
  CtNat32 nverts[6] = {4, 4, 4, 4, 4, 4};
  CtNat32 indices[24] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)corners);
  return CvPrimitiveCreateMeshOld(6, nverts, indices, 1, props, values);
}

// A floor of n x n unit quads, one mesh.
CtPrim grid_floor(CtNat32 n) {
  std::vector<CtPoint> pos;
  std::vector<CtNat32> nverts, indices;
  for (CtNat32 r = 0; r <= n; r++)
    for (CtNat32 c = 0; c <= n; c++) pos.push_back({(float)c, (float)r, 0.0f});
  for (CtNat32 r = 0; r < n; r++)
    for (CtNat32 c = 0; c < n; c++) {
      const CtNat32 a = r * (n + 1) + c;
      indices.insert(indices.end(), {a, a + 1, a + n + 2, a + n + 1});
      nverts.push_back(4);
    }
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], pos.data());
  return CvPrimitiveCreateMeshOld(n * n, nverts.data(), indices.data(), 1, props, values);
}

// The kernel with one primitive as its scene and a point light inside.
struct Scene {
  CtPrim prim;
  CtPref list;
  CtShader light;
  CtSref lights;
  explicit Scene(CtPrim (*make)()) {
    in_kernel_start();
    prim = make();
    list = CvPrimitiveListCreate(1, &prim);
    CvPrimitiveListSet(list);
    light = room_point_light(&lights);
  }
  ~Scene() {
    CvExecute(CV_EXECUTE_RAD_RESET_ALL);
    CvPrimitiveListSet(nullptr);
    CvLightListSet(nullptr);
    CvShaderReferenceDestroy(lights, CV_TRUE);
    CvPrimitiveReferenceDestroy(list, CV_TRUE);
    in_kernel_stop();
  }
};

CtPrim floor300() { return grid_floor(300); }

// Builds the mesh once per iteration after a module reset; setup() sets
// the controls the case needs.
template <typename Setup>
void triangulate(benchmark::State &state, CtPrim (*make)(), Setup setup) {
  Scene scene(make);
  for (auto _ : state) {
    CvExecute(CV_EXECUTE_RAD_RESET_MODULE);
    setup();
    if (CvExecute(CV_EXECUTE_RAD_TRIANGULATE)) state.SkipWithError("the mesh failed");
    state.counters["patches"] = rp_state->count.patches;
    state.counters["elements"] = rp_state->count.elements;
  }
}

void BM_RoomPatches(benchmark::State &state) {
  const auto patches = (CtNat32)state.range(0);
  triangulate(state, room, [patches] {
    set_nat(CV_CONTROL_RADIOS_NUM_PATCHES, patches);
    set_nat(CV_CONTROL_RADIOS_NUM_SOURCES, 0);
    set_nat(CV_CONTROL_RADIOS_INIT_ELEMENTS, 0);
  });
}
BENCHMARK(BM_RoomPatches)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GridFloorDefaultQuality(benchmark::State &state) {
  triangulate(state, floor300, [] {});
}
BENCHMARK(BM_GridFloorDefaultQuality)->Unit(benchmark::kMillisecond);

void BM_RoomPatchDepth6(benchmark::State &state) {
  triangulate(state, room, [] { set_nat(CV_CONTROL_RAD_PATCH_DEPTH, 6); });
}
BENCHMARK(BM_RoomPatchDepth6)->Unit(benchmark::kMillisecond)->Iterations(1);

// Three shooting steps whose refinement no minimum area stops.
void BM_RoomRefineWithoutMinimumArea(benchmark::State &state) {
  Scene scene(room);
  for (auto _ : state) {
    CvExecute(CV_EXECUTE_RAD_RESET_MODULE);
    set_float(CV_CONTROL_RADIOS_MIN_AREA, 0);
    set_float(CV_CONTROL_RADIOS_MESH_ACCURACY, 100);
    set_nat(CV_CONTROL_RAD_ITERATIONS, 3);
    CvExecute(CV_EXECUTE_RAD_SIMULATE_ITERATE);
    state.counters["elements"] = rp_state->count.elements;
  }
}
BENCHMARK(BM_RoomRefineWithoutMinimumArea)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
