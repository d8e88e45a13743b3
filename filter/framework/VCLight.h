// VCLight: a scene light is two things at once: a small pickable widget that
// the user selects and drags like a model, and a 3D system light in the
// view's light group that lights the scene. Moving the widget moves the light.
//
// The view's adorners (orbit, pan, scale) transform the drawn scene but not
// the light group, so each light keeps the adorner transform and places its
// 3D system light at its widget position transformed by it; the light manager
// hands every light the new transform whenever it changes.
//
// The colour group holds, in order: its diffuse colour, a pick-id style with
// the light's id, the position, the rotation, the scale and the widget
// geometry, which is drawn in the light's colour.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/DBounds.h"
#include "framework/DDisplayGroup.h"
#include "framework/DLightObject.h"
#include "framework/DMatrixTransform.h"
#include "framework/DTransformObject.h"
#include "framework/VC3DObject.h"

class VCLight : public VC3DObject, public DColorGroup {
public:
    VCLight(std::uint32_t id, const KMatrix4x4& viewTransform);
    ~VCLight() override;

    // K3DObject (lights do not rotate or scale through the manipulators)
    void Translate(const KVector3D& delta) override;
    void GetTranslationMatrix(KMatrix4x4& out) const override;
    void GetRotationMatrix(KMatrix4x4& out) const override;
    void GetScaleMatrix(KMatrix4x4& out) const override;
    // identity x scale (left out for kTransformWithoutScale) x rotation x
    // position.
    void GetTransform(KMatrix4x4& out, std::int32_t mode) const override;
    void GetBoundingBox(TQ3BoundingBox& out) const override { out = fBox; }
    void SetScale(const KVector3D& factors) override;
    void GetBoundingSphere(TQ3BoundingSphere& out) const override { out = fSphere; }
    void GetCenter(KVector3D& out) const override;
    void GetTranslation(KVector3D& out) const override;

    // VC3DObject
    void AddToGroup(const DObject& wrapper) override;
    void RemoveFromGroup(const DObject& wrapper) override;
    void ComputeBoundingSphere(DExtViewer* view) override;
    void InsertAfterRotation(const DObject& wrapper) override;

    DLightObject* GetLight() const { return fLight.get(); }
    void SetViewTransform(const KMatrix4x4& m);
    const KMatrix4x4& GetViewTransform() const { return fViewTransform; }
    // The light's location = position x view transform.
    void UpdateLight();
    // Floats 0 to 1: the light's colour and the widget's.
    void SetColor(float r, float g, float b);
    void GetColor(float& r, float& g, float& b) const;
    // The box of the widget about the light's origin, made a cube on its Y
    // extent, then the sphere.
    void ComputeBounds(DExtViewer* view);

protected:
    // Keeps the light (white) and fills the group around the widget.
    void Init(const DObject& widget, std::unique_ptr<DLightObject> light);

private:
    DBoundingBox fBox;
    DBoundingSphere fSphere;
    DTranslateTransform fPosition{0.0f, 0.0f, 0.0f};
    DMatrixTransform fRotation;
    DScaleTransform fScale;
    TQ3GroupPosition fRotationPosition = nullptr;
    std::unique_ptr<DLightObject> fLight;
    KMatrix4x4 fViewTransform;
};

// A point light whose widget is a sphere of radius 0.5 about its origin.
class VCPointLight : public VCLight {
public:
    VCPointLight(std::uint32_t id, const KMatrix4x4& viewTransform);
};
