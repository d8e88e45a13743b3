/*
 * Finds where two lines or segments meet from the closest point on each. IntersectLines scales
 * both directions to unit length, solves a two-by-two system built from their dot products and
 * takes the midpoint through CombineVectors. The point, s and t are written only once the
 * parallel, overflow and segment checks have passed.
 */
#include "VCLine.h"

#include <cmath>

#include "VKnots.h"

VCLine::VCLine(const tuple_3d& p, const KVector3D& d, bool seg) { Set(p, d, seg); }

VCLine::VCLine(const tuple_3d& p, float dx, float dy, float dz, float dw, bool seg) {
  Set(p, KVector3D(dx, dy, dz, dw), seg);
}

void VCLine::Set(const tuple_3d& p, const KVector3D& d, bool seg) {
  point = p;
  direction = d;
  segment = seg;
}

// Each component is read before it is written, so out may be U or V itself; out.w keeps its value.
void CombineVectors(double a, const tuple_3d& U, double b, const tuple_3d& V, tuple_3d& out) {
  out.x = a * U.x + b * V.x;
  out.y = a * U.y + b * V.y;
  out.z = a * U.z + b * V.z;
}

void ScaleVector(double s, const tuple_3d& in, tuple_3d& out) {
  out.x = s * in.x;
  out.y = s * in.y;
  out.z = s * in.z;
}

int32_t IntersectLines(const VCLine& l1, const VCLine& l2, tuple_3d& point, double& s, double& t,
                       bool& found) {
  vector_3d d1(l1.direction.x, l1.direction.y, l1.direction.z, 1.0f);
  vector_3d d2(l2.direction.x, l2.direction.y, l2.direction.z, 1.0f);
  const float len1 = d1.Length(), len2 = d2.Length();
  // A line without a direction meets nothing in a defined place.
  if (!(len1 > 0.0f) || !(len2 > 0.0f)) {
    found = false;
    return kCurveOk;
  }
  d1 = d1.Divided(len1);
  d2 = d2.Divided(len2);
  const vector_3d w(l2.point.x - l1.point.x, l2.point.y - l1.point.y, l2.point.z - l1.point.z,
                    1.0f);
  const double a = d1.Dot(d1), b = d1.Dot(d2), c = d2.Dot(d2), e1 = d1.Dot(w), e2 = d2.Dot(w);
  // For unit directions this is the squared sine of the angle between the lines, so the cutoff
  // does not depend on their lengths.
  const double den = a * c - b * b;
  if (std::fabs(den) < 1e-12) {
    found = false;
    return kCurveOk;
  }
  const double sN = e1 * c - e2 * b, tN = e1 * b - e2 * a;
  if (OperationOverflows(sN, den, 1) || OperationOverflows(tN, den, 1)) return kCurveOverflow;
  const double sc = sN / den, tc = tN / den;
  if (OperationOverflows(sc, len1, 1) || OperationOverflows(tc, len2, 1)) return kCurveOverflow;
  // Turns unit lengths into multiples of the given direction: a distance sc of 1 along (2, 0, 0)
  // gives s = 0.5.
  const double sOut = sc / len1, tOut = tc / len2;
  if ((l1.segment && (sOut < 0.0 || sOut > 1.0)) || (l2.segment && (tOut < 0.0 || tOut > 1.0))) {
    found = false;
    return kCurveOk;
  }
  tuple_3d q1 = l1.point, q2 = l2.point;
  q1.x += sc * d1.x, q1.y += sc * d1.y, q1.z += sc * d1.z;
  q2.x += tc * d2.x, q2.y += tc * d2.y, q2.z += tc * d2.z;
  CombineVectors(0.5, q1, 0.5, q2, point);
  s = sOut;
  t = tOut;
  found = true;
  return kCurveOk;
}
