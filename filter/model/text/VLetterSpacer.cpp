#include "model/text/VLetterSpacer.h"

#include <algorithm>
#include <cmath>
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

} // namespace

VLetterSpacer::VLetterSpacer(VCurve& path, const VCurveData& placement, Pairs pairs,
                             ContourShapes* shapes)
    : fPath(path),
      fPlacement(placement),
      fClosed(path.IsClosed()),
      fPairs(pairs),
      fShapes(shapes != nullptr ? *shapes : fOwnShapes) {
  // The placement matrix scales depth by the mean of the two scales; the
  // characters keep theirs (depth / 5 solid, depth / 10 each side hollow).
  const float zScale = std::fabs(placement.widthScale + placement.heightScale) / 2.0f;
  fHalfDepth = zScale > 0.0f ? std::fabs(placement.depth) / 10.0f / zScale : 0.0f;
}

void VLetterSpacer::Forget(std::size_t laid) {
  fPlaced.resize(std::min(laid, fPlaced.size()));
  fGrid.Truncate(fPlaced.size());
}

bool VLetterSpacer::MeetsStraight(std::size_t c, std::size_t k) {
  const auto [known, added] = fMeetStraight.try_emplace(std::uint64_t(c) << 32 | k, false);
  if (added) known->second = fStraight[c].Meets(fPlaced[k].straight, fClearance);
  return known->second;
}

bool VLetterSpacer::MeetsPlaced(std::size_t c) {
  const VContourSolid& solid = fSolids[c];
  const auto meets = [&](std::size_t k) {
    return !MeetsStraight(c, k) && solid.Meets(fPlaced[k].solid, fClearance);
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
  if (fLetter.empty()) return Fit::kClear;
  const KMatrix4x4 m = VAlignedText::PlacementMatrix(letter.centre, point, tangent, second, third,
                                                     letter.verticalOffset, fPlacement);
  for (std::size_t c = 0; c < fLetter.size(); ++c) fSolids[c].Place(*fLetter[c], fHalfDepth, m);
  for (std::size_t c = 0; c < fLetter.size(); ++c)
    if (MeetsPlaced(c)) return Fit::kMeets;
  return Fit::kClear;
}

float VLetterSpacer::Lay(std::vector<Letter>& letters, const VOffsetLine* line, float anchor,
                         float leastAnchor) {
  const std::size_t before = fPlaced.size();
  const KVector3D straightTangent(1.0f, 0.0f, 0.0f), straightSecond(0.0f, 1.0f, 0.0f),
      straightThird(0.0f, 0.0f, 1.0f);
  const float length = LineLength(line);
  for (int laying = 1;; ++laying) {
    float push = 0.0f;
    bool offTheEnd = false;
    for (Letter& letter : letters) {
      const GlyphOutline& g = *letter.glyph;
      // The letter's shapes, its solids where a straight path puts them,
      // and the placed letters they meet there.
      const float side = std::max(std::fabs(fPlacement.widthScale) * (g.maxX - g.minX),
                                  std::fabs(fPlacement.heightScale) * (g.maxY - g.minY));
      fClearance = std::max(0.0f, side) / kClearancesPerLetter;
      std::size_t count = 0;
      for (const OutlineContour* c = g.outlines; c; c = c->next) ++count;
      fLetter.resize(count);
      fSolids.resize(count);
      fStraight.resize(count);
      const KMatrix4x4 straight = VAlignedText::PlacementMatrix(
          letter.centre, KVector3D(letter.straightX, 0.0f, 0.0f), straightTangent, straightSecond,
          straightThird, letter.verticalOffset, fPlacement);
      std::size_t k = 0;
      for (const OutlineContour* c = g.outlines; c; c = c->next, ++k) {
        fLetter[k] = &fShapes.Of(*c);
        fStraight[k].Place(*fLetter[k], fHalfDepth, straight);
      }
      fMeetStraight.clear();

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
        for (std::size_t c = 0; c < count; ++c) {
          // The letter's solids move to the placed ones; the next letter
          // places its own afresh.
          Placed& placed = fPlaced.emplace_back();
          std::swap(placed.solid, fSolids[c]);
          std::swap(placed.straight, fStraight[c]);
          const VLetterSolid& hull = placed.solid.Hull();
          if (hull.Empty())
            fGrid.AddNone();
          else
            fGrid.Add(hull.Lo(), hull.Hi());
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
