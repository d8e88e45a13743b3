// A DExtViewer over a ViewerRig for the tests that run loops: its scene is a
// callback run with the rig's viewer object, it counts its pass hooks and
// brackets, and it answers the camera kind it is given. MapPoint picks the
// window point.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Q3FrameworkTest.h"
#include "ViewerRig.h"
#include "framework/DExtViewer.h"

class SceneViewer : public DExtViewer {
public:
    explicit SceneViewer(DViewerObject& viewer, std::int32_t cameraKind = 1)
        : fViewerObject(viewer), fCameraKind(cameraKind) {}

    DViewerObject* GetViewer() override { return &fViewerObject; }
    void BeginDraw() override { ++begins; }
    void EndDraw() override { ++ends; }
    void SubmitStyles() override {}
    void SubmitScene() override {
        if (scene) scene(fViewerObject);
    }
    void PassHook() override { ++passHooks; }
    std::int32_t GetCameraKind() override { return fCameraKind; }
    WPoint* MapPoint(WPoint* out, const WPoint* in) override {
        *out = in[0];
        return out;
    }

    std::function<void(DViewerObject&)> scene;
    int begins = 0;
    int ends = 0;
    int passHooks = 0;

private:
    DViewerObject& fViewerObject;
    std::int32_t fCameraKind;
};

// The 3D system opened around each test, with a scene viewer over a rig of
// Width x Height pixels.
template <std::uint32_t Width, std::uint32_t Height>
class SceneViewerTest : public Q3FrameworkTest {
protected:
    void SetUp() override {
        Q3FrameworkTest::SetUp();
        rig_ = std::make_unique<ViewerRig>(Width, Height);
        viewer_ = std::make_unique<SceneViewer>(rig_->viewer);
    }
    void TearDown() override {
        viewer_.reset();
        rig_.reset();
        Q3FrameworkTest::TearDown();
    }

    std::unique_ptr<ViewerRig> rig_;
    std::unique_ptr<SceneViewer> viewer_;
};
