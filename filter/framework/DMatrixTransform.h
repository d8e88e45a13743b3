// DMatrixTransform: a matrix transform that mirrors its matrix on the filter's
// side together with the three rotation angles that describe it, so that the
// orientation of a model can be shown and edited as angles about X, Y and Z.
// The angles are derived whenever a whole matrix is stored (RotationAngles.h).
#pragma once

#include "framework/DTransformObject.h"

class DMatrixTransform : public DTransformObject {
public:
    // The identity.
    DMatrixTransform();

    // The rotation Rx x Ry x Rz of the angles (radians); the angles are kept.
    void SetRotation(float ax, float ay, float az);
    void SetRotation(const KVector3D& fAngles);
    // Stores the matrix and derives its rotation angles.
    void SetMatrix(const KMatrix4x4& m);
    void GetRotationAngles(float& x, float& y, float& z) const;

    const KMatrix4x4& GetMatrixValue() const { return fMatrix; }

private:
    void Store(const KMatrix4x4& m);

    KMatrix4x4 fMatrix;
    KVector3D fAngles{0.0f, 0.0f, 0.0f};
};
