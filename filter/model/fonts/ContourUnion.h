// The fill of one character's flattened contours, resolved into simple outer
// contours with their holes.
//
// A glyph is filled where its contours together wind round a point
// (non-zero winding), whichever way each contour runs; contours may overlap,
// coincide, cross themselves or stick out of one another. UniteContours
// builds that fill's boundary: outer contours and holes that are simple
// polygons, touch nowhere and cross nothing, each hole given to the outer
// contour that immediately holds it, an island inside a hole an outer
// contour of its own. Where a hole would meet its outer contour or another
// of its holes at a point, it is drawn back 16 grid steps (about 1.5e-5
// em) into itself there, so that the cap's triangulation, which bridges
// each hole to the outline, sees holes clear of everything else. The
// extruder then builds exactly the font's fill.
//
// The union runs on a grid of kUnionGridPerEm steps per em. A point of the
// fill's boundary that is a point of a contour keeps that point's exact
// coordinates and, where the boundary goes on along the same curve on both
// sides, its kind; a point where contours cross is a new corner
// (kPointSegmentEnd), on the grid. Each contour starts at its point that
// comes first in the character's contours, and outer contours (holes
// within theirs) follow in the order their first points come, so a glyph
// whose contours neither overlap nor cross keeps its contours as they were
// flattened, turned to the extruder's direction: outer contours clockwise
// with y up, holes counter-clockwise.
#pragma once

#include <cstddef>

#include "model/fonts/GlyphContours.h"

inline constexpr double kUnionGridPerEm = 1048576.0; // 2^20

// Appends the fill of the contours (flattened, y up, each repeating its first
// point at its end) to the list at *outlines. False when memory runs out or
// a coordinate is not finite or lies more than 2^30 em out; what was
// appended before the failure stays linked for the caller to free.
bool UniteContours(const FlatContour* contours, std::size_t count, OutlineContour** outlines);
