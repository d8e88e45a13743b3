// The main view's drawing over the host image, its preview and its final
// render into the host's output pixels.
//
// The back buffer is the back view's render buffer (the application owns the
// background, so there is no second buffer): with the clear colour on, the
// scene is rendered over transparent black and composited over the host's
// input pixels; with it off, the input pixels are laid into the buffer first
// and the scene is rendered over them. Every transfer between the buffer and
// the host's planes is held to the smaller of the buffer and the image, so a
// buffer and an image description out of step never move a byte outside
// either.
#include <algorithm>

#include "app/host/FilterParameterBlock.h"
#include "app/host/ImageParameters.h"
#include "app/host/PixelTransfer.h"
#include "app/scene/VKestrelModel.h"
#include "app/scene/VKestrelView.h"
#include "framework/WGWorld.h"
#include "model/text/VAlignedText.h"
#include "win32/win_gdi_dc.h"

void VKestrelView::SetImage(const void* inPixels, std::int32_t inRowBytes, void* outPixels,
                            std::int32_t outRowBytes, std::int16_t columns, std::int16_t rows,
                            std::int16_t planes, std::int16_t alphaPlane, bool protectedAlpha) {
    fInPixels = static_cast<const std::uint8_t*>(inPixels);
    fInRowBytes = inRowBytes;
    fInPlanes = planes;
    fOutPixels = static_cast<std::uint8_t*>(outPixels);
    fOutRowBytes = outRowBytes;
    fOutPlanes = protectedAlpha ? 3 : planes;
    fColumns = columns;
    fRows = rows;
    fAlphaPlane = alphaPlane;
    fProtectedAlpha = protectedAlpha;
}

void VKestrelView::GetImageBuffers(std::uint8_t*& outPixels, std::int32_t& outRowBytes) const {
    outPixels = fOutPixels;
    outRowBytes = fOutRowBytes;
}

void VKestrelView::CompositeBounds(std::int32_t& rows, std::int32_t& columns) const {
    const KGWorld* buffer = GetRenderBuffer();
    rows = std::min<std::int32_t>(fRows, buffer->GetHeight());
    columns = std::min<std::int32_t>(fColumns, buffer->GetWidth());
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
}

void VKestrelView::Draw() {
    if (fPreviewShown && IsShowingBackground()) {
        ShowBackBuffer();
        return;
    }
    DrawScene();
}

void VKestrelView::DrawScene() {
    if (!IsShowingBackground() || GetPixmapDrawContext() == nullptr) {
        K3DView::Draw();
        return;
    }
    PrepareBackground();
    K3DView::Draw();
    ShowBackBuffer();
}

void VKestrelView::DrawBackground() {
    KGWorld* buffer = GetRenderBuffer();
    if (buffer == nullptr || fInPixels == nullptr) return;
    std::int32_t rows = 0, columns = 0;
    CompositeBounds(rows, columns);
    PlanesToPixMap(buffer->GetPixMap(), fInPixels, rows, columns, fAlphaPlane, fInPlanes,
                   fInRowBytes);
}

void VKestrelView::ShowBackBuffer() {
    KGWorld* buffer = GetRenderBuffer();
    if (buffer == nullptr) return;
    if (fAlphaPlane == kNoAlphaPlane && !fProtectedAlpha && !IsClearingWithColor() &&
        IsShowingBackground()) {
        RECT frame{};
        CalcLocalFrame(frame);
        buffer->CopyToWindow(GetWindow(), frame, 64);
        return;
    }
    if (fOutPixels == nullptr) return;
    ExportToHost(fProtectedAlpha);
    ShowThroughHost();
}

