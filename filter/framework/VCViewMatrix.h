// VCViewMatrix: the view-matrix loop of the scene. The scene view lays a
// transform over the world (its adorners' scale, orbit and pan), so the
// scene's models live in coordinates that transform maps to the camera's
// world. This loop takes that transform from the 3D view at every capture
// and works in the models' coordinates: world-to-view applies the transform
// first, view-to-world removes it last. The plain forms of K3DViewMatrix
// still answer in the camera's world. A viewer that is not a 3D view has no
// view transform (the identity).
#pragma once

#include "framework/K3DViewMatrix.h"

class VCViewMatrix : public K3DViewMatrix {
public:
    void ViewToWorld(KVector3D& p) override;
    void MatricesCaptured() override;
    void WorldToView(KVector3D& p) override;
    void ScaleLengthToView(float& length) override;

    const KMatrix4x4& GetViewTransform() const { return fViewTransform; }
    const KMatrix4x4& GetInverseViewTransform() const { return fInverseViewTransform; }

private:
    KMatrix4x4 fViewTransform;
    KMatrix4x4 fInverseViewTransform;
};
