// DGuideLineObject: long straight lines through a direction d that the scale
// widget shows through its box centre while scaling: d stretched 500 times
// both ways, and one line along each axis through d, each 500 long to either
// side. No colour of its own.
#pragma once

#include "framework/DDisplayGroup.h"
#include "framework/KVector3D.h"

class DGuideLineObject : public DDisplayGroup {
public:
    static constexpr float kReach = 500.0f;

    // The lines of (0, 0, 0): four lines of zero length at the origin.
    DGuideLineObject();
    explicit DGuideLineObject(const KVector3D& direction);

    // Replaces the four lines by those of the direction.
    void Update(const KVector3D& direction);
    // Appends the four lines of the direction.
    void Build(const KVector3D& direction);
    // A line without a colour of its own.
    void AddLine(const KVector3D& from, const KVector3D& to);
};
