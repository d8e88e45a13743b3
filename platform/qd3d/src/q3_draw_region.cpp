// The draw region of a pixmap draw context, as renderer classes see it:
// a descriptor of the pixmap, the pane as the region, the device transform
// from the frustum onto it, and the clear service.
//
// A pane that reaches outside the pixmap, or a mask smaller than the
// pixmap, is refused at Start: a renderer writes every pixel the device
// transform's rectangle covers, so the region must lie inside the pixels.
#include "q3_draw_context.h"

#include <cmath>
#include <cstring>

namespace {

struct Q3RegionRect {
    int32_t x0, y0, x1, y1; // x1, y1 exclusive
};

// Without a pane the region is the whole pixmap, so for a Win32 context the pixmap must be up to
// date before this is called. Pane edges are cut toward zero: 10.9 becomes 10, and -0.5 becomes 0.
Q3RegionRect rg_rect(const Q3DrawContext *dc) {
    if (!dc->data.paneState)
        return {0, 0, int32_t(dc->pixmap.width), int32_t(dc->pixmap.height)};
    const TQ3Area &p = dc->data.pane;
    return {int32_t(std::trunc(p.min.x)), int32_t(std::trunc(p.min.y)), int32_t(std::trunc(p.max.x)), int32_t(std::trunc(p.max.y))};
}

TQ3XDevicePixelType rg_device_type(TQ3PixelType type) {
    switch (type) {
    case kQ3PixelTypeRGB32: return kQ3XDevicePixelTypeRGB32;
    case kQ3PixelTypeARGB32: return kQ3XDevicePixelTypeARGB32;
    case kQ3PixelTypeRGB16: return kQ3XDevicePixelTypeRGB16;
    case kQ3PixelTypeARGB16: return kQ3XDevicePixelTypeARGB16;
    case kQ3PixelTypeRGB16_565: return kQ3XDevicePixelTypeRGB16_565;
    case kQ3PixelTypeRGB24: return kQ3XDevicePixelTypeRGB24;
    }
    // Reached only for a value outside the listed types.
    return kQ3XDevicePixelTypeInvalid;
}

uint32_t rg_channel(float c, uint32_t max) {
    // Written as a negated comparison so that a value that is not a number also ends up as 0.
    if (!(c > 0.0f))
        return 0;
    if (c > 1.0f)
        c = 1.0f;
    // Cuts rather than rounds: 0.5 of 255 gives 127. With a maximum of 1, as for one-bit alpha,
    // only a full 1.0 sets the bit.
    return uint32_t(c * float(max));
}

bool rg_mask_bit(const TQ3Bitmap &mask, uint32_t x, uint32_t y) {
    // most significant bit first within each 32-bit word of a row
    const TQ3Uns8 *row = mask.image + size_t(y) * mask.rowBytes;
    uint32_t word;
    // Whole words are read, so each mask row must be a multiple of four bytes long; Start checks
    // that there are enough. For x = 33 this is the word at byte 4, and the bit is found by
    // shifting right by 30.
    std::memcpy(&word, row + (x / 32) * 4, 4);
    return (word >> (31 - x % 32)) & 1u;
}

// Packs the clear colour once for the pixel type, then writes it to the pixels of the rectangle
// that the mask leaves open. It does no bounds checks of its own, so the rectangle and mask must
// already have passed the tests in Start.
void rg_clear(Q3DrawContext *dc, const Q3RegionRect &r) {
    const TQ3Pixmap &p = dc->pixmap;
    const TQ3ColorARGB &c = dc->data.clearImageColor;
    uint32_t value = 0;
    switch (p.pixelType) {
    case kQ3PixelTypeARGB32:
        // Alpha takes the top bits, then the case falls through to add the colour bits shared with
        // the types that have no alpha.
        value = rg_channel(c.a, 255) << 24;
        [[fallthrough]];
    case kQ3PixelTypeRGB32:
    case kQ3PixelTypeRGB24:
        value |= rg_channel(c.r, 255) << 16 | rg_channel(c.g, 255) << 8 | rg_channel(c.b, 255);
        break;
    case kQ3PixelTypeARGB16:
        value = rg_channel(c.a, 1) << 15;
        [[fallthrough]];
    case kQ3PixelTypeRGB16:
        value |= rg_channel(c.r, 31) << 10 | rg_channel(c.g, 31) << 5 | rg_channel(c.b, 31);
        break;
    case kQ3PixelTypeRGB16_565:
        // Green has six bits here, so red moves up to bit 11. Pure green gives 63 << 5, or 0x07E0.
        value = rg_channel(c.r, 31) << 11 | rg_channel(c.g, 63) << 5 | rg_channel(c.b, 31);
        break;
    }
    const bool masked = dc->data.maskState && dc->data.mask.image;
    for (int32_t y = r.y0; y < r.y1; ++y) {
        auto *row = static_cast<unsigned char *>(p.image) + size_t(y) * p.rowBytes;
        for (int32_t x = r.x0; x < r.x1; ++x) {
            if (masked && !rg_mask_bit(dc->data.mask, uint32_t(x), uint32_t(y)))
                continue;
            if (p.pixelSize == 32) {
                std::memcpy(row + size_t(x) * 4, &value, 4);
            } else if (p.pixelSize == 16) {
                uint16_t v16 = uint16_t(value);
                std::memcpy(row + size_t(x) * 2, &v16, 2);
            } else {
                unsigned char *px = row + size_t(x) * 3;
                const unsigned char b0 = value & 0xFF, b1 = (value >> 8) & 0xFF, b2 = (value >> 16) & 0xFF;
                // Three-byte pixels are written byte by byte, lowest byte first for little-endian:
                // with red in the top byte, pure red is stored as 0, 0, 255, and as 255, 0, 0
                // otherwise.
                if (p.byteOrder == kQ3EndianLittle) {
                    px[0] = b0, px[1] = b1, px[2] = b2;
                } else {
                    px[0] = b2, px[1] = b1, px[2] = b0;
                }
            }
        }
    }
}

OpaqueTQ3XDrawRegion *rg_check(TQ3XDrawRegion region) {
    if (!region || !region->context || !q3_check(region->context, kQ3SharedTypeDrawContext)) {
        q3_post(kQ3ErrorInvalidParameter);
        return nullptr;
    }
    return region;
}

// The cast is unchecked and relies on rg_check having confirmed the context's type first.
Q3DrawContext *rg_context(OpaqueTQ3XDrawRegion *region) { return static_cast<Q3DrawContext *>(region->context); }

TQ3Status rg_scalar(TQ3XDrawRegion region, float *out, float (*pick)(const Q3RegionRect &)) {
    OpaqueTQ3XDrawRegion *r = rg_check(region);
    if (!r || !q3_nonnull(out))
        return kQ3Failure;
    Q3DrawContext *dc = rg_context(r);
    // The size is refreshed only outside a frame. During one, fetching the pixels again could
    // resize the back image under the renderer and replace the size its descriptor was made from.
    if (dc->win32DC && !r->started && !q3_win32_begin_frame(dc)) // the window's size now
        return kQ3Failure;
    *out = pick(rg_rect(dc));
    return kQ3Success;
}

} // namespace

