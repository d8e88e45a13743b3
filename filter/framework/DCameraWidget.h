// DCameraWidget and DLightWidget: two-point widgets that only the widget
// factory makes. The camera widget keeps a matrix and two points and draws
// nothing; the light widget puts a red handle on each point, under the pick
// ids 0 and 1 whatever its pick base id.
#pragma once

#include <array>

#include "framework/DWidget.h"
#include "framework/KMatrix4x4.h"
#include "framework/KVector3D.h"

class DCameraWidget : public DWidget {
public:
    DCameraWidget() : DWidget(0) {}

    void SetMatrix(const KMatrix4x4& m) { fMatrix = m; }
    const KMatrix4x4& GetMatrix() const { return fMatrix; }
    // Point 0 or 1 as (x, y, z, 1).
    KVector3D GetPoint(int index) const { return fPoints.at(static_cast<std::size_t>(index)); }
    // Leaves only the attribute set: the camera widget draws nothing.
    void Build(const KVector3D& scale);
    void AddHandles(const KVector3D&) {}

private:
    KMatrix4x4 fMatrix;
    std::array<KVector3D, 2> fPoints{KVector3D(1.0f, 0.0f, 1.0f), KVector3D(-1.0f, 0.0f, 1.0f)};
};

class DLightWidget : public DWidget {
public:
    DLightWidget() : DWidget(0) {}

    KVector3D GetPoint(int index) const { return fPoints.at(static_cast<std::size_t>(index)); }
    void Build(const KVector3D& scale);
    // Handles of half extent 0.5 / scale at both points.
    void AddHandles(const KVector3D& scale);

private:
    std::array<KVector3D, 2> fPoints{KVector3D(1.0f, 0.0f, 1.0f), KVector3D(-1.0f, 0.0f, 1.0f)};
};
