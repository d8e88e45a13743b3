// A scene view (VC3DView) of a given size in a headless window of the
// stand-in, with the application's 3D system around it, reset as the
// application resets its view. Drags go through the view's tool handler with
// the modifier keys set as the window procedure sets them.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "ColorPickerDouble.h"
#include "ViewInput.h"
#include "WindowRig.h"
#include "framework/DAngleAspectCamera.h"
#include "framework/VC3DSystem.h"
#include "framework/VC3DView.h"
#include "framework/VCSceneManager.h"
#include "q3_core.h"

class SceneViewTest : public ::testing::Test, public ViewInput<SceneViewTest> {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 200;

    void SetUp() override {
        ColorPickerDouble::Reset();
        system_ = std::make_unique<VC3DSystem>();
        rig_ = std::make_unique<WindowRig>(kWidth, kHeight);
        view_ = MakeView(rig_->child);
        K3DView::SetCurrent(view_.get());
    }
    void TearDown() override {
        view_.reset();
        rig_.reset();
        BeforeSystemCloses();
        system_.reset();
        EXPECT_EQ(q3_live_objects(), 0u) << "objects made by the test were not all released";
    }

    // Constructs and resets the view (a test may make a subclass).
    virtual std::unique_ptr<VC3DView> MakeView(HWND window) {
        auto view = std::make_unique<VC3DView>(window);
        view->ResetView();
        return view;
    }

    // After the view has gone, before the 3D system closes.
    virtual void BeforeSystemCloses() {}

    VC3DView& view() { return *view_; }
    WindowRig& rig() { return *rig_; }
    VCSceneManager& scene() { return *view_->GetVCSceneManager(); }
    VCViewMatrix& matrices() { return static_cast<VCViewMatrix&>(*system_->GetViewMatrix()); }

    void PlaceCamera(const KVector3D& location, const KVector3D& interest) {
        view().GetCamera()->SetLocation(location);
        view().GetCamera()->SetPointOfInterest(interest);
    }
    // Lays the identity over the scene in place of the initial scale.
    void ClearViewTransform() {
        view().ApplyTransform(K3DViewAdorner::kScale, K3DViewAdorner::kReset, KVector3D(), false);
    }

    // The window point of a scene point (rounded to the pixel).
    WPoint WindowOf(const KVector3D& scenePoint) {
        KVector3D p = scenePoint;
        KMatrix4x4 transform;
        view().GetViewTransform(transform);
        p.Transform(transform).Homogenize();
        matrices().SetViewer(&view());
        matrices().WorldToWindow(p);
        return WPoint{static_cast<std::int16_t>(std::lround(p.y)),
                      static_cast<std::int16_t>(std::lround(p.x))};
    }
    // A scene point in view space.
    KVector3D InView(const KVector3D& scenePoint) {
        matrices().SetViewer(&view());
        KVector3D p = scenePoint;
        matrices().WorldToView(p);
        return p.Homogenize();
    }

private:
    friend class ViewInput<SceneViewTest>;

    std::unique_ptr<VC3DSystem> system_;
    std::unique_ptr<WindowRig> rig_;
    std::unique_ptr<VC3DView> view_;
};
