#include "model/text/VLetterSpacer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "model/paths/VCurve.h"
#include "model/text/VAlignedText.h"
#include "model/text/VCurveData.h"
#include "model/text/VOffsetLine.h"

namespace {

// A letter that meets another moves on in steps of this share of its
// larger side, then halves the last step this many times.
constexpr float kStepsPerLetter = 8.0f;
// Letters closer than this share of the larger side of the one laid later
// meet: they would look joined.
constexpr float kClearancesPerLetter = 256.0f;
constexpr int kHalvings = 6;
constexpr int kMostSteps = 4096;
// Times an open line is moved back so that its pushed letters end on it.
constexpr int kMostLayings = 4;

// The kinds of question the spacer logs.
enum : std::uint32_t { kStart, kLetter, kContour, kTry, kPlace, kForget };

void AddVector(SpacingLog::Question& question, const KVector3D& v) {
  question.Add(v.x), question.Add(v.y), question.Add(v.z), question.Add(v.w);
}

} // namespace

VLetterSpacer::VLetterSpacer(VCurve& path, const VCurveData& placement, Pairs pairs,
                             ContourShapes* shapes, SpacingLog* log)
    : fPath(path),
      fPlacement(placement),
      fClosed(path.IsClosed()),
      fPairs(pairs),
      fTurnsWithPath(!placement.fixedOrientation && (placement.orientationPlane == kPlaneAlongX ||
                                                     placement.orientationPlane == kPlaneAlongY ||
                                                     placement.orientationPlane == kPlaneAlongZ)),
      fTurnsOnly(placement),
      fTurnsTangent(placement.rotation2 != 0.0f || placement.rotation3 != 0.0f ||
                    (placement.fixedOrientation && placement.rotation1 != 0.0f)),
      fShapes(shapes != nullptr ? *shapes : fOwnShapes),
      fLog(log) {
  fTurnsOnly.orientationPlane = -1;
  if (placement.fixedOrientation) VAlignedText::FixedMatrix(fFixedTurn, fTurnsOnly);
  // The placement matrix scales depth by the mean of the two scales; the
  // characters keep theirs (depth / 5 solid, depth / 10 each side hollow).
  const float zScale = std::fabs(placement.widthScale + placement.heightScale) / 2.0f;
  fHalfDepth = zScale > 0.0f ? std::fabs(placement.depth) / 10.0f / zScale : 0.0f;
  if (fLog == nullptr) return;
  // Every number of the placement a solid or the grid depends on.
  fLog->Rewind();
  SpacingLog::Question start(kStart);
  for (const float v : {fHalfDepth, placement.widthScale, placement.heightScale,
                        placement.rotation1, placement.rotation2, placement.rotation3,
                        placement.offsetX, placement.offsetY, placement.slant})
    start.Add(v);
  start.Add(std::uint32_t(placement.fixedOrientation));
  start.Add(std::uint32_t(placement.orientationPlane));
  start.Add(std::uint32_t(fPairs));
  std::uint32_t answer = 0;
  if (!Ask(start, answer)) Tell(start, 0);
}

bool VLetterSpacer::Ask(const SpacingLog::Question& question, std::uint32_t& answer) {
  return fLog != nullptr && fLog->Known(question, answer);
}

void VLetterSpacer::Tell(const SpacingLog::Question& question, std::uint32_t answer) {
  if (fLog != nullptr) fLog->Add(question, answer);
}

KMatrix4x4 VLetterSpacer::LetterMatrix(float centre, const KVector3D& point,
                                       const KVector3D& tangent, const KVector3D& second,
                                       const KVector3D& third, float verticalOffset) const {
  KMatrix4x4 m = VAlignedText::PlacementMatrix(centre, point, tangent, second, third,
                                               verticalOffset, fPlacement);
  if (!fTurnsTangent || centre == 0.0f) return m;
  // The matrix takes the centre back along the tangent after the turns; a
  // letter's transforms take it back before them, along the turned tangent.
  KMatrix4x4 along;
  if (fPlacement.fixedOrientation)
    along = fFixedTurn;
  else
    VAlignedText::AlongPathMatrix(along, tangent, second, third, fTurnsOnly);
  const tuple_3d turned = tuple_3d(tangent.x, tangent.y, tangent.z, 0.0f) * along;
  m.m[3][0] += centre * (tangent.x - turned.x);
  m.m[3][1] += centre * (tangent.y - turned.y);
  m.m[3][2] += centre * (tangent.z - turned.z);
  return m;
}

KMatrix4x4 VLetterSpacer::StraightMatrix(const Where& where) const {
  return LetterMatrix(where.centre, KVector3D(where.straightX, 0.0f, 0.0f),
                      KVector3D(1.0f, 0.0f, 0.0f), KVector3D(0.0f, 1.0f, 0.0f),
                      KVector3D(0.0f, 0.0f, 1.0f), where.verticalOffset);
}

