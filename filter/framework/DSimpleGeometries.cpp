/*
 * Builds each geometry by filling the 3D system's data record and handing the new object to the
 * base class through Adopt. Box, cone and ellipsoid then check the result, while the point
 * constructors leave it unchecked.
 */
#include "framework/DSimpleGeometries.h"

// The arguments are not in x, y, z order: (2, 3, 4) gives a box 4 along x, 2 along y and 3 along
// z.
DBoxGeometry::DBoxGeometry(float a, float b, float c) {
    TQ3BoxData data{};
    data.origin = {0.0f, 0.0f, 0.0f};
    data.orientation = {0.0f, a, 0.0f};
    data.majorAxis = {0.0f, 0.0f, b};
    data.minorAxis = {c, 0.0f, 0.0f};
    Adopt(Q3Box_New(&data));
    CheckNil(fGeometry);
}

DConeGeometry::DConeGeometry() {
    TQ3ConeData data{};
    data.origin = {0.0f, 0.0f, 0.0f};
    data.orientation = {0.0f, 1.0f, 0.0f};
    data.majorRadius = {0.0f, 0.0f, 1.0f};
    data.minorRadius = {1.0f, 0.0f, 0.0f};
    data.uMin = 0.0f;
    data.uMax = 1.0f;
    data.vMin = 0.0f;
    data.vMax = 1.0f;
    data.caps = kQ3EndCapNone;
    Adopt(Q3Cone_New(&data));
    CheckNil(fGeometry);
}

DEllipsoidGeometry::DEllipsoidGeometry(float a, float b, float c) {
    TQ3EllipsoidData data{};
    // Here b lies on x and c on z, the reverse of the box: (2, 3, 4) reaches 3 along x, 2 along y
    // and 4 along z.
    data.origin = {0.0f, 0.0f, 0.0f};
    data.orientation = {0.0f, a, 0.0f};
    data.majorRadius = {b, 0.0f, 0.0f};
    data.minorRadius = {0.0f, 0.0f, c};
    data.uMin = 0.0f;
    data.uMax = 1.0f;
    data.vMin = 0.0f;
    data.vMax = 1.0f;
    data.caps = kQ3EndCapMaskInterior;
    Adopt(Q3Ellipsoid_New(&data));
    CheckNil(fGeometry);
}

DPointObject::DPointObject(float x, float y, float z) {
    const TQ3PointData data{{x, y, z}, nullptr};
    Adopt(Q3Point_New(&data));
}

DPointObject::DPointObject(float x, float y, float z, float) : DPointObject(x, y, z) {}

DPointObject::DPointObject(const KVector3D& p) {
    // Requires a nonzero w; (2, 4, 6, 2) becomes the point (1, 2, 3).
    const double f = 1.0 / p.w;
    const TQ3PointData data{
        {static_cast<float>(p.x * f), static_cast<float>(p.y * f), static_cast<float>(p.z * f)},
        nullptr};
    Adopt(Q3Point_New(&data));
}

void DPointObject::SetPosition(float x, float y, float z) {
    const TQ3Point3D position{x, y, z};
    CheckStatus(Q3Point_SetPosition(fGeometry, &position));
}
