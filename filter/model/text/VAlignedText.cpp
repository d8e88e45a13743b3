#include "model/text/VAlignedText.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/DStyleObject.h"
#include "framework/DTransformObject.h"
#include "model/fonts/TextCharacters.h"
#include "model/paths/VCurve.h"
#include "model/text/VHollowChar.h"
#include "model/text/VLetterSpacer.h"
#include "model/text/VOffsetLine.h"
#include "model/text/VOffsetLineCache.h"

namespace {

// The texture range of a text: its characters' lowest bottom and highest top.
constexpr float kNoBottom = 1e30f;
constexpr float kNoTop = -1e30f;

TQ3Matrix4x4 ToQ3(const KMatrix4x4& m) {
  TQ3Matrix4x4 out;
  static_assert(sizeof out == sizeof m);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.value[r][c] = m.m[r][c];
  return out;
}

// The identity with x' = x + slant y.
KMatrix4x4 SlantMatrix(float slant) {
  KMatrix4x4 m;
  m.Set(1, 0, slant);
  return m;
}

void AddTransform(DGroupObject& group, const DTransformObject& transform) { group.Add(transform); }

// The walk of a text's glyphs along its lines, before the path bends them:
// each glyph's origin in path units from the first glyph's origin, and the
// origin its line starts at. A glyph moves the next one on by its scaled
// advance and the spacing. A line break that starts a new line (it has a
// vertical advance) sends the next line to where its advance brings it from
// the start of its own line, the line's spacings left out: a line aligned
// left starts where the one before it does, whatever the spacing. A line
// break that starts no line moves on by its advance alone.
class LineWalk {
 public:
  explicit LineWalk(const VCurveData& placement)
      : xs_(placement.widthScale), spacing_(placement.spacing) {}
  float Origin() const { return x_; }
  float LineStart() const { return lineStart_; }
  void Pass(const GlyphOutline& g) {
    if (!IsLineBreak(static_cast<std::uint32_t>(g.code))) {
      x_ += xs_ * g.advance + spacing_;
      lineAdvance_ += xs_ * g.advance;
    } else if (g.verticalAdvance != 0.0f) {
      x_ = lineStart_ + lineAdvance_ + xs_ * g.advance;
      lineStart_ = x_;
      lineAdvance_ = 0.0f;
    } else {
      x_ += xs_ * g.advance;
      lineAdvance_ += xs_ * g.advance;
    }
  }
  bool StartsLine(const GlyphOutline& g) const {
    return IsLineBreak(static_cast<std::uint32_t>(g.code)) && g.verticalAdvance != 0.0f;
  }

