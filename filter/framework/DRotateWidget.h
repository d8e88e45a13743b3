// DRotateWidget: three grey rings around a selected object, one in each of
// the object's coordinate planes, with a red handle wherever a ring crosses
// an axis. Ring k is drawn under the pick base id + (k << 28), so a press on
// a ring tells the rotate tool the axis (ring 1 Z, 2 X, 3 Y); handles 1 to 6
// (+X, -X, +Y, -Y, +Z, -Z) under the base id + (index << 24). A ring turns
// magenta while it is dragged.
//
// The widget is hung in after the object's rotation, so it turns with the
// object but is not scaled: the rings have the radius of the object's
// bounding sphere about the object's origin, and the handles a half extent of
// 0.5 / handleScale (the view scale factor) to keep their size on screen.
#pragma once

#include <array>
#include <cstdint>

#include "framework/DBounds.h"
#include "framework/DWidget.h"
#include "framework/KVector3D.h"

class DRotateWidget : public DWidget {
public:
    static constexpr float kDefaultHandleDistance = 1.75f;

    // Handles at 1.75 on each axis, radius 1.75, pick base id 0.
    DRotateWidget();
    // Rings of the sphere's radius about the origin (the sphere's centre is
    // not used: the object's frame already places the widget).
    DRotateWidget(const TQ3BoundingSphere& sphere, std::uint32_t pickBaseId);

    std::uint32_t GetKind() const override { return kRotate; }
    bool UsesObjectScale() const override { return false; }

    // Rebuilds axes (when shown), handles and rings; every ring grey again.
    void Build(const KVector3D& scale, float handleScale);
    // Ring 1, 2 or 3 magenta (on) or grey (off); another code changes nothing.
    void HighlightRing(int ringCode, bool on);

    void SetCentroid(const KVector3D& centroid) { fCentroid = centroid; }
    void SetReferenceScale(const KVector3D& reference) { fReference = reference; }
    // Axes through the centroid, drawn before the handles; off by default.
    void ShowAxes(bool show) { fAxesShown = show; }

    // Ring group 1, 2 or 3; null for another code.
    DAttributeDisplayGroup* GetRing(int ringCode);
    // Handle point 0 to 5 as (x, y, z, 1).
    KVector3D GetHandlePoint(int index) const {
        return fHandlePoints.at(static_cast<std::size_t>(index));
    }
    float GetDefaultHandleDistance() const { return kDefaultHandleDistance; }
    float GetRadius() const { return fRadius; }

private:
    void PlaceHandles(float distance);
    void AddAxes(const KVector3D& scale);
    void AddHandles(float handleScale);
    void AddRings();

    KVector3D fCentroid;
    KVector3D fReference;
    std::array<KVector3D, 6> fHandlePoints;
    std::array<DAttributeDisplayGroup, 3> fRings;
    KVector3D fRingCentre;
    float fRadius = kDefaultHandleDistance;
    bool fAxesShown = false;
};
