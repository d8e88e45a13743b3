// Win32 stand-in: logical fonts at their pixel sizes, kept by the font
// catalogue so that text is measured and drawn without going back to
// FreeType for every character: each character's advance and monochrome
// glyph are loaded once per font and size.
#include "font_catalogue.h"
#include "utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace w32 {
namespace {

constexpr LONG kDefaultPixels = 16; // the em of a font that names no height
constexpr size_t kMostSized = 64;   // sizes kept before the cache starts again

bool is_sans(const std::string &family) {
    return family.find("Sans") != std::string::npos && family.find("Mono") == std::string::npos;
}

// The style of a logical font: a regular sans-serif one when it names no
// installed face.
int resolve(const FontCatalogue &fonts, const LOGFONTA &lf) {
    int index = fonts.Resolve(lf);
    const auto &styles = fonts.Styles();
    for (size_t i = 0; i < styles.size() && index < 0; ++i)
        if (is_sans(styles[i].family) && styles[i].weight == FW_NORMAL && !styles[i].italic)
            index = int(i);
    if (index < 0 && !styles.empty())
        index = 0;
    return index;
}

unsigned em_of(FT_Face face, const LOGFONTA &lf) {
    LONG em = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    if (lf.lfHeight > 0 && face->units_per_EM && face->height > 0) // a cell height
        em = std::max<LONG>(1, LONG(double(lf.lfHeight) * face->units_per_EM / face->height + 0.5));
    return unsigned(em == 0 ? kDefaultPixels : em);
}

void metrics_of(FT_Face face, LONG x_advance, TEXTMETRICA *m) {
    *m = TEXTMETRICA{};
    if (!face) {
        m->tmHeight = 16, m->tmAscent = 13, m->tmDescent = 3, m->tmAveCharWidth = 8, m->tmMaxCharWidth = 8;
    } else {
        const FT_Size_Metrics &s = face->size->metrics;
        m->tmAscent = LONG((s.ascender + 63) >> 6);
        m->tmDescent = LONG((-s.descender + 63) >> 6);
        m->tmHeight = m->tmAscent + m->tmDescent;
        m->tmExternalLeading = std::max<LONG>(0, LONG((s.height >> 6)) - m->tmHeight);
        m->tmAveCharWidth = x_advance;
        m->tmMaxCharWidth = LONG((s.max_advance + 63) >> 6);
    }
    m->tmWeight = FW_NORMAL;
    m->tmFirstChar = 32, m->tmLastChar = 255, m->tmDefaultChar = '?', m->tmBreakChar = ' ';
    m->tmDigitizedAspectX = m->tmDigitizedAspectY = 96;
}

} // namespace

SizedFont &FontCatalogue::Sized(const LOGFONTA &lf) {
    for (const auto &s : sized_)
        if (std::memcmp(&s->logFont, &lf, sizeof lf) == 0)
            return *s;
    if (sized_.size() >= kMostSized)
        sized_.clear();
    auto made = std::make_unique<SizedFont>();
    SizedFont &s = *made;
    s.logFont = lf;
    s.index = resolve(*this, lf);
    FT_Face face = Face(s.index);
    if (face) {
        s.em = em_of(face, lf);
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(s.em)) != 0)
            face = nullptr, s.index = -1;
    } else {
        s.index = -1;
    }
    if (face && FT_Get_Char_Index(face, kReplacementCharacter) != 0)
        s.replacement = kReplacementCharacter;
    sized_.push_back(std::move(made));
    metrics_of(face, face ? Glyph(s, 'x').advance : 8, &s.metrics);
    return s;
}

const SizedGlyph &FontCatalogue::Glyph(SizedFont &font, char32_t c) {
    SizedGlyph &g = c < 256 ? font.glyph[c] : font.beyond[c];
    if (g.loaded)
        return g;
    g.loaded = true;
    FT_Face face = font.index >= 0 ? Face(font.index) : nullptr;
    if (!face) {
        g.advance = 8;
        return g;
    }
    // The face is shared by every size: this one's is set again.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(font.em)) != 0 ||
        FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return g; // nothing drawn, no advance
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap &b = slot->bitmap;
    g.advance = LONG((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = b.width;
    g.rows = b.rows;
    g.at = font.ink.size();
    font.ink.resize(g.at + size_t(b.width) * b.rows);
    for (unsigned j = 0; j < b.rows; ++j) {
        const unsigned char *row = b.buffer + size_t(j) * size_t(std::abs(b.pitch));
        for (unsigned k = 0; k < b.width; ++k)
            font.ink[g.at + size_t(j) * b.width + k] = b.pixel_mode == FT_PIXEL_MODE_MONO
                                                           ? (row[k / 8] >> (7 - k % 8)) & 1
                                                           : b.pixel_mode == FT_PIXEL_MODE_GRAY && row[k] >= 128;
    }
    return g;
}

} // namespace w32
