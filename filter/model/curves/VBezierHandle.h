// VBezierHandle: ties an end point (anchor) of a Bezier piece to the tangent
// points on either side of it, so that moving the anchor carries both
// tangent points along. It points into curves' control-point arrays and owns
// nothing.
#pragma once

#include <cstdint>

#include "framework/KVector3D.h"
#include "VCurveErrors.h"

class VCNurbsCurve;

class VBezierHandle {
 public:
  VBezierHandle() = default;
  virtual ~VBezierHandle() = default;

  // 8 when anchor, inHandle or outHandle is missing; owner and mirror may be.
  int32_t Set(KVector3D* anchor, KVector3D* inHandle, KVector3D* outHandle, VCNurbsCurve* owner,
              KVector3D* mirror);
  // Moves the anchor to the point and both tangent points by the same
  // Cartesian offset, keeping every weight.
  void MoveTo(const KVector3D& point);

  VCNurbsCurve* owner = nullptr;
  KVector3D* anchor = nullptr;
  KVector3D* inHandle = nullptr;
  KVector3D* mirror = nullptr;
  KVector3D* outHandle = nullptr;
  uint32_t kind = 0;
};
