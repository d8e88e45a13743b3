// render_q3_hello3d - the "Hello 3D" reference scene submitted through the
// 3D system to the kernel's renderer class, as the filter renders: the
// text as one triangle mesh, the floor as a second, two point lights and
// ambient light, rendered into an 800 x 600 ARGB pixmap. Prints the time
// per frame, so that it can be compared with render_hello3d, which builds
// the same scene in the kernel directly.
//
//   render_q3_hello3d [--size WxH] [--repeat N] [--flags N] [mesh.obj]
//     --flags N   the renderer's configure flags (default 7): bit 0 shadows,
//                 bit 1 anti-aliasing (the kernel's full render; without it
//                 the preview render), bit 2 transparency
//
// Per frame: the time from the start of the view's pass to its end, the
// conversion of the scene included.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "host/image_size.h"

#include "obj_mesh.h"
#include "q3_corvane.h"

namespace {

const char *kProgram = "render_q3_hello3d";

int fail(const char *what) {
  std::fprintf(stderr, "%s: %s\n", kProgram, what);
  return 1;
}

bool exists(const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "r");
  if (f) std::fclose(f);
  return f != nullptr;
}

TQ3AttributeSet colour_set(const TQ3ColorRGB &diffuse, const TQ3ColorRGB &specular,
                           float exponent) {
  TQ3AttributeSet set = Q3AttributeSet_New();
  if (!set) return nullptr;
  Q3AttributeSet_Add(set, kQ3AttributeTypeDiffuseColor, &diffuse);
  Q3AttributeSet_Add(set, kQ3AttributeTypeSpecularColor, &specular);
  Q3AttributeSet_Add(set, kQ3AttributeTypeSpecularControl, &exponent);
  return set;
}

TQ3GeometryObject trimesh(const std::vector<float> &points, const std::vector<unsigned> &indices,
                          TQ3AttributeSet set) {
  TQ3TriMeshData d = {};
  d.triMeshAttributeSet = set;
  d.numTriangles = (TQ3Uns32)(indices.size() / 3);
  d.triangles = (TQ3TriMeshTriangleData *)indices.data();
  d.numPoints = (TQ3Uns32)(points.size() / 3);
  d.points = (TQ3Point3D *)points.data();
  d.bBox.min = d.bBox.max = d.points[0];
  for (TQ3Uns32 k = 0; k < d.numPoints; k++) {
    const TQ3Point3D &p = d.points[k];
    d.bBox.min = {std::min(d.bBox.min.x, p.x), std::min(d.bBox.min.y, p.y),
                  std::min(d.bBox.min.z, p.z)};
    d.bBox.max = {std::max(d.bBox.max.x, p.x), std::max(d.bBox.max.y, p.y),
                  std::max(d.bBox.max.z, p.z)};
  }
  return Q3TriMesh_New(&d);
}

} // namespace