void VLetterSpacer::FillGrid() {
  for (std::size_t k = fGrid.Count(); k < fPlaced.size(); ++k) {
    Placed& placed = fPlaced[k];
    if (!placed.solidReady) {
      const Where& w = placed.where;
      placed.solid.Place(
          *placed.shape, fHalfDepth,
          LetterMatrix(w.centre, w.point, w.tangent, w.second, w.third, w.verticalOffset));
      placed.solidReady = true;
    }
    const VLetterSolid& hull = placed.solid.Hull();
    if (hull.Empty())
      fGrid.AddNone();
    else
      fGrid.Add(hull.Lo(), hull.Hi());
  }
}

void VLetterSpacer::Forget(std::size_t laid) {
  SpacingLog::Question forget(kForget);
  forget.Add(std::uint64_t(laid));
  std::uint32_t answer = 0;
  if (!Ask(forget, answer)) Tell(forget, 0);
  fPlaced.resize(std::min(laid, fPlaced.size()));
  fGrid.Truncate(fPlaced.size());
  fOneMotion = std::min(fOneMotion, fPlaced.size());
}

const VContourSolid& VLetterSpacer::LetterStraight(std::size_t c) {
  if (!fStraightPlaced[c]) {
    if (!fStraightKnown) fStraightMatrix = StraightMatrix(fWhere);
    fStraightKnown = true;
    fStraight[c].Place(*fLetter[c], fHalfDepth, fStraightMatrix);
    fStraightPlaced[c] = true;
  }
  return fStraight[c];
}

const VContourSolid& VLetterSpacer::PlacedStraight(std::size_t k) {
  Placed& placed = fPlaced[k];
  if (!placed.straightReady) {
    placed.straight.Place(*placed.shape, fHalfDepth, StraightMatrix(placed.where));
    placed.straightReady = true;
  }
  return placed.straight;
}

bool VLetterSpacer::MeetsStraight(std::size_t c, std::size_t k) {
  const auto [known, added] = fMeetStraight.try_emplace(std::uint64_t(c) << 32 | k, false);
  if (added) known->second = LetterStraight(c).Meets(PlacedStraight(k), fClearance);
  return known->second;
}

bool VLetterSpacer::MeetsPlaced(std::size_t c) {
  const VContourSolid& solid = fSolids[c];
  // Whether the two meet on a straight line is asked only of pairs that
  // meet on the path: most never do.
  const auto meets = [&](std::size_t k) {
    return solid.Meets(fPlaced[k].solid, fClearance) && !MeetsStraight(c, k);
  };
  if (fPairs == Pairs::kEvery) {
    for (std::size_t k = 0; k < fPlaced.size(); ++k)
      if (meets(k)) return true;
    return false;
  }
  // Solids meet only where their hulls' bounds come within the clearance
  // and a millionth of the larger extent of each other (VLetterSolid::Meets);
  // the grid visits every placed one that near, and twice the millionth
  // covers the rounding of the bounds grown.
  const VLetterSolid& hull = solid.Hull();
  if (hull.Empty()) return false;
  const VLetterSolid::Point &lo = hull.Lo(), &hi = hull.Hi();
  const double extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, fGrid.LargestExtent()});
  return fGrid.Any(lo, hi, fClearance + 2e-6 * extent, meets);
}

// The placement matrix turns a letter by the frame's rows after the turns
// about the tangent, second and third, so where the frame is a turn B those
// are B's conjugates of the turns about x, y and z a straight line gives: a
// point v of the letter on the straight line goes to v B + point -
// straightX tangent on the path, the letter's centre cancelling.
bool VLetterSpacer::MotionOf(const Where& where, Motion& motion) const {
  if (!fTurnsWithPath) return false;
  const KVector3D* rows[3] = {&where.tangent, &where.second, &where.third};
  for (int r = 0; r < 3; ++r)
    motion.frame[r][0] = rows[r]->x, motion.frame[r][1] = rows[r]->y,
    motion.frame[r][2] = rows[r]->z;
  // A turn: rows of unit length, square to each other, tangent x second =
  // third (as a frame the placed letters share is already).
  bool shared = fOneMotion > 0;
  for (int r = 0; r < 3 && shared; ++r)
    for (int c = 0; c < 3 && shared; ++c) shared = motion.frame[r][c] == fMotion.frame[r][c];
  const double(&f)[3][3] = motion.frame;
  if (!shared) {
    constexpr double kTurn = 1e-5;
    for (int a = 0; a < 3; ++a)
      for (int b = a; b < 3; ++b) {
        const double dot = f[a][0] * f[b][0] + f[a][1] * f[b][1] + f[a][2] * f[b][2];
        if (!(std::fabs(dot - (a == b ? 1.0 : 0.0)) <= kTurn)) return false;
      }
    const double cross[3] = {f[0][1] * f[1][2] - f[0][2] * f[1][1],
                             f[0][2] * f[1][0] - f[0][0] * f[1][2],
                             f[0][0] * f[1][1] - f[0][1] * f[1][0]};
    for (int i = 0; i < 3; ++i)
      if (!(std::fabs(cross[i] - f[2][i]) <= kTurn)) return false;
  }
  const double point[3] = {where.point.x, where.point.y, where.point.z};
  motion.size = std::fabs(double(where.straightX));
  for (int i = 0; i < 3; ++i) {
    motion.shift[i] = point[i] - double(where.straightX) * f[0][i];
    motion.size = std::max({motion.size, std::fabs(point[i]), std::fabs(motion.shift[i])});
  }
  return std::isfinite(motion.size);
}

