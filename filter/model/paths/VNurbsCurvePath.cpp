/*
 * Passes a path's questions on to the held curve; the methods that reach the curve check the
 * pointer first, so a path with no curve set gives fixed answers instead of dereferencing null.
 */
#include "model/paths/VNurbsCurvePath.h"

#include "model/curves/VCNurbsCurve.h"

VNurbsCurvePath::VNurbsCurvePath() = default;

bool VNurbsCurvePath::PointAtLength(float s, KVector3D& point) {
  return fCurve != nullptr && fCurve->PointAtLength(s, point);
}

void VNurbsCurvePath::BuildDisplay(DAttributeDisplayGroup&) {}

bool VNurbsCurvePath::IsClosed() { return fCurve != nullptr && fCurve->closed == 1; }

// Length() returns this stored value, so it keeps the old length after a curve change until Update
// runs, while the other queries read the curve directly.
void VNurbsCurvePath::Update() { fLength = fCurve != nullptr ? fCurve->ComputeLength() : 0.0f; }

void VNurbsCurvePath::OwnFrameAtLength(float s, KVector3D& point, KVector3D& tangent,
                                       KVector3D& second, KVector3D& third) {
  if (fCurve == nullptr) {
    point = KVector3D(0.0f, 0.0f, 0.0f);
    tangent = KVector3D(1.0f, 0.0f, 0.0f);
    second = KVector3D(0.0f, 1.0f, 0.0f);
    third = KVector3D(0.0f, 0.0f, 1.0f);
    return;
  }
  fCurve->FrameAtLength(s, point, tangent, second, third);
}

void VNurbsCurvePath::TangentAtLength(float s, KVector3D& tangent) {
  if (fCurve == nullptr) {
    tangent = KVector3D(1.0f, 0.0f, 0.0f);
    return;
  }
  fCurve->TangentAtLength(s, tangent);
}
