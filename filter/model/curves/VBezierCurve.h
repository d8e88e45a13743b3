// VBezierCurve: a VCNurbsCurve that is a single Bezier piece (knots p+1
// zeros, p+1 ones), with handles at its two ends and a mark saying what role
// it plays in a run of pieces that a curve list joins into one curve.
#pragma once

#include <cstdint>

#include "VBezierHandle.h"
#include "VCNurbsCurve.h"

// runMark values.
enum VBezierRunMark : int32_t {
  kRunFirst = 0,
  kRunInner = 1,
  kRunLast = 2,
  kRunUnmarked = 3,
};

class VBezierCurve : public VCNurbsCurve {
 public:
  // Two new handles, runMark 3.
  VBezierCurve();
  // p+1 default points, no handles, runMark 1.
  explicit VBezierCurve(int32_t p);
  ~VBezierCurve() override;

  // Takes ownership of points on success: 2 degree below 1, the control
  // point checks, 7 when the set does not hold p+1 points.
  int32_t SetBezier(int32_t p, VCurveCtrlPoints* points, int32_t closedFlag);

  VBezierHandle* startHandle = nullptr;
  VBezierHandle* endHandle = nullptr;
  int32_t runMark = kRunUnmarked;
};

int32_t CheckBezierPoints(int32_t p, const VCurveCtrlPoints* points);
