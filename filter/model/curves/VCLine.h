// VCLine: an unbounded line, or the segment point + s direction with s in
// [0, 1], and IntersectLines, the meeting point of two of them (the midpoint
// of their closest points when they miss each other).
#pragma once

#include <cstdint>

#include "framework/KVector3D.h"
#include "VCurveErrors.h"

class VCLine {
 public:
  VCLine() = default;
  VCLine(const tuple_3d& point, const KVector3D& direction, bool segment);
  VCLine(const tuple_3d& point, float dx, float dy, float dz, float dw, bool segment);
  virtual ~VCLine() = default;

  void Set(const tuple_3d& point, const KVector3D& direction, bool segment);

  tuple_3d point{0, 0, 0, 1};
  KVector3D direction{0, 0, 0, 1};
  bool segment = false;
};

// found = false (code 0, outputs unchanged) for parallel lines, a zero
// direction, or closest points outside a segment; 15 when a quotient would
// overflow. s and t are in units of each line's own direction vector.
int32_t IntersectLines(const VCLine& l1, const VCLine& l2, tuple_3d& point, double& s, double& t,
                       bool& found);

// out = a U + b V on x, y, z.
void CombineVectors(double a, const tuple_3d& U, double b, const tuple_3d& V, tuple_3d& out);
// out = s in on x, y, z.
void ScaleVector(double s, const tuple_3d& in, tuple_3d& out);
