// Every glyph of every font the window offers, filled as the 3D text fills
// it, against FreeType's own fill of the same glyph read from the font file
// (glyph_fill.h).
#include "model/fonts/FontList.h"
#include "model/fonts/GlyphOutlines.h"
#include "model/fonts/TextOutlines.h"

#include "glyph_fill.h"

#include <cstdio>
#include <cstring>

namespace {

using namespace glyph_fill;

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
      FillLoaded(library, face, expected);
      own.Draw(*g, got);
      const int differing = DifferingPixels(got, expected);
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
