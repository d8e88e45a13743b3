// Draw contexts: the common data (clear method and colour, pane, mask,
// double buffering) and pixmap draw contexts over the caller's pixels.
#include "q3_draw_context.h"

#include <cstring>

namespace {

// Getters and setters for the common data accept any draw context; the pixmap calls pass the
// narrower type so that other kinds of context come back null.
Q3DrawContext *dc_get(TQ3DrawContextObject context, TQ3ObjectType type = kQ3SharedTypeDrawContext) {
    return q3_as<Q3DrawContext>(context, type);
}

// The pixel size must match the pixel type exactly, and an unlisted type leaves sizeOk false. A
// row must hold the full width in bits: 10 pixels of 24 bits need 240 bits, so rowBytes must be at
// least 30. Both products are 64-bit so large sizes cannot wrap.
bool dc_pixmap_ok(const TQ3Pixmap &p) {
    bool sizeOk = false;
    switch (p.pixelType) {
    case kQ3PixelTypeRGB32:
    case kQ3PixelTypeARGB32:
        sizeOk = p.pixelSize == 32;
        break;
    case kQ3PixelTypeRGB24:
        sizeOk = p.pixelSize == 24;
        break;
    case kQ3PixelTypeRGB16:
    case kQ3PixelTypeARGB16:
    case kQ3PixelTypeRGB16_565:
        sizeOk = p.pixelSize == 16;
        break;
    }
    bool ok = sizeOk && p.image && p.width > 0 && p.height > 0 && uint64_t(p.rowBytes) * 8 >= uint64_t(p.width) * p.pixelSize;
    if (!ok)
        q3_post(kQ3ErrorInvalidData);
    return ok;
}

// A mask with no width or no height passes even without an image, which is how a context without a
// mask is described.
bool dc_mask_ok(const TQ3Bitmap &m) {
    bool ok = (m.width == 0 || m.height == 0) || (m.image && m.rowBytes * 8 >= m.width);
    if (!ok)
        q3_post(kQ3ErrorInvalidData);
    return ok;
}

// Keeps a copy of the mask bits; data.mask.image points at the copy.
void dc_store_mask(Q3DrawContext *dc, const TQ3Bitmap &mask) {
    size_t bytes = size_t(mask.rowBytes) * mask.height;
    // The new copy is filled before the old bits are let go. The source may be the context's own
    // mask, as when data from a getter is passed back to a setter, and the old bits live on in the
    // local vector until the function returns.
    std::vector<TQ3Uns8> bits(bytes);
    if (bytes)
        std::memcpy(bits.data(), mask.image, bytes);
    dc->maskBits.swap(bits);
    dc->data.mask = mask;
    // The struct copy above brought the caller's image pointer along, so it is replaced here. An
    // empty copy becomes null, which the draw region reads as no mask.
    dc->data.mask.image = dc->maskBits.empty() ? nullptr : dc->maskBits.data();
}

} // namespace

bool q3_dc_data_ok(const TQ3DrawContextData &d) {
    // Tested first because the pane comparisons below mean nothing for values that are not
    // numbers.
    if (!q3_finite(d.clearImageColor, d.pane))
        return false;
    // The pane is judged only when it is switched on. Equal edges are allowed and give an empty
    // pane; whether it fits the pixels is left to the region's Start.
    bool ok = (d.clearImageMethod == kQ3ClearMethodNone || d.clearImageMethod == kQ3ClearMethodWithColor) &&
              (!d.paneState || (d.pane.max.x >= d.pane.min.x && d.pane.max.y >= d.pane.min.y));
    if (!ok)
        q3_post(kQ3ErrorInvalidData);
    return ok && (!d.maskState || dc_mask_ok(d.mask));
}

// The order matters: the whole-struct copy overwrites data.mask with the caller's pointer, and
// storing the mask afterwards puts the context's own copy back in place.
void q3_dc_store_data(Q3DrawContext *dc, const TQ3DrawContextData &d) {
    dc->data = d;
    dc_store_mask(dc, d.mask);
}

