// VCSelectedObject: the scene's selection entry. Its handle id (the object id
// with bit 31 set) is the pick base id of every widget it builds:
//
//   scale      the object's bounding box, hung at the end of the object's
//              group (drawn in its scaled frame)
//   rotate     rings of the object's bounding sphere, hung in right after
//              the object's rotation (turned, not scaled)
//   translate  the box outline, at the end of the object's group
//
// The scale and rotate widgets are rebuilt whenever the view changes, their
// handles sized by the view scale factor 20 / (distance from the camera to
// the object's centre, in scene coordinates), so a handle's half extent is
// distance / 40: the same size on screen at any distance. Without a current
// view the factor is 1; the distance is never taken below kMinCameraDistance.
//
// Picked ids decode as: part code = bits 28-30 (0: no part), handle index =
// bits 24-27 whenever bit 31 is set.
#pragma once

#include <cstdint>

#include "framework/K3DSelectedObject.h"

class DRotateWidget;
class DScaleWidget;
class VCLight;

class VCSelectedObject : public K3DSelectedObject {
public:
    static constexpr float kMinCameraDistance = 1e-3f;

    VCSelectedObject(K3DObject* object, std::uint32_t handleId)
        : K3DSelectedObject(object), fHandleId(handleId) {}
    // Takes the widget out of the object's group.
    ~VCSelectedObject() override;

    std::uint32_t GetHandleId() const { return fHandleId; }
    // The full pick id of the last hit on this entry's widget.
    void SetPickedId(std::uint32_t id) { fPickedId = id; }
    std::uint32_t GetPickedId() const { return fPickedId; }

    bool GetPickedPart(std::uint16_t* code) const override;
    bool GetPickedHandle(std::uint16_t* index) const override;
    // On a rotate widget only.
    void HighlightRing(int ringCode, bool on) override;
    // On a scale widget only.
    void ShowScaleGuides(const KVector3D& direction, bool show) override;
    // The colour dialog for a light; nothing for other objects.
    void EditColor() override;
    // Rebuilds a scale or rotate widget; other widgets stay.
    void UpdateWidget() override;

    float GetViewScaleFactor() const;

protected:
    void OnRemoveWidget(K3DObject* object, DWidget* widget) override;
    std::unique_ptr<DWidget> MakeScaleWidget(K3DObject* object) override;
    std::unique_ptr<DWidget> MakeRotateWidget(K3DObject* object) override;
    std::unique_ptr<DWidget> MakeTranslateWidget(K3DObject* object) override;

private:
    void UpdateScaleWidget(DScaleWidget& widget);
    void UpdateRotateWidget(DRotateWidget& widget);
    void EditLightColor(VCLight& light);

    std::uint32_t fHandleId;
    std::uint32_t fPickedId = 0;
};
