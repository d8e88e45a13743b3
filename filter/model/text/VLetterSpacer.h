// VLetterSpacer: lays the letters of a text's lines along their lines so
// that no two of them meet. Each letter goes where its line's lengths put
// it; when its solid (VLetterSolids.h) there meets a letter placed before
// it, of its own line or of an earlier one, it moves on along its line,
// and the letters after it with it, to the nearest place where it meets
// none, nor comes closer to one than a small share of its size. Pairs whose
// shapes meet (or come as close) on a straight line too (a negative spacing,
// a letter that reaches over its neighbour, lines set closer than their
// letters) are left as they are, so a straight path, and a bend gentle
// enough that no letters meet, keep the letters where their lengths put
// them; pairs whose hulls alone meet there are kept apart by their shapes.
//
// A letter with no room left on its line goes: past an open line's end
// (the line is first moved back towards its start, as far as its start
// allows, so that it ends there), or more than once round a closed one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "model/fonts/GlyphContours.h"
#include "model/text/VLetterSolids.h"

class VCurve;
class VCurveData;
class VOffsetLine;

class VLetterSpacer {
 public:
  // One character of a line: `into` is its centre's distance along the line
  // from the line's first character, `straightX` its centre's place on a
  // straight path; placed and at (the path length of its centre) are out.
  struct Letter {
    const GlyphOutline* glyph = nullptr;
    float centre = 0.0f; // its centre's x, scaled
    float into = 0.0f;
    float straightX = 0.0f;
    float verticalOffset = 0.0f;
    bool placed = false;
    float at = 0.0f;
  };

  VLetterSpacer(VCurve& path, const VCurveData& placement);

  // Lays one line's letters along `line` (the path itself when null) with
  // its first character's centre at `anchor` of the line's length, no
  // further back than `leastAnchor` when an open line is moved back. Returns
  // the anchor it used.
  float Lay(std::vector<Letter>& letters, const VOffsetLine* line, float anchor, float leastAnchor);

  // How many letters' solids are laid, and forgetting those laid since.
  std::size_t Laid() const { return fPlaced.size(); }
  void Forget(std::size_t laid) { fPlaced.resize(std::min(laid, fPlaced.size())); }

 private:
  enum class Fit { kClear, kMeets, kOff };
  struct Placed {
    VContourSolid solid, straight;
  };

  // The letter's solids `push` further on than its place, tested against
  // every placed letter but those it meets on a straight line; its path
  // length in `at`.
  Fit Try(const Letter& letter, const VOffsetLine* line, float anchor, float push, float& at);
  float LineLength(const VOffsetLine* line) const;

  VCurve& fPath;
  const VCurveData& fPlacement;
  bool fClosed;
  float fHalfDepth; // in the placement matrix's z units
  std::vector<Placed> fPlaced;
  // The contours' shapes, each made once (a map keeps them in place for
  // the solids that point to them).
  ContourShape& ShapeOf(const FlatContour& contour);
  std::unordered_map<const FlatContour*, ContourShape> fShapes;
  // The current letter's shapes and solids, and for each of its contours
  // and each placed one whether the two meet on a straight line (contour by
  // contour, placed ones within), kept between letters.
  std::vector<ContourShape*> fLetter;
  std::vector<VContourSolid> fSolids, fStraight;
  std::vector<char> fMeetStraight;
  double fClearance = 0.0; // the current letter's, in the world's units
};
