/*
 * Switches a 3D view between drawing into its window and drawing offscreen over a background.
 * fShowBackground and the presence of the buffers decide which draw context the viewer gets, and
 * InstallDrawContext applies that choice after a change. A shown frame runs in a fixed order:
 * paint the background, render the scene, then combine and copy to the window. Resizing deletes
 * and remakes the buffers, so the context has to be installed again afterwards.
 */
#include "framework/K3DBackView.h"

#include "framework/ApplicationServices.h"
#include "framework/DAngleAspectCamera.h"
#include "framework/DArea.h"
#include "framework/DDCDrawContext.h"
#include "framework/DPixmapDrawContext.h"
#include "framework/DViewerObject.h"
#include "framework/FailureCodes.h"
#include "framework/WGWorld.h"

K3DBackView::K3DBackView() : K3DView(nullptr) {}

K3DBackView::K3DBackView(HWND window) : K3DView(window) {}

K3DBackView::~K3DBackView() {
    DeleteBuffers();
}

bool K3DBackView::ExternalBackground() {
    return gBackViewUsesHostBuffers != 0;
}

WPoint* K3DBackView::MapPoint(WPoint* out, const WPoint* in) {
    *out = fShowBackground ? in[1] : in[0];
    return out;
}

// Also clears up a half-built set after a failure in MakeBuffers: delete ignores null, and each
// deleted pointer is nulled so that a second call finds nothing to delete.
void K3DBackView::DeleteBuffers() {
    delete fRender;
    fRender = nullptr;
    if (!ExternalBackground()) {
        delete fBackground;
        fBackground = nullptr;
    }
    delete fPixmapContext;
    fPixmapContext = nullptr;
}

std::int32_t K3DBackView::WidestImage() {
    return WGWorld::WidestFor(kBufferDepth);
}

