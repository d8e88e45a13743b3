/*
 * Assembles a marker from three four-cornered faces that cross at the centre. Both constructors
 * end in Build, which sets the colour, adds the styles and then adds each face through AddFace.
 */
#include "framework/DWidgetHandle.h"

#include "framework/DPolygon.h"
#include "framework/DStyleObject.h"

DWidgetHandle::DWidgetHandle(const KVector3D& centre, const KVector3D& halfExtents,
                             std::uint32_t pickId) {
    Build(centre, halfExtents, pickId);
}

DWidgetHandle::DWidgetHandle(const KVector3D& centre, float halfExtent, std::uint32_t pickId) {
    Build(centre, KVector3D(halfExtent, halfExtent, halfExtent), pickId);
}

void DWidgetHandle::Build(const KVector3D& c, const KVector3D& h, std::uint32_t pickId) {
    SetDiffuseColor(1.0f, 0.0f, 0.0f);
    // A style affects what follows it in the group, so both styles go in before the faces.
    Add(DPickIDStyle(pickId));
    Add(DBackfacingStyle());

    const auto at = [&c](float dx, float dy, float dz) {
        return TQ3Point3D{c.x + dx, c.y + dy, c.z + dz};
    };
    // Each face through the centre: a diamond standing on the two axes of its
    // plane, the same normal at every vertex.
    const auto face = [this](const TQ3Point3D(&points)[4], TQ3Vector3D n) {
        const TQ3Vector3D normals[4] = {n, n, n, n};
        AddFace(points, normals);
    };
    // With centre (10, 0, 0) and half extents of 2 the corners are (12, 0, 0), (10, 0, -2), (8, 0,
    // 0) and (10, 0, 2), all in the plane y = 0 to which the normal (0, 1, 0) is perpendicular.
    const TQ3Point3D faceY[4] = {at(h.x, 0, 0), at(0, 0, -h.z), at(-h.x, 0, 0), at(0, 0, h.z)};
    const TQ3Point3D faceZ[4] = {at(h.x, 0, 0), at(0, -h.y, 0), at(-h.x, 0, 0), at(0, h.y, 0)};
    const TQ3Point3D faceX[4] = {at(0, 0, h.z), at(0, -h.y, 0), at(0, 0, -h.z), at(0, h.y, 0)};
    face(faceY, {0.0f, 1.0f, 0.0f});
    face(faceZ, {0.0f, 0.0f, 1.0f});
    face(faceX, {1.0f, 0.0f, 0.0f});
}

void DWidgetHandle::AddFace(const TQ3Point3D (&points)[4], const TQ3Vector3D (&normals)[4]) {
    Add(DPolygon(4, points, normals));
}
