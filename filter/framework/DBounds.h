// DBoundingBox and DBoundingSphere: the 3D system's bound records with the
// questions the scene asks of them. A bounding pass fills them; until then
// (and when nothing was bounded) they are empty, and callers test IsNotEmpty
// before they read them.
#pragma once

#include "framework/KVector3D.h"
#include "qd3d.h"

struct DBoundingBox : TQ3BoundingBox {
    // Empty; the corners are not set.
    DBoundingBox() { isEmpty = kQ3True; }

    // x, y, z of the corners; the vectors' w stays as it was.
    void GetCorners(KVector3D& min, KVector3D& max) const;
    bool IsNotEmpty() const { return isEmpty == kQ3False; }
    // (min + max) / 2, w = 1.
    void GetCenter(KVector3D& out) const;
};

struct DBoundingSphere : TQ3BoundingSphere {
    DBoundingSphere() { isEmpty = kQ3True; }

    // The origin (w = 1) and the radius.
    void GetCenterRadius(KVector3D& centre, float& outRadius) const;
    bool IsNotEmpty() const { return isEmpty == kQ3False; }
};
