/*
 * Rebuilds the two widgets, clearing them before adding handles so that repeated builds do not
 * pile up members.
 */
#include "framework/DCameraWidget.h"

#include "framework/DWidgetHandle.h"

void DCameraWidget::Build(const KVector3D& scale) {
    Clear();
    AddHandles(scale);
}

void DLightWidget::Build(const KVector3D& scale) {
    Clear();
    AddHandles(scale);
}

void DLightWidget::AddHandles(const KVector3D& scale) {
    // Dividing undoes the frame's scale: at scale 2 the half extent is 0.25.
    const KVector3D half(0.5f / scale.x, 0.5f / scale.y, 0.5f / scale.z);
    for (std::uint32_t i = 0; i < fPoints.size(); ++i) Add(DWidgetHandle(fPoints[i], half, i));
}
