// DExtViewer: what a submit loop needs of a view: the viewer object whose 3D
// system view every pass uses (with a draw context and a camera), the brackets
// around a loop, and what to submit in each pass. The 3D views implement it;
// they are reached through it with dynamic_cast, hence the virtual destructor.
#pragma once

#include <cstdint>

#include "framework/WPoint.h"

class DViewerObject;

class DExtViewer {
public:
    virtual ~DExtViewer() = default;

    virtual DViewerObject* GetViewer() = 0;
    // Once before the first pass of a loop / once after its last pass, also
    // when the loop fails.
    virtual void BeginDraw() = 0;
    virtual void EndDraw() = 0;
    // The per-pass styles and illumination (drawing and matrix passes only).
    virtual void SubmitStyles() = 0;
    virtual void SubmitScene() = 0;
    // At the start of every pass, after the pass is started: view adorners
    // submit their transforms here, before the scene.
    virtual void PassHook() = 0;
    // 1 angle-aspect (perspective), 2 orthographic, 3 view plane.
    virtual std::int32_t GetCameraKind() = 0;
    // The point a pick uses, from in[0] (window point) and in[1] (local
    // point); written to out, which is answered.
    virtual WPoint* MapPoint(WPoint* out, const WPoint* in) = 0;
};
