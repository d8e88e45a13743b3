// VCPickedPointTarget: how the scene picker tells a curve model which of its
// control points was hit. When the object chosen behind a hit is such a
// target, the picker hands it the pick id of the nearest hit (the control
// point's handle).
#pragma once

#include <cstdint>

class VCPickedPointTarget {
public:
    virtual void SetPickedPointId(std::uint32_t pickId) = 0;

protected:
    ~VCPickedPointTarget() = default;
};