 private:
  float xs_, spacing_;
  float x_ = 0.0f, lineStart_ = 0.0f, lineAdvance_ = 0.0f;
};

// The text's lines as a block: from the leftmost left edge to the rightmost
// right edge of its lines, each line running from its first glyph's left edge
// to its last glyph's right edge (line breaks aside), in path units from the
// first glyph's origin; and each line's lead, first centre and reach: its
// first glyph's left edge and centre and its last glyph's right edge from the
// origin the line starts at.
struct LinesExtent {
  float left = 0.0f, right = 0.0f;
  std::vector<float> lead, firstCentre, reach;
};

LinesExtent MeasureLines(const GlyphOutline* glyphs, const VCurveData& placement) {
  const float xs = placement.widthScale;
  LinesExtent block;
  bool anyLine = false;
  LineWalk walk(placement);
  const GlyphOutline* first = nullptr;
  const GlyphOutline* last = nullptr;
  float firstX = 0.0f, lastX = 0.0f;
  auto endLine = [&] {
    block.lead.push_back(first == nullptr ? 0.0f : firstX + xs * first->minX - walk.LineStart());
    block.firstCentre.push_back(
        first == nullptr ? 0.0f
                         : firstX + xs * (first->minX + first->maxX) / 2.0f - walk.LineStart());
    block.reach.push_back(first == nullptr ? 0.0f : lastX + xs * last->maxX - walk.LineStart());
    if (first == nullptr) return;
    const float left = firstX + xs * first->minX, right = lastX + xs * last->maxX;
    block.left = anyLine ? std::min(block.left, left) : left;
    block.right = anyLine ? std::max(block.right, right) : right;
    anyLine = true;
    first = last = nullptr;
  };
  for (const GlyphOutline* g = glyphs; g; g = g->next) {
    if (!IsLineBreak(static_cast<std::uint32_t>(g->code))) {
      if (first == nullptr) first = g, firstX = walk.Origin();
      last = g, lastX = walk.Origin();
    } else if (walk.StartsLine(*g)) {
      endLine();
    }
    walk.Pass(*g);
  }
  endLine();
  return block;
}

// One character of the text: where it goes (its centre's path length), or
// nothing when it has no place.
struct Slot {
  const GlyphOutline* glyph;
  float centre, verticalOffset, origin, lineStart;
  std::size_t line;
  bool placed;
  float at;
  bool framed = false; // the path's frame at `at`, when the spacer found it
  KVector3D point, tangent, second, third;
};

// How many of the letters with contours were not placed.
std::size_t LeftOut(const std::vector<VLetterSpacer::Letter>& letters) {
  std::size_t n = 0;
  for (const VLetterSpacer::Letter& l : letters) n += l.glyph->outlines != nullptr && !l.placed;
  return n;
}

// When letters stand up along the path, the first line keeps the path's own
// lengths and each further line follows its offset line (VOffsetLine.h): its
// first character's centre sits beside where it would sit on the path, and
// the characters after it are spaced by the offset line's length. On an open
// path a line that would run past its offset line's end is moved back so
// that it ends there, its left edge no further back than the line's start.
// The spacer then keeps every letter clear of those placed before it; a
// first line it moves back takes the lines after it along.
void LayLines(std::vector<Slot>& slots, VCurve& path, const VCurveData& placement,
              const LinesExtent& block, float s, float yMin, float yMax, ContourShapes& shapes,
              SpacingLog& log, VOffsetLineCache& offsetLines) {
  const float above = yMax > 0.0f ? placement.heightScale * yMax : 0.0f;
  const float below = yMin < 0.0f ? -placement.heightScale * yMin : 0.0f;
  VLetterSpacer spacer(path, placement, VLetterSpacer::Pairs::kNear, &shapes, &log);
  std::vector<VLetterSpacer::Letter> letters;
  letters.reserve(slots.size());
  for (std::size_t from = 0, to = 0; from < slots.size(); from = to) {
    const Slot& first = slots[from];
    while (to < slots.size() && slots[to].line == first.line) ++to;
    const bool measured = first.line < block.reach.size();
    const float firstCentre = measured ? block.firstCentre[first.line] : 0.0f;
    const float lead = measured ? block.lead[first.line] : 0.0f;
    const float reach = measured ? block.reach[first.line] : 0.0f;
    letters.clear();
    for (std::size_t i = from; i < to; ++i) {
      VLetterSpacer::Letter& l = letters.emplace_back();
      l.glyph = slots[i].glyph;
      l.centre = slots[i].centre;
      l.into = slots[i].origin - first.lineStart + slots[i].centre - firstCentre;
      l.straightX = slots[i].origin + slots[i].centre;
      l.verticalOffset = slots[i].verticalOffset;
    }
    const VOffsetLine* line = nullptr;
    const float onPath = s + first.lineStart + firstCentre;
    float anchor = onPath;
    if (first.verticalOffset != 0.0f) {
      line = &offsetLines.Of(path, first.verticalOffset, below, above, placement);
      anchor = line->LengthBeside(anchor);
      if (!path.IsClosed() && anchor - firstCentre + reach > line->Length())
        anchor = std::max(line->Length() - reach, -lead) + firstCentre;
    }
    const std::size_t laid = spacer.Laid();
    const float used = spacer.Lay(letters, line, anchor, firstCentre - lead);
    if (!line) s += used - anchor;
    // Where the offset line folds away so much that the line's letters no
    // longer fit on it, the line keeps the path's own lengths, moved along
    // the letters' up direction, when that places more of its letters.
    if (line && LeftOut(letters) > 0) {
      const std::size_t onOffsetLine = LeftOut(letters);
      spacer.Forget(laid);
      spacer.Lay(letters, nullptr, onPath, firstCentre - lead);
      if (LeftOut(letters) >= onOffsetLine) {
        spacer.Forget(laid);
        spacer.Lay(letters, line, anchor, firstCentre - lead);
      }
    }
    for (std::size_t i = from; i < to; ++i) {
      const VLetterSpacer::Letter& l = letters[i - from];
      Slot& slot = slots[i];
      slot.placed = l.placed;
      slot.at = l.at;
      slot.framed = l.placed;
      slot.point = l.point, slot.tangent = l.tangent, slot.second = l.second, slot.third = l.third;
    }
  }
}

} // namespace

