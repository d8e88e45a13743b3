// Quaternions (w, x, y, z) as rotations, matched to the row-vector matrix
// conventions: Q3Quaternion_Multiply(q1, q2) is q1 followed by q2 (the
// Hamilton product q2 q1), and SetRotate_XYZ rotates about X, then Y, then
// Z, as Q3Matrix4x4_SetRotate_XYZ does.
#include "q3_core.h"

#include <cmath>

namespace {

// Builds rotation quaternions from angles and axes, combines them, and turns them into matrices.
// The rotation setters go through qt_axis, SetRotate_XYZ chains three of its results with
// Q3Quaternion_Multiply, and Q3Matrix4x4_SetQuaternion normalizes before it writes. Nothing is
// kept between calls, pointers are not checked for null, and each public call returns its output
// pointer so that calls can be nested.
TQ3Quaternion qt_axis(float x, float y, float z, float angle) {
    // Half the angle is used, and the axis must have unit length for the result to have it too. A
    // quarter turn about Z gives about (0.707, 0, 0, 0.707).
    float s = std::sin(angle * 0.5f);
    return {std::cos(angle * 0.5f), x * s, y * s, z * s};
}

} // namespace

extern "C" {

TQ3Quaternion *Q3Quaternion_Set(TQ3Quaternion *q, float w, float x, float y, float z) {
    *q = {w, x, y, z};
    return q;
}

TQ3Quaternion *Q3Quaternion_SetIdentity(TQ3Quaternion *q) { return Q3Quaternion_Set(q, 1.0f, 0.0f, 0.0f, 0.0f); }

TQ3Quaternion *Q3Quaternion_Normalize(const TQ3Quaternion *q, TQ3Quaternion *result) {
    float n = std::sqrt(q->w * q->w + q->x * q->x + q->y * q->y + q->z * q->z);
    // A zero quaternion has no direction and is copied unchanged, which avoids dividing by zero.
    // (0, 3, 0, 4) has length 5 and becomes (0, 0.6, 0, 0.8).
    if (n > 0.0f)
        *result = {q->w / n, q->x / n, q->y / n, q->z / n};
    else
        *result = *q;
    return result;
}

TQ3Quaternion *Q3Quaternion_Multiply(const TQ3Quaternion *q1, const TQ3Quaternion *q2, TQ3Quaternion *result) {
    // The operands are swapped here to get q1 first, then q2: (0,1,0,0) and (0,0,1,0) give
    // (0,0,0,-1). They are also copied, so result may be q1 or q2.
    const TQ3Quaternion a = *q2, b = *q1; // a b, Hamilton
    *result = {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
               a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
    return result;
}

TQ3Quaternion *Q3Quaternion_SetRotate_X(TQ3Quaternion *q, float angle) { return &(*q = qt_axis(1.0f, 0.0f, 0.0f, angle)); }
TQ3Quaternion *Q3Quaternion_SetRotate_Y(TQ3Quaternion *q, float angle) { return &(*q = qt_axis(0.0f, 1.0f, 0.0f, angle)); }
TQ3Quaternion *Q3Quaternion_SetRotate_Z(TQ3Quaternion *q, float angle) { return &(*q = qt_axis(0.0f, 0.0f, 1.0f, angle)); }

TQ3Quaternion *Q3Quaternion_SetRotate_XYZ(TQ3Quaternion *q, float xAngle, float yAngle, float zAngle) {
    TQ3Quaternion qx = qt_axis(1.0f, 0.0f, 0.0f, xAngle), qy = qt_axis(0.0f, 1.0f, 0.0f, yAngle), qz = qt_axis(0.0f, 0.0f, 1.0f, zAngle);
    Q3Quaternion_Multiply(&qx, &qy, q);
    // q is both input and output here, which Multiply allows.
    return Q3Quaternion_Multiply(q, &qz, q);
}

TQ3Quaternion *Q3Quaternion_SetRotateAboutAxis(TQ3Quaternion *q, const TQ3Vector3D *axis, float angle) {
    TQ3Vector3D a;
    // qt_axis needs a unit axis, so the caller's may have other lengths.
    Q3Vector3D_Normalize(axis, &a);
    return &(*q = qt_axis(a.x, a.y, a.z, angle));
}

TQ3Matrix4x4 *Q3Matrix4x4_SetQuaternion(TQ3Matrix4x4 *m, const TQ3Quaternion *quaternion) {
    TQ3Quaternion q;
    // The formulas below hold for unit quaternions only. A zero one passes through unchanged and
    // yields the identity matrix.
    Q3Quaternion_Normalize(quaternion, &q);
    float w = q.w, x = q.x, y = q.y, z = q.z;
    // Supplies the fourth row and column; only the upper 3x3 is overwritten.
    Q3Matrix4x4_SetIdentity(m);
    // the transpose of the column-vector rotation matrix
    m->value[0][0] = 1.0f - 2.0f * (y * y + z * z);
    // The signs suit row vectors: for a quarter turn about Z this is 1 and [1][0] is -1, so (1, 0,
    // 0) goes to (0, 1, 0).
    m->value[0][1] = 2.0f * (x * y + w * z);
    m->value[0][2] = 2.0f * (x * z - w * y);
    m->value[1][0] = 2.0f * (x * y - w * z);
    m->value[1][1] = 1.0f - 2.0f * (x * x + z * z);
    m->value[1][2] = 2.0f * (y * z + w * x);
    m->value[2][0] = 2.0f * (x * z + w * y);
    m->value[2][1] = 2.0f * (y * z - w * x);
    m->value[2][2] = 1.0f - 2.0f * (x * x + y * y);
    return m;
}

} // extern "C"
