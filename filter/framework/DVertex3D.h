// DVertex3D: a 3D system vertex (a point and an optional attribute set) that
// can sit in a KList. The vertex owns one reference of its attribute set; a
// copy gets an attribute set of its own with the same contents, so the two
// vertices never share attributes.
#pragma once

#include "framework/KList.h"
#include "framework/KMatrix4x4.h"
#include "framework/KVector3D.h"
#include "qd3d.h"

class DVertex3D : public KListEntry, public TQ3Vertex3D {
public:
    // Keeps a reference of the set when it is not null.
    DVertex3D(float x, float y, float z, TQ3AttributeSet set);
    DVertex3D(float x, float y, float z);
    explicit DVertex3D(const KVector3D& v);
    DVertex3D(const DVertex3D& other);
    DVertex3D& operator=(const DVertex3D&) = delete;
    ~DVertex3D() override;

    // (x, y, z, 1).
    void GetPoint(KVector3D& out) const;
    // The point moved by m (divided by w).
    void Transform(KMatrix4x4 m);
};
