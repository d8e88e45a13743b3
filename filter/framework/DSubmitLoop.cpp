/*
 * Drives a viewer through the 3D system's rendering passes, with the steps of a pass as virtual
 * methods that Run calls in a fixed order. The viewer must be set before Run, and is held as a
 * plain pointer that the loop never disposes of.
 */
#include "framework/DSubmitLoop.h"

#include "framework/DObject.h"
#include "framework/DViewerObject.h"

void DSubmitLoop::SetViewer(DExtViewer* newViewer) {
    fViewer = newViewer;
}

// Looks the view up anew at each call and relies on Run having checked fViewer; a viewer without a
// viewer object throws here.
TQ3ViewObject DSubmitLoop::View() const {
    DViewerObject* viewerObject = fViewer->GetViewer();
    DObject::CheckNil(viewerObject);
    return viewerObject->GetQ3Object();
}

void DSubmitLoop::PassHook() {
    fViewer->PassHook();
}

void DSubmitLoop::StartPass() {
    CheckStatus(Q3View_StartRendering(View()));
}

TQ3ViewStatus DSubmitLoop::EndPass() {
    return Q3View_EndRendering(View());
}

void DSubmitLoop::SubmitPass() {
    // Styles go first because they affect what is submitted after them.
    fViewer->SubmitStyles();
    fViewer->SubmitScene();
}

TQ3ViewStatus DSubmitLoop::Run() {
    DObject::CheckNil(fViewer);
    // Stands outside the try block, so when BeginDraw itself throws, EndDraw is not called.
    fViewer->BeginDraw();
    TQ3ViewStatus status = kQ3ViewStatusDone;
    try {
        do {
            StartPass();
            PassHook();
            SubmitPass();
            status = EndPass();
        } while (status == kQ3ViewStatusRetraverse);
    } catch (...) {
        // Cancelled first, so that the end does not open another pass; a
        // viewer without a viewer object has no pass to end.
        if (DViewerObject* viewerObject = fViewer->GetViewer()) {
            Q3View_Cancel(viewerObject->GetQ3Object());
            EndPass();
        }
        fViewer->EndDraw();
        throw;
    }
    fViewer->EndDraw();
    return status;
}

TQ3ViewStatus DSubmitDraw::Draw(DExtViewer* newViewer) {
    SetViewer(newViewer);
    return Run();
}
