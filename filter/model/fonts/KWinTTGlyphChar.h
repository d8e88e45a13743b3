// KWinTTGlyphChar: the native outline of one character of a TrueType style,
// fetched from the operating system and split into polygons and their curve
// records.
//
// The outline buffer is walked with bounds checks: a polygon whose byte
// count is too small for a header and one record, or runs past the buffer,
// or a record that runs past its polygon, makes the glyph not valid rather
// than being read.
#pragma once

#include <cstdint>

#include "win32/win32.h"

class KWinTTGlyphChar {
public:
    struct Polygon {
        const TTPOLYGONHEADER* header = nullptr;  // in the glyph's buffer
        std::uint32_t curveCount = 0;
        const TTPOLYCURVE** curves = nullptr;     // owned array of pointers into the buffer
    };

    // Fetches and splits the outline of the character that starts at
    // *character in the style (a surrogate pair is one character).
    KWinTTGlyphChar(HDC context, const ENUMLOGFONTA& style, const WCHAR* character);
    KWinTTGlyphChar(const KWinTTGlyphChar&) = delete;
    KWinTTGlyphChar& operator=(const KWinTTGlyphChar&) = delete;
    virtual ~KWinTTGlyphChar();

    bool IsValid() const { return fValid != 0; }
    // The system could not read the character's outline at all (the style's
    // font file gone, emptied or no longer a font): no metrics, no outline.
    bool IsUnread() const { return fUnread != 0; }
    std::uint32_t GetCharacter() const { return fCharacter; }
    const GLYPHMETRICS& GetMetrics() const { return fMetrics; }
    std::uint32_t GetPolygonCount() const { return fPolygonCount; }
    // The polygon at a 0-based index; null out of range or when not valid.
    const Polygon* GetPolygon(std::uint32_t index) const;

private:
    bool Split();

    std::uint32_t fCharacter = 0; // a code point, up to U+10FFFF
    ENUMLOGFONTA fDescription{};
    std::uint8_t fValid = 0;
    std::uint8_t fUnread = 0;
    GLYPHMETRICS fMetrics{};
    std::uint32_t fBufferSize = 0;
    unsigned char* fBuffer = nullptr;
    MAT2 fTransform{};
    std::uint32_t fPolygonCount = 0;
    Polygon* fPolygons = nullptr;
};