extern "C" {

// The region answered is part of the context and not a separate object; it is valid only while the
// context lives, and no reference is taken.
TQ3Status Q3XDrawContext_GetDrawRegion(TQ3DrawContextObject drawContext, TQ3XDrawRegion *drawRegion) {
    auto *dc = q3_as<Q3DrawContext>(drawContext, kQ3SharedTypeDrawContext);
    if (!dc || !q3_nonnull(drawRegion))
        return kQ3Failure;
    *drawRegion = &dc->region;
    return kQ3Success;
}

TQ3Status Q3XDrawRegion_GetNextRegion(TQ3XDrawRegion drawRegion, TQ3XDrawRegion *nextDrawRegion) {
    if (!rg_check(drawRegion) || !nextDrawRegion)
        return kQ3Failure;
    *nextDrawRegion = nullptr;
    return kQ3Success;
}

TQ3Status Q3XDrawRegion_IsActive(TQ3XDrawRegion drawRegion, TQ3Boolean *isActive) {
    if (!rg_check(drawRegion) || !isActive)
        return kQ3Failure;
    *isActive = kQ3True;
    return kQ3Success;
}

TQ3Status Q3XDrawRegion_StartAccessToImageBuffer(TQ3XDrawRegion drawRegion, TQ3XDrawRegionServices services, TQ3XDrawRegionDescriptor **descriptor, void **image) {
    OpaqueTQ3XDrawRegion *r = rg_check(drawRegion);
    if (!r)
        return kQ3Failure;
    // Starts do not nest: each one must be matched by an End before the next.
    if (r->started) {
        q3_post(kQ3ErrorAccessRestricted);
        return kQ3Failure;
    }
    Q3DrawContext *dc = rg_context(r);
    // Must come before the rectangle is worked out, because this is what sets the pixmap's size
    // for the frame.
    if (dc->win32DC && !q3_win32_begin_frame(dc))
        return kQ3Failure;
    const TQ3Pixmap &p = dc->pixmap;
    Q3RegionRect rect = rg_rect(dc);
    // Tests the edges after they were cut to whole pixels, so a pane ending at 640.9 fits a pixmap
    // 640 wide. An empty rectangle is accepted.
    if (rect.x0 < 0 || rect.y0 < 0 || rect.x1 > int32_t(p.width) || rect.y1 > int32_t(p.height) || rect.x1 < rect.x0 || rect.y1 < rect.y0) {
        q3_post(kQ3ErrorInvalidData);
        return kQ3Failure;
    }
    const bool masked = dc->data.maskState && dc->data.mask.image;
    // The mask must cover the full pixmap, not just the pane. Rows are counted in whole 32-bit
    // words: a width of 33 needs (64 / 32) * 4 = 8 bytes.
    if (masked && (dc->data.mask.width < p.width || dc->data.mask.height < p.height || dc->data.mask.rowBytes < ((p.width + 31) / 32) * 4)) {
        q3_post(kQ3ErrorInvalidData);
        return kQ3Failure;
    }
    r->descriptor = {p.width, p.height, p.rowBytes, p.pixelSize, rg_device_type(p.pixelType), p.bitOrder, p.byteOrder, nullptr};
    if (masked) {
        r->clipMask = dc->data.mask;
        // Points at the region's own copy of the mask description, whose image is still the
        // context's bits. Unmasked regions keep the null set above.
        r->descriptor.clipMask = &r->clipMask;
    }
    const float w = float(rect.x1 - rect.x0), h = float(rect.y1 - rect.y0);
    Q3Matrix4x4_SetIdentity(&r->deviceTransform);
    // Maps -1..1 onto the rectangle with y turned over, the offsets being in the last row. For x
    // from 100 to 300 the scale is 100 and the offset 200, so -1 lands on 100 and 1 on 300; y = 1
    // lands on the top edge, y0.
    r->deviceTransform.value[0][0] = w * 0.5f;
    r->deviceTransform.value[1][1] = -h * 0.5f;
    r->deviceTransform.value[3][0] = float(rect.x0) + w * 0.5f;
    r->deviceTransform.value[3][1] = float(rect.y0) + h * 0.5f;
    // The caller's flag alone decides whether to clear; the context's clear method is not read
    // here.
    if (services & kQ3XDrawRegionServicesClearFlag)
        rg_clear(dc, rect);
    // Set last, after the steps that can fail, so a refused Start needs no End.
    r->started = true;
    if (descriptor)
        *descriptor = &r->descriptor;
    if (image)
        *image = p.image;
    return kQ3Success;
}

TQ3Status Q3XDrawRegion_Start(TQ3XDrawRegion drawRegion, TQ3XDrawRegionServices services, TQ3XDrawRegionDescriptor **descriptor) {
    return Q3XDrawRegion_StartAccessToImageBuffer(drawRegion, services, descriptor, nullptr);
}

TQ3Status Q3XDrawRegion_End(TQ3XDrawRegion drawRegion) {
    OpaqueTQ3XDrawRegion *r = rg_check(drawRegion);
    if (!r)
        return kQ3Failure;
    if (!r->started) {
        q3_post(kQ3ErrorAccessRestricted);
        return kQ3Failure;
    }
    r->started = false;
    Q3DrawContext *dc = rg_context(r);
    // Only Win32 contexts have a frame to show. Pixmap contexts were drawn straight into the
    // caller's memory, so ending the region just releases it.
    if (dc->win32DC) {
        Q3RegionRect rect = rg_rect(dc);
        q3_win32_end_frame(dc, rect.x0, rect.y0, rect.x1, rect.y1);
    }
    return kQ3Success;
}

TQ3Status Q3XDrawRegion_GetDeviceOffsetX(TQ3XDrawRegion drawRegion, float *deviceOffsetX) {
    // The offset and scale queries work without a started region, unlike the device transform, and
    // share rg_scalar; the small function picks the value from the rectangle.
    return rg_scalar(drawRegion, deviceOffsetX, [](const Q3RegionRect &r) { return float(r.x0); });
}

TQ3Status Q3XDrawRegion_GetDeviceOffsetY(TQ3XDrawRegion drawRegion, float *deviceOffsetY) {
    return rg_scalar(drawRegion, deviceOffsetY, [](const Q3RegionRect &r) { return float(r.y0); });
}

TQ3Status Q3XDrawRegion_GetWindowScaleX(TQ3XDrawRegion drawRegion, float *windowScaleX) {
    return rg_scalar(drawRegion, windowScaleX, [](const Q3RegionRect &r) { return float(r.x1 - r.x0); });
}

TQ3Status Q3XDrawRegion_GetWindowScaleY(TQ3XDrawRegion drawRegion, float *windowScaleY) {
    return rg_scalar(drawRegion, windowScaleY, [](const Q3RegionRect &r) { return float(r.y1 - r.y0); });
}

TQ3Status Q3XDrawRegion_GetDeviceTransform(TQ3XDrawRegion drawRegion, TQ3Matrix4x4 **deviceTransform) {
    OpaqueTQ3XDrawRegion *r = rg_check(drawRegion);
    if (!r || !q3_nonnull(deviceTransform))
        return kQ3Failure;
    if (!r->started) {
        q3_post(kQ3ErrorAccessRestricted); // the transform is made by Start
        return kQ3Failure;
    }
    *deviceTransform = &r->deviceTransform;
    return kQ3Success;
}

TQ3Status Q3XDrawRegion_GetClipFlags(TQ3XDrawRegion drawRegion, TQ3XClipMaskState *clipMaskState) {
    OpaqueTQ3XDrawRegion *r = rg_check(drawRegion);
    if (!r || !q3_nonnull(clipMaskState))
        return kQ3Failure;
    Q3DrawContext *dc = rg_context(r);
    *clipMaskState = dc->data.maskState && dc->data.mask.image ? kQ3XClipMaskPartiallyExposed : kQ3XClipMaskFullyExposed;
    return kQ3Success;
}

TQ3Status Q3XDrawRegion_GetClipMask(TQ3XDrawRegion drawRegion, TQ3Bitmap **clipMask) {
    OpaqueTQ3XDrawRegion *r = rg_check(drawRegion);
    if (!r || !q3_nonnull(clipMask))
        return kQ3Failure;
    Q3DrawContext *dc = rg_context(r);
    if (dc->data.maskState && dc->data.mask.image) {
        // Copied again from the context so the answer is current even when no region has been
        // started or the mask was replaced since.
        r->clipMask = dc->data.mask;
        *clipMask = &r->clipMask;
    } else {
        *clipMask = nullptr;
    }
    return kQ3Success;
}

} // extern "C"
