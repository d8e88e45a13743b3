// scene_view_tools - the framework's scene view at 800 x 600 driven through
// its tool handler as the window drives it: a box model and a point light,
// then orbit the scene, select the box with the scale tool, drag a corner
// box, and drag a ring of the rotate tool. The window is written as a PNG
// after each step (and once while the ring is held, when it shows magenta).
//
//   scene_view_tools [--out-dir DIR] [--render]
//     --out-dir DIR  where the PNGs go (default: the current folder; made
//                    when missing)
//     --render       render the last state with the kernel renderer
//                    "Corvane Brisa for Emberline" through the renderer
//                    choice, as the application's render command does
#include <cmath>
#include <cstdio>
#include <string>

#include "framework/DRotateWidget.h"
#include "framework/DSimpleGeometries.h"
#include "framework/K3DObjectManipulators.h"
#include "framework/K3DPicker.h"
#include "framework/K3DSelectedObject.h"
#include "framework/K3DSelection.h"
#include "framework/KernelRendererBinding.h"
#include "framework/QRenderer.h"
#include "framework/VCModel.h"
#include "framework/VCSceneManager.h"
#include "host/ending_signals.h"
#include "host/output_files.h"
#include "host/png_io.h"
#include "out_dir.h"
#include "scene_view_rig.h"

