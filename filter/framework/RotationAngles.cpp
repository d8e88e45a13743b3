#include "framework/RotationAngles.h"

#include <cmath>

namespace {

constexpr float kQuarterTurnCosine = 1e-5f;

float NumberOrZero(float angle) {
    return std::isnan(angle) ? 0.0f : angle;
}

// Cosines and sines pushed just past 1 by rounding are taken as 1: an arc
// cosine then gives 0, as the no-number rule would, and the arc sine of a
// quarter turn stays a quarter turn instead of collapsing to 0.
double Unit(double value) {
    return value > 1.0 ? 1.0 : value < -1.0 ? -1.0 : value;
}

} // namespace

RotationAngles RotationAnglesOf(const KMatrix4x4& m) {
    RotationAngles a;
    a.y = static_cast<float>(std::asin(Unit(-double{m.m[0][2]})));
    const float c = static_cast<float>(std::cos(double{a.y}));
    if (std::fabs(c) > kQuarterTurnCosine) {
        a.z = static_cast<float>(std::acos(Unit(double{m.m[0][0]} / c)));
        if (double{m.m[0][1]} * std::sin(double{a.z}) * c < 0.0) a.z = -a.z;
        a.x = static_cast<float>(std::acos(Unit(double{m.m[2][2]} / c)));
        if (double{m.m[1][2]} * std::sin(double{a.x}) * c < 0.0) a.x = -a.x;
    } else {
        a.z = 0.0f;
        a.x = static_cast<float>(std::acos(Unit(double{m.m[1][1]})));
        if (double{m.m[2][1]} * std::sin(double{a.x}) > 0.0) a.x = -a.x;
    }
    a.x = NumberOrZero(a.x);
    a.y = NumberOrZero(a.y);
    a.z = NumberOrZero(a.z);
    return a;
}
