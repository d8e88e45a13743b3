// VBezierCurveList: a curve list of Bezier pieces (VBezierCurve) in which
// runs of pieces are marked by their first and last piece; JoinRuns turns
// every marked run into one NURBS curve, thinned by knot removal within
// 0.01 so that smooth joints leave no knots behind while corners keep theirs.
#pragma once

#include <cstdint>

#include "VBezierCurve.h"
#include "VNURBSCurveList.h"

class VBezierCurveList : public VNURBSCurveList {
 public:
  VBezierCurveList() = default;
  ~VBezierCurveList() override = default;

  // 11 when there is no current Bezier piece.
  int32_t MarkRunStart();
  int32_t MarkRunEnd();
  // Appends one joined curve per run to out; the first failure is returned.
  int32_t JoinRuns(VNURBSCurveList& out);
  // 9 when the start is not marked first, 10 when no last piece follows,
  // 7 when a piece of the run does not hold degree + 1 points.
  int32_t ScanRun(ListNode* start, int32_t& degree, int32_t& pointTotal, ListNode*& end,
                  int32_t& closed) const;
  // 4 when a piece's knot range is empty or does not start where the
  // previous piece's ended.
  int32_t JoinRun(VCNurbsCurve*& out, ListNode*& node);
};

// The knot-removal tolerance of a join, in single precision.
inline constexpr float kJoinTolerance = 0.01f;
