// Draw contexts over Win32 device contexts: the pixels come from the Win32
// stand-in's device context at the start of each frame, so a window resized
// between frames is drawn at its new size.
#include "q3_draw_context.h"

#include "qd3d/q3_win32_drawcontext.h"
#include "win32/win_gdi_bitmaps.h"

#include <algorithm>
#include <cstring>

namespace {

Q3DrawContext *w32_get(TQ3DrawContextObject context) {
    return q3_as<Q3DrawContext>(context, kQ3DrawContextTypeWin32DC);
}

// Fetches the pixels only to learn whether the device context has some; the answer is dropped
// because the frame code asks afresh.
bool w32_dc_ok(HDC hdc) {
    W32Pixels pixels;
    if (!hdc || !W32GetDCPixels(hdc, &pixels)) {
        q3_post(kQ3ErrorInvalidParameter);
        return false;
    }
    return true;
}

} // namespace

bool q3_win32_begin_frame(Q3DrawContext *dc) {
    W32Pixels pixels;
    if (!W32GetDCPixels(static_cast<HDC>(dc->win32DC), &pixels)) {
        q3_post(kQ3ErrorInvalidData);
        return false;
    }
    TQ3Pixmap &p = dc->pixmap;
    p.width = TQ3Uns32(pixels.width);
    p.height = TQ3Uns32(pixels.height);
    p.pixelSize = 32;
    p.pixelType = kQ3PixelTypeRGB32;
    p.bitOrder = p.byteOrder = kQ3EndianLittle;
    if (dc->data.doubleBufferState) {
        // The image pointer must be taken after the resize, which may move the storage. At an
        // unchanged size the previous frame's pixels stay in place, so a frame started without
        // clearing draws over them.
        dc->backImage.resize(size_t(pixels.width) * size_t(pixels.height));
        p.image = dc->backImage.data();
        p.rowBytes = TQ3Uns32(pixels.width) * 4;
    } else {
        // Drawing goes straight to the device context, so its own row length is used; it may be
        // wider than width * 4.
        p.image = pixels.bits;
        p.rowBytes = TQ3Uns32(pixels.rowBytes);
    }
    return true;
}

void q3_win32_end_frame(Q3DrawContext *dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    HDC hdc = static_cast<HDC>(dc->win32DC);
    W32Pixels pixels;
    if (!W32GetDCPixels(hdc, &pixels))
        return;
    // The flag can be switched on after a frame began directly on the device pixels. The pointer
    // comparison makes sure the frame really was drawn into the back image before it is copied.
    if (dc->data.doubleBufferState && dc->pixmap.image == dc->backImage.data()) {
        // The device context may have changed size since the frame started.
        x1 = std::min<int32_t>({x1, pixels.width, int32_t(dc->pixmap.width)});
        // Limited by both sizes. If the frame began 480 rows high and the window now has 400, 400
        // are copied; if it grew to 600, the copy stops at 480, where the back image ends.
        y1 = std::min<int32_t>({y1, pixels.height, int32_t(dc->pixmap.height)});
        for (int32_t y = std::max(0, y0); y < y1; ++y) {
            if (x1 <= x0)
                break;
            // The two sides step differently: the target by the device's row bytes, the source by
            // the frame's width in pixels, which is how the back image was laid out at the start.
            std::memcpy(
                static_cast<unsigned char *>(pixels.bits) + size_t(y) * size_t(pixels.rowBytes) + size_t(x0) * 4,
                &dc->backImage[size_t(y) * dc->pixmap.width + size_t(x0)], size_t(x1 - x0) * 4);
        }
    }
    // Reached without double buffering too, since the renderer has then changed the window's
    // pixels directly.
    W32DCPixelsChanged(hdc);
}

extern "C" {

TQ3DrawContextObject Q3Win32DCDrawContext_New(const TQ3Win32DCDrawContextData *drawContextData) {
    if (!drawContextData) {
        q3_post(kQ3ErrorNULLParameter);
        return nullptr;
    }
    if (!q3_dc_data_ok(drawContextData->drawContextData) || !w32_dc_ok(drawContextData->hdc))
        return nullptr;
    Q3DrawContext *dc = q3_make<Q3DrawContext>(kQ3DrawContextTypeWin32DC);
    if (!dc)
        return nullptr;
    q3_dc_store_data(dc, drawContextData->drawContextData);
    dc->win32DC = drawContextData->hdc;
    dc->region.context = dc;
    // Gives the context a pixmap size and format right away; starting a region fetches them again.
    q3_win32_begin_frame(dc);
    return dc;
}

TQ3Status Q3Win32DCDrawContext_SetDC(TQ3DrawContextObject drawContext, HDC newHDC) {
    Q3DrawContext *dc = w32_get(drawContext);
    if (!dc || !w32_dc_ok(newHDC))
        return kQ3Failure;
    // A renderer holding the region still has pointers into the old device context's pixels or the
    // back image.
    if (dc->region.started) {
        q3_post(kQ3ErrorAccessRestricted); // not while a renderer holds the region
        return kQ3Failure;
    }
    dc->win32DC = newHDC;
    q3_win32_begin_frame(dc);
    return kQ3Success;
}

TQ3Status Q3Win32DCDrawContext_GetDC(TQ3DrawContextObject drawContext, HDC *curHDC) {
    Q3DrawContext *dc = w32_get(drawContext);
    if (!dc || !q3_nonnull(curHDC))
        return kQ3Failure;
    *curHDC = static_cast<HDC>(dc->win32DC);
    return kQ3Success;
}

} // extern "C"
