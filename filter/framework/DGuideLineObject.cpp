/*
 * Keeps four lines for one direction in a display group; Update has to empty the group first
 * because Build only appends.
 */
#include "framework/DGuideLineObject.h"

#include "framework/DLineObject.h"

DGuideLineObject::DGuideLineObject() {
    Build(KVector3D(0.0f, 0.0f, 0.0f));
}

DGuideLineObject::DGuideLineObject(const KVector3D& direction) {
    Build(direction);
}

void DGuideLineObject::Update(const KVector3D& direction) {
    Empty();
    Build(direction);
}

void DGuideLineObject::Build(const KVector3D& d) {
    const float r = kReach;
    AddLine({r * d.x, r * d.y, r * d.z}, {-r * d.x, -r * d.y, -r * d.z});
    // The reach is 500 times the component: for d = (2, 1, 0) this line runs from (1000, 1, 0) to
    // (-1000, 1, 0), and the z line has no length.
    AddLine({r * d.x, d.y, d.z}, {-r * d.x, d.y, d.z});
    AddLine({d.x, r * d.y, d.z}, {d.x, -r * d.y, d.z});
    AddLine({d.x, d.y, r * d.z}, {d.x, d.y, -r * d.z});
}

void DGuideLineObject::AddLine(const KVector3D& from, const KVector3D& to) {
    Add(DLineObject(from, to, -1.0f, -1.0f, -1.0f));
}
