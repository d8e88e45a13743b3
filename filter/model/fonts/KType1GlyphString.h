// KType1GlyphString: the captured outlines of every character of a text in
// one Type 1 font. The text, in the system code page (UTF-8 here), becomes
// UTF-16 code units first; one glyph per character, a surrogate pair being
// one character (TextCharacters.h), captured with the string's own copy of
// the font entry.
#pragma once

#include <cstdint>

#include "model/fonts/KType1Glyph.h"

class KType1GlyphString {
public:
    KType1GlyphString(HDC context, const KType1FontEntry& font, const char* text);
    KType1GlyphString(const KType1GlyphString&) = delete;
    KType1GlyphString& operator=(const KType1GlyphString&) = delete;
    ~KType1GlyphString();

    bool IsValid() const { return fValid != 0; }
    std::uint32_t GetCount() const { return fCount; }
    // The glyph at a 0-based position, null out of range.
    const KType1Glyph* GetGlyph(std::uint32_t index) const {
        return index < fCount ? fGlyphs[index] : nullptr;
    }

private:
    void FreeGlyphs();

    HDC fContext;
    KType1FontEntry fFont; // its name is this string's own copy
    WCHAR* fWideText = nullptr;
    std::uint8_t fValid = 0;
    std::uint32_t fCount = 0;
    KType1Glyph** fGlyphs = nullptr;
};