// The same up to the rounding of the path's frames and points, in floats.
bool VLetterSpacer::SameMotion(const Motion& a, const Motion& b) {
  constexpr double kFrame = 8.0 * FLT_EPSILON;
  const double shift = 16.0 * FLT_EPSILON * std::max(a.size, b.size);
  for (int r = 0; r < 3; ++r) {
    if (!(std::fabs(a.shift[r] - b.shift[r]) <= shift)) return false;
    for (int c = 0; c < 3; ++c)
      if (!(std::fabs(a.frame[r][c] - b.frame[r][c]) <= kFrame)) return false;
  }
  return true;
}

bool VLetterSpacer::MovesAsPlaced() {
  if (fMovesAsPlaced < 0) {
    Motion motion;
    const bool moves = fOneMotion == fPlaced.size() && MotionOf(fWhere, motion) &&
                       (fPlaced.empty() || SameMotion(motion, fMotion));
    if (moves && fPlaced.empty()) fMotion = motion;
    fMovesAsPlaced = moves;
  }
  return fMovesAsPlaced != 0;
}

float VLetterSpacer::LineLength(const VOffsetLine* line) const {
  return line != nullptr ? line->Length() : fPath.Length();
}

VLetterSpacer::Fit VLetterSpacer::Try(const Letter& letter, const VOffsetLine* line, float anchor,
                                      float push, float& at) {
  const float length = LineLength(line);
  const float along = anchor + letter.into + push;
  // Round a closed line once: further letters would land on its first.
  if (fClosed && letter.into + push >= length) return Fit::kOff;
  float s = along;
  if (line != nullptr ? !line->PathLengthAt(along, s)
                      : !fClosed && (!(along >= 0.0f) || !(along <= length)))
    return Fit::kOff;
  KVector3D point, tangent, second, third;
  if (!fPath.FrameAtLength(s, point, tangent, second, third)) return Fit::kOff;
  at = s;
  fWhere.point = point, fWhere.tangent = tangent, fWhere.second = second, fWhere.third = third;
  fMovesAsPlaced = -1;
  if (fLetter.empty()) return Fit::kClear;
  SpacingLog::Question tried(kTry);
  for (const KVector3D* v : {&point, &tangent, &second, &third}) AddVector(tried, *v);
  std::uint32_t meets = 0;
  if (Ask(tried, meets)) {
    fSolidsPlaced = false;
    return meets != 0 ? Fit::kMeets : Fit::kClear;
  }
  // Pairs that meet here meet on a straight line too.
  if (fPlaced.empty() || MovesAsPlaced()) {
    fSolidsPlaced = false;
    Tell(tried, meets);
    return Fit::kClear;
  }
  FillGrid();
  const KMatrix4x4 m =
      LetterMatrix(letter.centre, point, tangent, second, third, letter.verticalOffset);
  for (std::size_t c = 0; c < fLetter.size(); ++c) fSolids[c].Place(*fLetter[c], fHalfDepth, m);
  fSolidsPlaced = true;
  for (std::size_t c = 0; c < fLetter.size() && meets == 0; ++c) meets = MeetsPlaced(c);
  Tell(tried, meets);
  return meets != 0 ? Fit::kMeets : Fit::kClear;
}