extern "C" {

TQ3ObjectType Q3DrawContext_GetType(TQ3DrawContextObject drawContext) {
    return q3_type_below(drawContext, kQ3SharedTypeDrawContext);
}

// The mask image in the answer points at the context's own bits. It belongs to the context, and
// stops being valid when the mask is replaced or the context dies.
TQ3Status Q3DrawContext_GetData(TQ3DrawContextObject context, TQ3DrawContextData *contextData) {
    Q3DrawContext *dc = dc_get(context);
    if (!dc || !q3_nonnull(contextData))
        return kQ3Failure;
    *contextData = dc->data;
    return kQ3Success;
}

TQ3Status Q3DrawContext_SetData(TQ3DrawContextObject context, const TQ3DrawContextData *contextData) {
    Q3DrawContext *dc = dc_get(context);
    // Everything is checked before anything is stored, so a refused call leaves the context as it
    // was.
    if (!dc || !contextData || !q3_dc_data_ok(*contextData))
        return kQ3Failure;
    q3_dc_store_data(dc, *contextData);
    return kQ3Success;
}

TQ3Status Q3DrawContext_GetClearImageColor(TQ3DrawContextObject context, TQ3ColorARGB *color) {
    Q3DrawContext *dc = dc_get(context);
    if (!dc || !q3_nonnull(color))
        return kQ3Failure;
    *color = dc->data.clearImageColor;
    return kQ3Success;
}

TQ3Status Q3DrawContext_SetClearImageColor(TQ3DrawContextObject context, const TQ3ColorARGB *color) {
    Q3DrawContext *dc = dc_get(context);
    if (!dc || !q3_nonnull(color) || !q3_finite(*color))
        return kQ3Failure;
    dc->data.clearImageColor = *color;
    return kQ3Success;
}

TQ3Status Q3DrawContext_GetClearImageMethod(TQ3DrawContextObject context, TQ3DrawContextClearImageMethod *method) {
    Q3DrawContext *dc = dc_get(context);
    if (!dc || !q3_nonnull(method))
        return kQ3Failure;
    *method = dc->data.clearImageMethod;
    return kQ3Success;
}

TQ3Status Q3DrawContext_SetClearImageMethod(TQ3DrawContextObject context, TQ3DrawContextClearImageMethod method) {
    Q3DrawContext *dc = dc_get(context);
    if (!dc)
        return kQ3Failure;
    if (method != kQ3ClearMethodNone && method != kQ3ClearMethodWithColor) {
        q3_post(kQ3ErrorInvalidParameter);
        return kQ3Failure;
    }
    dc->data.clearImageMethod = method;
    return kQ3Success;
}

TQ3Status Q3DrawContext_GetPane(TQ3DrawContextObject context, TQ3Area *pane) {
    Q3DrawContext *dc = dc_get(context);
    if (!dc || !q3_nonnull(pane))
        return kQ3Failure;
    *pane = dc->data.pane;
    return kQ3Success;
}

TQ3Status Q3DrawContext_SetPane(TQ3DrawContextObject context, const TQ3Area *pane) {
    Q3DrawContext *dc = dc_get(context);
    if (!dc || !q3_nonnull(pane) || !q3_finite(*pane))
        return kQ3Failure;
    // Putting a pane also switches it on below, so it is checked whatever the current pane state.
    if (!(pane->max.x >= pane->min.x && pane->max.y >= pane->min.y)) {
        q3_post(kQ3ErrorInvalidParameter);
        return kQ3Failure;
    }
    dc->data.pane = *pane;
    dc->data.paneState = kQ3True;
    return kQ3Success;
}

// Generates a getter and setter for one flag. The setter turns any nonzero value into kQ3True and
// checks nothing else: switching on a pane that was never set gives the all-zero, empty pane, and
// the region code tests the mask's image as well as its flag.
#define Q3_DC_BOOLEAN(Name, Field)                                                          \
    TQ3Status Q3DrawContext_Get##Name(TQ3DrawContextObject context, TQ3Boolean *state) {    \
        Q3DrawContext *dc = dc_get(context);                                                \
        if (!dc || !state)                                                                  \
            return kQ3Failure;                                                              \
        *state = dc->data.Field;                                                            \
        return kQ3Success;                                                                  \
    }                                                                                       \
    TQ3Status Q3DrawContext_Set##Name(TQ3DrawContextObject context, TQ3Boolean state) {     \
        Q3DrawContext *dc = dc_get(context);                                                \
        if (!dc)                                                                            \
            return kQ3Failure;                                                              \
        dc->data.Field = state ? kQ3True : kQ3False;                                        \
        return kQ3Success;                                                                  \
    }

