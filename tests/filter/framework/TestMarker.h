// A marker class as the curve editors make them: an 8 x 8 bitmap (a hollow
// square) in red, made at the point Create is given.
#pragma once

#include <cstdint>

#include "framework/DMarkerObject.h"
#include "framework/DScopedReference.h"

class TestMarker : public DMarkerObject {
public:
    void Create(float x, float y, float z) override {
        static std::uint8_t square[8] = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
        DScopedReference colour(Q3AttributeSet_New());
        CheckNil(colour.Get());
        const TQ3ColorRGB red{1.0f, 0.0f, 0.0f};
        CheckStatus(Q3AttributeSet_Add(colour.Get(), kQ3AttributeTypeDiffuseColor, &red));
        TQ3MarkerData data{};
        data.location = {x, y, z};
        data.xOffset = -4;
        data.yOffset = -4;
        data.bitmap = {square, 8, 8, 1, kQ3EndianBig};
        data.markerAttributeSet = colour.Get();
        Adopt(Q3Marker_New(&data));
        CheckNil(fGeometry);
    }
};
