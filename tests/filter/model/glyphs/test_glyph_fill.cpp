// Every glyph of every font the window offers, filled as the 3D text fills
// it, against FreeType's own fill of the same glyph read from the font file.
//
// The 3D text makes one solid per outer contour, less the holes given to it;
// the solids together are the letter. So each outer contour with its holes is
// filled on its own (non-zero winding: a hole that runs the outer contour's
// way would fill), and a pixel takes the largest coverage of those fills.
// FreeType fills the font's own outline with the font format's rule. Both
// are rasterised with anti-aliasing at one small size; a pixel differs when
// the two coverages differ by more than half a pixel.
#include "model/fonts/FontList.h"
#include "model/fonts/GlyphOutlines.h"
#include "model/fonts/TextOutlines.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPixelsPerEm = 24;
// The canvas spans 3 em each way, the origin 1 em in from the left and the
// bottom, so that descenders, accents and italic overhangs fit.
constexpr int kCanvas = 3 * kPixelsPerEm;
constexpr int kOrigin = kPixelsPerEm;
// Pixels whose coverages differ by more than half; flattening the curves
// moves an edge by a few hundredths of a pixel at this size.
constexpr int kMostDifferentPixels = 2;

constexpr char kType1Suffix[] = " (Type 1)";

struct FontFile {
  std::string path;
  int index = 0;
};

// The file fontconfig lists for a full name in a format: the first by path,
// as the font sets take it.
bool FindFontFile(const std::string& fullName, const char* format, FontFile& found) {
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
void Fill(FT_Library library, FT_Outline& outline, Picture& picture) {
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
      Fill(library_, outline, one_);
      for (size_t i = 0; i < out.size(); ++i) out[i] = std::max(out[i], one_[i]);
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

// The characters of printable ASCII and Latin-1 that a face maps.
std::vector<FT_ULong> MappedCharacters(FT_Face face) {
  std::vector<FT_ULong> chars;
  for (FT_ULong c = 0x21; c <= 0xFF; ++c)
    if ((c < 0x7F || c > 0xA0) && FT_Get_Char_Index(face, c) != 0) chars.push_back(c);
  return chars;
}

std::string Utf8(const std::vector<FT_ULong>& chars) {
  std::string s;
  for (FT_ULong c : chars) {
    if (c < 0x80) {
      s += char(c);
    } else {
      s += char(0xC0 | (c >> 6));
      s += char(0x80 | (c & 0x3F));
    }
  }
  return s;
}

double SignedAreaYUp(const FlatContour& c) {
  double s = 0;
  for (std::uint32_t i = 0; i + 1 < c.count; ++i)
    s += double(c.points[i].x) * c.points[i + 1].y - double(c.points[i + 1].x) * c.points[i].y;
  return s / 2;
}

// Outer contours run clockwise (y up) and holes counter-clockwise: the
// extruder's walls face out by that.
bool OrientedAsTheExtruderExpects(const GlyphOutline& g) {
  for (const OutlineContour* o = g.outlines; o; o = o->next) {
    if (!(SignedAreaYUp(*o) < 0)) return false;
    for (const HoleContour* h = o->holes; h; h = h->next)
      if (!(SignedAreaYUp(*h) > 0)) return false;
  }
  return true;
}

TEST(GlyphFill, EveryOfferedFontFillsItsAsciiAndLatin1GlyphsAsFreeTypeDoes) {
  ASSERT_TRUE(FcInit());
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  std::uint32_t position = 0;
  BuildFontList(&position);
  KList* list = GetFontList();
  ASSERT_NE(list, nullptr);

  OwnFill own(library);
  Picture expected, got;
  int fonts = 0, type1Fonts = 0, glyphs = 0, wrong = 0, misoriented = 0;
  std::string report;
  for (std::uint32_t p = 1; p <= list->GetCount(); ++p) {
    const auto* entry = static_cast<const FontListEntry*>(list->GetAt(p));
    std::string name = entry->name;
    const bool type1 = entry->kind == kFontKindType1;
    const size_t suffix = sizeof kType1Suffix - 1;
    if (type1 && name.size() > suffix &&
        name.compare(name.size() - suffix, suffix, kType1Suffix) == 0)
      name.erase(name.size() - suffix);
    SCOPED_TRACE(entry->name);
    FontFile file;
    if (!FindFontFile(name, type1 ? "Type 1" : "TrueType", file)) {
      ADD_FAILURE() << "no font file for a font the window offers";
      continue;
    }
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, file.path.c_str(), file.index, &face), 0) << file.path;
    if (type1) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, kPixelsPerEm), 0);
    const std::vector<FT_ULong> chars = MappedCharacters(face);

    SelectFont(p);
    GlyphOutline* head = nullptr;
    const bool built = BuildTextOutlines(Utf8(chars).c_str(), 1, 0, 0, 1.0f, kAlignLeft, &head);
    EXPECT_TRUE(built) << "the text of the font's characters has no outlines";
    ++fonts;
    type1Fonts += type1 ? 1 : 0;
    std::string wrongHere;
    const GlyphOutline* g = head;
    for (size_t k = 0; k < chars.size() && built; ++k, g = g->next) {
      if (!g) {
        ADD_FAILURE() << "fewer glyphs than characters: " << k << " of " << chars.size();
        break;
      }
      ++glyphs;
      ASSERT_EQ(FT_Load_Char(face, chars[k], FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
      FT_Outline_Translate(&face->glyph->outline, kOrigin * 64, kOrigin * 64);
      Fill(library, face->glyph->outline, expected);
      own.Draw(*g, got);
      int differing = 0;
      for (size_t i = 0; i < got.size(); ++i)
        differing += std::abs(int(got[i]) - int(expected[i])) > 128;
      const bool oriented = OrientedAsTheExtruderExpects(*g);
      if (!oriented) ++misoriented;
      if (differing > kMostDifferentPixels || !oriented) {
        ++wrong;
        char note[48];
        std::snprintf(note, sizeof note, " U+%04lX(%d%s)", chars[k], differing,
                      oriented ? "" : ", turned");
        wrongHere += note;
      }
    }
    if (!wrongHere.empty()) report += "\n  " + std::string(entry->name) + ":" + wrongHere;
    FreeGlyphOutlines(head);
    FT_Done_Face(face);
  }
  std::printf("glyph fill: %d glyphs of %d fonts (%d Type 1), %d wrong, %d turned the wrong way\n",
              glyphs, fonts, type1Fonts, wrong, misoriented);
  EXPECT_EQ(wrong, 0) << "glyphs whose fill differs from FreeType's (differing pixels), by font:"
                      << report;
  EXPECT_GT(type1Fonts, 0) << "no Type 1 font offered: the font manager is not beside the test";
  EXPECT_LT(type1Fonts, fonts) << "no TrueType font offered";
  FreeFontList();
  FT_Done_FreeType(library);
}

} // namespace
