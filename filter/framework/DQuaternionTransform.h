// DQuaternionTransform: a rotation kept as a quaternion, turned further about
// any axis and read back as three angles about X, Y and Z.
#pragma once

#include "framework/DTransformObject.h"

class DQuaternionTransform : public DTransformObject {
public:
    // About the coordinate axis of the code (0 X, 1 Y, 2 or 3 Z).
    DQuaternionTransform(int axis, float radians);

    // Turns further about the axis: the new turn first, then the current one.
    void RotateAboutAxis(const KVector3D& axis, float radians);
    // The rotation Rx x Ry x Rz of the angles.
    void SetAngles(float x, float y, float z);
    void SetAngles(const KVector3D& angles);
    // The angles of the current rotation, as DMatrixTransform derives them
    // (RotationAngles.h); all three pointers are required ('nilP').
    void GetAngles(float* x, float* y, float* z) const;
    // Into x, y, z of the vector; w unchanged.
    void GetAngles(KVector3D& out) const;
};
