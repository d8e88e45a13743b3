// Conversions between the filter's KMatrix4x4 and the 3D system's TQ3Matrix4x4.
// Both are sixteen floats, row-major, with points as row vectors, so a
// conversion copies the elements unchanged.
#pragma once

#include <cstring>

#include "framework/KMatrix4x4.h"
#include "qd3d.h"

static_assert(sizeof(KMatrix4x4::m) == sizeof(TQ3Matrix4x4::value));

inline TQ3Matrix4x4 ToQ3Matrix(const KMatrix4x4& m) {
    TQ3Matrix4x4 out;
    std::memcpy(out.value, m.m, sizeof out.value);
    return out;
}

inline KMatrix4x4 ToKMatrix(const TQ3Matrix4x4& m) {
    KMatrix4x4 out;
    std::memcpy(out.m, m.value, sizeof out.m);
    return out;
}