int main(int argc, char **argv) {
  std::string obj;
  unsigned width = 800, height = 600, repeat = 1;
  TQ3Uns32 flags = 7;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      std::printf("usage: %s [--size WxH] [--repeat N] [--flags 0-7] [mesh.obj]\n", kProgram);
      return 0;
    } else if (a == "--size" && more) {
      if (!host::ParseImageSize(argv[++i], width, height)) return fail(host::kImageSizeRule);
    } else if (a == "--repeat" && more) {
      repeat = (unsigned)std::strtoul(argv[++i], nullptr, 10);
      if (!repeat) return fail("--repeat takes a positive count");
    } else if (a == "--flags" && more) {
      flags = (TQ3Uns32)std::strtoul(argv[++i], nullptr, 0);
      if (flags > 7) return fail("--flags takes 0 to 7");
    } else if (!a.empty() && a[0] != '-') {
      obj = a;
    } else {
      return fail("usage: render_q3_hello3d [--size WxH] [--repeat N] [--flags 0-7] [mesh.obj]");
    }
  }
  if (obj.empty()) {
    std::string root = CV_REPO_ROOT;
    obj = root + "/../shared/bench/hello3d.obj";
    if (!exists(obj)) obj = root + "/bench/scenes/hello3d.obj";
  }
  ObjMesh text;
  if (!read_obj(kProgram, obj, &text)) return 1;
  const std::vector<float> floor_points = {-30, -0.05f, -30, -30, -0.05f, 10,
                                           35,  -0.05f, 10,  35,  -0.05f, -30};
  const std::vector<unsigned> floor_indices = {0, 1, 2, 0, 2, 3};

  if (Q3Initialize() != kQ3Success ||
      q3_register_class("CorvaneBrisa:Renderer", "Corvane Brisa", "Corvane Brisa", nullptr) != 1 ||
      Q3Corvane_BR_Initialise() != kQ3Success)
    return fail("the 3D system or the kernel renderer could not be started");
  std::vector<TQ3Object> objects;
  auto keep = [&objects](TQ3Object o) {
    if (o) objects.push_back(o);
    return o;
  };
  // Red plastic text (diffuse 0.8 of (0.9, 0.1, 0.1), specular 0.3,
  // exponent 20) lit by Phong; a grey matte floor lit by Lambert.
  TQ3AttributeSet red =
      (TQ3AttributeSet)keep(colour_set({0.72f, 0.08f, 0.08f}, {0.3f, 0.3f, 0.3f}, 20));
  TQ3AttributeSet grey = (TQ3AttributeSet)keep(colour_set({0.56f, 0.56f, 0.56f}, {0, 0, 0}, 1));
  TQ3GeometryObject letters = keep(trimesh(text.points, text.indices, red));
  TQ3GeometryObject ground = keep(trimesh(floor_points, floor_indices, grey));
  TQ3ShaderObject phong = keep(Q3PhongIllumination_New());
  TQ3ShaderObject lambert = keep(Q3LambertIllumination_New());
  TQ3GroupObject lights = keep(Q3LightGroup_New());
  const TQ3ColorRGB white = {1, 1, 1};
  TQ3LightData ambient = {kQ3True, 0.1f, white};
  TQ3PointLightData l1 = {{kQ3True, 1.0f, white}, kQ3True, kQ3AttenuationTypeNone, {-4, 5, 4}};
  TQ3PointLightData l2 = {{kQ3True, 0.6f, white}, kQ3True, kQ3AttenuationTypeNone, {9, 3, 6}};
  for (TQ3LightObject l :
       {Q3AmbientLight_New(&ambient), Q3PointLight_New(&l1), Q3PointLight_New(&l2)}) {
    if (!l || !lights) return fail("cannot make the lights");
    Q3Group_AddObject(lights, l);
    Q3Object_Dispose(l);
  }
  std::vector<TQ3Uns32> pixels((size_t)width * height);
  TQ3PixmapDrawContextData pixmap = {};
  pixmap.drawContextData.clearImageMethod = kQ3ClearMethodWithColor;
  pixmap.drawContextData.clearImageColor = {0, 0, 0, 0};
  pixmap.pixmap = {pixels.data(),      width,           height,         width * 4, 32,
                   kQ3PixelTypeARGB32, kQ3EndianLittle, kQ3EndianLittle};
  TQ3DrawContextObject context = keep(Q3PixmapDrawContext_New(&pixmap));
  // The reference camera's 45 degrees across the width, given as the angle
  // across the shorter side, which the renderer hands to the kernel's view
  // (34.516 degrees at 800 x 600), as render_hello3d does.
  TQ3ViewAngleAspectCameraData camera = {};
  camera.cameraData.placement = {
      {2.400602f, 2.372787f, 6.8f}, {2.400602f, 0.372787f, -0.2f}, {0, 1, 0}};
  camera.cameraData.range = {0.5f, 60};
  camera.cameraData.viewPort = {{-1, 1}, 2, 2};
  camera.fov = (float)(2 * std::atan(std::tan(45.0 / 2 * 3.14159265358979 / 180) *
                                     std::min(width, height) / width));
  camera.aspectRatioXToY = (float)width / height;
  TQ3CameraObject cam = keep(Q3ViewAngleAspectCamera_New(&camera));
  TQ3RendererObject renderer = keep(Q3Renderer_NewFromType(Q3Corvane_BR_GetRendererType()));
  TQ3ViewObject view = keep(Q3View_New());
  if (!letters || !ground || !phong || !lambert || !context || !cam || !renderer || !view ||
      Q3Corvane_BR_SetConfigureFlags(renderer, flags) != kQ3Success ||
      Q3View_SetRenderer(view, renderer) != kQ3Success ||
      Q3View_SetCamera(view, cam) != kQ3Success ||
      Q3View_SetDrawContext(view, context) != kQ3Success ||
      Q3View_SetLightGroup(view, lights) != kQ3Success)
    return fail("cannot build the scene");

  std::vector<double> times;
  for (unsigned k = 0; k < repeat; k++) {
    auto t0 = std::chrono::steady_clock::now();
    if (Q3View_StartRendering(view) != kQ3Success) return fail("the pass did not start");
    TQ3ViewStatus status;
    do {
      Q3Object_Submit(lambert, view);
      Q3Object_Submit(ground, view);
      Q3Object_Submit(phong, view);
      Q3Object_Submit(letters, view);
      status = Q3View_EndRendering(view);
    } while (status == kQ3ViewStatusRetraverse);
    auto t1 = std::chrono::steady_clock::now();
    if (status != kQ3ViewStatusDone || Q3Error_Get(nullptr) != kQ3ErrorNone)
      return fail("the render failed");
    times.push_back(std::chrono::duration<double>(t1 - t0).count());
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  std::printf("flags %u %ux%u: %zu triangles, median %.4f s per frame over %u\n", flags, width,
              height, text.indices.size() / 3 + 2, sorted[sorted.size() / 2], repeat);
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) Q3Object_Dispose(*it);
  q3_unregister_class();
  Q3Exit();
  return 0;
}
