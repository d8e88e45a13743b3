// Shared by text_on_path and its benchmark: the path presets of the view by
// name, and a text's glyph outlines in an installed font.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "model/fonts/FontList.h"
#include "model/fonts/GlyphOutlines.h"
#include "model/fonts/TextOutlines.h"
#include "model/paths/AnalyticPaths.h"

namespace textscene {

inline constexpr const char *kPathNames =
    "line, ellipse, wave, decaying-wave, bump, helix, spherical-helix, vortex";

// The preset path of that name with the view's preset values, or null.
inline std::unique_ptr<VCurveAnalytical> MakePresetPath(const std::string &name) {
  if (name == "line") return std::make_unique<VCurveAxis>(-24.0f, 24.0f, 24.0f);
  if (name == "ellipse") return std::make_unique<VCurveEllipse>(6.0f, 4.0f, 90.0f, 450.0f, 2.0f);
  if (name == "wave") return std::make_unique<VCurveSinCurve>(3.0f, 8.0f, -540.0f, 540.0f, 10.0f);
  if (name == "decaying-wave")
    return std::make_unique<VCurveDecayingSin>(1.8f, 7.0f, 0.003f, -540.0f, 900.0f, 10.0f);
  if (name == "bump") return std::make_unique<VCurveNormal>(4.0f, 0.06f, -20.0f, 20.0f, 0.2f);
  if (name == "helix") return std::make_unique<VCurveHelix>(2.0f, 4.0f, -720.0f, 720.0f, 10.0f);
  if (name == "spherical-helix")
    return std::make_unique<VCurveSphericalHelix>(4.0f, 2.0f, -718.0f, 718.0f, 8.0f);
  if (name == "vortex")
    return std::make_unique<VCurveVortex>(0.15f, 0.07f, -360.0f, 1440.0f, 10.0f);
  return nullptr;
}

// Selects the font of the font list with that name; false when none has it.
// The font list stays built until FreeFontList.
inline bool SelectFontNamed(const char *name) {
  std::uint32_t position = 0;
  BuildFontList(&position);
  KList *list = GetFontList();
  for (std::uint32_t p = 1; list && p <= list->GetCount(); ++p) {
    if (std::strcmp(static_cast<FontListEntry *>(list->GetAt(p))->name, name) == 0) {
      SelectFont(p);
      return true;
    }
  }
  return false;
}

// The text's outlines at smoothness 1, left aligned; null on failure.
inline GlyphOutline *TextOutlines(const char *text) {
  GlyphOutline *head = nullptr;
  if (!BuildTextOutlines(text, 1, 0, 0, 1.0f, kAlignLeft, &head)) return nullptr;
  return head;
}

} // namespace textscene
