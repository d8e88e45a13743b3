/*
 * Builds arrows as members of a display group, one AddAxis call per axis. Each arrow is a
 * two-point line from the origin to the tip and two triangles that meet at the tip and stand at
 * right angles to each other. The lengths scale both the shaft and the head.
 */
#include "framework/DAxesObject.h"

#include "framework/DPolyLine.h"
#include "framework/DPolygon.h"

DAxesObject::DAxesObject(const KVector3D& origin, const KVector3D& lengths, const char* name) {
    for (int axis = 0; axis < 3; ++axis) AddAxis(origin, axis, lengths, name);
}

void DAxesObject::AddAxis(const KVector3D& origin, int axis, const KVector3D& L, const char* name) {
    // The tip T and the offsets q1 to q4 of the head's base corners, which
    // are subtracted from the tip point.
    vector_3d tip(0, 0, 0, 1);
    // All corners start as the zero tip, so an axis number outside 0 to 2 collapses the arrow to
    // the origin.
    vector_3d q[4] = {tip, tip, tip, tip};
    switch (axis) {
    case 0:
        tip = {L.x, 0, 0, 1};
        q[0] = {0.25f * L.x, 0.1f * L.y, 0, 1};
        q[1] = {0.25f * L.x, -0.1f * L.y, 0, 1};
        q[2] = {0.25f * L.x, 0, 0.1f * L.z, 1};
        q[3] = {0.25f * L.x, 0, -0.1f * L.z, 1};
        break;
    case 1:
        tip = {0, L.y, 0, 1};
        q[0] = {0.1f * L.x, 0.25f * L.y, 0, 1};
        q[1] = {-0.1f * L.x, 0.25f * L.y, 0, 1};
        q[2] = {0, 0.25f * L.y, 0.1f * L.z, 1};
        q[3] = {0, 0.25f * L.y, -0.1f * L.z, 1};
        break;
    case 2:
        tip = {0, 0, L.z, 1};
        q[0] = {0.1f * L.x, 0, 0.25f * L.z, 1};
        q[1] = {-0.1f * L.x, 0, 0.25f * L.z, 1};
        q[2] = {0, 0.1f * L.y, 0.25f * L.z, 1};
        q[3] = {0, -0.1f * L.y, 0.25f * L.z, 1};
        break;
    default:
        break;
    }
    const vector_3d base(origin.x, origin.y, origin.z, 1);
    const vector_3d point = base + tip;

    DPolyLine shaft(2);
    shaft.AddVertex(base, nullptr);
    shaft.AddVertex(point, nullptr);
    shaft.Create(false);
    if (name != nullptr) shaft.SetTag(name, 0);
    Add(shaft);

    for (int head = 0; head < 2; ++head) {
        // The offsets point back from the tip. For axis 0 at a zero origin with lengths (4, 2, 2),
        // the tip is (4, 0, 0), q[0] is (1, 0.2, 0), and the first corner is (3, -0.2, 0).
        const vector_3d a = point - q[2 * head];
        const vector_3d b = point - q[2 * head + 1];
        const TQ3Point3D corners[3] = {
            {point.x, point.y, point.z}, {a.x, a.y, a.z}, {b.x, b.y, b.z}};
        DPolygon triangle(3, corners, nullptr);
        if (name != nullptr) triangle.SetTag(name, 0);
        Add(triangle);
    }
}
