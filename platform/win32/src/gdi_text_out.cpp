// Win32 stand-in: drawing text with the installed fonts, text metrics and
// the text alignment and background mode. Text is UTF-8 (the system code
// page): one glyph a character, an ill-formed sequence drawn as U+FFFD (or
// '?' in a font without it).
#include "gdi_objects.h"
#include "utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace w32 {
namespace {

constexpr LONG kDefaultPixels = 16; // the em of a font that names no height

DeviceContext *context_or_fail(HDC hdc) {
    DeviceContext *dc = gdi_device_context(hdc);
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

bool is_sans(const std::string &family) {
    return family.find("Sans") != std::string::npos && family.find("Mono") == std::string::npos;
}

// The face of the context's font at its pixel size, or null without fonts.
FT_Face sized_face(DeviceContext *dc) {
    FontCatalogue &fonts = gdi_fonts(dc);
    const LOGFONTA &lf = dc->font->logFont;
    int index = fonts.Resolve(lf);
    if (index < 0) { // no face named, or not installed: a regular sans-serif style
        const auto &styles = fonts.Styles();
        for (size_t i = 0; i < styles.size() && index < 0; ++i)
            if (is_sans(styles[i].family) && styles[i].weight == FW_NORMAL && !styles[i].italic)
                index = int(i);
        if (index < 0 && !styles.empty())
            index = 0;
    }
    FT_Face face = fonts.Face(index);
    if (!face)
        return nullptr;
    LONG em = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    if (lf.lfHeight > 0 && face->units_per_EM && face->height > 0) // a cell height
        em = std::max<LONG>(1, LONG(double(lf.lfHeight) * face->units_per_EM / face->height + 0.5));
    if (em == 0)
        em = kDefaultPixels;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(em)) != 0)
        return nullptr;
    return face;
}

// The character codes of text[0..count), one a character, to `each`.
template <class Each>
void for_each_character(FT_Face face, LPCSTR text, INT count, Each each) {
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    const size_t n = size_t(count);
    for (size_t i = 0; i < n;) {
        char32_t cp;
        bool bad;
        i += decode_utf8(s + i, n - i, &cp, &bad);
        if (bad && face && FT_Get_Char_Index(face, kReplacementCharacter) == 0)
            cp = '?';
        each(FT_ULong(cp));
    }
}

LONG advance_of(FT_Face face, FT_ULong c) {
    if (!face)
        return 8;
    if (FT_Load_Char(face, c, FT_LOAD_TARGET_MONO) != 0) // hinted as drawn
        return 0;
    return LONG((face->glyph->advance.x + 32) >> 6);
}

LONG width_of(FT_Face face, LPCSTR text, INT count) {
    LONG width = 0;
    for_each_character(face, text, count, [&](FT_ULong c) { width += advance_of(face, c); });
    return width;
}

void metrics_of(FT_Face face, TEXTMETRICA *m) {
    *m = TEXTMETRICA{};
    if (!face) {
        m->tmHeight = 16, m->tmAscent = 13, m->tmDescent = 3, m->tmAveCharWidth = 8, m->tmMaxCharWidth = 8;
    } else {
        const FT_Size_Metrics &s = face->size->metrics;
        m->tmAscent = LONG((s.ascender + 63) >> 6);
        m->tmDescent = LONG((-s.descender + 63) >> 6);
        m->tmHeight = m->tmAscent + m->tmDescent;
        m->tmExternalLeading = std::max<LONG>(0, LONG((s.height >> 6)) - m->tmHeight);
        m->tmAveCharWidth = advance_of(face, 'x');
        m->tmMaxCharWidth = LONG((s.max_advance + 63) >> 6);
    }
    m->tmWeight = FW_NORMAL;
    m->tmFirstChar = 32, m->tmLastChar = 255, m->tmDefaultChar = '?', m->tmBreakChar = ' ';
    m->tmDigitizedAspectX = m->tmDigitizedAspectY = 96;
}

} // namespace
} // namespace w32

using namespace w32;

extern "C" BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA *metrics) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc || !metrics)
        return FALSE;
    metrics_of(sized_face(dc), metrics);
    return TRUE;
}

extern "C" BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, INT *widths) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc || !widths || last < first || last > 255)
        return FALSE;
    FT_Face face = sized_face(dc);
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = advance_of(face, FT_ULong(c));
    return TRUE;
}

extern "C" BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, INT count, SIZE *size) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc || !size || count < 0 || (count > 0 && !text))
        return FALSE;
    FT_Face face = sized_face(dc);
    TEXTMETRICA m;
    metrics_of(face, &m);
    *size = SIZE{width_of(face, text, count), m.tmHeight};
    return TRUE;
}

extern "C" BOOL TextOutA(HDC hdc, INT x, INT y, LPCSTR text, INT count) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc || count < 0 || (count > 0 && !text))
        return FALSE;
    Surface *s = gdi_target(dc);
    if (!s)
        return FALSE;
    FT_Face face = sized_face(dc);
    TEXTMETRICA m;
    metrics_of(face, &m);
    const LONG width = width_of(face, text, count);
    const UINT align = dc->textAlign;
    const POINT at = gdi_to_device(dc, x, y); // glyphs keep their size in pixels
    LONG left = at.x;
    if ((align & TA_CENTER) == TA_CENTER)
        left -= width / 2;
    else if (align & TA_RIGHT)
        left -= width;
    LONG top = at.y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top -= m.tmAscent;
    else if (align & TA_BOTTOM)
        top -= m.tmHeight;
    const RECT r = gdi_drawable(dc, s);
    auto inside = [&](LONG px, LONG py) { return px >= r.left && px < r.right && py >= r.top && py < r.bottom; };
    if (dc->bkMode == OPAQUE) {
        const uint32_t bk = gdi_pixel_of(dc, dc->bkColor);
        for (LONG py = top; py < top + m.tmHeight; ++py)
            for (LONG px = left; px < left + width; ++px)
                if (inside(px, py))
                    s->set(int(px), int(py), bk);
    }
    if (face) {
        const uint32_t ink = gdi_pixel_of(dc, dc->textColor);
        LONG pen = left;
        for_each_character(face, text, count, [&](FT_ULong c) {
            if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
                return;
            const FT_GlyphSlot g = face->glyph;
            const FT_Bitmap &b = g->bitmap;
            for (unsigned j = 0; j < b.rows; ++j)
                for (unsigned k = 0; k < b.width; ++k) {
                    const unsigned char *row = b.buffer + size_t(j) * size_t(std::abs(b.pitch));
                    const bool on = b.pixel_mode == FT_PIXEL_MODE_MONO
                                        ? (row[k / 8] >> (7 - k % 8)) & 1
                                        : b.pixel_mode == FT_PIXEL_MODE_GRAY && row[k] >= 128;
                    const LONG px = pen + g->bitmap_left + LONG(k);
                    const LONG py = top + m.tmAscent - g->bitmap_top + LONG(j);
                    if (on && inside(px, py))
                        s->set(int(px), int(py), ink);
                }
            pen += LONG((g->advance.x + 32) >> 6);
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
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const INT previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}