PIRect K3DBackView::FrameOf(std::int32_t width, std::int32_t height) {
    // The height comes before the width: 640 by 480 gives {0, 0, 480, 640}.
    return PIRect{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
}

// Overwrites the buffer pointers without freeing them, so any old buffers must be deleted first,
// as ResizeBuffers does.
void K3DBackView::MakeBuffers(const PIRect& frame) {
    try {
        fRender = new KGWorld(frame, kBufferDepth, nullptr);
        fRender->LockPixels(true);
        if (!ExternalBackground()) {
            fBackground = new KGWorld(frame, kBufferDepth, nullptr);
            fBackground->LockPixels(true);
        }
        // Built on the render buffer, which therefore has to exist first.
        fPixmapContext = new DPixmapDrawContext(fRender);
    } catch (...) {
        DeleteBuffers();
        // The viewer must not go on drawing into a buffer just freed.
        if (fViewer != nullptr && fWindowContext != nullptr)
            fViewer->SetDrawContext(fWindowContext);
        throw;
    }
}

void K3DBackView::CreateBuffers() {
    RECT local{};
    CalcLocalFrame(local);
    MakeBuffers(FrameOf(local.right, local.bottom));
}

bool K3DBackView::PixmapClearsWithColor() const {
    return fPixmapContext->GetData().clearImageMethod == kQ3ClearMethodWithColor;
}

void K3DBackView::InstallDrawContext() {
    if (fViewer == nullptr) return;
    // A shown background without a pixmap context falls through to the window context, so the
    // viewer still has somewhere to draw.
    if (fShowBackground && fPixmapContext != nullptr) {
        fViewer->SetDrawContext(fPixmapContext);
    } else if (fWindowContext != nullptr) {
        fViewer->SetDrawContext(fWindowContext);
    }
}

void K3DBackView::SetShowBackground(bool show) {
    if (show == fShowBackground) return;
    if (fRender == nullptr) {
        if (ExternalBackground()) {
            // With an external background only the wish is recorded here; ResizeBuffers later
            // makes the buffers and installs the context.
            fShowBackground = show;
            return;
        }
        CreateBuffers();
    }
    if (show) {
        if (PixmapClearsWithColor() != fClearWithColor)
            fPixmapContext->SetClearWithColor(fClearWithColor);
    } else if (!PixmapClearsWithColor()) {
        // While hidden the pixmap context goes back to clearing with colour; fClearWithColor keeps
        // the caller's choice for the next show.
        fPixmapContext->SetClearWithColor(true);
    }
    // Set before InstallDrawContext, which reads it to pick the context.
    fShowBackground = show;
    InstallDrawContext();
}

void K3DBackView::SetClearWithColor(bool on) {
    // Stored even without buffers, so that a later show can apply it.
    fClearWithColor = on;
    if (fPixmapContext == nullptr) return;
    if (fShowBackground) {
        if (PixmapClearsWithColor() != on) fPixmapContext->SetClearWithColor(on);
        InstallDrawContext();
    } else if (!PixmapClearsWithColor()) {
        fPixmapContext->SetClearWithColor(true);
    }
}

void K3DBackView::SetBackgroundColor(float r, float g, float b) {
    if (fWindowContext == nullptr) return;
    fWindowContext->SetClearColor(r, g, b, 1.0f);
    if (!fShowBackground && fViewer != nullptr) fViewer->SetDrawContext(fWindowContext);
}

void K3DBackView::Draw() {
    if (!fShowBackground || fPixmapContext == nullptr) {
        K3DView::Draw();
        return;
    }
    // Comes before the scene because, with clearing off, the scene is drawn on top of the
    // background in the same buffer.
    PrepareBackground();
    K3DView::Draw();
    FocusDraw();
    Present();
}

void K3DBackView::PrepareBackground() {
    if (ExternalBackground()) {
        if (fShowBackground && !fClearWithColor) DrawBackground();
        return;
    }
    if (fPixmapContext == nullptr) return;
    // Clearing with colour would wipe a background painted into the render buffer, so it then goes
    // into its own buffer.
    KGWorld* target = PixmapClearsWithColor() ? fBackground : fRender;
    target->BeginDrawing();
    try {
        DrawBackground();
    } catch (...) {
        // Ends the drawing on the failure path too, so every BeginDrawing here is matched.
        target->EndDrawing();
        throw;
    }
    target->EndDrawing();
}

void K3DBackView::Present() {
    if (ExternalBackground() || !fShowBackground || fPixmapContext == nullptr) return;
    RECT frame{};
    CalcLocalFrame(frame);
    if (PixmapClearsWithColor()) {
        // The combined picture ends up in the background buffer, overwriting the plain background;
        // PrepareBackground has to paint it afresh for the next frame.
        CompositePixMapOver(fRender->GetPixMap(), fBackground->GetPixMap());
        fBackground->CopyToWindow(GetWindow(), frame, 64);
    } else {
        fRender->CopyToWindow(GetWindow(), frame, 64);
    }
}

void K3DBackView::ResizeBuffers(std::int16_t width, std::int16_t height,
                                std::int16_t referenceWidth, std::int16_t referenceHeight,
                                bool centre) {
    // No buffer holds an empty or negative size: such a size is refused with
    // the buffers' own failure before the window or anything else changes.
    if (width <= 0 || height <= 0) ThrowFailure(kFailNil);
    // Read before the buffers are remade, since fRender is set afterwards either way.
    const bool hadBuffers = fRender != nullptr;
    ResizeTo(width, height, true);
    SizeChanged(width, height, true);
    if (centre) {
        // A 600 by 400 view against a reference of 800 by 600 moves by (100, 100); a view larger
        // than the reference moves by negative amounts.
        MoveBy(static_cast<std::int16_t>((referenceWidth - width) / 2),
               static_cast<std::int16_t>((referenceHeight - height) / 2), true);
    }
    DeleteBuffers();
    MakeBuffers(FrameOf(width, height));

    // The pane and the camera in the window's own frame: the draw region is
    // the client area, whose origin is the window's corner.
    const DArea local(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    if (fWindowContext != nullptr) {
        const TQ3Area pane{{0.0f, 0.0f}, {static_cast<float>(width), static_cast<float>(height)}};
        fWindowContext->SetPane(&pane);
    }
    if (fCamera != nullptr) fCamera->SetFrame(local);
    // The remake replaced the pixmap context with a new object, so the viewer must be given that
    // one.
    InstallDrawContext();

    if (ExternalBackground() && !hadBuffers && !fClearWithColor && fShowBackground) {
        // SetShowBackground ignores an unchanged value, so it is switched off and on again to
        // carry the clear setting to the first pixmap context.
        SetShowBackground(false);
        SetShowBackground(true);
    }
}
