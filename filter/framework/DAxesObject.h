// DAxesObject: the three coordinate axes of a frame as arrows (a shaft and a
// crossed pair of head triangles), scaled per axis. The head is a quarter of
// the axis long and reaches a tenth of the other axes' lengths to the sides.
// No colour of its own: it takes the colour of the widget that holds it.
#pragma once

#include "framework/DDisplayGroup.h"
#include "framework/KVector3D.h"

class DAxesObject : public DDisplayGroup {
public:
    // Axes 0, 1 and 2 at the origin with the lengths' x, y, z; a name, when
    // given, tags every part (the tag element class must be registered).
    DAxesObject(const KVector3D& origin, const KVector3D& lengths, const char* name = nullptr);

    // One arrow: axis 0 X, 1 Y, 2 Z; any other number gives an arrow of zero
    // length at the origin.
    void AddAxis(const KVector3D& origin, int axis, const KVector3D& lengths, const char* name);
};
