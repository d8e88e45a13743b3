/*
 * Converts between homogeneous vectors and the plain 3D point that the marker stores.
 */
#include "framework/DMarkerObject.h"

void DMarkerObject::CreateAt(const KVector3D& p) {
    // (2, 4, 6, 2) lands at (1, 2, 3); w must not be 0.
    Create(p.x / p.w, p.y / p.w, p.z / p.w);
}

void DMarkerObject::SetPosition(const KVector3D& p) {
    const TQ3Point3D position{p.x / p.w, p.y / p.w, p.z / p.w};
    CheckStatus(Q3Marker_SetPosition(fGeometry, &position));
}

KVector3D DMarkerObject::GetPosition() const {
    TQ3Point3D position{};
    CheckStatus(Q3Marker_GetPosition(fGeometry, &position));
    return KVector3D(position.x, position.y, position.z, 1.0f);
}

void DMarkerObject::GetPosition(KVector3D& out) const {
    out = GetPosition();
}

// The stored point is already divided by w, so d is added as an ordinary displacement.
void DMarkerObject::Offset(const KVector3D& d) {
    TQ3Point3D position{};
    CheckStatus(Q3Marker_GetPosition(fGeometry, &position));
    position.x += d.x;
    position.y += d.y;
    position.z += d.z;
    CheckStatus(Q3Marker_SetPosition(fGeometry, &position));
}
