/*
 * Fills the widget group with optional axes, six handles and three ring groups. The rings are
 * members that outlive a build, so HighlightRing can recolour one in place, while Build empties
 * and refills them. A new centroid, reference scale or axes setting shows only after the next
 * Build.
 */
#include "framework/DRotateWidget.h"

#include "framework/DAxesObject.h"
#include "framework/DPolyLine.h"
#include "framework/DStyleObject.h"
#include "framework/DTransformObject.h"
#include "framework/DWidgetHandle.h"
#include "framework/WidgetRings.h"

DRotateWidget::DRotateWidget() : DWidget(0) {
    PlaceHandles(kDefaultHandleDistance);
}

DRotateWidget::DRotateWidget(const TQ3BoundingSphere& sphere, std::uint32_t pickBaseId)
    : DWidget(pickBaseId), fRadius(sphere.radius) {
    PlaceHandles(fRadius);
}

void DRotateWidget::PlaceHandles(float d) {
    fHandlePoints = {KVector3D(d, 0, 0),  KVector3D(-d, 0, 0), KVector3D(0, d, 0),
                     KVector3D(0, -d, 0), KVector3D(0, 0, d),  KVector3D(0, 0, -d)};
}

void DRotateWidget::Build(const KVector3D& scale, float handleScale) {
    Clear();
    if (fAxesShown) AddAxes(scale);
    AddHandles(handleScale);
    AddRings();
}

void DRotateWidget::AddAxes(const KVector3D& scale) {
    // Dividing by the scale converts the centroid offset: centroid 2, reference 1 and scale 4 give
    // 0.5, and the axes get length 0.25. No component of scale may be zero.
    Add(DTranslateTransform(fCentroid.x * fReference.x / scale.x,
                            fCentroid.y * fReference.y / scale.y,
                            fCentroid.z * fReference.z / scale.z));
    Add(DAxesObject(KVector3D(0.0f, 0.0f, 0.0f),
                    KVector3D(1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z)));
}

void DRotateWidget::AddHandles(float handleScale) {
    for (std::uint32_t i = 0; i < fHandlePoints.size(); ++i) {
        // Handle numbers start at 1, so point 0 (+X) gets the base id + 0x01000000 and no handle
        // carries the bare base id. A handleScale of 20 gives a half extent of 0.025.
        Add(DWidgetHandle(fHandlePoints[i], 0.5f / handleScale, GetPickBaseId() + HandleId(i + 1)));
    }
}

void DRotateWidget::AddRings() {
    for (int k = 1; k <= 3; ++k) {
        DAttributeDisplayGroup& ring = fRings[static_cast<std::size_t>(k - 1)];
        // The group is reused by each build; without emptying it, a second Build would add another
        // pick style and another line to the old ones.
        ring.Empty();
        ring.SetDiffuseColor(kGrey, kGrey, kGrey);
        // The pick style must precede the line, as a group submits its members in order and a
        // style affects what follows it. Ring 2 over base id 0 gets 0x20000000.
        ring.Add(DPickIDStyle(GetPickBaseId() + PartId(static_cast<std::uint32_t>(k))));
        DPolyLine line(kWidgetRingVertices);
        MakeWidgetRing(line, k, fRingCentre, fRadius);
        ring.Add(line);
        Add(ring);
    }
}

DAttributeDisplayGroup* DRotateWidget::GetRing(int ringCode) {
    if (ringCode < 1 || ringCode > 3) return nullptr;
    return &fRings[static_cast<std::size_t>(ringCode - 1)];
}

void DRotateWidget::HighlightRing(int ringCode, bool on) {
    DAttributeDisplayGroup* ring = GetRing(ringCode);
    if (ring == nullptr) return;
    if (on) {
        ring->SetDiffuseColor(1.0f, 0.0f, 1.0f);
    } else {
        ring->SetDiffuseColor(kGrey, kGrey, kGrey);
    }
}
