/*
 * Pairs a point with one owned reference of an attribute set: taken in the constructor, disposed
 * of in the destructor, and replaced by a newly made set in a copy.
 */
#include "framework/DVertex3D.h"

#include "framework/DObject.h"
#include "framework/DScopedReference.h"
#include "framework/Q3Matrix.h"

DVertex3D::DVertex3D(float x, float y, float z, TQ3AttributeSet set) {
    point = {x, y, z};
    // The caller's own reference is untouched and remains the caller's to dispose of.
    attributeSet = set != nullptr ? Q3Shared_GetReference(set) : nullptr;
}

DVertex3D::DVertex3D(float x, float y, float z) : DVertex3D(x, y, z, nullptr) {}

DVertex3D::DVertex3D(const KVector3D& v) : DVertex3D(v.x, v.y, v.z, nullptr) {}

DVertex3D::DVertex3D(const DVertex3D& other) : KListEntry(other) {
    point = other.point;
    attributeSet = nullptr;
    if (other.attributeSet == nullptr) return;
    // The copy is the other's attributes inherited over an empty parent.
    DScopedReference own(Q3AttributeSet_New());
    DObject::CheckNil(own.Get());
    DScopedReference empty(Q3AttributeSet_New());
    DObject::CheckNil(empty.Get());
    CheckStatus(Q3AttributeSet_Inherit(empty.Get(), other.attributeSet, own.Get()));
    // The destructor does not run when a constructor throws, so the scoped reference holds the new
    // set until no step can fail.
    attributeSet = own.Release();
}

DVertex3D::~DVertex3D() {
    if (attributeSet != nullptr) Q3Object_Dispose(attributeSet);
}

void DVertex3D::GetPoint(KVector3D& out) const {
    out.Set(point.x, point.y, point.z, 1.0f);
}

void DVertex3D::Transform(KMatrix4x4 m) {
    const TQ3Matrix4x4 q = ToQ3Matrix(m);
    // Only the point moves; the attribute set stays as it was.
    Q3Point3D_Transform(&point, &q, &point);
}
