// The curve has N + 2 control points: the two ends, one point beside each
// end fixed by the end derivative, and N - 2 inner points from the
// tridiagonal system that makes the curve pass through Q[1..N-2] at their
// parameters. The knots are the parameters themselves (no averaging).
#include "InterpolateNurbsCurve.h"

#include <cmath>
#include <memory>
#include <new>

namespace {

// a = (b - c0 c - c2 d) / den, on all four floats; null c or d are left out.
void Solve(KVector3D& a, const KVector3D& b, double c0, const KVector3D* c, double c2,
           const KVector3D* d, double den) {
  double x = b.x, y = b.y, z = b.z, w = b.w;
  if (c) x -= c0 * c->x, y -= c0 * c->y, z -= c0 * c->z, w -= c0 * c->w;
  if (d) x -= c2 * d->x, y -= c2 * d->y, z -= c2 * d->z, w -= c2 * d->w;
  a.Set(x / den, y / den, z / den, w / den);
}

bool Same(float a, float b) { return std::fabs(a - b) < 1e-12; }

}  // namespace

int32_t ParametrizePoints(const tuple_3d* Q, int32_t N, int32_t mode, double* ub) {
  if (N < 2 || !Q || !ub) return kCurveBadCount;
  ub[0] = 0.0;
  ub[N - 1] = 1.0;
  if (mode == kParamChordLength || mode == kParamCentripetal) {
    std::unique_ptr<double[]> d(new (std::nothrow) double[N]);
    if (!d) return kCurveNoMemory;
    double total = 0.0;
    for (int32_t i = 1; i < N; ++i) {
      double dx = Q[i].x - Q[i - 1].x, dy = Q[i].y - Q[i - 1].y, dz = Q[i].z - Q[i - 1].z;
      d[i] = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (mode == kParamCentripetal) d[i] = std::sqrt(d[i]);
      total += d[i];
    }
    if (total > 0.0) {
      for (int32_t i = 1; i <= N - 2; ++i) ub[i] = ub[i - 1] + d[i] / total;
      return kCurveOk;
    }
  }
  for (int32_t i = 1; i <= N - 2; ++i) ub[i] = ub[i - 1] + 1.0 / (N - 1);
  return kCurveOk;
}

int32_t InterpolateNurbsCurve(const tuple_3d* Qin, int32_t N, const tuple_3d& D0,
                              const tuple_3d& DN, int32_t mode, VCNurbsCurve** out) {
  if (!out || !Qin) return kCurveBadCount;
  // One point has no parameter range (its end knots would collide).
  if (N < 2) return kCurveBadCount;
  std::unique_ptr<KVector3D[]> Q(new (std::nothrow) KVector3D[N]);
  std::unique_ptr<KVector3D[]> temp(new (std::nothrow) KVector3D[N + 2]);
  std::unique_ptr<double[]> tempKnots(new (std::nothrow) double[N + 6]);
  std::unique_ptr<double[]> ub(new (std::nothrow) double[N]);
  std::unique_ptr<VCNurbsCurve> curve(new (std::nothrow) VCNurbsCurve());
  if (!Q || !temp || !tempKnots || !ub || !curve) return kCurveNoMemory;
  for (int32_t i = 0; i < N; ++i) Q[i].Set(Qin[i].x, Qin[i].y, Qin[i].z, 1.0f);

  const bool closedFlag = Same(Q[0].x, Q[N - 1].x) && Same(Q[0].y, Q[N - 1].y) &&
                          Same(Q[0].z, Q[N - 1].z) && Same(D0.x, DN.x) && Same(D0.y, DN.y) &&
                          Same(D0.z, DN.z);
  int32_t code = ParametrizePoints(Qin, N, mode, ub.get());
  if (code) return code;
  for (int32_t i = 0; i < N + 6; ++i) tempKnots[i] = i < 4 ? 0.0 : 1.0;
  for (int32_t i = 1; i <= N - 2; ++i) tempKnots[3 + i] = ub[i];
  code = curve->Set(3, N + 2, temp.get(), N + 6, tempKnots.get(), closedFlag ? 1 : 0);
  if (code) return code;
  temp.reset();
  tempKnots.reset();

  VKnots& knots = *curve->knots;
  const double* U = knots.values;
  KVector3D* P = curve->ctrlPoints->points;
  P[0] = Q[0];
  const double s0 = U[4] / 3.0, s1 = (1.0 - U[N + 1]) / 3.0;
  P[1].Set(Q[0].x + s0 * D0.x, Q[0].y + s0 * D0.y, Q[0].z + s0 * D0.z, 1.0f);
  P[N].Set(Q[N - 1].x - s1 * DN.x, Q[N - 1].y - s1 * DN.y, Q[N - 1].z - s1 * DN.z, 1.0f);
  P[N + 1] = Q[N - 1];

  double a[4];
  int32_t span = 0;
  auto basisAt = [&](double u) { return knots.BasisFunctions(3, u, true, a, span); };
  // A pivot of (near) zero means coincident data points share one knot.
  auto badPivot = [](double den) { return std::fabs(den) < 1e-12 || !std::isfinite(den); };

  if (N == 3) {
    if ((code = basisAt(U[4]))) return code;
    if (badPivot(a[1])) return kCurveOverflow;
    Solve(P[2], Q[1], a[0], &P[1], a[2], &P[3], a[1]);
  } else if (N > 3) {
    std::unique_ptr<double[]> dd(new (std::nothrow) double[N + 1]);
    if (!dd) return kCurveNoMemory;
    if ((code = basisAt(U[4]))) return code;
    double den = a[1];
    if (badPivot(den)) return kCurveOverflow;
    Solve(P[2], Q[1], a[0], &P[1], 0.0, nullptr, den);
    for (int32_t i = 3; i <= N - 2; ++i) {
      dd[i] = a[2] / den;
      if ((code = basisAt(U[i + 2]))) return code;
      den = a[1] - a[0] * dd[i];
      if (badPivot(den)) return kCurveOverflow;
      Solve(P[i], Q[i - 1], a[0], &P[i - 1], 0.0, nullptr, den);
    }
    dd[N - 1] = a[2] / den;
    if ((code = basisAt(U[N + 1]))) return code;
    den = a[1] - a[0] * dd[N - 1];
    if (badPivot(den)) return kCurveOverflow;
    Solve(P[N - 1], Q[N - 2], a[2], &P[N], a[0], &P[N - 2], den);
    for (int32_t i = N - 2; i >= 2; --i) {
      P[i].x -= dd[i + 1] * P[i + 1].x;
      P[i].y -= dd[i + 1] * P[i + 1].y;
      P[i].z -= dd[i + 1] * P[i + 1].z;
      P[i].w -= dd[i + 1] * P[i + 1].w;
    }
  }
  // The weights solve to 1 up to rounding; keep them exactly 1.
  for (int32_t i = 0; i < N + 2; ++i) P[i].w = 1.0f;
  *out = curve.release();
  return kCurveOk;
}