void VKestrelView::ShowThroughHost() {
    const KGWorld* buffer = GetRenderBuffer();
    const PIRect& bounds = buffer->GetBounds();
    PSPixelMask mask{};
    PSPixelMap map{};
    map.version = 1;
    map.bounds = VRect{bounds.top, bounds.left, bounds.bottom, bounds.right};
    if (gFilterRecord != nullptr)
        map.imageMode = gFilterRecord->imageMode;
    else if (gParameterBlock != nullptr)
        map.imageMode = gParameterBlock->imageMode;
    map.rowBytes = fOutRowBytes;
    map.colBytes = fOutPlanes;
    map.planeBytes = 1;
    map.baseAddr = fOutPixels;
    if (fAlphaPlane > 0) {
        if (fProtectedAlpha) {
            mask.maskData = const_cast<std::uint8_t*>(fInPixels + fAlphaPlane);
            mask.rowBytes = fInRowBytes;
            mask.colBytes = fInPlanes;
        } else {
            mask.maskData = fOutPixels + fAlphaPlane;
            mask.rowBytes = fOutRowBytes;
            mask.colBytes = fOutPlanes;
        }
        map.masks = &mask;
    }
    RECT frame{};
    CalcLocalFrame(frame);
    const VRect source{bounds.top, bounds.left, bounds.top + frame.bottom,
                       bounds.left + frame.right};
    if (gParameterBlock == nullptr || gParameterBlock->displayPixels == nullptr) return;
    HDC context = GetDC(GetWindow());
    HostDisplayPixels(&map, &source, 0, 0, context);
    ReleaseDC(GetWindow(), context);
}

void VKestrelView::ExportToHost(bool protectedAlpha) {
    KGWorld* buffer = GetRenderBuffer();
    if (buffer == nullptr || fOutPixels == nullptr) return;
    std::int32_t rows = 0, columns = 0;
    CompositeBounds(rows, columns);
    const PixMapRecord& map = buffer->GetPixMap();
    if (!IsClearingWithColor()) {
        PixMapToPlanes(map, fOutPixels, rows, columns, fAlphaPlane, fOutPlanes, fOutRowBytes);
    } else if (fInPixels == nullptr) {
        return;
    } else if (!protectedAlpha) {
        CompositeOverPlanes(map, fInPixels, fOutPixels, rows, columns, fAlphaPlane, fInPlanes,
                            fInRowBytes, fOutPlanes, fOutRowBytes);
    } else {
        CompositeOverPlanesProtected(map, fInPixels, fOutPixels, rows, columns, fAlphaPlane,
                                     fInPlanes, fInRowBytes, fOutPlanes, fOutRowBytes);
    }
}

void VKestrelView::RenderToHost(bool preview, bool keep) {
    if (fPathModel != nullptr) fPathModel->SetVisible(false);
    if (fAlignedText != nullptr) fAlignedText->SetVisible(true);
    // The visibility comes back also when the render fails.
    struct Restore {
        VKestrelView& view;
        ~Restore() {
            view.SetShowPath(view.fShowPath);
            view.SetShowText(view.fShowText);
        }
    } restore{*this};
    if (preview) {
        fKeepPicture = keep;
        DrawScene();
    } else {
        // The scene must land in the back buffer: it is drawn there only
        // while the background is shown.
        const bool shown = IsShowingBackground();
        if (!shown) K3DBackView::SetShowBackground(true);
        try {
            if (GetPixmapDrawContext() != nullptr) {
                PrepareBackground();
                K3DView::Draw();
                // A render stopped before its end leaves the host's pixels
                // as they were.
                if (!WasLastDrawCancelled()) ExportToHost(false);
            }
        } catch (...) {
            if (!shown) K3DBackView::SetShowBackground(false);
            throw;
        }
        if (!shown) K3DBackView::SetShowBackground(false);
    }
    SetPreviewShown(true);
}

void VKestrelView::SetPreviewShown(bool shown) {
    if (shown) {
        fPreviewShown = true;
    } else if (fPreviewShown) {
        fPreviewShown = false;
        K3DBackView::SetShowBackground(fBackgroundWanted);
    }
}

void VKestrelView::EndPreview() {
    if (!fPreviewShown) return;
    SetPreviewShown(false);
    Refresh(true);
}

void VKestrelView::RefreshPreview() {
    if (fPreviewShown && !fKeepPicture) Refresh(true);
    fKeepPicture = false;
}

void VKestrelView::SetShowBackground(bool show) {
    fBackgroundWanted = show;
    if (!fPreviewShown) K3DBackView::SetShowBackground(show);
}

void VKestrelView::ResizeView(std::int16_t width, std::int16_t height, std::int16_t referenceWidth,
                              std::int16_t referenceHeight, bool centre) {
    ResizeBuffers(width, height, referenceWidth, referenceHeight, centre);
}
