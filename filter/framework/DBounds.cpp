/*
 * Copies corners, centre and radius out of the bound records without testing isEmpty; for an empty
 * box the numbers mean nothing.
 */
#include "framework/DBounds.h"

void DBoundingBox::GetCorners(KVector3D& outMin, KVector3D& outMax) const {
    outMin.x = min.x;
    outMin.y = min.y;
    outMin.z = min.z;
    outMax.x = max.x;
    outMax.y = max.y;
    outMax.z = max.z;
}

void DBoundingBox::GetCenter(KVector3D& out) const {
    // Corners at x = -1 and x = 3 give a centre at x = 1.
    out.Set((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f, (min.z + max.z) / 2.0f, 1.0f);
}

void DBoundingSphere::GetCenterRadius(KVector3D& centre, float& outRadius) const {
    centre.Set(origin.x, origin.y, origin.z, 1.0f);
    outRadius = radius;
}
