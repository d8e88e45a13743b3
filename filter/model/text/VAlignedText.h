// VAlignedText: the whole 3D text, an attribute display group whose
// attribute set (the text's face colour) survives every rebuild. A build
// places one group per outer contour of every character along the path:
// characters are spaced by arc length, each turned into the path's frame at
// its own centre and scaled, and built solid or hollow. The lines are placed
// as one block, by the widest; each further line follows the path offset by
// its distance from the first (VOffsetLine.h), spaced by that line's length.
// When letters stand up along the path, a letter that would meet one laid
// before it moves on along its line with those after it (VLetterSpacer.h).
//
// After a build the group holds its attribute set, a backfacing style that
// removes back faces, then the placed groups in character and contour order.
// A placed group holds a translation to the path point, the orientation, a
// translation by the offsets, the slant, the scale, and the character.
//
// A text at no size (a width or height scale of 0) places no character: it
// would draw nothing but the edges of its sides.
//
// A build is all or nothing: when anything throws, the group is emptied and
// the exception passed on.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/DDisplayGroup.h"
#include "framework/KMatrix4x4.h"
#include "model/fonts/GlyphContours.h"
#include "model/text/ContourShapes.h"
#include "model/text/SpacingLog.h"
#include "model/text/VOffsetLineCache.h"
#include "model/text/VCurveData.h"
#include "model/text/VSolidChar.h"

class VAlignedText : public DAttributeDisplayGroup {
 public:
  VAlignedText() = default;

  // Empties the group and lays the glyphs out along placement's path.
  void Build(const GlyphOutline* glyphs, const VCurveData& placement, bool hollow, float opacity,
             const VColour16* sideColour);
  void Layout(const GlyphOutline* glyphs, const VCurveData& placement, bool hollow, float opacity,
              const VColour16* sideColour);
  // The width of the text's lines as a block: from the leftmost left edge
  // to the rightmost right edge of its lines, each line running from its
  // first character's left edge to its last one's right edge.
  static float TextWidth(const GlyphOutline* glyphs, const VCurveData& placement);
  // How many characters with contours the last build placed, and the
  // codes of those it left out (no room for them on their line), in text
  // order.
  std::size_t PlacedCharacters() const { return fPlaced; }
  const std::vector<std::int32_t>& LeftOutCharacters() const { return fLeftOut; }

  // The transforms of one character, in the order they are added.
  static void PlaceCharacter(DGroupObject& placed, float centre, const KVector3D& point,
                             const KVector3D& tangent, const KVector3D& second,
                             const KVector3D& third, float verticalOffset,
                             const VCurveData& placement);
  static void OrientAlongPath(DGroupObject& placed, float centre, const KVector3D& tangent,
                              const KVector3D& second, const KVector3D& third,
                              const VCurveData& placement);
  static void OrientFixed(DGroupObject& placed, float centre, const KVector3D& tangent,
                          const VCurveData& placement);

  // The same placement composed into one matrix (points as row vectors):
  // one translation by point - centre x tangent first, and a z scale of
  // (width scale + height scale) / 2.
  static KMatrix4x4 PlacementMatrix(float centre, const KVector3D& point, const KVector3D& tangent,
                                    const KVector3D& second, const KVector3D& third,
                                    float verticalOffset, const VCurveData& placement);
  static void AlongPathMatrix(KMatrix4x4& running, const KVector3D& tangent,
                              const KVector3D& second, const KVector3D& third,
                              const VCurveData& placement);
  // Row `row` (0 to 2) of what AlongPathMatrix prepends to the identity,
  // the same numbers, without building its matrices: a rotation by no
  // angle is left out, and only the 3 x 3 parts that reach the row are made.
  static KVector3D AlongPathRow(int row, const KVector3D& tangent, const KVector3D& second,
                                const KVector3D& third, const VCurveData& placement);
  static void FixedMatrix(KMatrix4x4& running, const VCurveData& placement);
  // Rows: the frame's axes in the order of the orientation plane (the
  // character's x along the tangent for plane 2, its y for 1, its z for 0);
  // the identity for any other plane.
  static KMatrix4x4 FrameMatrix(const KVector3D& tangent, const KVector3D& second,
                                const KVector3D& third, std::int32_t plane);

 private:
  std::size_t fPlaced = 0;
  std::vector<std::int32_t> fLeftOut;
  // The shapes the letter spacer tests the letters by, and what it found,
  // kept for the next build.
  ContourShapes fShapes;
  SpacingLog fSpacings;
  // The offset lines of the text's further lines, kept for the next build.
  VOffsetLineCache fOffsetLines;
};