Q3_DC_BOOLEAN(PaneState, paneState)
Q3_DC_BOOLEAN(MaskState, maskState)
Q3_DC_BOOLEAN(DoubleBufferState, doubleBufferState)

TQ3Status Q3DrawContext_GetMask(TQ3DrawContextObject context, TQ3Bitmap *mask) {
    // As with GetData, the image pointer answered is the context's copy and not one made for the
    // caller.
    Q3DrawContext *dc = dc_get(context);
    if (!dc || !q3_nonnull(mask))
        return kQ3Failure;
    *mask = dc->data.mask;
    return kQ3Success;
}

TQ3Status Q3DrawContext_SetMask(TQ3DrawContextObject context, const TQ3Bitmap *mask) {
    Q3DrawContext *dc = dc_get(context);
    if (!dc || !mask || !dc_mask_ok(*mask))
        return kQ3Failure;
    // Leaves maskState alone, unlike SetPane, which turns the pane on; the mask takes effect once
    // the mask state is also true.
    dc_store_mask(dc, *mask);
    return kQ3Success;
}

TQ3DrawContextObject Q3PixmapDrawContext_New(const TQ3PixmapDrawContextData *contextData) {
    if (!contextData) {
        q3_post(kQ3ErrorNULLParameter);
        return nullptr;
    }
    // Both parts are validated before the object is made, so a refusal has nothing to undo.
    if (!q3_dc_data_ok(contextData->drawContextData) || !dc_pixmap_ok(contextData->pixmap))
        return nullptr;
    Q3DrawContext *dc = q3_make<Q3DrawContext>(kQ3DrawContextTypePixmap);
    if (!dc)
        return nullptr;
    q3_dc_store_data(dc, contextData->drawContextData);
    // Copies the description but not the pixels: the image pointer stays the caller's, and that
    // memory must last as long as the context draws into it.
    dc->pixmap = contextData->pixmap;
    // The region lives inside the context, so a plain back pointer is enough; a counted reference
    // would keep the context alive for ever. Region calls fail while it is null.
    dc->region.context = dc;
    return dc;
}

TQ3Status Q3PixmapDrawContext_GetPixmap(TQ3DrawContextObject drawContext, TQ3Pixmap *pixmap) {
    Q3DrawContext *dc = dc_get(drawContext, kQ3DrawContextTypePixmap);
    if (!dc || !q3_nonnull(pixmap))
        return kQ3Failure;
    *pixmap = dc->pixmap;
    return kQ3Success;
}

TQ3Status Q3PixmapDrawContext_SetPixmap(TQ3DrawContextObject drawContext, const TQ3Pixmap *pixmap) {
    Q3DrawContext *dc = dc_get(drawContext, kQ3DrawContextTypePixmap);
    if (!dc || !pixmap || !dc_pixmap_ok(*pixmap))
        return kQ3Failure;
    // A started region has already handed out the image pointer and a descriptor with the old size
    // and row length, so swapping the pixmap now would leave the renderer writing by stale values.
    if (dc->region.started) {
        q3_post(kQ3ErrorAccessRestricted); // not while a renderer holds the region
        return kQ3Failure;
    }
    dc->pixmap = *pixmap;
    return kQ3Success;
}

} // extern "C"
