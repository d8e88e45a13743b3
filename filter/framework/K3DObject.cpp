/*
 * Supplies the do-nothing defaults for scene objects, plus GetScaleFactors, which works for a
 * subclass as soon as it overrides GetTransform.
 */
#include "framework/K3DObject.h"

#include <cmath>

void K3DObject::Translate(const KVector3D&) {}
void K3DObject::GetTranslationMatrix(KMatrix4x4&) const {}
void K3DObject::GetRotationMatrix(KMatrix4x4&) const {}
void K3DObject::GetScaleMatrix(KMatrix4x4&) const {}
void K3DObject::GetTransform(KMatrix4x4&, std::int32_t) const {}
void K3DObject::GetBoundingBox(TQ3BoundingBox&) const {}
void K3DObject::SetScale(const KVector3D&) {}
void K3DObject::SetRotation(const KVector3D&) {}
void K3DObject::Scale(const KVector3D&) {}
void K3DObject::GetBoundingSphere(TQ3BoundingSphere&) const {}
void K3DObject::GetCenter(KVector3D&) const {}
void K3DObject::RotateAboutAxis(const KVector3D&, float) {}
void K3DObject::GetTranslation(KVector3D&) const {}

bool K3DObject::PickPoint(bool) {
    return false;
}

bool K3DObject::DeletePickedPoint(bool) {
    return false;
}

// Rotation does not change a row's length: a row (0, 3, 0) reads as factor 3 although it points
// along another axis. Lengths carry no sign, so a mirroring factor of -2 reads as 2.
void K3DObject::GetScaleFactors(KVector3D& out) const {
    KMatrix4x4 m;
    GetTransform(m, kTransformComplete);
    const auto rowLength = [&m](int row) {
        return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] +
                         m.m[row][2] * m.m[row][2]);
    };
    out.x = rowLength(0);
    out.y = rowLength(1);
    out.z = rowLength(2);
}
