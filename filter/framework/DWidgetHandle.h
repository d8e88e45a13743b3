// DWidgetHandle: the small red marker a widget puts where the user can grab
// it: three crossed diamonds (the middle sections of an octahedron with its
// tips at the half extents along each axis), drawn from both sides under one
// pick id, so a hit on any face names the handle. Handles are told apart by
// pick id alone.
//
// A widget makes the handle as a temporary and appends its group: the
// widget's group keeps the handle's group alive.
#pragma once

#include <cstdint>

#include "framework/DDisplayGroup.h"
#include "framework/KVector3D.h"
#include "qd3d.h"

class DWidgetHandle : public DAttributeDisplayGroup {
public:
    // x, y, z of the centre and of the half extents (w is not used).
    DWidgetHandle(const KVector3D& centre, const KVector3D& halfExtents, std::uint32_t pickId);
    DWidgetHandle(const KVector3D& centre, float halfExtent, std::uint32_t pickId);

    // A four-vertex face with a normal at every vertex.
    void AddFace(const TQ3Point3D (&points)[4], const TQ3Vector3D (&normals)[4]);

private:
    void Build(const KVector3D& centre, const KVector3D& halfExtents, std::uint32_t pickId);
};
