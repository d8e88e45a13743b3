// Flattening of glyph contours into polygons.
//
// A contour is walked point by point: outline points are copied, and every
// curve piece (quadratic for TrueType, cubic for Type 1) is approximated by
// recursive midpoint subdivision in its parameter. A span is split while its
// chord is longer than the level's chord tolerance or while the curve bends
// at its middle by more than the level's angle tolerance allows; depth is
// capped at 6, so a piece yields at most 63 inserted points. Every point is
// written with y turned over. The process-wide smoothness level picks the
// tolerances:
//
//   level  chord (squared)  angle at the middle point
//   0      0.16 (0.0256)    160 degrees
//   1      0.08 (0.0064)    170 degrees (what the view asks for)
//   2      0.04 (0.0016)    176 degrees
//
// The walks expect well-formed control flags (TrueType: no two control
// points in a row, cyclically; Type 1: control points in pairs followed by an
// outline point). A contour that breaks this, where the walk would stall or
// read past its last point, is rejected: the walk answers false.
#pragma once

#include <cstdint>

#include "model/fonts/GlyphContours.h"

// The current smoothness level, 0, 1 or 2; other values are refused.
bool SetSmoothnessLevel(int level);
int GetSmoothnessLevel();

// Whether the span from a to b, whose curve passes through m at its middle
// parameter, must be split at the current level.
bool NeedsSubdivision(ContourPoint a, ContourPoint b, ContourPoint m);

// Flatten a raw contour into exact-size point and kind arrays owned by the
// caller (delete[]); false when the contour is malformed or memory runs out.
bool FlattenCubicContour(const CharContour& contour, ContourPoint** points, std::uint8_t** kinds,
                         std::uint32_t* count);
bool FlattenQuadraticContour(const CharContour& contour, ContourPoint** points, std::uint8_t** kinds,
                             std::uint32_t* count);
