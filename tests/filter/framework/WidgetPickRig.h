// Real picks of built groups in a 400 x 400 view (a unit at the origin is
// some 13 pixels) with the default camera (at
// (0, 0, 30) looking at the origin): a world point is projected into the
// window through the view-matrix loop and picked there; the answer is the pick
// id of the hit the picking loop chooses (the nearest one when every hit
// carries handle bits), or kNoHit.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Q3FrameworkTest.h"
#include "SceneViewer.h"
#include "framework/DDisplayGroup.h"
#include "framework/DHitData.h"
#include "framework/DPickingLoop.h"
#include "framework/K3DViewMatrix.h"

class RecordingPicker : public DPickingLoop {
public:
    bool AcceptHit(DHitData& hit) override {
        accepted.push_back(hit.GetPickID());
        return true;
    }
    std::vector<std::uint32_t> accepted;
};

class WidgetPickRig {
public:
    static constexpr std::uint32_t kNoHit = 0xDEADDEAD;

    WidgetPickRig() {
        viewer_.scene = [this](DViewerObject& viewer) {
            for (DDisplayGroup* group : scene) group->SubmitToViewer(viewer);
        };
    }

    // The window point of a world point.
    WPoint WindowPointOf(float x, float y, float z) {
        matrices_.SetViewer(&viewer_);
        KVector3D p(x, y, z);
        matrices_.WorldToWindow(p);
        return WPoint{static_cast<std::int16_t>(std::lround(p.y)),
                      static_cast<std::int16_t>(std::lround(p.x))};
    }

    std::uint32_t PickAt(WPoint point) {
        RecordingPicker picker;
        picker.SetViewer(&viewer_);
        const WPoint points[2] = {point, WPoint{}};
        picker.Pick(points);
        return picker.accepted.empty() ? kNoHit : picker.accepted.back();
    }

    std::uint32_t PickWorld(float x, float y, float z) { return PickAt(WindowPointOf(x, y, z)); }

    std::vector<DDisplayGroup*> scene;
    ViewerRig rig{400, 400};

private:
    SceneViewer viewer_{rig.viewer};
    K3DViewMatrix matrices_;
};
