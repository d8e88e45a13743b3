// A DExtViewer over a ViewerRig for the tests that run loops: its scene is a
// callback run with the rig's viewer object, it counts its pass hooks and
// brackets, and it answers the camera kind it is given. MapPoint picks the
// window point.
#pragma once

#include <cstdint>
#include <functional>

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
