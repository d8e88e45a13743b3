// The placement of VAlignedText composed into one matrix: each step's matrix
// M goes on the left of the running matrix (running = M x running), so with
// points as row vectors the step added last acts first, as the transforms of
// a group do.
#include "model/paths/VCurve.h"
#include "model/text/VAlignedText.h"

namespace {

KMatrix4x4 FromQ3(const TQ3Matrix4x4& q) {
  KMatrix4x4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = q.value[r][c];
  return m;
}

void Prepend(KMatrix4x4& running, const KMatrix4x4& step) { step.Multiply(running, running); }

// About the axis through the origin.
KMatrix4x4 AxisRotation(const KVector3D& axis, float degrees) {
  const TQ3Point3D origin{0.0f, 0.0f, 0.0f};
  const TQ3Vector3D orientation{axis.x, axis.y, axis.z};
  TQ3Matrix4x4 q;
  Q3Matrix4x4_SetRotateAboutAxis(&q, &origin, &orientation, degrees * kDegreesToRadians);
  return FromQ3(q);
}

KMatrix4x4 CoordinateRotation(int axis, float radians) {
  KMatrix4x4 m;
  m.SetAxisRotation(axis, radians);
  return m;
}

} // namespace

KMatrix4x4 VAlignedText::PlacementMatrix(float centre, const KVector3D& point,
                                         const KVector3D& tangent, const KVector3D& second,
                                         const KVector3D& third, float verticalOffset,
                                         const VCurveData& placement) {
  KMatrix4x4 running;
  KMatrix4x4 step;
  step.SetTranslation(point.x - centre * tangent.x, point.y - centre * tangent.y,
                      point.z - centre * tangent.z);
  Prepend(running, step);
  if (placement.fixedOrientation)
    FixedMatrix(running, placement);
  else
    AlongPathMatrix(running, tangent, second, third, placement);
  step = KMatrix4x4();
  step.SetTranslation(placement.offsetX, placement.offsetY + verticalOffset, 0.0f);
  Prepend(running, step);
  step = KMatrix4x4();
  step.Set(1, 0, placement.slant);
  Prepend(running, step);
  step = KMatrix4x4();
  step.Scale(placement.widthScale, placement.heightScale,
             (placement.widthScale + placement.heightScale) / 2.0f);
  Prepend(running, step);
  return running;
}

void VAlignedText::AlongPathMatrix(KMatrix4x4& running, const KVector3D& tangent,
                                   const KVector3D& second, const KVector3D& third,
                                   const VCurveData& placement) {
  Prepend(running, AxisRotation(tangent, placement.rotation1));
  Prepend(running, AxisRotation(second, placement.rotation2));
  Prepend(running, AxisRotation(third, placement.rotation3));
  Prepend(running, FrameMatrix(tangent, second, third, placement.orientationPlane));
}

KMatrix4x4 VAlignedText::FrameMatrix(const KVector3D& tangent, const KVector3D& second,
                                     const KVector3D& third, std::int32_t plane) {
  const KVector3D* rows[3];
  switch (plane) {
  case kPlaneAlongX: rows[0] = &tangent, rows[1] = &second, rows[2] = &third; break;
  case kPlaneAlongY: rows[0] = &third, rows[1] = &tangent, rows[2] = &second; break;
  case kPlaneAlongZ: rows[0] = &second, rows[1] = &third, rows[2] = &tangent; break;
  default: return KMatrix4x4();
  }
  KMatrix4x4 m;
  for (int r = 0; r < 3; ++r) m.SetRow(r, rows[r]->x, rows[r]->y, rows[r]->z, 0.0f);
  return m;
}

void VAlignedText::FixedMatrix(KMatrix4x4& running, const VCurveData& placement) {
  Prepend(running, CoordinateRotation(0, placement.rotation1 * kDegreesToRadians));
  Prepend(running, CoordinateRotation(1, placement.rotation2 * kDegreesToRadians));
  Prepend(running, CoordinateRotation(2, placement.rotation3 * kDegreesToRadians));
  switch (placement.orientationPlane) {
  case kPlaneAlongZ: Prepend(running, CoordinateRotation(1, kPathPi / 2.0f)); break;
  case kPlaneAlongY: Prepend(running, CoordinateRotation(0, -kPathPi / 2.0f)); break;
  case kPlaneAlongX: Prepend(running, CoordinateRotation(2, kPathPi / 2.0f)); break;
  default: break;
  }
}
