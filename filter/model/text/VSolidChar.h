// VSolidChar: one outer contour of a character with the holes nested in it,
// as a closed solid: a front cap and a back cap (general polygons with holes)
// joined by walls (triangle grids), in one display group, in this order: the
// backfacing style (only when transparent), the translation that centres the
// solid on the character's plane, the front cap, the back cap, the walls of
// the outline, the walls of each hole in list order.
//
// Caps carry texture coordinates u = x uvScale, v = (y - yMin) uvScale, one
// attribute set per vertex shared by both caps. Walls run v along the
// contour's length and u across the depth, and carry a smooth normal where
// the point kinds mark a curved run (straight walls stay flat).
#pragma once

#include <cstdint>

#include "framework/DDisplayGroup.h"
#include "model/fonts/GlyphContours.h"

// An RGB colour of three 16-bit channels (0 to 65535).
struct VColour16 {
  std::uint16_t red = 0;
  std::uint16_t green = 0;
  std::uint16_t blue = 0;
};

class VSolidChar : public DDisplayGroup {
 public:
  // depth = depthSetting / 5. Opacity below 1.0 makes the character
  // transparent; a side colour (null: the text's colour) colours the walls
  // and is only read while the constructor runs. Builds everything.
  VSolidChar(const OutlineContour& outline, float depthSetting, float yMin, float yMax,
             float opacity, const VColour16* sideColour);
  // The same values, no side colour; builds nothing.
  VSolidChar(float depthSetting, float yMin, float yMax, float opacity);

  // The translation, the caps and, for a depth other than 0, the walls.
  void Build(const OutlineContour& outline);
  // Both caps.
  virtual void BuildCaps(const OutlineContour& outline);
  // Called for every wall column with its upper set and the point's y before
  // its texture coordinate is added; changes nothing.
  virtual bool VertexHook(TQ3AttributeSet set, float y);

  void BuildOutlineSide(const OutlineContour& outline);
  void BuildHoleSide(const HoleContour& hole);
  // One wall of the n points (the last repeating the first).
  void BuildSide(const ContourPoint* points, std::uint32_t n, bool withAttributes,
                 const std::uint8_t* kinds);

  float GetDepth() const { return fDepth; }
  float GetUVScale() const { return fUVScale; }

 private:
  float fDepth;
  float fYMin;
  float fYMax;
  float fUVScale;
  float fOpacity;
  const VColour16* fSideColour = nullptr;
};
