/*
 * Marks where runs of Bezier pieces begin and end, and joins each marked run into one curve.
 * JoinRuns walks the list and calls JoinRun at every first mark; ScanRun checks the run and counts
 * its points before anything is allocated. JoinRun then moves the walk on to the run's last piece.
 */
#include "VBezierCurveList.h"

#include <cmath>
#include <memory>
#include <new>

namespace {

// Gives null for a missing node, a missing curve and a curve of another type alike, so callers
// need one test.
VBezierCurve* AsBezier(VNURBSCurveList::ListNode* node) {
  return node ? dynamic_cast<VBezierCurve*>(node->curve) : nullptr;
}

}  // namespace

int32_t VBezierCurveList::MarkRunStart() {
  VBezierCurve* piece = AsBezier(current);
  if (!piece) return kCurveNotProvided;
  piece->runMark = kRunFirst;
  return kCurveOk;
}

int32_t VBezierCurveList::MarkRunEnd() {
  VBezierCurve* piece = AsBezier(current);
  if (!piece) return kCurveNotProvided;
  piece->runMark = kRunLast;
  return kCurveOk;
}

int32_t VBezierCurveList::ScanRun(ListNode* start, int32_t& degree, int32_t& pointTotal,
                                  ListNode*& end, int32_t& closed) const {
  VBezierCurve* first = AsBezier(start);
  if (!first || first->runMark != kRunFirst) return kCurveRunStartUnmarked;
  degree = first->degree;
  closed = first->closed;
  int32_t total = 0;
  for (ListNode* n = start; n; n = n->next) {
    // Every piece brings p+1 knots to the joined curve, so one with another
    // number of points would not fit the run's knot vector.
    if (!n->curve || n->curve->GetControlPointCount() != degree + 1)
      return kCurveKnotCountMismatch;
    total += n->curve->GetControlPointCount();
    // A piece holds one mark, so the first piece cannot also be the last and a run has at least
    // two pieces.
    VBezierCurve* piece = AsBezier(n);
    if (piece && piece->runMark == kRunLast) {
      pointTotal = total;
      end = n;
      return kCurveOk;
    }
  }
  return kCurveRunEndMissing;
}

int32_t VBezierCurveList::JoinRun(VCNurbsCurve*& out, ListNode*& node) {
  int32_t p = 0, n = 0, closedFlag = 0;
  ListNode* end = nullptr;
  int32_t code = ScanRun(node, p, n, end, closedFlag);
  if (code) return code;
  std::unique_ptr<KVector3D[]> points(new (std::nothrow) KVector3D[n]);
  // Two cubic pieces on [0, 1] and [1, 2] give n = 8 and 12 knots: four each of 0, 1 and 2.
  std::unique_ptr<double[]> U(new (std::nothrow) double[n + p + 1]);
  if (!points || !U) return kCurveNoMemory;
  int32_t k = 0, at = 0;
  double lastEnd = 0.0;
  for (ListNode* x = node;; x = x->next) {
    double a, b;
    x->curve->GetKnotRange(a, b);
    // Each piece must start where the previous one ended and have a range
    // of its own; otherwise the joined knots would be empty or reversed.
    if (!(b - a > kKnotTolerance) || (x != node && std::fabs(a - lastEnd) > kKnotTolerance))
      return kCurveBadParameter;
    for (int32_t i = 0; i <= p; ++i) U[k++] = a;
    lastEnd = b;
    x->curve->CopyControlPoints(points.get() + at);
    at += x->curve->GetControlPointCount();
    if (x == end) break;
  }
  for (int32_t i = 0; i <= p; ++i) U[k++] = lastEnd;
  std::unique_ptr<VCNurbsCurve> joined(new (std::nothrow) VCNurbsCurve());
  if (!joined) return kCurveNoMemory;
  code = joined->Set(p, n, points.get(), n + p + 1, U.get(), closedFlag);
  // The joined curve stays in its unique_ptr until this succeeds, so a failure leaves out and node
  // untouched.
  if (!code) code = joined->RemoveKnots(kJoinTolerance);
  if (code) return code;
  out = joined.release();
  // The loop in JoinRuns steps on from here, to the piece after the run.
  node = end;
  return kCurveOk;
}

int32_t VBezierCurveList::JoinRuns(VNURBSCurveList& out) {
  for (ListNode* node = head; node; node = node->next) {
    VBezierCurve* piece = AsBezier(node);
    if (!piece || piece->runMark != kRunFirst) continue;
    VCNurbsCurve* joined = nullptr;
    int32_t code = JoinRun(joined, node);
    // Curves joined from earlier runs stay in out.
    if (code) return code;
    if (!out.Insert(out.tail, joined)) {
      delete joined;
      return kCurveNoMemory;
    }
  }
  return kCurveOk;
}
