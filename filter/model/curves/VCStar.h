// VCStar: a star whose outer corners are those of the VCNgon with the same
// sides and radii and whose inner corners lie half a step further round on
// the inner ellipse; a closed degree-1 curve of 2 x sides corners.
#pragma once

#include "VCNgon.h"

class VCStar : public VCNgon {
 public:
  VCStar() = default;
  ~VCStar() override = default;

  int32_t BuildCurve() override;

  int32_t Define(int32_t sides, double rx, double ry, double innerRx, double innerRy);
  int32_t Define(int32_t sides, double r, double innerR) {
    return Define(sides, r, r, innerR, innerR);
  }
  int32_t SetInnerRadii(double rx, double ry);
  int32_t SetInnerRadius(double r) { return SetInnerRadii(r, r); }
  int32_t SetOuterRadii(double rx, double ry) { return SetRadii(rx, ry); }
  int32_t GetSides() const { return sides; }
  double GetRadius() const { return radiusX; }

  // Half the default outer radius until a define or setter gives them.
  double innerRadiusX = 0.5;
  double innerRadiusY = 0.5;
};
