// VC2DNCurveShape: base of the planar shapes (polygon, star, rectangle,
// ellipse arc). A shape is a placement frame (origin and two unit axes in 3D)
// plus a few size parameters; it builds one NURBS curve from them on demand
// and hands that curve over to the caller, forgetting it.
//
// Every change of a parameter or of the axes releases a held curve so the
// next TakeCurve rebuilds it; moving the origin moves a held curve instead.
#pragma once

#include <cstdint>

#include "framework/KVector3D.h"
#include "VCNurbsCurve.h"

class VC2DNCurveShape {
 public:
  VC2DNCurveShape();
  virtual ~VC2DNCurveShape();

  VC2DNCurveShape(const VC2DNCurveShape&) = delete;
  VC2DNCurveShape& operator=(const VC2DNCurveShape&) = delete;

  virtual int32_t BuildCurve() = 0;
  // 11: the shape has no Bezier pieces of its own.
  virtual int32_t BuildPieces();

  // 19 (nothing changes) for a zero axis or parallel axes.
  int32_t SetFrame(const tuple_3d& origin, const tuple_3d& xAxis, const tuple_3d& yAxis);
  int32_t SetXAxis(const tuple_3d& axis);
  int32_t SetYAxis(const tuple_3d& axis);
  void SetOrigin(const tuple_3d& origin);
  void ReleaseCurve();
  // The built curve (the caller owns it) or null when it cannot be built.
  VCNurbsCurve* TakeCurve();
  int32_t TakePieces(int32_t& count, int32_t& pointsPerPiece, KVector3D**& table);

  tuple_3d origin{0, 0, 0, 1};
  tuple_3d xAxis{1, 0, 0, 1};
  tuple_3d yAxis{0, 1, 0, 1};
  VCNurbsCurve* curve = nullptr;
  int32_t pieceCount = 0;
  int32_t pieceOrder = 0;
  KVector3D** pieces = nullptr;

 protected:
  // Makes the closed degree-1 outline through the corners and holds it.
  int32_t BuildOutline(const tuple_3d* corners, int32_t c);
  // origin + a xAxis + b yAxis.
  tuple_3d FramePoint(double a, double b) const;
};

// 0, or 19 when either direction is zero or the two are parallel.
int32_t CheckAxes(const tuple_3d& a, const tuple_3d& b);
