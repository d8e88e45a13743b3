// DGridObject: the grey reference grid of the 3D view, a display group of
// straight lines in one of the three axis planes (0 XY, 1 XZ, 2 YZ).
//
// Between corners c1 and c2 with N divisions the cell is the smaller of the
// two extents divided by N, and the grid reaches half the smaller extent
// beyond the corners on every side: lines run at every cell from c1 - half to
// c2 + half along each axis of the plane. A grid with no cell (a zero extent,
// no divisions) or an unknown plane has no lines; only its attribute set stays.
#pragma once

#include <cstdint>

#include "framework/DDisplayGroup.h"
#include "framework/KVector3D.h"

class DGridObject : public DAttributeDisplayGroup {
public:
    // The grid colour: 32125 of 65535 on each channel.
    static constexpr float kGridGrey = 32125.0f / 65535.0f;

    // XZ plane, corners (-100, -100, -100) and (100, 100, 100), 20 divisions,
    // at height 0.
    DGridObject();
    // XZ plane, at height 0.
    DGridObject(const tuple_3d& first, const tuple_3d& second, float divisions);

    // Rebuilds between the corners, at the first corner's coordinate along
    // the plane's normal.
    void SetExtent(const tuple_3d& first, const tuple_3d& second, float divisions);
    // Rebuilds in that plane at coordinate 0 along its normal.
    void SetPlaneMode(std::int32_t mode);

    std::int32_t GetPlaneMode() const { return fPlaneMode; }

private:
    void Build(bool heightFromFirst);

    std::int32_t fPlaneMode = 1;
    tuple_3d fFirst{-100.0f, -100.0f, -100.0f, 1.0f};
    tuple_3d fSecond{100.0f, 100.0f, 100.0f, 1.0f};
    float fDivisions = 20.0f;
};
