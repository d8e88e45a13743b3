/*
 * Converts a text to UTF-16 and builds its glyphs in text order, all during construction. The
 * string owns the glyphs and the wide text; the context is only borrowed and is not released here.
 * A glyph without a valid outline keeps its place and does not make the string invalid.
 */
#include "model/fonts/KWinTTGlyphString.h"

#include <new>

#include "model/fonts/TextCharacters.h"

KWinTTGlyphString::KWinTTGlyphString(HDC context, const ENUMLOGFONTA& style, const char* text)
    : fContext(context), fDescription(style) {
    // The length includes the terminator: "AB" gives 3, an empty text 1.
    const INT length = text ? MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0) : 0;
    if (length <= 0) {  // no text: a valid string without glyphs
        fValid = 1;
        return;
    }
    fWideText = new (std::nothrow) WCHAR[static_cast<std::uint32_t>(length)];
    if (!fWideText) {
        fValid = 1;
        return;
    }
    MultiByteToWideChar(CP_ACP, 0, text, -1, fWideText, length);
    std::uint32_t units = 0;
    while (units + 1 < static_cast<std::uint32_t>(length) && fWideText[units] != 0) ++units;
    const std::uint32_t count = CountCharacters(fWideText, units);
    fGlyphs = new (std::nothrow) KWinTTGlyphChar*[count ? count : 1]();
    if (!fGlyphs) return;
    for (std::uint32_t i = 0, at = 0; i < count; ++i) {
        fGlyphs[i] = new (std::nothrow) KWinTTGlyphChar(fContext, fDescription, &fWideText[at]);
        if (!fGlyphs[i]) {
            // Only the first i slots hold glyphs, and FreeGlyphs deletes up to fCount.
            fCount = i;
            FreeGlyphs();
            return;
        }
        // A surrogate pair takes 2 units, so the next glyph must start after both.
        std::uint32_t taken = 0;
        CharacterAt(&fWideText[at], &taken);
        at += taken;
    }
    fCount = count;
    fValid = 1;
}

KWinTTGlyphString::~KWinTTGlyphString() {
    FreeGlyphs();
    delete[] fWideText;
}

void KWinTTGlyphString::FreeGlyphs() {
    for (std::uint32_t i = 0; i < fCount; ++i) delete fGlyphs[i];
    delete[] fGlyphs;
    fGlyphs = nullptr;
    fCount = 0;
}
