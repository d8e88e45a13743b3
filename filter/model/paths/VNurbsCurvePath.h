// VNurbsCurvePath: a NURBS curve as the path of the text. Each question of
// the path goes to the curve's arc-length operations. The curve is not owned:
// its model keeps and destroys it, sets it here and resamples the adapter
// after every change of its shape. Without a curve the path has length 0, no
// points and the start frame (1, 0, 0), (0, 1, 0), so a text on it builds no
// character.
#pragma once

#include "model/paths/VCurve.h"

class VCNurbsCurve;

class VNurbsCurvePath : public VCurve {
 public:
  VNurbsCurvePath();

  // Takes effect for lengths and tables at the next Resample.
  void SetCurve(VCNurbsCurve* curve) { fCurve = curve; }
  VCNurbsCurve* GetCurve() const { return fCurve; }

  bool PointAtLength(float s, KVector3D& point) override;
  // The curve's model draws the curve: the group is left alone.
  void BuildDisplay(DAttributeDisplayGroup& group) override;
  float Length() override { return fLength; }
  // True when the curve's closed flag is 1.
  bool IsClosed() override;
  void Update() override;
  void OwnFrameAtLength(float s, KVector3D& point, KVector3D& tangent, KVector3D& second,
                        KVector3D& third) override;
  void TangentAtLength(float s, KVector3D& tangent) override;

 private:
  VCNurbsCurve* fCurve = nullptr;
};
