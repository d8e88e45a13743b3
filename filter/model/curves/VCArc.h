// VCArc: an ellipse, or an arc of one between two angles (degrees), as a
// rational quadratic NURBS curve of one to four segments of at most 90
// degrees each. Each segment's middle control point is where the tangents at
// its two ends meet, weighted by the cosine of half the segment angle.
#pragma once

#include "VC2DNCurveShape.h"

class VCArc : public VC2DNCurveShape {
 public:
  VCArc() = default;
  ~VCArc() override = default;

  int32_t BuildCurve() override;
  // One rational cubic piece (4 points) per segment: the quadratic segment
  // raised by one degree.
  int32_t BuildPieces() override;

  // 16 for a radius below zero; 19 for a zero axis (nothing changes).
  int32_t Define(double rx, double ry, double start, double end, const tuple_3d& origin,
                 const tuple_3d& xAxis, const tuple_3d& yAxis);
  int32_t Define(double r, double start, double end, const tuple_3d& origin,
                 const tuple_3d& xAxis, const tuple_3d& yAxis) {
    return Define(r, r, start, end, origin, xAxis, yAxis);
  }
  int32_t SetRadii(double rx, double ry);
  int32_t SetRadius(double r) { return SetRadii(r, r); }
  void SetStartAngle(double degrees);
  void SetEndAngle(double degrees);
  // 0 < sweep <= 360 and the segment count 1 .. 4.
  void GetSweep(double& sweep, int32_t& segments) const;
  void BuildArcPoints(KVector3D* P, double sweep, int32_t segments) const;

  double radiusX = 1.0;
  double radiusY = 1.0;
  double startAngle = 0.0;
  double endAngle = 360.0;
};

// 2n + 4 clamped knots with a double knot between segments.
void FillArcKnots(double* U, int32_t segments);
