// Win32 stand-in: pattern fills, blits between surfaces, DIB stretches and
// single pixels. Every operation clips to the surfaces it touches.
#include "display.h"
#include "gdi_objects.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace w32 {
namespace {

// Reads and writes the pixels of the surfaces behind device contexts, as values laid out 0xRRGGBB.
// A call resolves its handle to a context and then to a target surface, maps logical coordinates
// to device ones, and clips before it touches a pixel. Raster operations fall into two families:
// those needing only the destination and a brush end in pattern_fill, while those reading a source
// are first turned into a Combine and then applied by Copy or by the DIB loop. Drawing calls
// report to gdi_changed once their pixels are in place.
enum class Combine {
    Copy,
    And,
    Or,
    Xor,
    NotCopy
};

// Leaves *out untouched for an operation it does not know, so the result may be used only after a
// true return.
bool source_combine(DWORD rop, Combine *out) {
    switch (rop) {
    case SRCCOPY: *out = Combine::Copy; return true;
    case SRCAND: *out = Combine::And; return true;
    case SRCPAINT: *out = Combine::Or; return true;
    case SRCINVERT: *out = Combine::Xor; return true;
    case NOTSRCCOPY: *out = Combine::NotCopy; return true;
    }
    return false;
}

inline uint32_t combine(Combine c, uint32_t d, uint32_t s) {
    switch (c) {
    case Combine::Copy: return s;
    case Combine::And: return d & s;
    case Combine::Or: return d | s;
    case Combine::Xor: return d ^ s;
    // The complement would also set the top byte; the mask keeps the value within 24 bits, so
    // 0x00FF00 becomes 0xFF00FF.
    case Combine::NotCopy: return ~s & 0xFFFFFFu;
    }
    return s;
}

// The clipped span [begin, end) of offsets 0..extent-1 that stay inside a
// destination of size `dstSize` at `dst` and a source of `srcSize` at `src`.
void clip_span(int dst, int src, int extent, int dstSize, int srcSize, int *begin, int *end) {
    // Computed in long long so that negating or subtracting extreme int coordinates cannot
    // overflow. With dst -3, src 2, extent 10, dstSize 5 and srcSize 8, b is 3 and e is min(10, 8,
    // 6) = 6: destination pixels 0 to 2 receive source pixels 5 to 7. When nothing overlaps, e is
    // raised to b and the span is empty.
    long long b = std::max<long long>({0, -(long long)dst, -(long long)src});
    long long e = std::min<long long>({extent, (long long)dstSize - dst, (long long)srcSize - src});
    *begin = int(b);
    *end = int(std::max(b, e));
}

// Sets the last error itself, so a caller only has to return its own failure value.
DeviceContext *context_or_fail(HDC hdc) {
    DeviceContext *dc = gdi_device_context(hdc);
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

// Paints the rectangle with the brush colour under a pattern operation.
bool pattern_fill(DeviceContext *dc, Surface *s, int x, int y, int w, int h, DWORD rop, const BrushObject *brush) {
    if (w < 0)
        x += w, w = -w;
    if (h < 0)
        y += h, h = -h;
    const RECT r = gdi_drawable(dc, s);
    int x0, x1, y0, y1;
    // There is no source to respect, so the destination is passed for both sides. Offsets count
    // from x: with x 5, w 10 and a drawable range of 8 to 12, the span is [3, 7), which is pixels
    // 8 to 11.
    clip_span(x - r.left, x - r.left, w, r.right - r.left, r.right - r.left, &x0, &x1);
    clip_span(y - r.top, y - r.top, h, r.bottom - r.top, r.bottom - r.top, &y0, &y1);
    const uint32_t pattern = gdi_pixel_of(dc, brush->color);
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i) {
            int px = x + i, py = y + j;
            uint32_t d = s->get(px, py), v;
            switch (rop) {
            case PATCOPY: v = pattern; break;
            case PATINVERT: v = d ^ pattern; break;
            case DSTINVERT: v = ~d & 0xFFFFFFu; break;
            case BLACKNESS: v = 0; break;
            case WHITENESS: v = 0xFFFFFF; break;
            default: return false;
            }
            s->set(px, py, v);
        }
    gdi_changed(dc);
    return true;
}

// This list has to match the cases in pattern_fill's switch. PatBlt refuses anything else, and
// BitBlt uses the same test to decide that no source context is needed.
bool known_pattern_rop(DWORD rop) {
    return rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS;
}

// Source pixels onto a destination under a raster operation, converting
// between monochrome and colour as GDI does.
struct Copy {
    // The contexts are kept beside their surfaces because convert takes text and background
    // colours from them, and the destination's also yields the drawable rectangle. All four
    // pointers are borrowed for the length of one call.
    const DeviceContext *dst;
    Surface *d;
    const DeviceContext *src;
    const Surface *s;
    Combine op;