namespace {

const char *kProgram = "scene_view_tools";
constexpr int kWidth = 800, kHeight = 600;

void Usage(std::FILE *to) { std::fprintf(to, "usage: %s [--out-dir DIR] [--render]\n", kProgram); }

class BoxGeometry : public DGeometryObject {
 public:
  explicit BoxGeometry(float size) {
    const float h = size / 2;
    TQ3BoxData data{};
    data.origin = {-h, -h, -h};
    data.orientation = {0.0f, size, 0.0f};
    data.majorAxis = {0.0f, 0.0f, size};
    data.minorAxis = {size, 0.0f, 0.0f};
    Adopt(Q3Box_New(&data));
  }
};

bool Write(SceneViewRig &rig, const std::string &dir, const char *name) {
  host::Image image;
  std::string error;
  const std::string path = dir + "/" + name;
  if (!rig.Capture(image) || !host::WritePng(path, image, error)) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", kProgram, path.c_str(),
                 error.empty() ? "no window pixels" : error.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

// The entry picked at the window point, with its part code and handle index
// (0xFFFF when none).
K3DSelectedObject *PickEntry(SceneViewRig &rig, WPoint p, std::uint16_t &part,
                             std::uint16_t &handle) {
  K3DPicker &picker = *rig.system().GetPicker();
  picker.SetViewer(&rig.view());
  const WPoint points[2] = {p, p};
  picker.Pick(points);
  part = handle = 0xFFFF;
  K3DSelectedObject *entry = picker.GetPickedSelection();
  if (entry != nullptr) {
    entry->GetPickedPart(&part);
    entry->GetPickedHandle(&handle);
  }
  return entry;
}

// A scene point of the object's frame without scale.
KVector3D InObjectFrame(const K3DObject &object, const KVector3D &p) {
  KMatrix4x4 m;
  object.GetTransform(m, K3DObject::kTransformWithoutScale);
  KVector3D q = p;
  q.Transform(m).Homogenize();
  return q;
}

int Run(const std::string &dir, bool render) {
  SceneViewRig rig(kWidth, kHeight);
  BenchSceneView &view = rig.view();
  VCModel *box = rig.AddModel(BoxGeometry(2.0f));
  if (box == nullptr) {
    std::fprintf(stderr, "%s: the box model could not be made\n", kProgram);
    return 1;
  }
  rig.AddPointLight(KVector3D(-3.0f, 3.0f, 4.0f));
  view.Refresh(false);
  if (!Write(rig, dir, "01-open.png")) return 1;

  // Orbit: down and to the right.
  view.SelectTool(0);
  rig.Drag(WPoint{300, 400}, WPoint{330, 440}, 6);
  if (!Write(rig, dir, "02-orbit.png")) return 1;

  // Select the box with the scale tool; its scale boxes show as the
  // application shows the tool's widgets after a selection.
  view.SelectTool(4);
  const WPoint centre = rig.WindowOf(InObjectFrame(*box, KVector3D(0, 0, 0)));
  rig.Drag(centre, centre, 0);
  K3DSelection &selection = *view.GetSelection();
  if (selection.GetCount() != 1) {
    std::fprintf(stderr, "%s: the box was not selected\n", kProgram);
    return 1;
  }
  selection.SetWidgetKind(DWidget::kScale);
  view.Refresh(false);
  if (!Write(rig, dir, "03-select.png")) return 1;

  // Drag the corner box of tag 0 (max x, y, z) outwards.
  const WPoint corner = rig.WindowOf(InObjectFrame(*box, KVector3D(1, 1, 1)));
  std::uint16_t part = 0, handle = 0;
  if (PickEntry(rig, corner, part, handle) == nullptr || handle != 0) {
    std::fprintf(stderr, "%s: no corner box under (%d, %d)\n", kProgram, corner.h, corner.v);
    return 1;
  }
  rig.Drag(
      corner,
      WPoint{static_cast<std::int16_t>(corner.v - 40), static_cast<std::int16_t>(corner.h + 60)},
      8);
  if (!Write(rig, dir, "04-scale.png")) return 1;

  // Rotate: find a point of ring 1 (about Z) and drag it round, writing the
  // window while the ring is held.
  view.SelectTool(5);
  K3DSelectedObject *entry = selection.GetEntry(1);
  auto *rings = entry != nullptr ? dynamic_cast<DRotateWidget *>(entry->GetWidget()) : nullptr;
  if (rings == nullptr) {
    std::fprintf(stderr, "%s: the rotate tool shows no rings\n", kProgram);
    return 1;
  }
  KVector3D c;
  box->GetCenter(c);
  WPoint onRing{};
  bool found = false;
  for (int degrees = 20; degrees < 360 && !found; degrees += 10) {
    const float t = static_cast<float>(degrees) * 3.14159265f / 180.0f;
    onRing =
        rig.WindowOf(InObjectFrame(*box, KVector3D(c.x + rings->GetRadius() * std::cos(t),
                                                   c.y + rings->GetRadius() * std::sin(t), c.z)));
    found = PickEntry(rig, onRing, part, handle) != nullptr && part == 1;
  }
  if (!found) {
    std::fprintf(stderr, "%s: no point of ring 1 found\n", kProgram);
    return 1;
  }
  const WPoint to{static_cast<std::int16_t>(onRing.v + 50),
                  static_cast<std::int16_t>(onRing.h - 50)};
  rig.Drag(onRing, to, 8, true);
  view.Refresh(false);
  if (!Write(rig, dir, "05-rotate-held.png")) return 1;
  view.MouseUp(to.h, to.v);
  if (!Write(rig, dir, "06-rotated.png")) return 1;

  if (render) {
    QRenderer chooser(&view);
    if (!chooser.SelectByName(kKernelRendererNickname) || chooser.GetRenderType() == 0) {
      std::fprintf(stderr, "%s: the kernel renderer is not registered\n", kProgram);
      return 1;
    }
    chooser.SetRendererForQuality(nullptr, 1);
    if (!chooser.ApplyToView(false) || view.renders != 1) {
      std::fprintf(stderr, "%s: the render failed\n", kProgram);
      return 1;
    }
    if (!Write(rig, dir, "07-render.png")) return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  host::TakeEndingSignals("scene_view_tools");
  std::string dir = ".";
  bool render = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    }
    if (a == "--render") {
      render = true;
    } else if (a == "--out-dir" && i + 1 < argc) {
      dir = argv[++i];
    } else {
      Usage(stderr);
      return 2;
    }
  }
  if (!bench::MakeOutDir(kProgram, dir)) return 1;
  for (const char *name : {"01-open.png", "02-orbit.png", "03-select.png", "04-scale.png",
                           "05-rotate-held.png", "06-rotated.png"})
    if (!host::CheckOutput(kProgram, dir + "/" + name)) return 1;
  if (render && !host::CheckOutput(kProgram, dir + "/07-render.png")) return 1;
  if (render) {
#ifdef CV_KERNEL_RENDERER_LIBRARY
    if (!BindKernelRendererLibrary(CV_KERNEL_RENDERER_LIBRARY)) {
      std::fprintf(stderr, "%s: cannot load %s\n", kProgram, CV_KERNEL_RENDERER_LIBRARY);
      return 1;
    }
#else
    std::fprintf(stderr, "%s: --render needs a build with the renderer front end\n", kProgram);
    return 1;
#endif
  }
  try {
    return host::EndRun(kProgram, Run(dir, render));
  } catch (std::int32_t code) {
    std::fprintf(stderr, "%s: failed with code %d\n", kProgram, code);
    return 1;
  }
}
