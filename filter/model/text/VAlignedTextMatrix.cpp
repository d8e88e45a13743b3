// The placement of VAlignedText composed into one matrix: each step's matrix
// M goes on the left of the running matrix (running = M x running), so with
// points as row vectors the step added last acts first, as the transforms of
// a group do.
#include <cmath>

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

namespace {

// The upper 3 x 3 part of a matrix.
struct Rows3 {
  float m[3][3];
};

// The upper 3 x 3 part of AxisRotation's matrix, by the same steps: the
// axis made a unit vector, then Rodrigues' formula. Its fourth row and
// column only add zeros to the products they take part in.
Rows3 AxisRotation3(const KVector3D& axis, float c, float s) {
  const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  float x = axis.x, y = axis.y, z = axis.z;
  if (length > 0.0f) x = axis.x / length, y = axis.y / length, z = axis.z / length;
  const float t = 1.0f - c;
  Rows3 r;
  r.m[0][0] = t * x * x + c;
  r.m[1][0] = t * x * y - s * z;
  r.m[2][0] = t * x * z + s * y;
  r.m[0][1] = t * x * y + s * z;
  r.m[1][1] = t * y * y + c;
  r.m[2][1] = t * y * z - s * x;
  r.m[0][2] = t * x * z - s * y;
  r.m[1][2] = t * y * z + s * x;
  r.m[2][2] = t * z * z + c;
  return r;
}

// a x b, each entry summed in KMatrix4x4::Multiply's order.
Rows3 Times(const Rows3& a, const Rows3& b) {
  Rows3 out;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
  return out;
}

} // namespace

KVector3D VAlignedText::AlongPathRow(int row, const KVector3D& tangent, const KVector3D& second,
                                     const KVector3D& third, const VCurveData& placement) {
  // The frame's row, then the rotations it is multiplied by, the last one
  // prepended acting first: frame x (R3 x (R2 x R1)).
  const KMatrix4x4 frame = FrameMatrix(tangent, second, third, placement.orientationPlane);
  const float* f = frame.m[row];
  const KVector3D* axes[3] = {&tangent, &second, &third};
  const float degrees[3] = {placement.rotation1, placement.rotation2, placement.rotation3};
  bool any = false;
  Rows3 product{};
  for (int k = 0; k < 3; ++k) {
    // A rotation by no angle is the identity (cos 0 = 1, sin 0 = 0 exactly).
    if (degrees[k] == 0.0f) continue;
    const float angle = degrees[k] * kDegreesToRadians;
    const Rows3 r = AxisRotation3(*axes[k], std::cos(angle), std::sin(angle));
    product = any ? Times(r, product) : r;
    any = true;
  }
  if (!any) return KVector3D(f[0], f[1], f[2], 0.0f);
  float out[3];
  for (int j = 0; j < 3; ++j)
    out[j] = f[0] * product.m[0][j] + f[1] * product.m[1][j] + f[2] * product.m[2][j];
  return KVector3D(out[0], out[1], out[2], 0.0f);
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