    uint32_t convert(uint32_t v) const {
        // A set monochrome pixel takes the destination's background colour, a clear one its text
        // colour. Context colours are COLORREFs, 0x00BBGGRR, so red and blue trade places: pure
        // red, 0x0000FF, becomes 0xFF0000.
        if (s->bits == 1 && d->bits != 1)
            return v ? swap_red_blue(dst->bkColor) : swap_red_blue(dst->textColor);
        // Only pixels exactly equal to the source context's background colour turn white, all
        // others black; the background colour set on the source therefore chooses what the
        // resulting mask separates.
        if (s->bits != 1 && d->bits == 1)
            return v == swap_red_blue(src->bkColor) ? 0xFFFFFFu : 0u;
        return v;
    }

    // Device pixels (x, y) over (width, height) from (srcX, srcY), pixel
    // for pixel. Within one surface a copy downwards takes the bottom row
    // first, and one to the right along the same rows the rightmost pixel
    // first, so that no source pixel is overwritten before it is read.
    void same_size(int x, int y, int width, int height, int srcX, int srcY) const {
        const RECT r = gdi_drawable(dst, d);
        int x0, x1, y0, y1;
        // The destination is measured from the drawable rectangle, the source from its surface's
        // origin. Both share one range of offsets, so a column cut on one side is cut on the other
        // and the pixels stay paired.
        clip_span(x - r.left, srcX, width, r.right - r.left, s->width, &x0, &x1);
        clip_span(y - r.top, srcY, height, r.bottom - r.top, s->height, &y0, &y1);
        const bool same32 = d->bits == 32 && s->bits == 32;
        const bool bottomUp = d == s && y > srcY, rightToLeft = d == s && y == srcY && x > srcX;
        for (int n = y0; n < y1; ++n) {
            // Turns the order around inside the clipped span: with y0 = 2 and y1 = 5, n running 2,
            // 3, 4 gives j = 4, 3, 2.
            const int j = bottomUp ? y0 + y1 - 1 - n : n;
            // With nothing to convert or combine, whole rows can be moved. It has to be memmove,
            // since on one surface the two stretches may overlap within the same row; the order of
            // the rows still comes from j.
            if (same32 && op == Combine::Copy) {
                std::memmove(d->row(y + j) + size_t(x + x0) * 4, s->row(srcY + j) + size_t(srcX + x0) * 4,
                             size_t(x1 - x0) * 4);
                continue;
            }
            for (int m = x0; m < x1; ++m) {
                const int i = rightToLeft ? x0 + x1 - 1 - m : m;
                d->set(x + i, y + j, combine(op, d->get(x + i, y + j), convert(s->get(srcX + i, srcY + j))));
            }
        }
    }

