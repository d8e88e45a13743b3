// A 3D view on a 200 x 200 window of the stand-in that carries a scene: it is
// its own adorner (as the application's scene view is), submits its scene
// manager's lights and models, and is the current view while the rig lives.
// The camera is at (0, 0, 30) looking at the origin.
#pragma once

#include <memory>

#include "Q3FrameworkTest.h"
#include "framework/DAngleAspectCamera.h"
#include "framework/K3DView.h"
#include "framework/K3DViewAdorner.h"
#include "framework/VCSceneManager.h"
#include "win32/win_windows.h"

class TestSceneView : public K3DView, public K3DViewAdorner {
public:
    explicit TestSceneView(HWND window) : K3DView(window), K3DViewAdorner(this) {}

    K3DSceneManager* GetSceneManager() override { return fSceneManager; }
    void GetViewTransform(KMatrix4x4& out) override { K3DViewAdorner::GetViewTransform(out); }
    void SubmitContent() override {
        if (fSceneManager != nullptr) fSceneManager->Submit(*GetViewer());
    }
    void SetSceneManager(VCSceneManager* manager) {
        fSceneManager = manager;
        manager->AttachToView(this);
        manager->AttachSelectionToView(this);
    }

private:
    VCSceneManager* fSceneManager = nullptr;
};

class SceneViewRig {
public:
    explicit SceneViewRig(
        std::unique_ptr<VCSceneManager> scene = std::make_unique<VCSceneManager>())
        : window_(CreateWindowExA(0, "Static", "scene", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                                  nullptr, nullptr)),
          view_(std::make_unique<TestSceneView>(window_)),
          scene_(std::move(scene)) {
        view_->SetUp();
        view_->SetSceneManager(scene_.get());
        K3DView::SetCurrent(view_.get());
    }
    ~SceneViewRig() {
        scene_.reset();
        view_.reset();
        DestroyWindow(window_);
    }

    TestSceneView& view() { return *view_; }
    VCSceneManager& scene() { return *scene_; }
    DAngleAspectCamera& camera() { return *view_->GetCamera(); }

private:
    HWND window_;
    std::unique_ptr<TestSceneView> view_;
    std::unique_ptr<VCSceneManager> scene_;
};
