// DViewerObject: the one 3D system view of a 3D view of the filter. It joins
// the renderer, camera, light group and draw context; every drawing, picking
// and bounding pass of the view runs on it, and the view-matrix loop reads its
// matrices. A new view renders with the interactive renderer 'ctwn' until
// another renderer is installed. Each setter throws 'q3Fl' when the 3D system
// refuses (during a pass, for one).
#pragma once

#include "framework/DObject.h"
#include "framework/KMatrix4x4.h"

class DCameraObject;
class DDrawContext;
class DGroupObject;

class DViewerObject : public DObject {
public:
    DViewerObject();
    ~DViewerObject() override;
    TQ3Object GetQ3Object() const override { return fView; }

    void SetDrawContext(DDrawContext* context);
    void SetCamera(DCameraObject* camera);
    // The lights of every pass.
    void SetLightGroup(DGroupObject* group);
    void SetRenderer(TQ3RendererObject renderer);
    // A new reference of the renderer, which the caller disposes of.
    void GetRenderer(TQ3RendererObject* out);
    void SetIdleProgressMethod(TQ3ViewIdleProgressMethod method, const void* data);
    void SetIdleStatusMethod(TQ3ViewIdleStatusMethod method, const void* data);

    // Only while a pass of this view runs.
    void GetFrustumToWindowMatrix(TQ3Matrix4x4* out);
    // The camera's matrices; the camera must be set.
    void GetWorldToViewMatrix(TQ3Matrix4x4* out);
    void GetViewToFrustumMatrix(TQ3Matrix4x4* out);

    // Names everything the view draws: a name element in the view's default
    // attribute set. Never throws; when the name element class is not
    // registered or the 3D system refuses, the view keeps its set unchanged.
    void SetName(const char* name);

private:
    TQ3ViewObject fView;
};