    // The source rectangle stretched or shrunk onto the destination's by
    // taking the nearest source pixel, turned around where asked.
    void stretched(const RECT &to, const RECT &from, bool mirrorX, bool mirrorY) const {
        const long tw = to.right - to.left, th = to.bottom - to.top;
        const long fw = from.right - from.left, fh = from.bottom - from.top;
        // The destination sizes are divisors below, and an empty source has no pixel to take.
        if (tw <= 0 || th <= 0 || fw <= 0 || fh <= 0)
            return;
        const RECT r = gdi_drawable(dst, d);
        for (long py = std::max<long>(to.top, r.top); py < std::min<long>(to.bottom, r.bottom); ++py) {
            const long j = mirrorY ? to.bottom - 1 - py : py - to.top;
            // j counts from the unclipped top, so clipping does not shift the picture. Integer
            // division rounds down: 2 source rows over 4 destination rows read 0, 0, 1, 1, and 4
            // over 2 read 0 and 2.
            const long sy = from.top + j * fh / th;
            // Where the source rectangle reaches past its surface, the destination keeps what it
            // had; the column test below does the same.
            if (sy < 0 || sy >= s->height)
                continue;
            for (long px = std::max<long>(to.left, r.left); px < std::min<long>(to.right, r.right); ++px) {
                const long i = mirrorX ? to.right - 1 - px : px - to.left;
                const long sx = from.left + i * fw / tw;
                if (sx < 0 || sx >= s->width)
                    continue;
                d->set(int(px), int(py), combine(op, d->get(int(px), int(py)), convert(s->get(int(sx), int(sy)))));
            }
        }
    }
};

} // namespace
} // namespace w32

using namespace w32;

extern "C" BOOL PatBlt(HDC hdc, INT x, INT y, INT width, INT height, DWORD rop) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc || !known_pattern_rop(rop))
        return FALSE;
    Surface *s = gdi_target(dc);
    if (!s)
        return FALSE;
    // A hollow brush has no colour to lay down, so the two operations that use the brush succeed
    // without drawing. The other three ignore the brush and go on.
    if (dc->brush->hollow && (rop == PATCOPY || rop == PATINVERT))
        return TRUE;
    const RECT to = gdi_rect_to_device(dc, x, y, width, height);
    return pattern_fill(dc, s, to.left, to.top, to.right - to.left, to.bottom - to.top, rop, dc->brush);
}

