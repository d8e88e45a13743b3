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
// A letter is tested only against the placed letters whose solids lie near
// its own (VSolidGrid.h), and against each whether the two meet on a
// straight line only when they meet on the path: the work per letter
// is that of its neighbours, not of the whole text, and the answer that of
// testing every pair, which the spacer still does when asked (for tests).
// A letter's solids on a straight line are placed only when a pair asks
// about them. Where the path takes a letter and every placed one by one
// motion from their places on a straight line (a straight path, letters
// turned with it), the pairs meet there as they do on the straight line,
// so the letter goes where its length puts it and no solid is placed: a
// text on a straight path places none. Given a log (SpacingLog.h), the spacer takes from it the
// answers a text's last build found, for as long as this build asks the
// same, and places no solid until it must test one.
//
// A letter with no room left on its line goes: past an open line's end
// (the line is first moved back towards its start, as far as its start
// allows, so that it ends there), or more than once round a closed one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/fonts/GlyphContours.h"
#include "framework/KMatrix4x4.h"
#include "framework/KVector3D.h"
#include "model/text/ContourShapes.h"
#include "model/text/VCurveData.h"
#include "model/text/SpacingLog.h"
#include "model/text/VLetterSolids.h"
#include "model/text/VSolidGrid.h"

class VCurve;
class VOffsetLine;

class VLetterSpacer {
 public:
  // One character of a line: `into` is its centre's distance along the line
  // from the line's first character, `straightX` its centre's place on a
  // straight path; placed, at (the path length of its centre) and, when
  // placed, the path's frame there are out.
  struct Letter {
    const GlyphOutline* glyph = nullptr;
    float centre = 0.0f; // its centre's x, scaled
    float into = 0.0f;
    float straightX = 0.0f;
    float verticalOffset = 0.0f;
    bool placed = false;
    float at = 0.0f;
    KVector3D point, tangent, second, third;
  };

  // Which placed letters a letter is tested against: those near it, or
  // every one (the same answer, in the time of all pairs).
  enum class Pairs { kNear, kEvery };

  // The contours' shapes come from `shapes` when given (kept by the text
  // from one build to the next), else from the spacer's own; the answers of
  // the last build from `log` when given, which then holds this build's.
  VLetterSpacer(VCurve& path, const VCurveData& placement, Pairs pairs = Pairs::kNear,
                ContourShapes* shapes = nullptr, SpacingLog* log = nullptr);

  // Lays one line's letters along `line` (the path itself when null) with
  // its first character's centre at `anchor` of the line's length, no
  // further back than `leastAnchor` when an open line is moved back. Returns
  // the anchor it used.
  float Lay(std::vector<Letter>& letters, const VOffsetLine* line, float anchor, float leastAnchor);

  // How many letters' solids are laid, and forgetting those laid since.
  std::size_t Laid() const { return fPlaced.size(); }
  void Forget(std::size_t laid);

 private:
  enum class Fit { kClear, kMeets, kOff };
  // Where a letter goes: on the path by the frame there, and on a straight
  // line.
  struct Where {
    float centre = 0.0f, straightX = 0.0f, verticalOffset = 0.0f;
    KVector3D point, tangent, second, third;
  };
  // A placed contour: its solids, each placed when first needed.
  struct Placed {
    VContourSolid solid, straight;
    ContourShape* shape = nullptr;
    Where where;
    bool solidReady = false, straightReady = false;
  };

  // The letter's solids `push` further on than its place, tested against
  // every placed letter but those it meets on a straight line; its path
  // length in `at`.
  Fit Try(const Letter& letter, const VOffsetLine* line, float anchor, float push, float& at);
  // Whether the current letter's contour c meets placed contour k on a
  // straight line, asked once per letter.
  bool MeetsStraight(std::size_t c, std::size_t k);
  // Whether the current letter's contour c, placed, meets a placed contour
  // it does not meet on a straight line.
  bool MeetsPlaced(std::size_t c);
  // How the path moves a letter from its place on a straight line: to row
  // vector v there it takes v x frame + shift, frame's rows the path's
  // tangent, second and third.
  struct Motion {
    double frame[3][3];
    double shift[3];
    double size; // the largest magnitude of its inputs
  };
  // The motion of the letter placed by `where`; false when it is not rigid
  // (the frame not a turn, the letters' orientation fixed).
  bool MotionOf(const Where& where, Motion& motion) const;
  static bool SameMotion(const Motion& a, const Motion& b);
  // Whether the current letter, where it was last tried, moves by the
  // motion every placed contour does (the first to be placed sets it).
  bool MovesAsPlaced();
  float LineLength(const VOffsetLine* line) const;
  // Whether the log answers the question; when it no longer follows this
  // build, the placed letters' solids are placed and laid in the grid.
  bool Ask(const SpacingLog::Question& question, std::uint32_t& answer);
  void Tell(const SpacingLog::Question& question, std::uint32_t answer);
  // The placed contours not yet in the grid go into it, their solids placed.
  void FillGrid();
  // Where the build sets a letter centred `centre` by the frame: the
  // placement matrix, its centre taken back along the tangent turned by the
  // placement's turns, as the letter's own transforms do.
  KMatrix4x4 LetterMatrix(float centre, const KVector3D& point, const KVector3D& tangent,
                          const KVector3D& second, const KVector3D& third,
                          float verticalOffset) const;
  KMatrix4x4 StraightMatrix(const Where& where) const;
  const VContourSolid& LetterStraight(std::size_t c);
  const VContourSolid& PlacedStraight(std::size_t k);

  VCurve& fPath;
  const VCurveData& fPlacement;
  bool fClosed;
  Pairs fPairs;
  float fHalfDepth; // in the placement matrix's z units
  std::vector<Placed> fPlaced;
  // The first fOneMotion placed contours stand on the path by one rigid
  // motion from their places on a straight line, fMotion.
  std::size_t fOneMotion = 0;
  Motion fMotion{};
  bool fTurnsWithPath; // the letters are turned with the path's frame
  // The placement without its orientation plane: its turns alone, and
  // whether they may turn a tangent; a fixed orientation's turn.
  VCurveData fTurnsOnly;
  bool fTurnsTangent;
  KMatrix4x4 fFixedTurn;
  int fMovesAsPlaced = -1; // MovesAsPlaced's answer where last tried, -1 until asked
  VSolidGrid fGrid;        // the placed contours' solids, by where they lie
  // The contours' shapes, each made once and kept in place for the solids
  // that point to them.
  ContourShapes fOwnShapes;
  ContourShapes& fShapes;
  // The current letter's shapes and solids, kept between letters, and
  // whether its contours meet placed ones on a straight line, by contour
  // and placed contour, for the pairs asked about.
  std::vector<ContourShape*> fLetter;
  std::vector<VContourSolid> fSolids, fStraight;
  std::vector<std::uint8_t> fStraightPlaced; // by contour
  std::unordered_map<std::uint64_t, bool> fMeetStraight;
  double fClearance = 0.0;    // the current letter's, in the world's units
  Where fWhere;               // the current letter's, where it was last tried
  bool fSolidsPlaced = false; // fSolids are where it was last tried
  KMatrix4x4 fStraightMatrix;
  bool fStraightKnown = false;
  SpacingLog* fLog;
};
