// One orbit drag step in the framework's scene view at 800 x 600, from the
// tool handler's call to the redrawn window (the adorner's redraw and the
// tool's second one), with the "Hello 3D" mesh as one model, a point light
// and the scene's ambient light. The mesh is ../shared/bench/hello3d.obj
// beside the repository, else bench/scenes/hello3d.obj.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "framework/DAngleAspectCamera.h"
#include "framework/DGeometryObject.h"
#include "framework/VCModel.h"
#include "obj_mesh.h"
#include "scene_view_rig.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

class MeshGeometry : public DGeometryObject {
 public:
  explicit MeshGeometry(ObjMesh &mesh) {
    TQ3TriMeshData d{};
    d.numPoints = static_cast<TQ3Uns32>(mesh.points.size() / 3);
    d.points = reinterpret_cast<TQ3Point3D *>(mesh.points.data());
    d.numTriangles = static_cast<TQ3Uns32>(mesh.indices.size() / 3);
    d.triangles = reinterpret_cast<TQ3TriMeshTriangleData *>(mesh.indices.data());
    d.bBox.min = d.bBox.max = d.points[0];
    for (TQ3Uns32 k = 0; k < d.numPoints; ++k) {
      const TQ3Point3D &p = d.points[k];
      d.bBox.min = {std::min(d.bBox.min.x, p.x), std::min(d.bBox.min.y, p.y),
                    std::min(d.bBox.min.z, p.z)};
      d.bBox.max = {std::max(d.bBox.max.x, p.x), std::max(d.bBox.max.y, p.y),
                    std::max(d.bBox.max.z, p.z)};
    }
    Adopt(Q3TriMesh_New(&d));
  }
};

bool ReadMesh(ObjMesh &mesh) {
  const std::string root = CV_REPO_ROOT;
  for (const std::string &path :
       {root + "/../shared/bench/hello3d.obj", root + "/bench/scenes/hello3d.obj"}) {
    if (std::FILE *f = std::fopen(path.c_str(), "r")) {
      std::fclose(f);
      return read_obj("scene_view_orbit_benchmark", path, &mesh);
    }
  }
  return false;
}

void BM_OrbitDragStep(benchmark::State &state) {
  ObjMesh mesh;
  if (!ReadMesh(mesh)) {
    state.SkipWithError("hello3d.obj not found");
    return;
  }
  SceneViewRig rig(kWidth, kHeight);
  VCModel *model = rig.AddModel(MeshGeometry(mesh));
  if (model == nullptr) {
    state.SkipWithError("the model could not be made");
    return;
  }
  TQ3BoundingSphere sphere{};
  model->GetBoundingSphere(sphere);
  // The mesh's sphere under the initial scale of 3, seen whole.
  rig.view().ApplyTransform(K3DViewAdorner::kScale, K3DViewAdorner::kReset, KVector3D(), false);
  rig.view().GetCamera()->SetLocation(
      KVector3D(sphere.origin.x, sphere.origin.y, sphere.origin.z + 3.0f * sphere.radius));
  rig.view().GetCamera()->SetPointOfInterest(KVector3D(sphere.origin));
  rig.AddPointLight(KVector3D(sphere.origin.x - sphere.radius, sphere.origin.y + sphere.radius,
                              sphere.origin.z + 2.0f * sphere.radius));
  rig.view().SelectTool(0);
  rig.view().MouseDown(400, 300);
  std::int16_t h = 400;
  for (auto _ : state) {
    h = static_cast<std::int16_t>(h == 400 ? 401 : 400);
    rig.view().MouseDrag(h, 300);
  }
  rig.view().MouseUp(h, 300);
  state.counters["triangles"] = static_cast<double>(mesh.indices.size() / 3);
}
BENCHMARK(BM_OrbitDragStep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
