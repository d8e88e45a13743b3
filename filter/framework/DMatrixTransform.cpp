/*
 * Keeps the library's transform, fMatrix and fAngles in step. Both ways of setting go through
 * Store first, so a refused matrix throws before the mirror or the angles change.
 */
#include "framework/DMatrixTransform.h"

#include "framework/Q3Matrix.h"
#include "framework/RotationAngles.h"

DMatrixTransform::DMatrixTransform() {
    const TQ3Matrix4x4 identity = ToQ3Matrix(kIdentityMatrix);
    Adopt(Q3MatrixTransform_New(&identity));
}

void DMatrixTransform::Store(const KMatrix4x4& m) {
    const TQ3Matrix4x4 q = ToQ3Matrix(m);
    CheckStatus(Q3MatrixTransform_Set(fTransform, &q));
    fMatrix = m;
}

void DMatrixTransform::SetRotation(float ax, float ay, float az) {
    KMatrix4x4 m;
    m.SetRotation(ax, ay, az);
    Store(m);
    // The angles are kept as given, not derived: an input of 7 radians is read back as 7.
    fAngles.Set(ax, ay, az, 1.0f);
}

void DMatrixTransform::SetRotation(const KVector3D& v) {
    SetRotation(v.x, v.y, v.z);
}

void DMatrixTransform::SetMatrix(const KMatrix4x4& m) {
    Store(m);
    const RotationAngles a = RotationAnglesOf(m);
    fAngles.x = a.x;
    fAngles.y = a.y;
    fAngles.z = a.z;
}

void DMatrixTransform::GetRotationAngles(float& x, float& y, float& z) const {
    x = fAngles.x;
    y = fAngles.y;
    z = fAngles.z;
}
