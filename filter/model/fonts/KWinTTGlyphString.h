// KWinTTGlyphString: the native outlines of every character of a text in one
// TrueType style. The text, in the system code page (UTF-8 here), is
// converted to UTF-16 code units first; one glyph per character, a
// surrogate pair being one character (TextCharacters.h).
#pragma once

#include <cstdint>

#include "model/fonts/KWinTTGlyphChar.h"

class KWinTTGlyphString {
public:
    KWinTTGlyphString(HDC context, const ENUMLOGFONTA& style, const char* text);
    KWinTTGlyphString(const KWinTTGlyphString&) = delete;
    KWinTTGlyphString& operator=(const KWinTTGlyphString&) = delete;
    virtual ~KWinTTGlyphString();

    bool IsValid() const { return fValid != 0; }
    std::uint32_t GetCount() const { return fCount; }
    // The glyph at a 0-based position, null out of range.
    const KWinTTGlyphChar* GetGlyph(std::uint32_t index) const { return index < fCount ? fGlyphs[index] : nullptr; }

private:
    void FreeGlyphs();

    HDC fContext;
    ENUMLOGFONTA fDescription;
    WCHAR* fWideText = nullptr;
    std::uint8_t fValid = 0;
    std::uint32_t fCount = 0;
    KWinTTGlyphChar** fGlyphs = nullptr;
};
