// Which displayed point a press names. A point of a path drawn over the
// path's own curve is hit together with the curve, and the scene's picker
// keeps the hit without a point (ids with a high byte count as handles) or
// the nearer of the two, which is a matter of rounding. After a pick that
// chose a path model without naming a point, the tools therefore look at
// the points the model displays: the marker within the pick tolerance of the
// press (nearest first) names the point, under its own pick id.
#pragma once

#include "framework/KTool.h"

class K3DManipulator;
class K3DObject;

// Pixels around the press in which a marker counts as hit (the tolerance of
// the scene's window-point picks).
inline constexpr float kPointPickTolerance = 2.0f;

// True when the model's picked id names a point afterwards.
bool PickDisplayedPoint(K3DManipulator& tool, K3DObject* picked, WPoint press);
