/*
 * Owns one view object from constructor to destructor and forwards each setting or query to it,
 * throwing when the 3D system reports failure. The world-to-view and view-to-frustum matrices are
 * read from the installed camera, so SetCamera has to come before them. SetName differs: it gives
 * up quietly at the first step that fails.
 */
#include "framework/DViewerObject.h"

#include "framework/DCameraObject.h"
#include "framework/DDrawContext.h"
#include "framework/DGroupObject.h"
#include "framework/DScopedReference.h"
#include "framework/NameTagAttributes.h"

DViewerObject::DViewerObject() : fView(Q3View_New()) {
    // A view the 3D system did not make refuses the renderer: 'q3Fl'.
    DScopedReference made(fView);
    CheckStatus(Q3View_SetRendererByType(fView, kQ3RendererTypeInteractive));
    // A throwing constructor never reaches the destructor, so the scoped reference guards the view
    // until the renderer is set, then leaves it to fView.
    made.Release();
}

DViewerObject::~DViewerObject() {
    Q3Object_Dispose(fView);
}

void DViewerObject::SetDrawContext(DDrawContext* context) {
    // Refuses a null wrapper before GetQ3Object is called through it; the camera and light group
    // setters do the same.
    CheckNil(context);
    CheckStatus(Q3View_SetDrawContext(fView, context->GetQ3Object()));
}

void DViewerObject::SetCamera(DCameraObject* camera) {
    CheckNil(camera);
    CheckStatus(Q3View_SetCamera(fView, camera->GetQ3Object()));
}

void DViewerObject::SetLightGroup(DGroupObject* group) {
    CheckNil(group);
    CheckStatus(Q3View_SetLightGroup(fView, group->GetQ3Object()));
}

void DViewerObject::SetRenderer(TQ3RendererObject renderer) {
    CheckStatus(Q3View_SetRenderer(fView, renderer));
}

void DViewerObject::GetRenderer(TQ3RendererObject* out) {
    CheckStatus(Q3View_GetRenderer(fView, out));
}

void DViewerObject::SetIdleProgressMethod(TQ3ViewIdleProgressMethod method, const void* data) {
    CheckStatus(Q3View_SetIdleProgressMethod(fView, method, data));
}

void DViewerObject::SetIdleStatusMethod(TQ3ViewIdleStatusMethod method, const void* data) {
    CheckStatus(Q3View_SetIdleStatusMethod(fView, method, data));
}

void DViewerObject::GetFrustumToWindowMatrix(TQ3Matrix4x4* out) {
    CheckStatus(Q3View_GetFrustumToWindowMatrixState(fView, out));
}

void DViewerObject::GetWorldToViewMatrix(TQ3Matrix4x4* out) {
    // Q3View_GetCamera hands back a new reference; the scoped reference disposes of it on return
    // and also when a check throws.
    DScopedReference camera;
    CheckStatus(Q3View_GetCamera(fView, camera.Out()));
    CheckStatus(Q3Camera_GetWorldToView(camera.Get(), out));
}

void DViewerObject::GetViewToFrustumMatrix(TQ3Matrix4x4* out) {
    DScopedReference camera;
    CheckStatus(Q3View_GetCamera(fView, camera.Out()));
    CheckStatus(Q3Camera_GetViewToFrustum(camera.Get(), out));
}

void DViewerObject::SetName(const char* name) {
    if (fView == nullptr || name == nullptr) return;
    DScopedReference string(Q3CString_New(name));
    if (string.Get() == nullptr) return;
    DScopedReference set;
    Q3View_GetDefaultAttributeSet(fView, set.Out());
    // A view without a default set gets a new one, which reaches the view only through the last
    // call below.
    if (set.Get() == nullptr) *set.Out() = Q3AttributeSet_New();
    if (set.Get() == nullptr) return;
    // The element takes its own reference of the string.
    NameAttributeElement element{string.Get()};
    // Success alone is not enough: the set is installed only once it is seen to contain the name.
    if (Q3AttributeSet_Add(set.Get(), name_attribute_type, &element) == kQ3Success &&
        Q3AttributeSet_Contains(set.Get(), name_attribute_type)) {
        Q3View_SetDefaultAttributeSet(fView, set.Get());
    }
}
