// VCRect: a rectangle centred on the frame origin as a closed degree-1 curve
// through its four corners, counter-clockwise from the (+, +) corner.
#pragma once

#include "VC2DNCurveShape.h"

class VCRect : public VC2DNCurveShape {
 public:
  VCRect() = default;
  ~VCRect() override = default;

  int32_t BuildCurve() override;

  // Stores the size without rebuilding; a held curve stays.
  int32_t SetSize(double w, double h);
  // Square of side s, built at once.
  int32_t SetSize(double s);
  int32_t Define(double w, double h);
  void ComputeCorners(tuple_3d* out) const;

  double width = 1.0;
  double height = 1.0;
};
