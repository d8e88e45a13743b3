// VHollowChar: one outer contour of a character and its holes shown as lines
// only. With a half-thickness of 0 or less (depth setting / 10) each contour
// is an open polyline in the plane z = 0 that takes every point of the
// contour; otherwise each contour is a band of triangles from z = -thickness
// to +thickness, drawn as edges and seen from both sides.
#pragma once

#include <cstdint>

#include "framework/DDisplayGroup.h"
#include "model/fonts/GlyphContours.h"

class VHollowChar : public DDisplayGroup {
 public:
  // Polylines or ribbons by the depth setting.
  VHollowChar(const OutlineContour& outline, float depthSetting);
  // Thickness 0, nothing built.
  VHollowChar();
  // Thickness 0, the polylines.
  explicit VHollowChar(const OutlineContour& outline);

  void BuildOutlines(const OutlineContour& outline);
  void BuildRibbons(const OutlineContour& outline);
  // One contour as an open polyline of all its points.
  virtual void AddPolyline(const ContourPoint* points, std::uint32_t count);
  void BuildRibbon(std::uint32_t count, const ContourPoint* points);

  float GetThickness() const { return fThickness; }

 private:
  float fThickness = 0.0f;
};