void VAlignedText::Build(const GlyphOutline* glyphs, const VCurveData& placement, bool hollow,
                         float opacity, const VColour16* sideColour) {
  Empty();
  try {
    Layout(glyphs, placement, hollow, opacity, sideColour);
  } catch (...) {
    fShapes.EndBuild();
    fSpacings.Clear();
    fOffsetLines.Clear();
    Empty();
    fPlaced = 0;
    fLeftOut.clear();
    throw;
  }
}

float VAlignedText::TextWidth(const GlyphOutline* glyphs, const VCurveData& placement) {
  const LinesExtent block = MeasureLines(glyphs, placement);
  return block.right - block.left;
}

void VAlignedText::Layout(const GlyphOutline* glyphs, const VCurveData& placement, bool hollow,
                          float opacity, const VColour16* sideColour) {
  fPlaced = 0;
  fLeftOut.clear();
  VCurve* path = placement.path;
  const LinesExtent block = MeasureLines(glyphs, placement);
  const float width = block.right - block.left;
  const float length = path != nullptr ? path->Length() : 0.0f;

  float s;
  if (path != nullptr && path->IsClosed()) {
    s = length * placement.position / 100.0f - width / 2.0f;
  } else {
    s = (length - width) * placement.position / 100.0f;
    if (s < 0.0f) s = 0.0f;
  }
  // The block's left edge, not the first glyph's origin, sits at s.
  s -= block.left;

  DBackfacingStyle removeBackFaces;
  removeBackFaces.Set(kQ3BackfacingStyleRemove);
  Add(removeBackFaces);

  float yMin = kNoBottom, yMax = kNoTop;
  for (const GlyphOutline* g = glyphs; g; g = g->next) {
    if (g->minY < yMin) yMin = g->minY;
    if (g->maxY > yMax) yMax = g->maxY;
  }

  // Without offset lines every line keeps the path's own lengths.
  std::vector<Slot> slots;
  {
    std::size_t count = 0;
    for (const GlyphOutline* g = glyphs; g; g = g->next) ++count;
    slots.reserve(count);
    float verticalOffset = 0.0f;
    std::size_t lineIndex = 0;
    LineWalk walk(placement);
    for (const GlyphOutline* g = glyphs; g; g = g->next) {
      const float centre = (g->minX + g->maxX) / 2.0f * placement.widthScale;
      slots.push_back({g,
                       centre,
                       verticalOffset,
                       walk.Origin(),
                       walk.LineStart(),
                       lineIndex,
                       path != nullptr,
                       s + walk.Origin() + centre,
                       false,
                       {},
                       {},
                       {},
                       {}});
      if (walk.StartsLine(*g)) ++lineIndex;
      walk.Pass(*g);
      verticalOffset += placement.heightScale * g->verticalAdvance + g->verticalShift;
    }
  }
  if (path != nullptr && VOffsetLine::Applies(placement))
    LayLines(slots, *path, placement, block, s, yMin, yMax, fShapes, fSpacings, fOffsetLines);
  fShapes.EndBuild();
  fOffsetLines.EndBuild();

  const bool sized = placement.widthScale != 0.0f && placement.heightScale != 0.0f;
  for (const Slot& slot : slots) {
    const GlyphOutline* g = slot.glyph;
    if (g->outlines == nullptr || !sized) continue;
    KVector3D point = slot.point, tangent = slot.tangent, second = slot.second, third = slot.third;
    if (!slot.placed ||
        (!slot.framed && !path->FrameAtLength(slot.at, point, tangent, second, third))) {
      fLeftOut.push_back(g->code);
    } else {
      ++fPlaced;
      for (const OutlineContour* contour = g->outlines; contour; contour = contour->next) {
        DDisplayGroup placedGroup;
        PlaceCharacter(placedGroup, slot.centre, point, tangent, second, third, slot.verticalOffset,
                       placement);
        if (hollow) {
          VHollowChar character(*contour, placement.depth);
          placedGroup.Add(character);
        } else {
          VSolidChar character(*contour, placement.depth, yMin, yMax, opacity, sideColour);
          placedGroup.Add(character);
        }
        Add(placedGroup);
      }
    }
  }
}

