// Arc length of a VCNurbsCurve by a fixed polyline of 100 chords, and the
// point, tangent and moving frame at a distance along it.
//
// The sampling is deliberately fixed and in single precision: where text
// lands on a path depends on these exact sums. A distance outside
// [0, length) answers false; the frame clamps its parameter to the curve's
// range instead, so it is defined at both ends as well.
#include <cmath>

#include "VCNurbsCurve.h"

namespace {

constexpr int32_t kLengthChords = 100;
constexpr double kFrameStepDivisor = 1000.0;
constexpr int32_t kFrameSearchSteps = 1000;
constexpr float kMovedFraction = 1e-6f;
constexpr float kDegenerateLength = 1e-5f;

vector_3d AsVector(const tuple_3d& t) { return vector_3d(t.x, t.y, t.z, 1.0f); }

}  // namespace

float VCNurbsCurve::ComputeLength() {
  if (Check()) {
    length = 0.0f;
    return length;
  }
  double u0, u1;
  GetKnotRange(u0, u1);
  tuple_3d previous, point;
  float sum = 0.0f;
  for (int32_t k = 0; k <= kLengthChords; ++k) {
    const float u = static_cast<float>(u0 + (u1 - u0) * k / kLengthChords);
    PointAt(u, true, point);  // a failed sample keeps the previous value
    if (k > 0) sum += (AsVector(point) - previous).Length();
    previous = point;
  }
  length = sum;
  return length;
}

bool VCNurbsCurve::ParamAtLength(float s, tuple_3d& point, double& u) const {
  if (!(s >= 0.0f && s < length) || Check()) return false;
  double u0, u1;
  GetKnotRange(u0, u1);
  tuple_3d previousPoint, current;
  float sum = 0.0f;
  for (int32_t k = 0; k <= kLengthChords; ++k) {
    u = u0 + (u1 - u0) * k / kLengthChords;
    PointAt(u, true, current);
    if (k > 0) {
      const float before = sum;
      sum += (AsVector(current) - previousPoint).Length();
      if (s < sum) {
        u = u0 + ((k - 1) + (s - before) / (sum - before)) * (u1 - u0) / kLengthChords;
        if (u > u1) u = u1;
        PointAt(u, true, point);
        return true;
      }
    }
    previousPoint = current;
  }
  u = u1;
  return true;
}

bool VCNurbsCurve::PointAtLength(float s, KVector3D& point) {
  double u;
  tuple_3d p(point.x, point.y, point.z, point.w);
  if (!ParamAtLength(s, p, u)) return false;
  point.Set(p.x, p.y, p.z, 1.0f);
  return true;
}

bool VCNurbsCurve::TangentAtLength(float s, KVector3D& tangent) {
  double u;
  tuple_3d P;
  if (!ParamAtLength(s, P, u)) return false;
  PointAt(u, true, P);
  double u0, u1;
  GetKnotRange(u0, u1);
  const float step = static_cast<float>((u1 - u0) / kFrameStepDivisor);
  tuple_3d Q;
  if (u + step <= u1) {
    PointAt(u + step, true, Q);
  } else {
    // No room for a forward sample at the very end: difference backwards.
    Q = P;
    PointAt(u - step, true, P);
  }
  vector_3d d = AsVector(Q) - P;
  const float len = d.Length();
  if (!(len > 0.0f)) return false;
  tangent = d.Divided(len);
  return true;
}

bool FrameFromThreePoints(const vector_3d& p0, const vector_3d& p1, const vector_3d& p2,
                          vector_3d& tangent, vector_3d& normal) {
  vector_3d a = p1 - p0;
  if (a.Length() < kDegenerateLength) return false;
  a.Normalize();
  vector_3d b = p2 - p1;
  if (b.Length() < kDegenerateLength) return false;
  b.Normalize();
  vector_3d t = a + b;
  if (t.Length() < kDegenerateLength) return false;  // the curve turns straight back
  t.Normalize();
  vector_3d n = b - a;
  if (n.Length() < kDegenerateLength) return false;
  n.Normalize();
  tangent = t;
  normal = n;
  return true;
}

void VCNurbsCurve::FrameAtLength(float s, KVector3D& point, KVector3D& tangent, KVector3D& normal,
                                 KVector3D& binormal) {
  if (Check()) return;
  double u0, u1;
  GetKnotRange(u0, u1);
  const double step = (u1 - u0) / kFrameStepDivisor;
  // Distances outside the curve are clamped to its ends.
  double u = s < 0.0f ? u0 : u1;
  tuple_3d M;
  ParamAtLength(s, M, u);
  if (u < u0 + step)
    u = u0 + step + kDegenerateLength;
  else if (u > u1 - step)
    u = u1 - step - kDegenerateLength;
  PointAt(u, true, M);
  tuple_3d Pn, Pp;
  PointAt(u + step, true, Pn);
  PointAt(u - step, true, Pp);
  vector_3d t, n;
  bool ok = FrameFromThreePoints(AsVector(Pp), AsVector(M), AsVector(Pn), t, n);
  if (!ok) {
    if (u + 2 * step <= u1) {
      Pp = M;
      M = Pn;
      PointAt(u + 2 * step, true, Pn);
    } else {
      u = u1 - step;
      PointAt(u - step, true, Pp);
      PointAt(u, true, M);
      PointAt(u + step, true, Pn);
    }
    ok = FrameFromThreePoints(AsVector(Pp), AsVector(M), AsVector(Pn), t, n);
  }
  if (!ok) {
    // A straight piece: the normal is square to the tangent and a reference
    // axis that is not parallel to it.
    t = AsVector(Pn) - Pp;
    // On a piece of no length, or across a cusp, the chord vanishes (or is
    // only rounding): the curve is followed a step at a time, ahead first,
    // then behind, until it has moved a millionth of its length.
    const float moved = length * kMovedFraction;
    for (int32_t k = 1; !(t.Length() > moved) && k <= kFrameSearchSteps; ++k) {
      tuple_3d ahead, behind;
      PointAt(std::fmin(u + k * step, u1), true, ahead);
      t = AsVector(ahead) - M;
      if (t.Length() > moved) break;
      PointAt(std::fmax(u - k * step, u0), true, behind);
      t = AsVector(M) - behind;
    }
    if (!(t.Length() > 0.0f)) t = vector_3d(1, 0, 0, 1); // a curve that never moves
    t.Normalize();
    vector_3d ref = std::fabs(t.y) <= kDegenerateLength ? vector_3d(0, 1, 0, 1)
                                                        : vector_3d(1, 0, 0, 1);
    n = t.Cross(ref);
    n.Normalize();
  }
  vector_3d b = t.Cross(n);
  point.Set(M.x, M.y, M.z, 1.0f);
  tangent.Set(t.x, t.y, t.z, 1.0f);
  normal.Set(n.x, n.y, n.z, 1.0f);
  binormal.Set(b.x, b.y, b.z, 1.0f);
}
