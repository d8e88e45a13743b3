/*
 * Places a piece of geometry through a chain of transforms kept both as members and as entries in
 * the display group. Setters change the members, GetTransform multiplies the same members into one
 * matrix, and the bounding passes measure the group and cache the result. The getters for bounds
 * and centre read that cache, so UpdateBounds or one of its passes has to run after a change that
 * affects them.
 */
#include "framework/VCModel.h"

#include "framework/DQuaternionTransform.h"
#include "framework/DStyleObject.h"
#include "framework/SceneObjectBounds.h"
#include "framework/VCVisitor.h"

VCModel::VCModel(const DObject& content, std::uint32_t id) : VC3DObject(id) {
    Init(content.GetQ3Object());
}

// A subclass that uses this constructor has to call Init itself. Until then there is no rotation
// entry for InsertAfterRotation to work from.
VCModel::VCModel(std::uint32_t id) : VC3DObject(id) {}

// Entries nearer the geometry act on it first, so this order is the reverse of the multiplication
// in GetTransform. The two must change together.
void VCModel::Init(TQ3Object object) {
    Add(DPickIDStyle(GetObjectId()));
    Add(fPivot);
    Add(fPosition);
    fRotationPosition = Add(fRotation);
    Add(fScale);
    Add(fCentring);
    AddObject(object);
    fPickedId = 0;
}

void VCModel::Translate(const KVector3D& delta) {
    fPosition.Add(delta);
}

void VCModel::GetTranslationMatrix(KMatrix4x4& out) const {
    fPosition.GetMatrix(out);
}

void VCModel::GetRotationMatrix(KMatrix4x4& out) const {
    fRotation.GetMatrix(out);
}

void VCModel::GetScaleMatrix(KMatrix4x4& out) const {
    fScale.GetMatrix(out);
}

void VCModel::GetTransform(KMatrix4x4& out, std::int32_t mode) const {
    KMatrix4x4 m;
    fCentring.GetMatrix(out);
    if (mode != kTransformWithoutScale) {
        fScale.GetMatrix(m);
        out *= m;
    }
    fRotation.GetMatrix(m);
    out *= m;
    fPosition.GetMatrix(m);
    out *= m;
    fPivot.GetMatrix(m);
    out *= m;
}

void VCModel::SetScale(const KVector3D& factors) {
    fScale.Set(factors);
}

void VCModel::SetRotation(const KVector3D& angles) {
    fRotation.SetRotation(angles);
}

// Factors build on the present scale, where SetScale replaces it: a scale of 2 followed by Scale
// with 3 gives 6.
void VCModel::Scale(const KVector3D& factors) {
    fScale.Multiply(factors);
}

void VCModel::GetCenter(KVector3D& out) const {
    out.Set(fSphere.origin.x, fSphere.origin.y, fSphere.origin.z, 1.0f);
}

// A turn about a free axis cannot simply be added to the three angles. They go into a quaternion,
// which is turned and read back as angles, so the rotation's stored angles and its matrix still
// agree.
void VCModel::RotateAboutAxis(const KVector3D& axis, float radians) {
    KVector3D angles;
    fRotation.GetRotationAngles(angles.x, angles.y, angles.z);
    DQuaternionTransform turn(0, 0.0f);
    turn.SetAngles(angles);
    turn.RotateAboutAxis(axis, radians);
    turn.GetAngles(angles);
    SetRotation(angles);
}

void VCModel::GetTranslation(KVector3D& out) const {
    fPosition.Get(out);
}

void VCModel::AddToGroup(const DObject& wrapper) {
    Add(wrapper);
}

void VCModel::RemoveFromGroup(const DObject& wrapper) {
    Remove(wrapper);
}

void VCModel::InsertAfterRotation(const DObject& wrapper) {
    AddObjectAfter(wrapper.GetQ3Object(), fRotationPosition);
}

void VCModel::AddAfterCentring(const DObject& wrapper) {
    AddAfter(fCentring, wrapper);
}

void VCModel::Accept(VCVisitor& visitor) {
    visitor.VisitModel(*this);
}

// The position is left out for this pass, so moving the model does not make the sphere out of
// date. The box pass below includes the position and does need repeating after a move.
void VCModel::ComputeBoundingSphere(DExtViewer* view) {
    WithoutTranslation(fPosition, [&] { BoundingSphereOf(*this, view, fSphere); });
}

void VCModel::ComputeBoundingBox(DExtViewer* view) {
    BoundingBoxOf(*this, view, fBox);
}

void VCModel::UpdateBounds(DExtViewer* view) {
    ComputeBoundingBox(view);
    ComputeBoundingSphere(view);
}

void VCModel::Recentre(DExtViewer* view) {
    UpdateBounds(view);
    // An empty sphere has no usable centre, so the offsets stay as they are.
    if (fSphere.isEmpty) return;
    const KVector3D c(fSphere.origin.x, fSphere.origin.y, fSphere.origin.z, 1.0f);
    // For a centre at (2, 0, 0), centring gets -2 and pivot +2. A point at (3, 0, 0) goes to 1 and
    // back to 3; with a scale of 2 it goes to 1, then 2, then 4, twice as far from the centre as
    // before.
    fCentring.Add(KVector3D(-c.x, -c.y, -c.z));
    fPivot.Add(c);
}

void VCModel::SetMatrix(const KMatrix4x4& m) {
    fRotation.SetMatrix(m);
}

void VCModel::SetTranslation(const KVector3D& v) {
    fPosition.Set(v);
}

void VCModel::GetScale(KVector3D& out) const {
    fScale.Get(out);
}
