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
    TQ3Pixmap pixmap{};            // pixmap contexts
    OpaqueTQ3XDrawRegion region;
};

#endif
