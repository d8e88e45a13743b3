// Faceting speed: a unit sphere faceted in world space into about 100 000
// triangles through CvPrimitiveCreateFacets (items: facets made), a torus
// (tube 0.3 about a unit circle) into about 50 000, the same sphere with a round
// hole (a trimmed face on its trim cover), a run that
// the facet budget stops, a bi-cubic mesh of 64 x 64 sub-patches with
// seeded random heights four times the world flatness asked, and the
// scanline renderer drawing the sphere's facets at 800 x 600, Gouraud and
// Phong shaded, for comparison. Run from a Release build.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <random>
#include <vector>

#include "facet_scene.h"
#include "memory_render.h"

namespace {

// World flatness that cuts the unit sphere into about 100 000 triangles.
constexpr double kFlatness = 0.000047;
// World flatness of the torus (about 50 000 triangles; its sides alone
// would pass at 32 768, whose middles stray 1.45 times as far).
constexpr double kTorusFlatness = 0.00013;
constexpr unsigned kWidth = 800, kHeight = 600;
// World flatness of the patch mesh.
constexpr double kMeshFlatness = 0.001;

struct Scene {
  bool ok = false;
  CtPrim sphere = nullptr, holed = nullptr, mesh = nullptr, torus = nullptr;
  CtMaterial material = nullptr;
  CtImage image = nullptr;
  std::vector<CtNat8> pixels;

  Scene() {
    if (!facetscene::start_kernel()) return;
    CtData d;
    CvDataSetBoolean(&d, CV_FALSE);
    const CtDouble centre[3] = {0, 0, 0};
    sphere = facetscene::sphere(centre, 1.0);
    holed = facetscene::sphere(centre, 1.0);
    mesh = bumpy_mesh(64);
    torus = facetscene::torus(centre, 1.0, 0.3);
    material = CvMaterialCreate();
    ok = sphere && holed && mesh && torus && material &&
         facetscene::refine(torus, CV_FACET_CRIT_WORLD_FLATNESS, kTorusFlatness) &&
         facetscene::refine(mesh, CV_FACET_CRIT_WORLD_FLATNESS, kMeshFlatness) &&
         CvControlSet(CV_CONTROL_FACET_VIEW_DEPEND, &d) == 0 &&
         facetscene::refine(sphere, CV_FACET_CRIT_WORLD_FLATNESS, kFlatness) &&
         facetscene::refine(holed, CV_FACET_CRIT_WORLD_FLATNESS, kFlatness) &&
         facetscene::cut_circle(holed, 0.5, 0.5, 0.15) &&
         CvMaterialSetShaderByPrototype(material, CV_SHADER_CLASS_REFLECTANCE, "phong") == 0 &&
         CvPrimitiveSetMaterial(sphere, material) == 0 && view() && driver();
  }
  ~Scene() {
    if (sphere) CvPrimitiveDestroy(sphere);
    if (holed) CvPrimitiveDestroy(holed);
    if (mesh) CvPrimitiveDestroy(mesh);
    if (torus) CvPrimitiveDestroy(torus);
    if (material) CvMaterialDestroy(material);
    ss_system_close();
  }
  // A bi-cubic Bezier mesh of n x n sub-patches over the unit square,
  // random heights of four times kMeshFlatness at its control points.
  static CtPrim bumpy_mesh(int n) {
    std::mt19937 rng(86);
    std::uniform_real_distribution<double> height(-4 * kMeshFlatness, 4 * kMeshFlatness);
    const int k = 3 * n + 1;
    std::vector<CtDouble> pts;
    for (int j = 0; j < k; j++)
      for (int i = 0; i < k; i++)
        pts.insert(pts.end(), {i / (k - 1.0), j / (k - 1.0), height(rng)});
    return CvPrimitiveCreateBiCubicMesh(CV_FALSE, k, 3, CV_FALSE, k, 3, CV_FALSE, pts.data());
  }
  bool view() {
    CtPoint from{0, 0, 4}, to{0, 0, 0};
    CtVector up{0, 1, 0};
    return CvViewSetResolution(nullptr, kWidth, kHeight, 1.0) == 0 &&
           CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 34.5) == 0 &&
           CvViewSetClipping(nullptr, 0.5, 10.0) == 0;
  }
  bool driver() {
    image = bench::select_memory_image(pixels, kWidth, kHeight);
    return image != nullptr;
  }
  // The facets' polygon count.
  CtNat32 facet_count() { return facet_count(sphere); }
  static CtNat32 facet_count(CtPrim prim) {
    CtData d;
    CtPrim facets = nullptr;
    if (!CvPrimitiveGetProperty(prim, CV_PROP_PRIM_FACETS, &d) && d.value.ptr)
      facets = *static_cast<CtPrim *>(d.value.ptr);
    return facets && !CvPrimitiveGetProperty(facets, CV_PROP_PRIM_NPOLYS, &d) && d.value.ptr
               ? *static_cast<CtNat32 *>(d.value.ptr)
               : 0;
  }
};

