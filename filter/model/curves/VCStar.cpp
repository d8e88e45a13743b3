/*
 * Builds a star by computing an outer and an inner ring of vertices and interleaving them into one
 * outline; Define checks its values before storing them and builds at once, while SetInnerRadii
 * stores changed radii and calls ReleaseCurve without rebuilding.
 */
#include "VCStar.h"

#include <cmath>
#include <memory>
#include <new>

int32_t VCStar::Define(int32_t n, double rx, double ry, double irx, double iry) {
  if (n < 3) return kCurveTooFewSides;
  if (rx <= kShapeMinSize || ry <= kShapeMinSize || irx <= kShapeMinSize || iry <= kShapeMinSize)
    return kCurveSizeTooSmall;
  sides = n;
  radiusX = rx;
  radiusY = ry;
  innerRadiusX = irx;
  innerRadiusY = iry;
  return BuildCurve();
}

int32_t VCStar::SetInnerRadii(double rx, double ry) {
  if (rx <= kShapeMinSize || ry <= kShapeMinSize) return kCurveSizeTooSmall;
  if (std::fabs(rx - innerRadiusX) > 1e-12) innerRadiusX = rx, ReleaseCurve();
  if (std::fabs(ry - innerRadiusY) > 1e-12) innerRadiusY = ry, ReleaseCurve();
  return kCurveOk;
}

int32_t VCStar::BuildCurve() {
  if (sides < 3) return kCurveTooFewSides;
  std::unique_ptr<tuple_3d[]> outer(new (std::nothrow) tuple_3d[sides]);
  std::unique_ptr<tuple_3d[]> inner(new (std::nothrow) tuple_3d[sides]);
  std::unique_ptr<tuple_3d[]> K(new (std::nothrow) tuple_3d[2 * sides]);
  if (!outer || !inner || !K) return kCurveNoMemory;
  ComputeVertices(outer.get(), radiusX, radiusY, startAngle);
  // Half of the 2 pi / sides step between corners: for five sides, 36 degrees against 72.
  const float innerStart = static_cast<float>(startAngle) + kShapePi / sides;
  ComputeVertices(inner.get(), innerRadiusX, innerRadiusY, innerStart);
  // Even slots take outer corners and odd slots inner ones, so the outline alternates between the
  // rings.
  for (int32_t i = 0; i < sides; ++i) K[2 * i] = outer[i], K[2 * i + 1] = inner[i];
  return BuildOutline(K.get(), 2 * sides);
}
