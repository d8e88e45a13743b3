/*
 * Owns the arrays of one saved path and judges whether they describe a curve. Set replaces both
 * arrays in one go, Get lends them out, and FreeArrays releases them, also on destruction.
 * BuildProblem only reads the record; its checks run from counts to values to a trial curve, each
 * relying on the ones before it.
 */
#include "model/pathedit/VCustomPathData.h"

#include <cmath>
#include <new>

#include "model/curves/VCNurbsCurve.h"

VCustomPathData::VCustomPathData() { Reset(); }

VCustomPathData::~VCustomPathData() { FreeArrays(); }

void VCustomPathData::Reset() {
  pointCount = 0;
  points = nullptr;
  knotCount = 0;
  knots = nullptr;
  editKind = 0;
}

bool VCustomPathData::Set(int32_t newPointCount, const KVector3D* newPoints, int32_t newKnotCount,
                          const double* newKnots, bool newClosed, const KVector3D& tangent,
                          const KVector3D& normal) {
  if (newPointCount <= 1 || newPoints == nullptr) return false;
  if (newKnotCount >= 1 && newKnots == nullptr) return false;
  // Both copies are made before FreeArrays runs, so a failed allocation leaves the old record
  // whole, and the caller may even pass arrays borrowed through Get.
  KVector3D* pointCopy = new (std::nothrow) KVector3D[newPointCount];
  if (pointCopy == nullptr) return false;
  double* knotCopy = nullptr;
  if (newKnotCount >= 1) {
    knotCopy = new (std::nothrow) double[newKnotCount];
    if (knotCopy == nullptr) {
      delete[] pointCopy;
      return false;
    }
    for (int32_t i = 0; i < newKnotCount; ++i) knotCopy[i] = newKnots[i];
  }
  for (int32_t i = 0; i < newPointCount; ++i) pointCopy[i] = newPoints[i];
  FreeArrays();
  pointCount = newPointCount;
  points = pointCopy;
  knotCount = knotCopy != nullptr ? newKnotCount : 0;
  knots = knotCopy;
  closed = newClosed;
  startTangent = tangent;
  startNormal = normal;
  return true;
}

// The pointers stay valid only until the next successful Set, FreeArrays or the record's
// destruction.
void VCustomPathData::Get(int32_t& outPointCount, KVector3D*& outPoints, int32_t& outKnotCount,
                          double*& outKnots, bool& outClosed, KVector3D& tangent,
                          KVector3D& normal) const {
  outPointCount = pointCount;
  outPoints = points;
  outKnotCount = knotCount;
  outKnots = knots;
  outClosed = closed;
  tangent = startTangent;
  normal = startNormal;
}

void VCustomPathData::FreeArrays() {
  delete[] points;
  points = nullptr;
  delete[] knots;
  knots = nullptr;
  pointCount = 0;
  knotCount = 0;
}

const char* VCustomPathData::BuildProblem() const {
  // A curve has points + degree + 1 knots, so 4 points with 8 knots give degree 3. The 64-bit type
  // keeps the subtraction from overflowing on extreme counts.
  const int64_t degree = int64_t{knotCount} - pointCount - 1;
  if (pointCount < 2 || points == nullptr) return "it has fewer than two control points";
  if (knots == nullptr || degree < 1) return "its knot count leaves no curve degree";
  if (editKind == 1 && degree != 3) return "a path edited as Bezier segments must be cubic";
  for (int32_t i = 0; i < pointCount; ++i) {
    const KVector3D& v = points[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.w))
      return "a control point is not a finite number";
    if (!(v.w > 0.0f)) return "a control point's weight is not positive";
  }
  for (int32_t i = 0; i < knotCount; ++i)
    if (!std::isfinite(knots[i])) return "a knot is not a finite number";
  for (int32_t i = 1; i < knotCount; ++i)
    if (knots[i] < knots[i - 1]) return "its knots decrease";
  // The curve runs from knot `degree` to knot `pointCount`.
  if (!(knots[pointCount] > knots[degree])) return "its knots span no length";
  // The trial curve is local and dropped on return; it leaves the check for repeated knots to
  // VCNurbsCurve.
  VCNurbsCurve curve;
  if (curve.Set(static_cast<int32_t>(degree), pointCount, points, knotCount, knots,
                closed ? 1 : 0) != kCurveOk)
    return "a knot repeats more often than the curve's degree allows";
  return nullptr;
}
