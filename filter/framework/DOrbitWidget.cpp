/*
 * Assembles the widget from three tagged rings, two handles and the line joining them. Build
 * stores the axis and clears the old parts before AddParts makes new ones from it.
 */
#include "framework/DOrbitWidget.h"

#include "framework/DLineObject.h"
#include "framework/DPolyLine.h"
#include "framework/DWidgetHandle.h"
#include "framework/WidgetRings.h"

DOrbitWidget::DOrbitWidget()
    : DWidget(0), fPoints{KVector3D(1, 0, 0),  KVector3D(-1, 0, 0), KVector3D(0, 1, 0),
                          KVector3D(0, -1, 0), KVector3D(0, 0, 1),  KVector3D(0, 0, -1)} {}

void DOrbitWidget::Build(const KVector3D& axis, float handleScale) {
    fAxis = axis;
    Clear();
    AddParts(handleScale);
}

void DOrbitWidget::AddParts(float handleScale) {
    for (int k = 1; k <= 3; ++k) {
        DPolyLine line(kWidgetRingVertices);
        MakeWidgetRing(line, k, KVector3D(0.0f, 0.0f, 0.0f), GetRadius());
        line.SetTag("OrbitGripBox", 0);
        DAttributeDisplayGroup& ring = fRings[static_cast<std::size_t>(k - 1)];
        // The ring groups are members that outlive a rebuild, so the previous polyline has to go
        // before the new one is added.
        ring.Empty();
        ring.SetDiffuseColor(0.0f, 1.0f, 0.0f);
        ring.Add(line);
        Add(ring);
    }
    // Axis (0, 0, 5) gives handles at (0, 0, 1) and (0, 0, -1); the test avoids normalising a zero
    // length.
    if (!fAxis.IsZero()) fAxis.Normalize();
    const KVector3D tip(fAxis.x, fAxis.y, fAxis.z);
    const KVector3D tail(-fAxis.x, -fAxis.y, -fAxis.z);
    // A larger scale makes smaller handles: 2 gives 0.25. It must not be 0.
    Add(DWidgetHandle(tip, 0.5f / handleScale, 0));
    Add(DWidgetHandle(tail, 0.5f / handleScale, 0));
    Add(DLineObject(tip, tail, -1.0f, -1.0f, -1.0f));
}

DAttributeDisplayGroup* DOrbitWidget::GetRing(int ringCode) {
    if (ringCode < 1 || ringCode > 3) return nullptr;
    return &fRings[static_cast<std::size_t>(ringCode - 1)];
}
