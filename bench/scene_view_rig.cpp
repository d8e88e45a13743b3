/*
 * Sets up a 3D system, a popup window and a scene view on it, then lets callers fill the scene,
 * drag the mouse and read the window back. Input goes straight to the view's mouse methods, with
 * no message loop. Scene points become window points through the system's shared view matrix,
 * which is pointed at this view before each conversion.
 */
#include "scene_view_rig.h"

#include <cmath>

#include "framework/DAngleAspectCamera.h"
#include "framework/VCLight.h"
#include "framework/VCModel.h"
#include "framework/VCSceneManager.h"
#include "win32/win32.h"

SceneViewRig::SceneViewRig(int width, int height) : system_(std::make_unique<VC3DSystem>()) {
  WNDCLASSA viewClass{};
  viewClass.style = CS_OWNDC | CS_DBLCLKS;
  viewClass.lpfnWndProc = DefWindowProcA;
  viewClass.lpszClassName = "qd3d";
  RegisterClassA(&viewClass);
  window_ = CreateWindowExA(0, "qd3d", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                            nullptr, nullptr, nullptr);
  view_ = std::make_unique<BenchSceneView>(window_);
  view_->ResetView();
  view_->SetBackgroundColor(0.16f, 0.18f, 0.22f);
  view_->GetCamera()->SetLocation(KVector3D(0, 0, 30));
  view_->GetCamera()->SetPointOfInterest(KVector3D(0, 0, 0));
  K3DView::SetCurrent(view_.get());
}

// The view goes first, while its window and the 3D system still exist. Left to the members' own
// destructors, it would outlive the window destroyed here.
SceneViewRig::~SceneViewRig() {
  view_.reset();
  DestroyWindow(window_);
  system_.reset();
}

VCModel *SceneViewRig::AddModel(const DObject &content) {
  VCModel *model = scene().NewModel(content);
  if (model != nullptr) model->UpdateBounds(view_.get());
  return model;
}

void SceneViewRig::AddPointLight(const KVector3D &position) {
  VCAddLightRecord record{view_.get(), nullptr};
  scene().HandleCommand(VCSceneManager::kCommandAddLight, &record);
  if (record.light != nullptr) record.light->Translate(position);
}

WPoint SceneViewRig::WindowOf(const KVector3D &scenePoint) {
  KVector3D p = scenePoint;
  KMatrix4x4 transform;
  view_->GetViewTransform(transform);
  p.Transform(transform).Homogenize();
  K3DViewMatrix &matrices = *system_->GetViewMatrix();
  matrices.SetViewer(view_.get());
  // Converts p in place. WPoint takes the vertical coordinate first, so x 400.4, y 299.6 gives
  // {300, 400}.
  matrices.WorldToWindow(p);
  return WPoint{static_cast<std::int16_t>(std::lround(p.y)),
                static_cast<std::int16_t>(std::lround(p.x))};
}

bool SceneViewRig::Capture(host::Image &out) const {
  W32Pixels pixels{};
  if (!W32GetDCPixels(GetDC(window_), &pixels)) return false;
  out = host::Image(pixels.width, pixels.height, 3);
  for (int y = 0; y < pixels.height; ++y) {
    // Rows are rowBytes apart, so the step is made on a byte pointer before the cast to 32-bit
    // pixels.
    const auto *row =
        reinterpret_cast<const std::uint32_t *>(static_cast<const std::uint8_t *>(pixels.bits) +
                                                static_cast<std::ptrdiff_t>(y) * pixels.rowBytes);
    for (int x = 0; x < pixels.width; ++x) {
      std::uint8_t *p = out.Pixel(x, y);
      // A pixel 0x00FF8040 is stored as 255, 128, 64; the top byte is dropped.
      p[0] = static_cast<std::uint8_t>(row[x] >> 16);
      p[1] = static_cast<std::uint8_t>(row[x] >> 8);
      p[2] = static_cast<std::uint8_t>(row[x]);
    }
  }
  return true;
}

void SceneViewRig::Drag(WPoint a, WPoint b, int steps, bool hold) {
  view_->MouseDown(a.h, a.v);
  for (int i = 1; i <= steps; ++i) {
    // Integer steps that end exactly on b: 400 to 440 in 6 steps gives 406, 413, 420, 426, 433,
    // 440. With steps 0 the loop is skipped and the drag is a plain click.
    const auto h = static_cast<std::int16_t>(a.h + (b.h - a.h) * i / steps);
    const auto v = static_cast<std::int16_t>(a.v + (b.v - a.v) * i / steps);
    view_->MouseDrag(h, v);
  }
  if (!hold) view_->MouseUp(b.h, b.v);
}
