// The simple geometry wrappers: box, cone, ellipsoid (the body of a point
// light) and point. None carries attribute sets of its own.
#pragma once

#include "framework/DGeometryObject.h"
#include "framework/KVector3D.h"

// A box from the origin along (c, 0, 0), (0, a, 0) and (0, 0, b).
class DBoxGeometry : public DGeometryObject {
public:
    DBoxGeometry(float a, float b, float c);
};

// A unit cone standing on the XZ plane with its apex at (0, 1, 0), no caps.
class DConeGeometry : public DGeometryObject {
public:
    DConeGeometry();
};

// An ellipsoid about the origin with the semi-axes (b, 0, 0), (0, a, 0) and
// (0, 0, c), its interior capped.
class DEllipsoidGeometry : public DGeometryObject {
public:
    DEllipsoidGeometry(float a, float b, float c);
};

// A point; a point the 3D system does not make leaves no geometry.
class DPointObject : public DGeometryObject {
public:
    DPointObject(float x, float y, float z);
    // w is not used.
    DPointObject(float x, float y, float z, float w);
    // At (x/w, y/w, z/w).
    explicit DPointObject(const KVector3D& p);

    // 'q3Fl' when refused.
    void SetPosition(float x, float y, float z);
};
