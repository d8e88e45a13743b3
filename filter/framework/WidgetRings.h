// The rings of the rotate and orbit widgets: closed polylines of 32 vertices,
// vertex i at the angle i x 2 pi / 32, one ring in each coordinate plane:
//
//   ring 1  (cx + R sin t, cy + R cos t, cz)   in z = cz, turns about Z
//   ring 2  (cx, cy + R sin t, cz + R cos t)   in x = cx, turns about X
//   ring 3  (cx + R cos t, cy, cz + R sin t)   in y = cy, turns about Y
#pragma once

#include <cstdint>

#include "framework/KVector3D.h"

class DPolyLine;

inline constexpr std::uint32_t kWidgetRingVertices = 32;

// Fills an empty polyline with ring 1, 2 or 3 and makes it, closed.
void MakeWidgetRing(DPolyLine& line, int ring, const KVector3D& centre, float radius);
