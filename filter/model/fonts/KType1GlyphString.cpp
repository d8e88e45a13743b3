/*
 * Converts a text to UTF-16 and captures one glyph per character, all through one private font
 * entry. The constructor leaves early on failure, so the string is valid only once every glyph
 * object exists; a single glyph may still be invalid itself.
 */
#include "model/fonts/KType1GlyphString.h"

#include <cstring>
#include <new>

#include "model/fonts/TextCharacters.h"

KType1GlyphString::KType1GlyphString(HDC context, const KType1FontEntry& font, const char* text)
    : fContext(context) {
    // Each glyph sets the height in the entry it is given, so a copy keeps the caller's entry
    // unchanged.
    fFont.logicalFont = font.logicalFont;
    fFont.flags = font.flags;
    if (font.name) {
        const std::size_t n = std::strlen(font.name);
        fFont.name = new (std::nothrow) char[n + 1];
        if (fFont.name) std::memcpy(fFont.name, font.name, n + 1);
    }
    // The length -1 makes the count include the terminator: "AB" gives 3 units, of which 2 are
    // text.
    const INT units = text ? MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0) : 0;
    if (units <= 0) return;
    fWideText = new (std::nothrow) WCHAR[static_cast<std::size_t>(units)];
    if (!fWideText || MultiByteToWideChar(CP_ACP, 0, text, -1, fWideText, units) != units) return;
    fCount = CountCharacters(fWideText, static_cast<std::uint32_t>(units - 1));
    // The pointers start null, so FreeGlyphs can delete an array that is filled only in part.
    fGlyphs = new (std::nothrow) KType1Glyph*[fCount ? fCount : 1]();
    if (!fGlyphs) {
        fCount = 0;
        return;
    }
    for (std::uint32_t i = 0, at = 0; i < fCount; ++i) {
        std::uint32_t taken = 0;
        const std::uint32_t character = CharacterAt(&fWideText[at], &taken);
        at += taken;
        fGlyphs[i] = new (std::nothrow) KType1Glyph(fContext, fFont, character);
        if (!fGlyphs[i]) {
            FreeGlyphs();
            return;
        }
    }
    fValid = 1;
}

KType1GlyphString::~KType1GlyphString() {
    FreeGlyphs();
    delete[] fWideText;
    delete[] fFont.name;
}

void KType1GlyphString::FreeGlyphs() {
    for (std::uint32_t i = 0; fGlyphs && i < fCount; ++i) delete fGlyphs[i];
    delete[] fGlyphs;
    fGlyphs = nullptr;
    fCount = 0;
}
