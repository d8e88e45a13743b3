// DMarkerObject: the base of the curve editors' markers, screen-aligned
// bitmaps at a 3D point. Each marker class makes its 3D system marker with its
// own bitmap and colour in Create; until then the wrapper holds no geometry.
// Positions are homogeneous points, divided by w on the way in.
#pragma once

#include "framework/DGeometryObject.h"
#include "framework/KVector3D.h"

class DMarkerObject : public DGeometryObject {
public:
    // Makes the marker at (x, y, z) and keeps it as the wrapper's geometry.
    virtual void Create(float x, float y, float z) = 0;

    // Create at (x/w, y/w, z/w).
    void CreateAt(const KVector3D& p);
    // Each throws 'q3Fl' when the marker refuses (or is not made yet).
    void SetPosition(const KVector3D& p);
    // (x, y, z, 1).
    KVector3D GetPosition() const;
    void GetPosition(KVector3D& out) const;
    // Moves the marker by d's x, y and z (w is not used).
    void Offset(const KVector3D& d);

    // Whether the owner shows the marker as selected; false at construction.
    bool selected = false;

protected:
    DMarkerObject() = default;
};
