// KType1Glyph: the outline of one character of a Type 1 font, captured from
// the font manager's callbacks into closed contours of 16.16 fixed points.
//
// The font is made from the entry's logical font at a height of -1 (one em
// = 1.0) and selected into the device context for the call; the matrix
// (1, 0, 0, -1, 0, 0) turns y over. When the outline call fails, the wide
// one is tried. A contour counts once close path arrives: points after the
// last close path, or before a move to that comes without one, are dropped.
// Contours closed before a failed call are kept with those of the call that
// follows. The bounding box always holds the origin: its corners start at
// (0, 0) and take every point of every contour. A character past U+FFFF,
// which the font manager's 16-bit character cannot name, is not asked for:
// its glyph is not valid, with the outline result kType1CharacterUnnamed.
#pragma once

#include <cstdint>

#include "model/fonts/FontManagerBinding.h"
#include "model/fonts/KGlyphPoint.h"
#include "model/fonts/KType1Fonts.h"

inline constexpr std::int32_t kType1CharacterUnnamed = -1;

class KType1Glyph {
public:
    // Captures the outline; sets the entry's lfHeight to -1.
    KType1Glyph(HDC context, KType1FontEntry& font, std::uint32_t character);
    KType1Glyph(const KType1Glyph&) = delete;
    KType1Glyph& operator=(const KType1Glyph&) = delete;

    bool IsValid() const { return fValid != 0; }
    std::uint32_t GetCharacter() const { return fCharacter; }
    std::int32_t GetOutlineResult() const { return fOutlineResult; }
    std::uint32_t GetContourCount() const { return fContours.count; }
    // The contour at a 0-based index, null out of range.
    const KGlyphPointList* GetContour(std::uint32_t index) const {
        return index < fContours.count ? &fContours.contours[index] : nullptr;
    }
    // Width and height of the box; its minimum and maximum corners.
    const KGlyphPoint& GetSize() const { return fSize; }
    const KGlyphPoint& GetMinimum() const { return fMinimum; }
    const KGlyphPoint& GetMaximum() const { return fMaximum; }

private:
    static int MoveTo(const FontManagerPoint* point, void* glyph);
    static int LineTo(const FontManagerPoint* point, void* glyph);
    static int CurveTo(const FontManagerPoint* control1, const FontManagerPoint* control2,
                       const FontManagerPoint* end, void* glyph);
    static int ClosePath(void* glyph);
    void Capture(HDC context, std::uint16_t character);
    void ComputeBounds();

    KGlyphContourList fContours{10};
    KGlyphPointList fCurrent{5};
    std::int32_t fOutlineResult = 0;
    std::uint32_t fCharacter; // a code point, up to U+10FFFF
    std::uint8_t fValid = 0;
    KGlyphPoint fSize, fMinimum, fMaximum;
};
