// VCNgon: a regular polygon (on an ellipse of radii radiusX, radiusY) as a
// closed degree-1 NURBS curve whose control points are its corners, starting
// at startAngle (radians) and running counter-clockwise in the shape frame.
// Angles use pi as the single-precision 3.1415927, as the corners users see
// were always placed with it.
#pragma once

#include "VC2DNCurveShape.h"

inline constexpr float kShapePi = 3.1415927f;

class VCNgon : public VC2DNCurveShape {
 public:
  VCNgon() = default;
  ~VCNgon() override = default;

  int32_t BuildCurve() override;

  int32_t SetSides(int32_t n);
  int32_t SetRadii(double rx, double ry);
  int32_t SetRadius(double r) { return SetRadii(r, r); }
  void SetStartAngle(double radians);
  int32_t Define(int32_t sides, double rx, double ry);
  int32_t Define(int32_t sides, double r) { return Define(sides, r, r); }
  // sides corners on the ellipse of radii rx, ry from the angle a0.
  void ComputeVertices(tuple_3d* out, double rx, double ry, double a0) const;
  void ComputeCorners(tuple_3d* out, double a, double b) const;

  int32_t sides = 4;
  double radiusX = 1.0;
  double radiusY = 1.0;
  double startAngle = 0.0;
};

// Radii and sizes must exceed this.
inline constexpr double kShapeMinSize = 0.0001;
