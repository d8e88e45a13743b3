/*
 * Builds the parts of a 3D window view and runs its drawing. SetUp hands the camera, lights and
 * draw context to the viewer before FinishSetUp; Draw then passes the view to the submit loop,
 * which calls back for the hook, styles and content. fReady and fDrawing decide whether Draw may
 * run.
 */
#include "framework/K3DView.h"

#include "framework/DAngleAspectCamera.h"
#include "framework/DArea.h"
#include "framework/DDCDrawContext.h"
#include "framework/DViewerObject.h"
#include "win32/win_gdi_dc.h"
#include "win32/win_windows.h"

K3DView::K3DView(HWND window) {
    SetWindow(window);
}

K3DView::~K3DView() {
    if (sCurrent == this) sCurrent = nullptr;
    delete fCamera;
    delete fWindowContext;
    delete fViewer;
}

void K3DView::SetUp() {
    DArea bounds;
    GetBounds(bounds);
    fCamera = new DAngleAspectCamera(bounds);
    fViewer = new DViewerObject();
    fViewer->SetCamera(fCamera);
    fLightGroup.AddDefaultLights();
    fViewer->SetLightGroup(&fLightGroup);
    fWindowContext = CreateDrawContext(bounds);
    fViewer->SetDrawContext(fWindowContext);
    FinishSetUp();
}

DDCDrawContext* K3DView::CreateDrawContext(const DArea&) {
    return new DDCDrawContext(GetDC(GetWindow()));
}

void K3DView::SubmitStyles() {
    fViewerStyle.Submit(fViewer);
}

void K3DView::PassHook() {
    RunAttachments(kMessageViewPass, fViewer);
}

std::int32_t K3DView::GetCameraKind() {
    return fCamera != nullptr ? fCamera->GetKind() : 0;
}

WPoint* K3DView::MapPoint(WPoint* out, const WPoint* in) {
    *out = in[0];
    return out;
}

void K3DView::GetViewTransform(KMatrix4x4& out) {
    out.SetIdentity();
}

void K3DView::Draw() {
    fLastDrawCancelled = false;
    if (!fReady || fDrawing) return;
    fDrawing = true;
    try {
        // A nested Draw returns early but has already cleared fLastDrawCancelled; this assignment,
        // made after the loop ends, sets the final value.
        fLastDrawCancelled = fDrawLoop.Draw(this) == kQ3ViewStatusCancelled;
    } catch (...) {
        fDrawing = false;
        fReady = false;
        throw;
    }
    fDrawing = false;
}

void K3DView::GetBounds(DArea& out) const {
    RECT r{};
    // Without a window the rectangle stays all zero.
    if (GetWindow() != nullptr) GetWindowRect(GetWindow(), &r);
    out.Set(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
            static_cast<float>(r.bottom));
}

float K3DView::GetFieldOfView() const {
    // Needs SetUp to have run, since the camera is created there.
    return fCamera->GetFieldOfView();
}
