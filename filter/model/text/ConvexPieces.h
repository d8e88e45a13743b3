// ConvexPieces: a flattened contour cut into convex polygons whose union is
// the area it encloses (its holes filled), so that two letters can be told
// apart by their shapes where their hulls already meet. The contour is cut
// into triangles by clipping ears, and triangles are then joined across
// the cuts wherever the joined polygon stays convex, which leaves at most
// four times as many pieces as the fewest possible.
//
// A contour that cannot be cut so (one whose edges cross or touch, or one of
// more than kMostPiecePoints points, whose cutting would cost too much) is
// one piece, its convex hull: never smaller than the contour.
#pragma once

#include <cstddef>
#include <vector>

#include "model/fonts/GlyphContours.h"

inline constexpr std::size_t kMostPiecePoints = 256;

// The pieces, each counter-clockwise without repeats; none for a contour
// of no area.
void ConvexPieces(const FlatContour& contour, std::vector<std::vector<ContourPoint>>& pieces);
