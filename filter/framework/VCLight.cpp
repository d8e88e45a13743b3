/*
 * Keeps a light's widget and its 3D system light in step. The widget's place, turn and size live
 * in transforms inside the colour group, while the light itself takes a location and a colour. A
 * change of position or view transform therefore ends in UpdateLight, and SetColor writes to both
 * sides. The bounding passes draw the widget group with its position left out.
 */
#include "framework/VCLight.h"

#include "framework/DSimpleGeometries.h"
#include "framework/DStyleObject.h"
#include "framework/SceneObjectBounds.h"

VCLight::VCLight(std::uint32_t id, const KMatrix4x4& viewTransform)
    : VC3DObject(id), fViewTransform(viewTransform) {}

VCLight::~VCLight() = default;

void VCLight::Init(const DObject& widget, std::unique_ptr<DLightObject> light) {
    // The light must be stored first: SetColor and UpdateLight below both dereference it.
    fLight = std::move(light);
    // White, the light and the widget.
    SetColor(1.0f, 1.0f, 1.0f);
    Add(DPickIDStyle(GetObjectId()));
    Add(fPosition);
    // The place of the rotation in the group is kept because InsertAfterRotation needs it; before
    // Init it is null.
    fRotationPosition = Add(fRotation);
    Add(fScale);
    Add(widget);
    UpdateLight();
}

void VCLight::Translate(const KVector3D& delta) {
    fPosition.Add(delta);
    UpdateLight();
}

void VCLight::GetTranslationMatrix(KMatrix4x4& out) const {
    fPosition.GetMatrix(out);
}

void VCLight::GetRotationMatrix(KMatrix4x4& out) const {
    fRotation.GetMatrix(out);
}

void VCLight::GetScaleMatrix(KMatrix4x4& out) const {
    fScale.GetMatrix(out);
}

// Scale comes first, so it does not stretch the position. With scale 2, no rotation and position
// (5, 0, 0), the point (1, 0, 0) goes to (2, 0, 0) and then to (7, 0, 0).
void VCLight::GetTransform(KMatrix4x4& out, std::int32_t mode) const {
    KMatrix4x4 m;
    if (mode != kTransformWithoutScale) {
        fScale.GetMatrix(m);
        out = m;
    } else {
        out.SetIdentity();
    }
    fRotation.GetMatrix(m);
    out *= m;
    fPosition.GetMatrix(m);
    out *= m;
}

void VCLight::SetScale(const KVector3D& factors) {
    fScale.Set(factors);
}

// The centre comes from the cached sphere, so it is relative to the light's position and as old as
// the last bounding pass.
void VCLight::GetCenter(KVector3D& out) const {
    out.Set(fSphere.origin.x, fSphere.origin.y, fSphere.origin.z, 1.0f);
}

void VCLight::GetTranslation(KVector3D& out) const {
    fPosition.Get(out);
}

void VCLight::AddToGroup(const DObject& wrapper) {
    Add(wrapper);
}

void VCLight::RemoveFromGroup(const DObject& wrapper) {
    Remove(wrapper);
}

void VCLight::InsertAfterRotation(const DObject& wrapper) {
    AddObjectAfter(wrapper.GetQ3Object(), fRotationPosition);
}

void VCLight::ComputeBoundingSphere(DExtViewer* view) {
    WithoutTranslation(fPosition, [&] { BoundingSphereOf(*this, view, fSphere); });
}

void VCLight::ComputeBounds(DExtViewer* view) {
    WithoutTranslation(fPosition, [&] { BoundingBoxOf(*this, view, fBox); });
    // An empty box has no extent to copy. Otherwise a Y range of -0.5 to 0.5 becomes the X and Z
    // range too.
    if (!fBox.isEmpty) {
        fBox.min.x = fBox.min.z = fBox.min.y;
        fBox.max.x = fBox.max.z = fBox.max.y;
    }
    ComputeBoundingSphere(view);
}

void VCLight::SetViewTransform(const KMatrix4x4& m) {
    fViewTransform = m;
    UpdateLight();
}

void VCLight::UpdateLight() {
    KVector3D p;
    fPosition.Get(p);
    // With w at 1 the point picks up the matrix's translation as well as its scale and rotation.
    // Under a plain scale of 3, a widget at (1, 0, 0) puts the light at (3, 0, 0).
    p.w = 1.0f;
    p.Transform(fViewTransform);
    fLight->SetLocation(p);
}

void VCLight::SetColor(float r, float g, float b) {
    fLight->SetColor(r, g, b);
    DColorGroup::SetColor(r, g, b);
}

void VCLight::GetColor(float& r, float& g, float& b) const {
    fLight->GetColor(&r, &g, &b);
}

VCPointLight::VCPointLight(std::uint32_t id, const KMatrix4x4& viewTransform)
    : VCLight(id, viewTransform) {
    Init(DEllipsoidGeometry(0.5f, 0.5f, 0.5f),
         std::make_unique<DPointLight>(KVector3D(0.0f, 0.0f, 0.0f)));
}
