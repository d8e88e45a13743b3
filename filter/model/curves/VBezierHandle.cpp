/*
 * Moves an end point together with its tangent points by writing straight into the control points
 * it was given, then updates the mirror point and tells the owning curve.
 */
#include "VBezierHandle.h"

#include <cmath>
#include <initializer_list>

#include "VCNurbsCurve.h"

int32_t VBezierHandle::Set(KVector3D* a, KVector3D* in, KVector3D* out, VCNurbsCurve* o,
                           KVector3D* m) {
  if (!a || !in || !out) return kCurveHandleMissing;
  anchor = a;
  inHandle = in;
  outHandle = out;
  owner = o;
  mirror = m;
  return kCurveOk;
}

void VBezierHandle::MoveTo(const KVector3D& Q) {
  if (!anchor) return;
  KVector3D& A = *anchor;
  float dx, dy, dz;
  if (std::fabs(A.w - 1.0) <= 1e-12) {
    dx = Q.x - A.x, dy = Q.y - A.y, dz = Q.z - A.z;
    A.Set(Q.x, Q.y, Q.z, Q.w);
  } else {
    // Offsets are Cartesian: an anchor with x = 4, w = 2 sits at 2, so moving it to 5 gives dx = 3
    // and stores x = 10.
    dx = Q.x - A.x / A.w, dy = Q.y - A.y / A.w, dz = Q.z - A.z / A.w;
    A.Set(Q.x * A.w, Q.y * A.w, Q.z * A.w, A.w);
  }
  for (KVector3D* H : {inHandle, outHandle}) {
    if (!H) continue;
    H->x += dx * H->w;
    H->y += dy * H->w;
    H->z += dz * H->w;
  }
  if (mirror) mirror->Set(A.x, A.y, A.z, A.w);
  if (owner) owner->DiscardDerivedData();
}
