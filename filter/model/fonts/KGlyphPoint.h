// The points and contours of a captured Type 1 glyph: a point in 16.16 fixed
// values marked as an outline point (1: a contour start, line end or curve
// end) or a control point of a cubic (0); a growable point list (one
// contour); a growable list of contours.
//
// Growth never throws: a list that cannot grow answers false and keeps what
// it had. A point list grows by 10 points at a time, a contour list by one
// contour, each new contour starting with room for 5 points.
#pragma once

#include <cstdint>

class KGlyphPoint {
public:
    virtual ~KGlyphPoint() = default;
    void Set(std::int32_t px, std::int32_t py, std::uint8_t pkind) {
        x = px;
        y = py;
        kind = pkind;
    }

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t kind = 0;
};

inline constexpr std::uint8_t kGlyphControlPoint = 0;
inline constexpr std::uint8_t kGlyphOutlinePoint = 1;

class KGlyphPointList {
public:
    // Room for that many points (none for 0).
    explicit KGlyphPointList(std::uint32_t capacity = 5);
    KGlyphPointList(const KGlyphPointList&) = delete;
    KGlyphPointList& operator=(const KGlyphPointList&) = delete;
    ~KGlyphPointList() { Release(); }

    // Stores a copy at the end, growing by 10 when full.
    bool Append(const KGlyphPoint& point);
    // A new array of that capacity with the first points that fit.
    bool Resize(std::uint32_t capacity);
    // Becomes a copy of the other list, trimmed to its count.
    bool Assign(const KGlyphPointList& other);
    // Deletes the points; everything 0.
    void Release();

    KGlyphPoint* points = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t count = 0;
    std::uint8_t trimmed = 0; // the trim made when the contour was closed succeeded
};

class KGlyphContourList {
public:
    explicit KGlyphContourList(std::uint32_t capacity);
    KGlyphContourList(const KGlyphContourList&) = delete;
    KGlyphContourList& operator=(const KGlyphContourList&) = delete;
    ~KGlyphContourList() { delete[] contours; }

    // Stores a copy of the contour at the end, growing by one when full.
    bool Append(const KGlyphPointList& contour);
    bool Resize(std::uint32_t capacity);
    void Release();

    KGlyphPointList* contours = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t count = 0;
};
