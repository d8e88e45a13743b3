// DOrbitWidget: three green unit rings about the origin and one axis through
// it with a red handle at each end (both under pick id 0; the rings carry no
// pick id). Only the widget factory makes one. The rings are tagged
// "OrbitGripBox", so the tag element class must be registered before Build.
#pragma once

#include <array>

#include "framework/DWidget.h"
#include "framework/KVector3D.h"

class DOrbitWidget : public DWidget {
public:
    DOrbitWidget();

    bool UsesObjectScale() const override { return false; }

    // Copies the axis, then rebuilds rings, handles and axis line.
    void Build(const KVector3D& axis, float handleScale);
    // The axis is normalised in place; a zero axis stays zero (both handles
    // at the origin).
    void AddParts(float handleScale);

    DAttributeDisplayGroup* GetRing(int ringCode);
    KVector3D GetHandlePoint(int index) const {
        return fPoints.at(static_cast<std::size_t>(index));
    }
    float GetRadius() const { return 1.0f; }
    const KVector3D& GetAxis() const { return fAxis; }

private:
    std::array<KVector3D, 6> fPoints;
    KVector3D fAxis;
    std::array<DAttributeDisplayGroup, 3> fRings;
};