float VLetterSpacer::Lay(std::vector<Letter>& letters, const VOffsetLine* line, float anchor,
                         float leastAnchor) {
  const std::size_t before = fPlaced.size();
  const float length = LineLength(line);
  // Room for every contour of the line, and for its largest letter's.
  std::size_t contours = 0, most = 0;
  for (const Letter& letter : letters) {
    std::size_t count = 0;
    for (const OutlineContour* c = letter.glyph->outlines; c; c = c->next) ++count;
    contours += count;
    most = std::max(most, count);
  }
  if (fPlaced.capacity() < before + contours)
    fPlaced.reserve(std::max(2 * fPlaced.capacity(), before + contours));
  fLetter.reserve(most), fSolids.reserve(most), fStraight.reserve(most);
  fStraightPlaced.reserve(most);
  for (int laying = 1;; ++laying) {
    float push = 0.0f;
    bool offTheEnd = false;
    for (Letter& letter : letters) {
      const GlyphOutline& g = *letter.glyph;
      // The letter's shapes; its solids where a straight path puts them,
      // and the placed letters they meet there, are found when asked.
      const float side = std::max(std::fabs(fPlacement.widthScale) * (g.maxX - g.minX),
                                  std::fabs(fPlacement.heightScale) * (g.maxY - g.minY));
      fClearance = std::max(0.0f, side) / kClearancesPerLetter;
      std::size_t count = 0;
      for (const OutlineContour* c = g.outlines; c; c = c->next) ++count;
      fLetter.resize(count);
      fSolids.resize(count);
      fStraight.resize(count);
      fStraightPlaced.assign(count, 0);
      fStraightKnown = fSolidsPlaced = false;
      fWhere.centre = letter.centre;
      fWhere.straightX = letter.straightX;
      fWhere.verticalOffset = letter.verticalOffset;
      SpacingLog::Question asked(kLetter);
      asked.Add(std::uint64_t(count));
      for (const float v : {letter.centre, letter.straightX, letter.verticalOffset}) asked.Add(v);
      std::uint64_t clearance;
      std::memcpy(&clearance, &fClearance, sizeof clearance);
      asked.Add(clearance);
      std::uint32_t answer = 0;
      if (!Ask(asked, answer)) Tell(asked, 0);
      std::size_t k = 0;
      for (const OutlineContour* c = g.outlines; c; c = c->next, ++k) {
        fLetter[k] = &fShapes.Of(*c);
        SpacingLog::Question contour(kContour);
        contour.Add(fLetter[k]->Serial());
        if (!Ask(contour, answer)) Tell(contour, 0);
      }
      if (!fMeetStraight.empty()) fMeetStraight.clear();

      float at = 0.0f, moved = push;
      Fit fit = Try(letter, line, anchor, moved, at);
      if (fit == Fit::kMeets) {
        // On in steps to the first place where it meets nothing, then back
        // by halves towards the last place where it met something.
        const float step = side > 0.0f ? side / kStepsPerLetter : length / float(kMostSteps);
        float meets = moved;
        for (int n = 0; fit == Fit::kMeets && n < kMostSteps && step > 0.0f; ++n) {
          meets = moved;
          moved += step;
          fit = Try(letter, line, anchor, moved, at);
        }
        if (fit == Fit::kClear) {
          for (int n = 0; n < kHalvings; ++n) {
            const float middle = (meets + moved) / 2.0f;
            float middleAt = 0.0f;
            if (Try(letter, line, anchor, middle, middleAt) == Fit::kClear)
              moved = middle;
            else
              meets = middle;
          }
          fit = Try(letter, line, anchor, moved, at);
        } else {
          fit = Fit::kOff;
        }
      }
      push = moved;
      letter.placed = fit == Fit::kClear;
      letter.at = at;
      if (letter.placed) {
        SpacingLog::Question place(kPlace);
        std::uint32_t answer = 0;
        if (!Ask(place, answer)) Tell(place, 0);
        letter.point = fWhere.point, letter.tangent = fWhere.tangent;
        letter.second = fWhere.second, letter.third = fWhere.third;
        if (MovesAsPlaced()) fOneMotion += count;
        for (std::size_t c = 0; c < count; ++c) {
          // The letter's solids placed so far move to the placed ones; the
          // next letter places its own afresh.
          Placed& placed = fPlaced.emplace_back();
          placed.shape = fLetter[c];
          placed.where = fWhere;
          if (fSolidsPlaced) std::swap(placed.solid, fSolids[c]);
          if (fStraightPlaced[c] != 0) std::swap(placed.straight, fStraight[c]);
          placed.solidReady = fSolidsPlaced;
          placed.straightReady = fStraightPlaced[c] != 0;
        }
      } else if (!fClosed && anchor + letter.into + push > length) {
        offTheEnd = true;
      }
    }
    if (!offTheEnd || anchor <= leastAnchor || laying == kMostLayings || letters.empty())
      return anchor;
    // Back by as much as the last letter's centre runs past the end, and
    // half its width.
    const Letter& last = letters.back();
    const float over = anchor + last.into + push - length +
                       std::fabs(fPlacement.widthScale) *
                           std::max(0.0f, last.glyph->maxX - last.glyph->minX) / 2.0f;
    const float back = std::max(leastAnchor, anchor - over);
    if (!(back < anchor)) return anchor;
    anchor = back;
    Forget(before);
  }
}
