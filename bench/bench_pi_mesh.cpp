// Polygon-constructor throughput: a mesh of 100 000 triangles built and
// destroyed through the mesh constructor, the same triangles built one by
// one through the polygon constructor, and a walk of every vertex of every
// polygon of the mesh (reading its position).
#include <benchmark/benchmark.h>

#include <vector>

#include "cv.h"

namespace {

constexpr int kCols = 250, kRows = 200; // 250 x 200 quads = 100 000 triangles

struct Grid {
  std::vector<float> pos;
  std::vector<CtNat32> nverts, indices;
  Grid() {
    // Row by row, so the vertex at column c of row r has index r * 251 + c; 251 x 201 gives 50 451
    // vertices.
    for (int r = 0; r <= kRows; r++)
      for (int c = 0; c <= kCols; c++) pos.insert(pos.end(), {(float)c, (float)r, 0.0f});
    for (int r = 0; r < kRows; r++)
      for (int c = 0; c < kCols; c++) {
        // For r = 1, c = 2 the corners are a = 253, b = 254, d = 504, e = 505. Both triangles
        // share the diagonal a-e and wind the same way.
        CtNat32 a = r * (kCols + 1) + c, b = a + 1, d = a + kCols + 1, e = d + 1;
        indices.insert(indices.end(), {a, b, e, a, e, d});
        nverts.insert(nverts.end(), {3, 3});
      }
  }
  CtNat32 nvalues() const { return (CtNat32)(pos.size() / 3); }
};

struct Kernel {
  // mm is initialised in a round of its own before pg and pi are registered; the second call then
  // takes in those two.
  Kernel() {
    ss_system_open();
    ss_module_register(mm_module_query);
    ss_modules_initialise();
    ss_module_register(pg_module_query);
    ss_module_register(pi_module_query);
    ss_modules_initialise();
  }
  ~Kernel() { ss_system_close(); }
};

CtPrim build(const Grid &g) {
  CtProp props[] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetFloatPtr(&values[0], (CtFloat *)g.pos.data());
  // The sizes passed are those of polygons and of distinct vertices, not of indices.
  return CvPrimitiveCreateMeshCounted((CtNat32)g.nverts.size(), nullptr, (CtNat32 *)g.nverts.data(),
                                      (CtNat32 *)g.indices.data(), g.nvalues(), 1, props, values);
}

void BM_MeshBuildDestroy(benchmark::State &state) {
  Kernel k;
  Grid g;
  for (auto _ : state) {
    CtPrim p = build(g);
    if (!p) state.SkipWithError("mesh refused");
    CvPrimitiveDestroy(p);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)g.nverts.size());
}
BENCHMARK(BM_MeshBuildDestroy)->Unit(benchmark::kMillisecond);

void BM_TrianglesOneByOne(benchmark::State &state) {
  Kernel k;
  Grid g;
  std::vector<CtPrim> prims(g.nverts.size());
  CtProp props[] = {CV_PROP_VERT_WORLD};
  for (auto _ : state) {
    float tri[9];
    CtData values[1];
    CvDataSetFloatPtr(&values[0], tri);
    for (size_t t = 0; t < g.nverts.size(); t++) {
      // Corner v of triangle t is entry 3t + v, which holds only while every polygon has three
      // corners: t = 1, v = 2 reads index 251, floats 753 to 755.
      for (int v = 0; v < 3; v++)
        for (int c = 0; c < 3; c++) tri[3 * v + c] = g.pos[3 * g.indices[3 * t + v] + c];
      prims[t] = CvPrimitiveCreatePolygon(3, 1, props, values);
    }
    for (CtPrim p : prims) CvPrimitiveDestroy(p);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)g.nverts.size());
}
BENCHMARK(BM_TrianglesOneByOne)->Unit(benchmark::kMillisecond);

void BM_MeshWalkVertices(benchmark::State &state) {
  Kernel k;
  Grid g;
  CtPrim p = build(g);
  // Byte offset of the position inside a vertex, looked up once and used for every vertex of this
  // mesh.
  CtInt32 world = CvContentsFindOffset(CvPrimitiveGetContents(p), CV_PROP_VERT_WORLD);
  int64_t visited = 0;
  for (auto _ : state) {
    CtData d;
    CvPrimitiveGetProperty(p, CV_PROP_PRIM_POLYS, &d);
    CtPoly first = *(CtPoly *)d.value.ptr, poly = first;
    double sum = 0;
    do {
      CvPolygonGetProperty(p, poly, CV_PROP_POLY_VREFS, &d);
      // The references form a ring entered at its tail. Stepping before reading starts just after
      // the tail and ends on the tail itself, so each is read once.
      CtVref tail = *(CtVref *)d.value.ptr, r = tail;
      do {
        r = CvVertexReferenceGetNext(r);
        const float *w = (const float *)((const char *)CvVertexReferenceGetVert(r) + world);
        sum += w[0] + w[1];
        visited++;
      } while (r != tail);
      CvPolygonGetProperty(p, poly, CV_PROP_POLY_NEXT, &d);
      poly = *(CtPoly *)d.value.ptr;
    } while (poly != first);
    benchmark::DoNotOptimize(sum);
  }
  // Counts vertex visits, 300 000 a pass, a shared vertex once per triangle that uses it; the two
  // benchmarks above count triangles.
  state.SetItemsProcessed(visited);
  CvPrimitiveDestroy(p);
}
BENCHMARK(BM_MeshWalkVertices)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
