// Win32 stand-in: drawing text with the installed fonts, text metrics and
// the text alignment and background mode. Text is UTF-8 (the system code
// page): one glyph a character, an ill-formed sequence drawn as U+FFFD (or
// '?' in a font without it).
#include "gdi_objects.h"
#include "utf8.h"

#include "font_catalogue.h"

#include <algorithm>
#include <cstring>

namespace w32 {
namespace {

// Sets the last error itself, so a caller only has to return its own failure value. Bad arguments
// with a valid context fail without touching the last error.
DeviceContext *context_or_fail(HDC hdc) {
    DeviceContext *dc = gdi_device_context(hdc);
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

// The context's font at its pixel size.
SizedFont &sized_font(DeviceContext *dc) {
    return gdi_fonts(dc).Sized(dc->font->logFont);
}

// The glyph of each character of text[0..count), in order, to `each`.
template <class Each>
void for_each_glyph(DeviceContext *dc, SizedFont &font, LPCSTR text, INT count, Each each) {
    // The count alone bounds the walk, so the text needs no terminator and a zero byte inside it
    // is decoded like the others.
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    const size_t n = size_t(count);
    for (size_t i = 0; i < n;) {
        char32_t c;
        bool bad;
        // The decoder's answer is the number of bytes used, so a three-byte character moves i by 3
        // and yields one glyph. The loop ends only because that answer is at least 1.
        i += decode_utf8(s + i, n - i, &c, &bad);
        each(gdi_fonts(dc).Glyph(font, bad ? font.replacement : c));
    }
}

// Sums advances over the same walk TextOutA draws with, so a measured width and the pen's final
// travel agree. No text gives 0.
LONG width_of(DeviceContext *dc, SizedFont &font, LPCSTR text, INT count) {
    LONG width = 0;
    for_each_glyph(dc, font, text, count, [&](const SizedGlyph &g) { width += g.advance; });
    return width;
}

} // namespace
} // namespace w32

using namespace w32;

extern "C" BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA *metrics) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc || !metrics)
        return FALSE;
    *metrics = sized_font(dc).metrics;
    return TRUE;
}

extern "C" BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, INT *widths) {
    DeviceContext *dc = context_or_fail(hdc);
    // The upper limit also keeps the loop below finite: with last at the largest UINT, c <= last
    // would hold for every c.
    if (!dc || !widths || last < first || last > 255)
        return FALSE;
    SizedFont &font = sized_font(dc);
    // Each value is taken as a code point, not as a UTF-8 byte: 0xE9 gives the advance of U+00E9.
    // The caller's array needs last - first + 1 entries.
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = gdi_fonts(dc).Glyph(font, char32_t(c)).advance;
    return TRUE;
}

extern "C" BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, INT count, SIZE *size) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc || !size || count < 0 || (count > 0 && !text))
        return FALSE;
    // An empty string may come with a null pointer; it measures 0 wide but still a full line high.
    SizedFont &font = sized_font(dc);
    *size = SIZE{width_of(dc, font, text, count), font.metrics.tmHeight};
    return TRUE;
}

extern "C" BOOL TextOutA(HDC hdc, INT x, INT y, LPCSTR text, INT count) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc || count < 0 || (count > 0 && !text))
        return FALSE;
    Surface *s = gdi_target(dc);
    if (!s)
        return FALSE;
    SizedFont &font = sized_font(dc);
    const TEXTMETRICA &m = font.metrics;
    // The width must be known before placing the text, since centred and right-aligned text shift
    // the left edge by it.
    const LONG width = width_of(dc, font, text, count);
    const UINT align = dc->textAlign;
    const POINT at = gdi_to_device(dc, x, y); // glyphs keep their size in pixels
    LONG left = at.x;
    // TA_CENTER (6) includes the bit of TA_RIGHT (2), so the whole value is compared first; a
    // plain bit test would take right-aligned text as centred. With x at 100 and a width of 50,
    // centred text starts at 75 and right-aligned text at 50.
    if ((align & TA_CENTER) == TA_CENTER)
        left -= width / 2;
    else if (align & TA_RIGHT)
        left -= width;
    LONG top = at.y;
    // The same overlap holds for TA_BASELINE (24) and TA_BOTTOM (8). From here on top is the upper
    // edge of the character cell, whatever the alignment.
    if ((align & TA_BASELINE) == TA_BASELINE)
        top -= m.tmAscent;
    else if (align & TA_BOTTOM)
        top -= m.tmHeight;
    const RECT r = gdi_drawable(dc, s);
    // Right and bottom edges are exclusive. Both loops below depend on this test to keep set()
    // within the drawable area.
    auto inside = [&](LONG px, LONG py) { return px >= r.left && px < r.right && py >= r.top && py < r.bottom; };
    // The background covers the whole cell, and has to be painted before the glyphs or it would
    // erase them.
    if (dc->bkMode == OPAQUE) {
        const uint32_t bk = gdi_pixel_of(dc, dc->bkColor);
        for (LONG py = top; py < top + m.tmHeight; ++py)
            for (LONG px = left; px < left + width; ++px)
                if (inside(px, py))
                    s->set(int(px), int(py), bk);
    }
    // A font with a negative index draws no ink, but the background, the position update and the
    // change notice still happen.
    if (font.index >= 0) {
        const uint32_t ink = gdi_pixel_of(dc, dc->textColor);
        LONG pen = left;
        for_each_glyph(dc, font, text, count, [&](const SizedGlyph &g) {
            // One byte a pixel, g.width bytes a row, starting at offset g.at. The address is taken
            // after the glyph was fetched, so it stays right even if fetching enlarges the ink
            // buffer.
            const unsigned char *on = font.ink.data() + g.at;
            for (unsigned j = 0; j < g.rows; ++j)
                for (unsigned k = 0; k < g.width; ++k) {
                    const LONG px = pen + g.left + LONG(k);
                    // g.top counts upwards from the baseline: with top 88, an ascent of 12 and
                    // g.top 9, the first glyph row lands on 91, nine above the baseline at 100.
                    const LONG py = top + m.tmAscent - g.top + LONG(j);
                    if (on[size_t(j) * g.width + k] && inside(px, py))
                        s->set(int(px), int(py), ink);
                }
            pen += g.advance;
        });
    }
    if (align & TA_UPDATECP)
        dc->position.x = int(left + width);
    gdi_changed(dc);
    return TRUE;
}

extern "C" UINT SetTextAlign(HDC hdc, UINT align) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc)
        return GDI_ERROR;
    const UINT previous = dc->textAlign;
    dc->textAlign = align;
    return previous;
}

extern "C" INT SetBkMode(HDC hdc, INT mode) {
    DeviceContext *dc = context_or_fail(hdc);
    // Zero can stand for failure because TRANSPARENT is 1 and OPAQUE is 2.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const INT previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}
