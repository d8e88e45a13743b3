/*
 * Takes the Y angle first, because its cosine decides how X and Z can be read.
 */
#include "framework/RotationAngles.h"

#include <cmath>

namespace {

constexpr double kQuarterTurnCosine = 1e-5;

float NumberOrZero(double angle) {
    return std::isnan(angle) ? 0.0f : static_cast<float>(angle);
}

} // namespace

RotationAngles RotationAnglesOf(const KMatrix4x4& m) {
    const auto at = [&m](int r, int c) { return double{m.m[r][c]}; };
    const double c = std::hypot(at(0, 0), at(0, 1));
    RotationAngles a;
    // c is a length and so not negative, which keeps this angle within a quarter turn either way.
    a.y = NumberOrZero(std::atan2(-at(0, 2), c));
    if (c > kQuarterTurnCosine) {
        a.z = NumberOrZero(std::atan2(at(0, 1), at(0, 0)));
        a.x = NumberOrZero(std::atan2(at(1, 2), at(2, 2)));
    } else {
        a.z = 0.0f;
        a.x = NumberOrZero(std::atan2(-at(2, 1), at(1, 1)));
    }
    return a;
}