extern "C" INT FillRect(HDC hdc, const RECT *rect, HBRUSH brushHandle) {
    DeviceContext *dc = context_or_fail(hdc);
    BrushObject *brush = gdi_brush(brushHandle);
    BrushObject sysBrush;
    auto index = reinterpret_cast<uintptr_t>(brushHandle);
    // The handle may be a small integer instead of an object: 6 stands for system colour 5. The
    // temporary brush lives on this stack frame, which is long enough because pattern_fill
    // finishes with it before the return.
    if (!brush && index >= 1 && index <= 31) { // a system colour index + 1
        sysBrush.color = GetSysColor(INT(index - 1));
        brush = &sysBrush;
    }
    if (!dc || !rect || !brush)
        return 0;
    Surface *s = gdi_target(dc);
    if (!s)
        return 0;
    // Nothing to paint still counts as success, so 1 comes back and 0 is left for failures.
    if (brush->hollow || rect->right <= rect->left || rect->bottom <= rect->top)
        return 1;
    const RECT to = gdi_rect_to_device(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    return pattern_fill(dc, s, to.left, to.top, to.right - to.left, to.bottom - to.top, PATCOPY, brush);
}

extern "C" BOOL BitBlt(HDC dstHandle, INT x, INT y, INT width, INT height, HDC srcHandle, INT srcX, INT srcY,
                       DWORD rop) {
    DeviceContext *dst = context_or_fail(dstHandle);
    if (!dst)
        return FALSE;
    // Tested before the source handle is looked up, so a null source is accepted for these
    // operations.
    if (known_pattern_rop(rop)) // operations without a source
        return PatBlt(dstHandle, x, y, width, height, rop);
    Combine op;
    DeviceContext *src = context_or_fail(srcHandle);
    if (!src || !source_combine(rop, &op))
        return FALSE;
    Surface *d = gdi_target(dst), *s = gdi_target(src);
    // Negative sizes are refused, so mirroring below can only come from the mapping of either
    // context.
    if (!d || !s || width < 0 || height < 0)
        return FALSE;
    bool toMirrorX, toMirrorY, fromMirrorX, fromMirrorY;
    const RECT to = gdi_rect_to_device(dst, x, y, width, height, &toMirrorX, &toMirrorY);
    const RECT from = gdi_rect_to_device(src, srcX, srcY, width, height, &fromMirrorX, &fromMirrorY);
    const Copy copy{dst, d, src, s, op};
    // Equal device sizes and equal mirroring allow the pixel for pixel path. Two mirrored sides
    // cancel out; if just one is mirrored, the picture has to be turned, which is why the flags
    // are compared with != for stretched.
    if (to.right - to.left == from.right - from.left && to.bottom - to.top == from.bottom - from.top &&
        toMirrorX == fromMirrorX && toMirrorY == fromMirrorY)
        copy.same_size(to.left, to.top, to.right - to.left, to.bottom - to.top, from.left, from.top);
    else
        copy.stretched(to, from, toMirrorX != fromMirrorX, toMirrorY != fromMirrorY);
    gdi_changed(dst);
    return TRUE;
}

extern "C" INT StretchDIBits(HDC hdc, INT dstX, INT dstY, INT dstWidth, INT dstHeight, INT srcX, INT srcY, INT srcWidth,
                             INT srcHeight, const void *bits, const BITMAPINFO *info, UINT usage, DWORD rop) {
    DeviceContext *dc = context_or_fail(hdc);
    Combine op;
    // source_combine stands last in the chain, so op is certain to be assigned whenever execution
    // gets past this test.
    if (!dc || !bits || !info || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) || !source_combine(rop, &op))
        return 0;
    const BITMAPINFOHEADER &h = info->bmiHeader;
    // Ordered red, green, blue; the decoding loop relies on this order when it places each
    // channel.
    uint32_t masks[3] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
    if (h.biCompression == BI_BITFIELDS)
        std::memcpy(masks, reinterpret_cast<const unsigned char *>(info) + h.biSize, sizeof masks);
    // Admits only the layouts the loop below can decode. INT32_MIN is excluded because it has no
    // positive counterpart, so negating it for imageHeight would overflow.
    bool formatOk = h.biSize >= sizeof(BITMAPINFOHEADER) && h.biWidth > 0 && h.biHeight != 0 &&
                    h.biHeight != INT32_MIN &&
                    ((h.biBitCount == 8 && h.biCompression == BI_RGB) ||
                     (h.biBitCount == 24 && h.biCompression == BI_RGB && usage == DIB_RGB_COLORS) ||
                     (h.biBitCount == 32 && (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS)));
    if (!formatOk || dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Surface *d = gdi_target(dc);
    if (!d)
        return 0;
    std::vector<uint32_t> colours;
    if (h.biBitCount == 8)
        dib_colour_table(dc, info, usage, colours);
    const RECT bounds = gdi_drawable(dc, d);
    const int imageHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const bool topDown = h.biHeight < 0;
    const size_t rowBytes = surface_row_bytes(h.biWidth, h.biBitCount);
    int shifts[3];
    uint32_t maxima[3];
    for (int c = 0; c < 3; ++c) {
        // The shift brings a channel down to bit 0 and the maximum is its largest value there.
        // Mask 0x3FF00000 gives shift 20 and maximum 1023, so a stored 512 scales to 512 * 255 /
        // 1023 = 127. An empty mask yields 0 for its channel, and the test on maxima avoids
        // dividing by it.
        shifts[c] = masks[c] ? __builtin_ctz(masks[c]) : 0;
        maxima[c] = masks[c] ? masks[c] >> shifts[c] : 0;
    }
    const auto *base = static_cast<const unsigned char *>(bits);
    bool mirrorX, mirrorY;
    const RECT to = gdi_rect_to_device(dc, dstX, dstY, dstWidth, dstHeight, &mirrorX, &mirrorY);
    const long toWidth = to.right - to.left, toHeight = to.bottom - to.top;
    // If the mapped rectangle has no height or width, the loops do not run, so the divisions by
    // toHeight and toWidth never meet a zero.
    for (long py = std::max<long>(to.top, bounds.top); py < std::min<long>(to.bottom, bounds.bottom); ++py) {
        const long j = mirrorY ? to.bottom - 1 - py : py - to.top;
        int k = int(j * srcHeight / toHeight); // row within the source rectangle, top first
        // srcY counts rows as stored. In a bottom-up image the top row is stored last, so with
        // srcY 0 and srcHeight 10 the first row drawn is stored row 9.
        int stored = topDown ? srcY + k : srcY + srcHeight - 1 - k;
        if (stored < 0 || stored >= imageHeight)
            continue;
        const unsigned char *row = base + rowBytes * size_t(stored);
        for (long px = std::max<long>(to.left, bounds.left); px < std::min<long>(to.right, bounds.right); ++px) {
            const long i = mirrorX ? to.right - 1 - px : px - to.left;
            int sx = srcX + int(i * srcWidth / toWidth);
            if (sx < 0 || sx >= h.biWidth)
                continue;
            uint32_t v;
            if (h.biBitCount == 8) {
                v = colours[row[sx]];
            } else if (h.biBitCount == 24) {
                const unsigned char *p = row + size_t(sx) * 3;
                // The bytes are stored blue, green, red, which puts red in the high byte of the
                // value.
                v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            } else {
                uint32_t word;
                // Copied out instead of read through a cast pointer, since the caller's buffer
                // need not be aligned for a 32-bit word.
                std::memcpy(&word, row + size_t(sx) * 4, 4);
                v = 0;
                for (int c = 0; c < 3; ++c) {
                    uint32_t part = maxima[c] ? ((word & masks[c]) >> shifts[c]) * 255u / maxima[c] : 0;
                    v |= part << (16 - 8 * c);
                }
            }
            d->set(int(px), int(py), combine(op, d->get(int(px), int(py)), v));
        }
    }
    gdi_changed(dc);
    // The full source height is reported even when clipping or the image's edge left rows out.
    return srcHeight;
}

extern "C" COLORREF GetPixel(HDC hdc, INT logicalX, INT logicalY) {
    DeviceContext *dc = gdi_device_context(hdc);
    Surface *s = dc ? gdi_target(dc) : nullptr;
    if (!s)
        return CLR_INVALID;
    const POINT at = gdi_to_device(dc, logicalX, logicalY);
    const int x = at.x, y = at.y;
    if (!s->contains(x, y))
        return CLR_INVALID;
    // Back from the surface's 0xRRGGBB to the COLORREF order the caller expects.
    return swap_red_blue(s->get(x, y));
}

extern "C" COLORREF SetPixel(HDC hdc, INT logicalX, INT logicalY, COLORREF color) {
    DeviceContext *dc = gdi_device_context(hdc);
    Surface *s = dc ? gdi_target(dc) : nullptr;
    if (!s)
        return CLR_INVALID;
    const POINT at = gdi_to_device(dc, logicalX, logicalY);
    const int x = at.x, y = at.y;
    if (!s->contains(x, y))
        return CLR_INVALID;
    // Being on the surface is not enough for writing: a point outside the drawable rectangle is
    // refused and nothing changes.
    const RECT r = gdi_drawable(dc, s);
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
        return CLR_INVALID;
    s->set(x, y, gdi_pixel_of(dc, color));
    gdi_changed(dc);
    // Read back from the surface, so the caller learns the colour actually held, which may differ
    // from the one requested.
    return swap_red_blue(s->get(x, y));
}

extern "C" BOOL GdiFlush(void) {
    display_flush();
    return TRUE;
}
