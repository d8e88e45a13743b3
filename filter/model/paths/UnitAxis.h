// Whether a vector can serve as an axis of a path's frame: finite and of
// about unit length (a normalised zero vector is NaN, a blend of two
// opposite axes next to nothing).
#pragma once

#include <cmath>

#include "framework/KVector3D.h"

inline bool IsUnitAxis(const vector_3d& v) {
  const float length = v.Length();
  return std::isfinite(length) && std::fabs(length - 1.0f) < 0.1f;
}

inline bool IsFinitePoint(const vector_3d& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
