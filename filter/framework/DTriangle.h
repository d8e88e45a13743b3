// DTriangle: one triangle from three points, with a normal set per vertex when
// normals are given. A triangle the 3D system refuses leaves no geometry.
#pragma once

#include "framework/DGeometryObject.h"

class DTriangle : public DGeometryObject {
public:
    DTriangle(const TQ3Point3D* points, const TQ3Vector3D* normals);
};
