/*
 * Builds an ellipse arc as a quadratic rational curve of one to four segments, with angles in
 * degrees. BuildCurve takes the sweep and segment count from GetSweep, sizes its arrays by them,
 * fills points and knots and keeps the curve if Set accepts it. BuildPieces starts from that
 * curve, building it if needed, and turns each segment into a cubic Bezier piece. The setters only
 * drop the held curve, whereas Define rebuilds it at once.
 */
#include "VCArc.h"

#include <cmath>
#include <memory>
#include <new>

#include "BezierRoutines.h"
#include "VCLine.h"
#include "VCNgon.h"

namespace {

// A radius of zero, or rounding noise such as -1e-13, is still accepted.
constexpr double kRadiusFloor = -1e-12;

}  // namespace

int32_t VCArc::Define(double rx, double ry, double start, double end, const tuple_3d& o,
                      const tuple_3d& x, const tuple_3d& y) {
  if (rx <= kRadiusFloor || ry <= kRadiusFloor) return kCurveNegativeRadius;
  vector_3d vx(x.x, x.y, x.z, 1.0f), vy(y.x, y.y, y.z, 1.0f);
  // A zero axis cannot be scaled to unit length.
  if (!(vx.Length() > 0.0f) || !(vy.Length() > 0.0f)) return kCurveBadAxes;
  radiusX = rx;
  radiusY = ry;
  startAngle = start;
  endAngle = end;
  origin = o;
  xAxis = vx.Divided(vx.Length());
  yAxis = vy.Divided(vy.Length());
  return BuildCurve();
}

int32_t VCArc::SetRadii(double rx, double ry) {
  if (rx <= kRadiusFloor || ry <= kRadiusFloor) return kCurveNegativeRadius;
  // Differences up to 1e-12 count as no change, so setting the same radius again keeps the held
  // curve.
  if (std::fabs(rx - radiusX) > 1e-12) radiusX = rx, ReleaseCurve();
  if (std::fabs(ry - radiusY) > 1e-12) radiusY = ry, ReleaseCurve();
  return kCurveOk;
}

void VCArc::SetStartAngle(double d) {
  if (std::fabs(d - startAngle) > 1e-12) startAngle = d, ReleaseCurve();
}

void VCArc::SetEndAngle(double d) {
  if (std::fabs(d - endAngle) > 1e-12) endAngle = d, ReleaseCurve();
}

void VCArc::GetSweep(double& sweep, int32_t& segments) const {
  double e = endAngle;
  if (e <= startAngle) e = startAngle + 360.0;
  if (e - startAngle > 360.0) e = startAngle + 360.0;
  sweep = e - startAngle;
  // No segment covers more than 90 degrees, which keeps the middle weight at about 0.707 or above.
  // A sweep of 200 gives three segments.
  segments = sweep <= 90.0 ? 1 : sweep <= 180.0 ? 2 : sweep <= 270.0 ? 3 : 4;
}

// Each inner knot appears twice, so every segment is a Bezier piece of its own, as BuildPieces
// relies on. For n = 2 the knots are 0 0 0 0.5 0.5 1 1 1.
void FillArcKnots(double* U, int32_t n) {
  U[0] = U[1] = U[2] = 0.0;
  for (int32_t k = 1; k < n; ++k) U[1 + 2 * k] = U[2 + 2 * k] = static_cast<double>(k) / n;
  U[2 * n + 1] = U[2 * n + 2] = U[2 * n + 3] = 1.0;
}

void VCArc::BuildArcPoints(KVector3D* P, double sweep, int32_t n) const {
  const double pi = kShapePi;
  const double d = sweep / n;
  // The cosine of half the segment angle: d = 90 gives cos 45 degrees, about 0.7071.
  const double w1 = std::cos(pi * d / 360.0);
  auto at = [&](double theta, tuple_3d& point, KVector3D& tangent) {
    const double c = std::cos(theta), s = std::sin(theta);
    point = FramePoint(radiusX * c, radiusY * s);
    tangent.Set(-radiusX * s * xAxis.x + radiusY * c * yAxis.x,
                -radiusX * s * xAxis.y + radiusY * c * yAxis.y,
                -radiusX * s * xAxis.z + radiusY * c * yAxis.z, 1.0f);
  };
  double theta = startAngle * pi / 180.0;
  tuple_3d P0, P2;
  KVector3D T0, T2;
  at(theta, P0, T0);
  P[0].Set(P0.x, P0.y, P0.z, 1.0f);
  for (int32_t i = 1; i <= n; ++i) {
    theta += d * pi / 180.0;
    at(theta, P2, T2);
    tuple_3d M;
    double s = 0, t = 0;
    bool found = false;
    // The middle control point lies where the end tangents meet. For the first quarter of a unit
    // circle, from (1, 0) to (0, 1), that is (1, 1).
    IntersectLines(VCLine(P0, T0, false), VCLine(P2, T2, false), M, s, t, found);
    // Tangents too close to parallel to meet: the segment is as good as
    // straight, so its middle point is the chord's midpoint.
    if (!found) CombineVectors(0.5, P0, 0.5, P2, M);
    // Coordinates are stored already multiplied by the weight.
    P[2 * i - 1].Set(w1 * M.x, w1 * M.y, w1 * M.z, w1);
    P[2 * i].Set(P2.x, P2.y, P2.z, 1.0f);
    P0 = P2;
    T0 = T2;
  }
}

int32_t VCArc::BuildCurve() {
  // Released up front, so a failed build leaves no outdated curve behind.
  ReleaseCurve();
  double sweep;
  int32_t n;
  GetSweep(sweep, n);
  std::unique_ptr<KVector3D[]> P(new (std::nothrow) KVector3D[2 * n + 1]);
  std::unique_ptr<double[]> U(new (std::nothrow) double[2 * n + 4]);
  VCNurbsCurve* built = new (std::nothrow) VCNurbsCurve();
  if (!P || !U || !built) {
    delete built;
    return kCurveNoMemory;
  }
  if (radiusX > kShapeMinSize || radiusY > kShapeMinSize) {
    BuildArcPoints(P.get(), sweep, n);
  } else {
    // With both radii this small all points fall on the origin, but their number and the knots
    // stay the same.
    for (int32_t i = 0; i < 2 * n + 1; ++i) P[i].Set(origin.x, origin.y, origin.z, 1.0f);
  }
  FillArcKnots(U.get(), n);
  const int32_t closedFlag = std::fabs(sweep - 360.0) < 1e-12 ? 1 : 0;
  int32_t code = built->Set(2, 2 * n + 1, P.get(), 2 * n + 4, U.get(), closedFlag);
  if (code) {
    delete built;
    return code;
  }
  curve = built;
  return kCurveOk;
}

int32_t VCArc::BuildPieces() {
  if (!curve) {
    int32_t code = BuildCurve();
    if (code) return code;
  }
  // Neighbouring segments share an end point: a full turn has nine points and gives four pieces.
  const int32_t count = (curve->GetControlPointCount() - 1) / 2;
  KVector3D** table = AllocKVectorTable(count, 4);
  if (!table) return kCurveNoMemory;
  const KVector3D* P = curve->ctrlPoints->points;
  for (int32_t k = 0; k < count; ++k) {
    int32_t code = ElevateBezierDegree(2, 1, P + 2 * k, table[k]);
    if (code) {
      FreeKVectorTable(table);
      return code;
    }
  }
  // The previous table is replaced only after every piece has been raised.
  FreeKVectorTable(pieces);
  pieces = table;
  pieceCount = count;
  pieceOrder = 4;
  return kCurveOk;
}
