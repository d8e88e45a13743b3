// The work one glyph may cost. Resolving a glyph's fill (ContourUnion.h)
// takes time that grows faster than its points and far faster than the
// crossings of its edges: a damaged or hostile glyph of a few thousand
// crossing points would hold the filter for minutes at every rebuild of the
// text. So a glyph's flattened contours are measured before the union runs,
// by their size alone, and a glyph past these bounds is not resolved
// (GlyphOutlines.h).
#pragma once

#include <cstddef>

#include "model/fonts/GlyphContours.h"

// Flattened points of all of a glyph's contours.
inline constexpr std::size_t kMostGlyphPoints = 65536;
// Pairs of edges that cross each other.
inline constexpr std::size_t kMostGlyphCrossings = 2048;
// Pairs of edges side by side across x that the count of crossings may look
// at; a glyph needing more is past the bounds too.
inline constexpr std::size_t kMostEdgePairs = std::size_t{1} << 22;
// Coordinates beyond this many em.
inline constexpr double kMostGlyphEm = 1073741824.0; // 2^30

// Whether the contours (flattened, each repeating its first point at its
// end) are within the bounds: every coordinate finite and at most
// kMostGlyphEm out, at most kMostGlyphPoints points, and at most
// kMostGlyphCrossings pairs of edges crossing, counted by a sweep across x
// that stops, answering false, past kMostEdgePairs pairs of edges whose x
// ranges overlap. Edges that only touch do not cross.
bool WithinGlyphWork(const FlatContour* contours, std::size_t count);