void VAlignedText::PlaceCharacter(DGroupObject& placed, float centre, const KVector3D& point,
                                  const KVector3D& tangent, const KVector3D& second,
                                  const KVector3D& third, float verticalOffset,
                                  const VCurveData& placement) {
  AddTransform(placed, DTranslateTransform(point.x, point.y, point.z));
  if (placement.fixedOrientation)
    OrientFixed(placed, centre, tangent, placement);
  else
    OrientAlongPath(placed, centre, tangent, second, third, placement);
  AddTransform(placed,
               DTranslateTransform(placement.offsetX, placement.offsetY + verticalOffset, 0.0f));
  AddTransform(placed, DTransformObject(ToQ3(SlantMatrix(placement.slant))));
  AddTransform(placed, DScaleTransform(placement.widthScale, placement.heightScale, 1.0f));
}

void VAlignedText::OrientAlongPath(DGroupObject& placed, float centre, const KVector3D& tangent,
                                   const KVector3D& second, const KVector3D& third,
                                   const VCurveData& placement) {
  AddTransform(placed, DRotateAboutTransform(tangent, placement.rotation1 * kDegreesToRadians));
  AddTransform(placed, DRotateAboutTransform(second, placement.rotation2 * kDegreesToRadians));
  AddTransform(placed, DRotateAboutTransform(third, placement.rotation3 * kDegreesToRadians));
  AddTransform(placed,
               DTranslateTransform(-centre * tangent.x, -centre * tangent.y, -centre * tangent.z));
  AddTransform(placed, DTransformObject(ToQ3(VAlignedText::FrameMatrix(
                           tangent, second, third, placement.orientationPlane))));
}

void VAlignedText::OrientFixed(DGroupObject& placed, float centre, const KVector3D& tangent,
                               const VCurveData& placement) {
  AddTransform(placed, DRotateTransform(0, placement.rotation1 * kDegreesToRadians));
  AddTransform(placed, DRotateTransform(1, placement.rotation2 * kDegreesToRadians));
  AddTransform(placed, DRotateTransform(2, placement.rotation3 * kDegreesToRadians));
  AddTransform(placed,
               DTranslateTransform(-centre * tangent.x, -centre * tangent.y, -centre * tangent.z));
  switch (placement.orientationPlane) {
  case kPlaneAlongZ: AddTransform(placed, DRotateTransform(1, kPathPi / 2.0f)); break;
  case kPlaneAlongY: AddTransform(placed, DRotateTransform(0, -kPathPi / 2.0f)); break;
  case kPlaneAlongX: AddTransform(placed, DRotateTransform(2, kPathPi / 2.0f)); break;
  default: break;
  }
}
