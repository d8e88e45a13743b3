/*
 * Checks width and height together before storing either, so a refused size leaves the previous
 * one standing, and derives the corners from the stored size on each build by mapping half-extents
 * through FramePoint and passing them to BuildOutline.
 */
#include "VCRect.h"

#include "VCNgon.h"

int32_t VCRect::SetSize(double w, double h) {
  if (w <= kShapeMinSize || h <= kShapeMinSize) return kCurveSizeTooSmall;
  width = w;
  height = h;
  return kCurveOk;
}

int32_t VCRect::SetSize(double s) {
  int32_t code = SetSize(s, s);
  return code ? code : BuildCurve();
}

int32_t VCRect::Define(double w, double h) {
  int32_t code = SetSize(w, h);
  return code ? code : BuildCurve();
}

void VCRect::ComputeCorners(tuple_3d* out) const {
  const double a = width / 2, b = height / 2;
  out[0] = FramePoint(a, b);
  out[1] = FramePoint(-a, b);
  out[2] = FramePoint(-a, -b);
  out[3] = FramePoint(a, -b);
}

int32_t VCRect::BuildCurve() {
  tuple_3d K[4];
  ComputeCorners(K);
  return BuildOutline(K, 4);
}
