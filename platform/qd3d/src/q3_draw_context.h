// Internal: the draw-context record, shared with its draw region.
#ifndef QD3D_SRC_Q3_DRAW_CONTEXT_H
#define QD3D_SRC_Q3_DRAW_CONTEXT_H

#include "q3_core.h"

#include <vector>

struct OpaqueTQ3XDrawRegion {
    TQ3DrawContextObject context = nullptr; // the owner (not a reference)
    bool started = false;
    TQ3XDrawRegionDescriptor descriptor{};
    TQ3Matrix4x4 deviceTransform{};
    TQ3Bitmap clipMask{};
};

struct Q3DrawContext : OpaqueTQ3Object {
    TQ3DrawContextData data{};
    std::vector<TQ3Uns8> maskBits; // the context's copy of the mask
    TQ3Pixmap pixmap{};            // pixmap contexts; for a Win32 context, its pixels while a region is started
    OpaqueTQ3XDrawRegion region;
    // Win32 contexts: the device context, and the back image drawn into
    // with double buffering.
    void *win32DC = nullptr;
    std::vector<TQ3Uns32> backImage;
};

// Checks common draw-context data (posting an error when it is bad) and
// stores it with a copy of its mask.
bool q3_dc_data_ok(const TQ3DrawContextData &d);
void q3_dc_store_data(Q3DrawContext *dc, const TQ3DrawContextData &d);

// A Win32 context's pixels for a frame: the device context's own pixels,
// or the back image of their size with double buffering. Fills
// dc->pixmap; false (with an error posted) when the device context has no
// pixels.
bool q3_win32_begin_frame(Q3DrawContext *dc);
// Shows the frame: copies the back image's region into the device context's
// pixels with double buffering, and tells the window its pixels changed.
void q3_win32_end_frame(Q3DrawContext *dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

#endif
