// Which raw contours of a character are outer contours and which are holes,
// and which outer contour holds each hole.
//
// Nesting follows the glyph's fill, as the font formats (TrueType and Type 1
// alike) define it: a point is filled where the contours together wind
// round it (non-zero winding). Each contour is traced through its curves
// (ContourTrace.h) and looked at from both sides: one with nothing filled
// outside it is an outer contour, one with nothing filled inside it a hole;
// one filled on both sides, or enclosing no area, bounds nothing and is left
// out (a hole without parent). A hole belongs to the smallest outer contour
// that holds it; a hole that none holds is kept as an outer contour. So the
// direction a font runs its contours in does not matter: NestContours turns
// each one round as needed, outer contours to a positive area in the
// builder's frame (y down), holes to a negative one.
//
// IsPointInContour and IsContourPositive work on control polygons as they
// stand; their inside tests are exact, without tolerance: a point on the
// boundary is outside.
#pragma once

#include <cstdint>

#include "framework/KList.h"
#include "model/fonts/GlyphContours.h"

// True when q lies strictly inside the closed polygon p[0..n-1].
bool IsPointInContour(const ContourPoint* p, std::uint32_t n, ContourPoint q);

// True when twice the signed area of the closed polygon exceeds 2^-23.
bool IsContourPositive(const ContourPoint* p, std::uint32_t n);

// Sets kind and parent of every CharContour of one character's list and
// turns contours round to their kind's direction; false only when working
// storage cannot be had.
bool NestContours(KList& contours);
