#include "model/text/VAlignedText.h"

#include "framework/DStyleObject.h"
#include "framework/DTransformObject.h"
#include "model/paths/VCurve.h"
#include "model/text/VHollowChar.h"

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

} // namespace

void VAlignedText::Build(const GlyphOutline* glyphs, const VCurveData& placement, bool hollow,
                         float opacity, const VColour16* sideColour) {
  Empty();
  try {
    Layout(glyphs, placement, hollow, opacity, sideColour);
  } catch (...) {
    Empty();
    throw;
  }
}

float VAlignedText::TextWidth(const GlyphOutline* glyphs, const VCurveData& placement) {
  const float xs = placement.widthScale;
  float width = glyphs != nullptr ? -xs * glyphs->minX : 0.0f;
  for (const GlyphOutline* g = glyphs; g; g = g->next)
    width += g->next != nullptr ? xs * g->advance + placement.spacing : xs * g->maxX;
  return width;
}

void VAlignedText::Layout(const GlyphOutline* glyphs, const VCurveData& placement, bool hollow,
                          float opacity, const VColour16* sideColour) {
  VCurve* path = placement.path;
  const float xs = placement.widthScale;
  const float width = TextWidth(glyphs, placement);
  const float length = path != nullptr ? path->Length() : 0.0f;

  float s;
  if (path != nullptr && path->IsClosed()) {
    s = length * placement.position / 100.0f - width / 2.0f;
  } else {
    s = (length - width) * placement.position / 100.0f;
    if (s < 0.0f) s = 0.0f;
  }
  if (glyphs != nullptr) s -= xs * glyphs->minX;

  DBackfacingStyle removeBackFaces;
  removeBackFaces.Set(kQ3BackfacingStyleRemove);
  Add(removeBackFaces);

  float yMin = kNoBottom, yMax = kNoTop;
  for (const GlyphOutline* g = glyphs; g; g = g->next) {
    if (g->minY < yMin) yMin = g->minY;
    if (g->maxY > yMax) yMax = g->maxY;
  }

  float verticalOffset = 0.0f;
  for (const GlyphOutline* g = glyphs; g; g = g->next) {
    const float centre = (g->minX + g->maxX) / 2.0f * xs;
    KVector3D point, tangent, second, third;
    if (path != nullptr && path->FrameAtLength(s + centre, point, tangent, second, third)) {
      for (const OutlineContour* contour = g->outlines; contour; contour = contour->next) {
        DDisplayGroup placed;
        PlaceCharacter(placed, centre, point, tangent, second, third, verticalOffset, placement);
        if (hollow) {
          VHollowChar character(*contour, placement.depth);
          placed.Add(character);
        } else {
          VSolidChar character(*contour, placement.depth, yMin, yMax, opacity, sideColour);
          placed.Add(character);
        }
        Add(placed);
      }
    }
    s += xs * g->advance + placement.spacing;
    verticalOffset += placement.heightScale * g->verticalAdvance + g->verticalShift;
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
