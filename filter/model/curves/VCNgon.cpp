/*
 * Places the corners of a polygon on an ellipse and hands them to BuildOutline. The setters only
 * release the built curve, and only when a value really changes, while Define stores the sizes and
 * builds at once.
 */
#include "VCNgon.h"

#include <cmath>
#include <memory>
#include <new>

int32_t VCNgon::SetSides(int32_t n) {
  if (n < 3) return kCurveTooFewSides;
  if (n != sides) {
    sides = n;
    ReleaseCurve();
  }
  return kCurveOk;
}

int32_t VCNgon::SetRadii(double rx, double ry) {
  // Both radii are checked before either is stored, so a refused call changes nothing.
  if (rx <= kShapeMinSize || ry <= kShapeMinSize) return kCurveSizeTooSmall;
  if (std::fabs(rx - radiusX) > 1e-12) radiusX = rx, ReleaseCurve();
  if (std::fabs(ry - radiusY) > 1e-12) radiusY = ry, ReleaseCurve();
  return kCurveOk;
}

void VCNgon::SetStartAngle(double a) {
  if (std::fabs(a - startAngle) > 1e-12) startAngle = a, ReleaseCurve();
}

int32_t VCNgon::Define(int32_t n, double rx, double ry) {
  if (n < 3) return kCurveTooFewSides;
  if (rx <= kShapeMinSize || ry <= kShapeMinSize) return kCurveSizeTooSmall;
  sides = n;
  radiusX = rx;
  radiusY = ry;
  return BuildCurve();
}

// out needs room for sides points. The angle advances by two steps of pi / sides: four sides from
// a0 = 0 give 0, 90, 180 and 270 degrees.
void VCNgon::ComputeVertices(tuple_3d* out, double rx, double ry, double a0) const {
  const float step = kShapePi / sides;
  float a = static_cast<float>(a0);
  for (int32_t i = 0; i < sides; ++i) {
    out[i] = FramePoint(rx * std::cos(a), ry * std::sin(a));
    a = a + (step + step);
  }
}

void VCNgon::ComputeCorners(tuple_3d* out, double a, double b) const {
  out[0] = FramePoint(a, b);
  out[1] = FramePoint(-a, b);
  out[2] = FramePoint(-a, -b);
  out[3] = FramePoint(a, -b);
}

int32_t VCNgon::BuildCurve() {
  if (sides < 3) return kCurveTooFewSides;
  std::unique_ptr<tuple_3d[]> K(new (std::nothrow) tuple_3d[sides]);
  if (!K) return kCurveNoMemory;
  ComputeVertices(K.get(), radiusX, radiusY, startAngle);
  return BuildOutline(K.get(), sides);
}
