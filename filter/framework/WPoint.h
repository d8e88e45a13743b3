// WPoint: a window point in 32 bits, the signed 16-bit vertical coordinate v
// first, then the horizontal one h. As a 3D system window point, x = h, y = v.
#pragma once

#include <cstdint>

struct WPoint {
    std::int16_t v = 0;
    std::int16_t h = 0;
};

static_assert(sizeof(WPoint) == 4);
