// Glyphs filled as the 3D text fills them and as FreeType fills them from
// the font file, on one small canvas, for comparing pixel by pixel.
//
// The 3D text makes one solid per outer contour, less the holes given to it;
// the solids together are the letter. So each outer contour with its holes is
// filled on its own (non-zero winding: a hole that runs the outer contour's
// way would fill), and a pixel takes the largest coverage of those fills.
// FreeType fills the font's own outline with the font format's rule. Both
// are rasterised with anti-aliasing; a pixel differs when the two coverages
// differ by more than half a pixel.
#pragma once

#include "model/fonts/GlyphContours.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace glyph_fill {

inline constexpr int kPixelsPerEm = 24;
// The canvas spans 3 em each way, the origin 1 em in from the left and the
// bottom, so that descenders, accents and italic overhangs fit.
inline constexpr int kCanvas = 3 * kPixelsPerEm;
inline constexpr int kOrigin = kPixelsPerEm;
// Pixels whose coverages differ by more than half; flattening the curves
// moves an edge by a few hundredths of a pixel at this size.
inline constexpr int kMostDifferentPixels = 2;

inline constexpr char kType1Suffix[] = " (Type 1)";

struct FontFile {
  std::string path;
  int index = 0;
};

// The file fontconfig lists for a full name in a format: the first by path,
// as the font sets take it.
inline bool FindFontFile(const std::string& fullName, const char* format, FontFile& found) {
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                  FcPatternDestroy);
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
      FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr), FcObjectSetDestroy);
  FcPatternAddString(pattern.get(), FC_FULLNAME,
                     reinterpret_cast<const FcChar8*>(fullName.c_str()));
  FcPatternAddString(pattern.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8*>(format));
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> set(
      FcFontList(nullptr, pattern.get(), objects.get()), FcFontSetDestroy);
  bool any = false;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    const std::string path = reinterpret_cast<const char*>(file);
    if (!any || path < found.path || (path == found.path && index < found.index))
      found = {path, index};
    any = true;
  }
  return any;
}

// A coverage picture of the canvas, row 0 at the top.
using Picture = std::vector<unsigned char>;

// Fills an outline (26.6 pixels, origin already placed) into a picture.
inline void Fill(FT_Library library, FT_Outline& outline, Picture& picture) {
  picture.assign(size_t(kCanvas) * kCanvas, 0);
  FT_Bitmap bitmap{};
  bitmap.rows = kCanvas;
  bitmap.width = kCanvas;
  bitmap.pitch = kCanvas;
  bitmap.buffer = picture.data();
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  ASSERT_EQ(FT_Outline_Get_Bitmap(library, &outline, &bitmap), 0);
}

// The glyph's outer contours, each with its holes, filled one by one.
class OwnFill {
 public:
  explicit OwnFill(FT_Library library) : library_(library) {}

  void Draw(const GlyphOutline& g, Picture& out) {
    out.assign(size_t(kCanvas) * kCanvas, 0);
    for (const OutlineContour* o = g.outlines; o; o = o->next) {
      points_.clear();
      ends_.clear();
      Add(*o);
      for (const HoleContour* h = o->holes; h; h = h->next) Add(*h);
      if (ends_.empty()) continue;
      tags_.assign(points_.size(), FT_CURVE_TAG_ON);
      FT_Outline outline{};
      outline.n_points = short(points_.size());
      outline.n_contours = short(ends_.size());
      outline.points = points_.data();
      outline.tags = tags_.data();
      outline.contours = ends_.data();
      outline.flags = FT_OUTLINE_NONE; // non-zero winding
      if (o == g.outlines) {           // the first straight into the picture
        Fill(library_, outline, out);
        continue;
      }
      Fill(library_, outline, one_);
      // Plain pointers: the loop runs over every pixel, in unoptimised and
      // sanitized builds too.
      unsigned char* all = out.data();
      const unsigned char* one = one_.data();
      for (size_t i = 0, n = out.size(); i < n; ++i)
        if (one[i] > all[i]) all[i] = one[i];
    }
  }

 private:
  // A flattened contour repeats its first point at its end; FreeType
  // closes contours itself.
  void Add(const FlatContour& c) {
    if (c.count < 2) return;
    for (std::uint32_t i = 0; i + 1 < c.count; ++i)
      points_.push_back({FT_Pos(std::lround((c.points[i].x * kPixelsPerEm + kOrigin) * 64.0)),
                         FT_Pos(std::lround((c.points[i].y * kPixelsPerEm + kOrigin) * 64.0))});
    ends_.push_back(short(points_.size() - 1));
  }

  FT_Library library_;
  std::vector<FT_Vector> points_;
  std::vector<char> tags_;
  std::vector<short> ends_;
  Picture one_;
};

// Pixels whose coverages differ by more than half.
inline int DifferingPixels(const Picture& a, const Picture& b) {
  int n = 0;
  const unsigned char *pa = a.data(), *pb = b.data();
  for (size_t i = 0, size = std::min(a.size(), b.size()); i < size; ++i) {
    const int d = int(pa[i]) - int(pb[i]);
    n += d > 128 || d < -128;
  }
  return n;
}

// FreeType's fill of the glyph loaded into the face's slot, the face set
// to kPixelsPerEm.
inline void FillLoaded(FT_Library library, FT_Face face, Picture& picture) {
  FT_Outline_Translate(&face->glyph->outline, kOrigin * 64, kOrigin * 64);
  Fill(library, face->glyph->outline, picture);
}

} // namespace glyph_fill
