#include "model/fonts/KWinTTGlyphString.h"

#include <new>

KWinTTGlyphString::KWinTTGlyphString(HDC context, const ENUMLOGFONTA& style, const char* text)
    : fContext(context), fDescription(style) {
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
    std::uint32_t count = 0;
    while (count + 1 < static_cast<std::uint32_t>(length) && fWideText[count] != 0) ++count;
    fGlyphs = new (std::nothrow) KWinTTGlyphChar*[count ? count : 1]();
    if (!fGlyphs) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        fGlyphs[i] = new (std::nothrow) KWinTTGlyphChar(fContext, fDescription, &fWideText[i]);
        if (!fGlyphs[i]) {
            fCount = i;
            FreeGlyphs();
            return;
        }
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
