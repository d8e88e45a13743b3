/*
 * Holds a rotation in one quaternion transform of the 3D system and changes it by writing back a
 * whole new quaternion. Angles are not stored: GetAngles derives them from the matrix, so they can
 * differ from those given to SetAngles. Angles of 0 and a full turn, for instance, give the same
 * matrix.
 */
#include "framework/DQuaternionTransform.h"

#include "framework/RotationAngles.h"

DQuaternionTransform::DQuaternionTransform(int axis, float radians) {
    TQ3Quaternion q;
    switch (AxisOfCode(axis)) {
    case kQ3AxisX:
        Q3Quaternion_SetRotate_X(&q, radians);
        break;
    case kQ3AxisY:
        Q3Quaternion_SetRotate_Y(&q, radians);
        break;
    case kQ3AxisZ:
        Q3Quaternion_SetRotate_Z(&q, radians);
        break;
    }
    Adopt(Q3QuaternionTransform_New(&q));
}

void DQuaternionTransform::RotateAboutAxis(const KVector3D& axis, float radians) {
    TQ3Quaternion current;
    CheckStatus(Q3QuaternionTransform_Get(fTransform, &current));
    const TQ3Vector3D about{axis.x, axis.y, axis.z};
    TQ3Quaternion turn;
    Q3Quaternion_SetRotateAboutAxis(&turn, &about, radians);
    TQ3Quaternion result;
    // With the new turn applied first, its axis is read in the object's own frame: if the current
    // rotation is a quarter turn about Z, a turn about X spins the object about its parent's Y
    // axis.
    Q3Quaternion_Multiply(&turn, &current, &result);
    CheckStatus(Q3QuaternionTransform_Set(fTransform, &result));
}

void DQuaternionTransform::SetAngles(float x, float y, float z) {
    TQ3Quaternion q;
    Q3Quaternion_SetRotate_XYZ(&q, x, y, z);
    CheckStatus(Q3QuaternionTransform_Set(fTransform, &q));
}

void DQuaternionTransform::SetAngles(const KVector3D& angles) {
    SetAngles(angles.x, angles.y, angles.z);
}

void DQuaternionTransform::GetAngles(float* x, float* y, float* z) const {
    // All three pointers are checked before the first write, so a null one leaves the other
    // outputs untouched.
    CheckNil(x);
    CheckNil(y);
    CheckNil(z);
    KMatrix4x4 m;
    GetMatrix(m);
    const RotationAngles a = RotationAnglesOf(m);
    *x = a.x;
    *y = a.y;
    *z = a.z;
}

void DQuaternionTransform::GetAngles(KVector3D& out) const {
    GetAngles(&out.x, &out.y, &out.z);
}
