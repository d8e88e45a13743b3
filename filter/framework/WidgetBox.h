// The box of the scale and translate widgets: the eight corners of a bounding
// box in their fixed order, and the twelve edges between them. With (x, y, z)
// the minimum and (X, Y, Z) the maximum corner:
//
//   0 (X, Y, Z)   1 (X, Y, z)   2 (X, y, z)   3 (X, y, Z)
//   4 (x, Y, Z)   5 (x, Y, z)   6 (x, y, z)   7 (x, y, Z)
//
// Edges: 0-1, 1-2, 2-3, 3-0, 0-4, 1-5, 2-6, 3-7, 4-5, 5-6, 6-7, 7-4.
#pragma once

#include <array>

#include "framework/KVector3D.h"
#include "qd3d.h"

class DGroupObject;

using WidgetBoxCorners = std::array<KVector3D, 8>;

// The corners as points (w = 1).
WidgetBoxCorners WidgetBoxCornersOf(const TQ3BoundingBox& box);

// Appends the twelve edges as lines without a colour of their own.
void AddWidgetBoxEdges(DGroupObject& group, const WidgetBoxCorners& corners);
