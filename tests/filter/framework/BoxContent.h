// A box from a corner along +x, +y and +z by the size, as a geometry wrapper
// to put into models.
#pragma once

#include "framework/DGeometryObject.h"

class BoxContent : public DGeometryObject {
public:
    BoxContent(TQ3Point3D corner, float size) {
        TQ3BoxData data{};
        data.origin = corner;
        data.orientation = {0.0f, size, 0.0f};
        data.majorAxis = {0.0f, 0.0f, size};
        data.minorAxis = {size, 0.0f, 0.0f};
        Adopt(Q3Box_New(&data));
    }
};
