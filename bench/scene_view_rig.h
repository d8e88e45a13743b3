// A scene view (VC3DView) of the framework in a headless window of the Win32
// stand-in, with the application's 3D system around it: what the scene-view
// programs under bench/ drive through the view's tool handler. The view's
// final render draws the scene once more with whatever renderer the renderer
// choice installed.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/VC3DSystem.h"
#include "framework/VC3DView.h"
#include "host/host_image.h"

class VCModel;
class DObject;

class BenchSceneView : public VC3DView {
 public:
  using VC3DView::VC3DView;
  void Render(bool, bool) override {
    K3DView::Draw();
    ++renders;
  }
  int renders = 0;
};

class SceneViewRig {
 public:
  SceneViewRig(int width, int height);
  ~SceneViewRig();
  SceneViewRig(const SceneViewRig &) = delete;
  SceneViewRig &operator=(const SceneViewRig &) = delete;

  BenchSceneView &view() { return *view_; }
  VCSceneManager &scene() { return *view_->GetVCSceneManager(); }
  VC3DSystem &system() { return *system_; }

  // A model of the content with its bounds; a point light at a scene point.
  VCModel *AddModel(const DObject &content);
  void AddPointLight(const KVector3D &position);
  // The window point (rounded) of a scene point.
  WPoint WindowOf(const KVector3D &scenePoint);
  // The window's pixels as 8-bit RGB.
  bool Capture(host::Image &out) const;
  // A drag through the tool handler from a to b in steps; no button-up when
  // hold is set.
  void Drag(WPoint a, WPoint b, int steps, bool hold = false);

 private:
  std::unique_ptr<VC3DSystem> system_;
  HWND window_ = nullptr;
  std::unique_ptr<BenchSceneView> view_;
};
