/*
 * Converts points, lengths and window positions with the camera's own matrices, leaving out any
 * view transform a subclass lays over them.
 */
#include "framework/K3DViewMatrix.h"

void K3DViewMatrix::WorldToViewPlain(KVector3D& p) const {
    p.Transform(fWorldToView);
}

void K3DViewMatrix::ScaleLengthToViewPlain(float& length) const {
    ScaleByWorldToView(length);
}

void K3DViewMatrix::WindowPointToWorldPlain(WPoint p, KVector3D& out, float depth) {
    MapWindowPointToView(p, out, depth);
    out.Transform(fViewToWorld);
    out.Homogenize();
}
