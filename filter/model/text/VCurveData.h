// VCurveData: where and how the text sits on its path: the path (not owned),
// the position in percent, the spacing, the scales, the depth setting, the
// three rotations in degrees, the offsets, the slant and the orientation.
#pragma once

#include <cstdint>

class VCurve;

// Which local axis of a character follows the path's tangent.
inline constexpr std::int32_t kPlaneAlongZ = 0;
inline constexpr std::int32_t kPlaneAlongY = 1;
inline constexpr std::int32_t kPlaneAlongX = 2;

class VCurveData {
 public:
  explicit VCurveData(VCurve* curve) : path(curve) {}
  virtual ~VCurveData() = default;

  VCurve* path;
  float position = 50.0f; // 0 to 100
  float spacing = 0.0f;   // between characters, in path units, not scaled
  float widthScale = 2.0f;
  float heightScale = 2.0f;
  float depth = 2.0f;     // solid depth = depth / 5, hollow half-thickness = depth / 10
  float rotation1 = 0.0f; // about the tangent (fixed: about X)
  float rotation2 = 0.0f; // about the second axis (fixed: about Y)
  float rotation3 = 0.0f; // about the third axis (fixed: about Z)
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  float slant = 0.0f; // x' = x + slant y
  bool fixedOrientation = false;
  std::int32_t orientationPlane = kPlaneAlongX;
};
