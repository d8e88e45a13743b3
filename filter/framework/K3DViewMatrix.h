// K3DViewMatrix: the view-matrix loop of the 3D kit. Beside the loop it has
// forms that bypass the virtual table, so that a subclass that lays a view
// transform over the world (the scene view's) can still be asked in the plain
// coordinates of the camera.
#pragma once

#include "framework/DGetViewMatrixLoop.h"

class K3DViewMatrix : public DGetViewMatrixLoop {
public:
    // p = p x world-to-view, without any view transform.
    void WorldToViewPlain(KVector3D& p) const;
    void ScaleLengthToViewPlain(float& length) const;
    // The mapping of the loop's kind, then the plain view-to-world.
    void WindowPointToWorldPlain(WPoint p, KVector3D& out, float depth);
};