Scene &scene() {
  static Scene s;
  return s;
}

// Faceting one of the scene's primitives (items: its facets).
void facet(benchmark::State &state, CtPrim Scene::*which) {
  Scene &s = scene();
  if (!s.ok) {
    state.SkipWithError("the scene could not be made");
    return;
  }
  for (auto _ : state)
    if (CvPrimitiveCreateFacets(s.*which, nullptr)) {
      state.SkipWithError("faceting failed");
      return;
    }
  const CtNat32 facets = Scene::facet_count(s.*which);
  state.counters["triangles"] = facets;
  state.SetItemsProcessed((int64_t)state.iterations() * facets);
}

void BM_FacetSphere(benchmark::State &state) { facet(state, &Scene::sphere); }
BENCHMARK(BM_FacetSphere)->Unit(benchmark::kMillisecond);

void BM_FacetTorus(benchmark::State &state) { facet(state, &Scene::torus); }
BENCHMARK(BM_FacetTorus)->Unit(benchmark::kMillisecond);

void BM_FacetPatchMesh64(benchmark::State &state) { facet(state, &Scene::mesh); }
BENCHMARK(BM_FacetPatchMesh64)->Unit(benchmark::kMillisecond);

void BM_FacetSphereWithHole(benchmark::State &state) { facet(state, &Scene::holed); }
BENCHMARK(BM_FacetSphereWithHole)->Unit(benchmark::kMillisecond);

// A run that would never end (world flatness 1e-9, maximum level 255)
// stopping at the default budget with 0x40000006.
void BM_FacetPastTheBudget(benchmark::State &state) {
  Scene &s = scene();
  CtPrim unbounded =
      s.ok ? facetscene::sphere(std::array<CtDouble, 3>{0, 0, 0}.data(), 1.0) : nullptr;
  CtFacetRefinement r = CvFacetRefinementCreate();
  CtData d;
  CvDataSetDouble(&d, 1e-9);
  CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_WORLD_FLATNESS, &d);
  CvDataSetNat32(&d, 255);
  CvFacetRefinementSetCriterion(r, CV_FACET_CRIT_MAX_LEVEL, &d);
  if (!unbounded || !r || CvPrimitiveSetFacetRefinement(unbounded, r)) {
    state.SkipWithError("the scene could not be made");
    return;
  }
  for (auto _ : state)
    if (CvPrimitiveCreateFacets(unbounded, nullptr) != CV_STATUS_ERROR_MEMORY) {
      state.SkipWithError("the run did not stop at the budget");
      break;
    }
  CvFacetRefinementDestroy(r);
  CvPrimitiveDestroy(unbounded);
}
BENCHMARK(BM_FacetPastTheBudget)->Unit(benchmark::kMillisecond);

// The facets are taken from the sphere and drawn as a mesh of their own,
// so that the frames time the render alone.
void BM_ScanlineRenderFacets(benchmark::State &state) {
  Scene &s = scene();
  if (!s.ok || CvPrimitiveCreateFacets(s.sphere, nullptr)) {
    state.SkipWithError("the scene could not be faceted");
    return;
  }
  const CtNat32 triangles = s.facet_count();
  CtData d;
  CvPrimitiveGetProperty(s.sphere, CV_PROP_PRIM_FACETS, &d);
  CtPrim mesh = *static_cast<CtPrim *>(d.value.ptr), none = nullptr;
  CvDataSetGenericPtr(&d, &none);
  CvPrimitiveSetProperty(s.sphere, CV_PROP_PRIM_FACETS, &d);
  CtPrimFlag flags = CvPrimitiveGetFlags(mesh) & ~CV_PRIM_FLAG_PROTECTED;
  CvDataSetGenericPtr(&d, &flags);
  CvPrimitiveSetProperty(mesh, CV_PROP_PRIM_FLAGS, &d);
  CvPrimitiveSetMaterial(mesh, s.material);
  CtPref list = CvPrimitiveListCreate(1, &mesh);
  CvPrimitiveListSet(list);
  const CtExecute ex = state.range(0) ? CV_EXECUTE_REN_PHONG : CV_EXECUTE_REN_GOURAUD;
  for (auto _ : state)
    if (CvExecute(ex)) {
      state.SkipWithError("the render failed");
      break;
    }
  state.counters["triangles"] = triangles;
  CvPrimitiveListSet(nullptr);
  CvPrimitiveReferenceDestroy(list, CV_FALSE);
  CvPrimitiveDestroy(mesh);
}
BENCHMARK(BM_ScanlineRenderFacets)->Arg(0)->Arg(1)->ArgName("phong")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
