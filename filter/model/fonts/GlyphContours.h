// The contour records of glyphs: raw character contours as the character
// builders deliver them, and the flattened glyph outlines that the solid and
// hollow characters and the text layout read.
//
// Raw contours (CharContours, CharContour) are control polygons in the
// builder's frame (y down): points marked as outline points (1) or control
// points (0). Glyph outlines (GlyphOutline, OutlineContour, HoleContour) are
// flattened polygons with y up, each repeating its first point at its end;
// outer contours run clockwise and holes counter-clockwise. A GlyphOutline
// list is freed with FreeGlyphOutlines, a CharContours list with
// FreeCharContoursList (GlyphOutlines.h).
#pragma once

#include <cstdint>

#include "framework/KList.h"

// One point of a contour.
struct ContourPoint {
    float x;
    float y;
};

// Point kinds of a flattened contour.
inline constexpr std::uint8_t kPointSegmentEnd = 0;  // an end of a segment, maybe a corner
inline constexpr std::uint8_t kPointInserted = 1;    // inserted by subdivision inside a curve

// Control flags of a raw contour point.
inline constexpr std::uint16_t kControlPoint = 0;
inline constexpr std::uint16_t kOutlinePoint = 1;

// One raw contour. Owns its arrays.
class CharContour : public KListEntry {
public:
    CharContour() = default;
    CharContour(const CharContour&) = delete;
    CharContour& operator=(const CharContour&) = delete;
    ~CharContour() override;

    // Allocates the arrays for n points; false when memory runs out.
    bool Allocate(std::uint32_t n);

    ContourPoint* points = nullptr;
    std::uint32_t count = 0;
    std::uint16_t* controlFlags = nullptr;
};

// One character's raw contours; the list owns its CharContour entries.
class CharContours : public KListEntry {
public:
    std::int32_t code = 0; // the character's code point
    float advance = 0.0f;
    // The font could not be read for it: the contours are the missing-glyph box's.
    bool unread = false;
    KList contours;  // CharContour entries, 1-based, in font order
};

// A flattened contour: outer contours and holes share this shape.
struct FlatContour {
    ContourPoint* points = nullptr;
    std::uint8_t* kinds = nullptr;
    std::uint32_t count = 0;  // the repeated last point included
};

struct HoleContour : FlatContour {
    HoleContour* next = nullptr;
};

struct OutlineContour : FlatContour {
    OutlineContour* next = nullptr;
    HoleContour* holes = nullptr;
};

// One character of a text, in a singly linked list in text order.
struct GlyphOutline {
    std::int32_t code = 0; // the character's code point
    float extraSpacing1 = 0.0f;
    float extraSpacing2 = 0.0f;
    float verticalShift = 0.0f;
    float advance = 0.0f;
    float verticalAdvance = 0.0f;
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    // The font's glyph was past the work a glyph may cost (GlyphWork.h):
    // the outlines are the missing-glyph box's.
    bool refused = false;
    // The font could not be read for it (its file gone, emptied or no longer
    // a font): the outlines are the missing-glyph box's.
    bool unread = false;
    OutlineContour* outlines = nullptr;
    GlyphOutline* next = nullptr;
};
