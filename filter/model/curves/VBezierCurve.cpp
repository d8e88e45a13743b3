/*
 * Sets up a one-piece curve with its end handles, and swaps in new control points and knots once
 * they have passed every check.
 */
#include "VBezierCurve.h"

#include <new>

VBezierCurve::VBezierCurve() {
  // A failed allocation leaves the handle null.
  startHandle = new (std::nothrow) VBezierHandle();
  endHandle = new (std::nothrow) VBezierHandle();
}

VBezierCurve::VBezierCurve(int32_t p) : VCNurbsCurve(p, p + 1), runMark(kRunInner) {}

VBezierCurve::~VBezierCurve() {
  delete startHandle;
  delete endHandle;
}

int32_t CheckBezierPoints(int32_t p, const VCurveCtrlPoints* points) {
  if (p < 1) return kCurveBadDegree;
  int32_t code = CheckCtrlPoints(points);
  if (code) return code;
  if (points->count != p + 1) return kCurveKnotCountMismatch;
  return kCurveOk;
}

int32_t VBezierCurve::SetBezier(int32_t p, VCurveCtrlPoints* points, int32_t closedFlag) {
  int32_t code = CheckBezierPoints(p, points);
  if (code) return code;
  int32_t error = 0;
  VKnots* k = new (std::nothrow) VKnots(error, 2 * (p + 1));
  if (!k) return kCurveNoMemory;
  if (error) {
    delete k;
    return error;
  }
  // For p = 3 the knots are 0 0 0 0 1 1 1 1.
  for (int32_t i = 0; i <= p; ++i) k->values[i] = 0.0, k->values[p + 1 + i] = 1.0;
  // Nothing can fail from here on, so a rejected call leaves the curve unchanged and points with
  // the caller.
  Clear();
  degree = p;
  ctrlPoints = points;
  knots = k;
  closed = closedFlag;
  stale = true;
  return kCurveOk;
}
