/*
 * Keeps the placement frame of a planar shape and the curve built in it. Derived shapes supply
 * BuildCurve, and TakeCurve runs it when no curve is held and passes the result to the caller.
 * Axis changes are checked first and then drop what was built, while a new origin shifts the held
 * curve. BuildOutline and FramePoint are the helpers for shapes that compute corners in the frame.
 */
#include "VC2DNCurveShape.h"

#include <cmath>
#include <memory>
#include <new>

namespace {

double Length3(const tuple_3d& v) {
  return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
}

// Divides without testing for zero, so callers run CheckAxes first.
tuple_3d Unit(const tuple_3d& v) {
  const float len = static_cast<float>(Length3(v));
  return tuple_3d(v.x / len, v.y / len, v.z / len, 1.0f);
}

}  // namespace

// Two directions are parallel when their cross product vanishes against
// their lengths. Comparing component ratios instead would call axes such
// as (0, 0, 1) and (0, 1, 0) parallel, because the shared zero x component
// leaves one ratio undefined.
int32_t CheckAxes(const tuple_3d& a, const tuple_3d& b) {
  const double la = Length3(a), lb = Length3(b);
  if (!(la >= 1e-12) || !(lb >= 1e-12)) return kCurveBadAxes;
  const double cx = double(a.y) * b.z - double(a.z) * b.y;
  const double cy = double(a.z) * b.x - double(a.x) * b.z;
  const double cz = double(a.x) * b.y - double(a.y) * b.x;
  const double cross = std::sqrt(cx * cx + cy * cy + cz * cz);
  // The cross product's length is la * lb times the sine of the angle, so scaling the limit by
  // both lengths makes the test depend on the angle alone.
  if (!(cross >= 1e-12 * la * lb)) return kCurveBadAxes;
  return kCurveOk;
}

VC2DNCurveShape::VC2DNCurveShape() = default;

VC2DNCurveShape::~VC2DNCurveShape() { ReleaseCurve(); }

int32_t VC2DNCurveShape::BuildPieces() { return kCurveNotProvided; }

int32_t VC2DNCurveShape::SetFrame(const tuple_3d& o, const tuple_3d& x, const tuple_3d& y) {
  int32_t code = CheckAxes(x, y);
  if (code) return code;
  origin = o;
  xAxis = Unit(x);
  yAxis = Unit(y);
  ReleaseCurve();
  return kCurveOk;
}

int32_t VC2DNCurveShape::SetXAxis(const tuple_3d& axis) {
  // The new axis is tested against the y axis still in place. Swapping the default axes one call
  // at a time therefore fails at the first call; SetFrame replaces both together.
  int32_t code = CheckAxes(axis, yAxis);
  if (code) return code;
  xAxis = Unit(axis);
  ReleaseCurve();
  return kCurveOk;
}

int32_t VC2DNCurveShape::SetYAxis(const tuple_3d& axis) {
  int32_t code = CheckAxes(xAxis, axis);
  if (code) return code;
  yAxis = Unit(axis);
  ReleaseCurve();
  return kCurveOk;
}

void VC2DNCurveShape::SetOrigin(const tuple_3d& o) {
  // The shift is measured from the old origin, so it must come before the assignment.
  if (curve) curve->Translate(vector_3d(o.x - origin.x, o.y - origin.y, o.z - origin.z, 1.0f));
  origin = o;
}

void VC2DNCurveShape::ReleaseCurve() {
  delete curve;
  curve = nullptr;
  FreeKVectorTable(pieces);
  pieces = nullptr;
  pieceCount = 0;
  pieceOrder = 0;
}

VCNurbsCurve* VC2DNCurveShape::TakeCurve() {
  // A non-zero code means the build failed, and the caller then gets null.
  if (!curve && BuildCurve()) ReleaseCurve();
  VCNurbsCurve* taken = curve;
  curve = nullptr;
  return taken;
}

int32_t VC2DNCurveShape::TakePieces(int32_t& count, int32_t& pointsPerPiece, KVector3D**& table) {
  int32_t code = kCurveOk;
  if (!pieces) code = BuildPieces();
  // Read after BuildPieces, which may have just set these fields.
  count = pieceCount;
  pointsPerPiece = pieceOrder;
  table = pieces;
  pieces = nullptr;
  pieceCount = 0;
  return code;
}

tuple_3d VC2DNCurveShape::FramePoint(double a, double b) const {
  return tuple_3d(origin.x + a * xAxis.x + b * yAxis.x, origin.y + a * xAxis.y + b * yAxis.y,
                  origin.z + a * xAxis.z + b * yAxis.z, 1.0f);
}

int32_t VC2DNCurveShape::BuildOutline(const tuple_3d* K, int32_t c) {
  if (c < 1 || !K) return kCurveBadCount;
  std::unique_ptr<KVector3D[]> P(new (std::nothrow) KVector3D[c + 1]);
  std::unique_ptr<double[]> U(new (std::nothrow) double[c + 3]);
  VCNurbsCurve* built = new (std::nothrow) VCNurbsCurve();
  if (!P || !U || !built) {
    delete built;
    return kCurveNoMemory;
  }
  for (int32_t i = 0; i < c; ++i) P[i].Set(K[i].x, K[i].y, K[i].z, 1.0f);
  P[c] = P[0];
  U[0] = U[1] = 0.0;
  double u = 0.0;
  // For c = 4 there are five points and the knots 0 0 0.25 0.5 0.75 1 1, an equal share of the
  // range for each side.
  for (int32_t i = 1; i <= c - 1; ++i) U[1 + i] = (u += 1.0 / c);
  U[c + 1] = U[c + 2] = 1.0;
  int32_t code = built->Set(1, c + 1, P.get(), c + 3, U.get(), 1);
  if (code) {
    delete built;
    return code;
  }
  // The old curve goes only once the new one has been accepted.
  delete curve;
  curve = built;
  return kCurveOk;
}
