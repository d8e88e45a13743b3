// Which raw contours of a character are outer contours and which are holes,
// and which outer contour holds each hole.
//
// A contour is an outer contour when its signed area in the builder's frame
// (y down) is positive, a hole otherwise; zero-area contours are holes. A
// hole belongs to the innermost outer contour that holds its first point.
// Inside tests are exact, without tolerance: a point on the boundary is
// outside.
#pragma once

#include <cstdint>

#include "framework/KList.h"
#include "model/fonts/GlyphContours.h"

// True when q lies strictly inside the closed polygon p[0..n-1].
bool IsPointInContour(const ContourPoint* p, std::uint32_t n, ContourPoint q);

// True when twice the signed area of the closed polygon exceeds 2^-23.
bool IsContourPositive(const ContourPoint* p, std::uint32_t n);

// Sets kind and parent of every CharContour of one character's list; false
// only when working storage cannot be had.
bool NestContours(KList& contours);
