// How the characters of a text become glyphs, one rule for TrueType and
// Type 1 fonts: one glyph per character (a surrogate pair is one), nothing
// and no room for a control character, a missing-glyph box for a character
// the font lacks.
#include "filter/framework/Q3FrameworkTest.h"
#include "model/fonts/FontList.h"
#include "model/fonts/GlyphOutlines.h"
#include "model/fonts/TextOutlines.h"

#include "glyph_fill.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace glyph_fill;

class TextCharacters : public Q3FrameworkTest {
 protected:
  void SetUp() override {
    Q3FrameworkTest::SetUp();
    std::uint32_t position = 0;
    BuildFontList(&position);
    ASSERT_EQ(FT_Init_FreeType(&library_), 0);
  }
  void TearDown() override {
    FreeGlyphOutlines(head_);
    FreeFontList();
    FT_Done_FreeType(library_);
    Q3FrameworkTest::TearDown();
  }
  // The glyphs of `text` in the font of that menu name.
  std::vector<const GlyphOutline*> Build(const char* font, const std::string& text) {
    KList* list = GetFontList();
    std::uint32_t found = 0;
    for (std::uint32_t p = 1; list && p <= list->GetCount(); ++p)
      if (std::strcmp(static_cast<FontListEntry*>(list->GetAt(p))->name, font) == 0) found = p;
    EXPECT_NE(found, 0u) << font << " is not offered";
    SelectFont(found);
    FreeGlyphOutlines(head_);
    head_ = nullptr;
    EXPECT_TRUE(BuildTextOutlines(text.c_str(), 1, 0, 0, 1.0f, kAlignLeft, &head_));
    std::vector<const GlyphOutline*> glyphs;
    for (const GlyphOutline* g = head_; g; g = g->next) glyphs.push_back(g);
    return glyphs;
  }
  FT_Library library_ = nullptr;
  GlyphOutline* head_ = nullptr;
};

int Outlines(const GlyphOutline* g) {
  int n = 0;
  for (const OutlineContour* o = g->outlines; o; o = o->next) ++n;
  return n;
}

int Holes(const GlyphOutline* g) {
  int n = 0;
  for (const OutlineContour* o = g->outlines; o; o = o->next)
    for (const HoleContour* h = o->holes; h; h = h->next) ++n;
  return n;
}

const char* const kFonts[] = {"DejaVu Sans", "Nimbus Sans Regular (Type 1)"};

TEST_F(TextCharacters, AControlCharacterDrawsNothingAndTakesNoRoomInEitherKindOfFont) {
  // C0 (a tab among them), DEL and C1, between two letters.
  const char* const controls[] = {"\x01", "\t", "\x1F", "\x7F", "\xC2\x80", "\xC2\x85", "\xC2\x9F"};
  for (const char* font : kFonts) {
    for (const char* control : controls) {
      SCOPED_TRACE(std::string(font) + ", control U+" +
                   std::to_string(unsigned(std::uint8_t(control[0]))));
      const auto glyphs = Build(font, std::string("a") + control + "b");
      ASSERT_EQ(glyphs.size(), 3u);
      EXPECT_EQ(glyphs[1]->outlines, nullptr);
      EXPECT_EQ(glyphs[1]->advance, 0.0f);
      EXPECT_EQ(Outlines(glyphs[2]), 1);
    }
  }
}

TEST_F(TextCharacters, ACharacterTheFontLacksIsOneMissingGlyphBoxInEitherKindOfFont) {
  // A private-use character and one past U+FFFF that no font here maps.
  const char* const missing[] = {"\xEE\x80\x80", "\xF4\x8F\xBF\xBD"}; // U+E000, U+10FFFD
  for (const char* font : kFonts) {
    for (const char* character : missing) {
      SCOPED_TRACE(std::string(font) + ", " + std::to_string(std::strlen(character)) +
                   "-byte character");
      const auto glyphs = Build(font, std::string("a") + character + "b");
      ASSERT_EQ(glyphs.size(), 3u);
      // A box: one outer contour, one hole, on the baseline, with room.
      EXPECT_EQ(Outlines(glyphs[1]), 1);
      EXPECT_EQ(Holes(glyphs[1]), 1);
      EXPECT_GT(glyphs[1]->advance, glyphs[1]->maxX);
      EXPECT_GT(glyphs[1]->maxY - glyphs[1]->minY, 0.5f);
    }
  }
  // In a TrueType font the box is the font's own missing glyph: FreeType's
  // fill of glyph 0.
  FontFile file;
  ASSERT_TRUE(FindFontFile("DejaVu Sans", "TrueType", file));
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library_, file.path.c_str(), file.index, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, kPixelsPerEm), 0);
  ASSERT_EQ(FT_Load_Glyph(face, 0, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
  Picture expected, got;
  FillLoaded(library_, face, expected);
  ExtruderFill faces(library_);
  double area = 0;
  faces.Draw(*Build("DejaVu Sans", "\xF4\x8F\xBF\xBD")[0], got, &area);
  EXPECT_LE(DifferingPixels(got, expected), kMostDifferentPixels);
  FT_Done_Face(face);
}

TEST_F(TextCharacters, ACharacterPastUFFFFIsTheFontsOneGlyph) {
  struct Case {
    const char* font;
    const char* fontFile; // full name
    const char* text;
    std::int32_t code;
  };
  const Case cases[] = {
      {"DejaVu Sans", "DejaVu Sans",
       "A\xF0\x9F\x98\x80"
       "B",
       0x1F600}, // a face
      {"DejaVu Serif", "DejaVu Serif",
       "x\xF0\x9D\x90\xB4"
       "y",
       0x1D434}, // an italic A
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    const auto glyphs = Build(c.font, c.text);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[1]->code, c.code);
    FontFile file;
    ASSERT_TRUE(FindFontFile(c.fontFile, "TrueType", file));
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library_, file.path.c_str(), file.index, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, kPixelsPerEm), 0);
    ASSERT_NE(FT_Get_Char_Index(face, FT_ULong(c.code)), 0u);
    ASSERT_EQ(FT_Load_Char(face, FT_ULong(c.code), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
    EXPECT_FLOAT_EQ(
        glyphs[1]->advance,
        std::round(face->glyph->linearHoriAdvance / 65536.0 * 32.0 / kPixelsPerEm) / 32.0);
    Picture expected, got;
    FillLoaded(library_, face, expected);
    ExtruderFill faces(library_);
    double area = 0;
    faces.Draw(*glyphs[1], got, &area);
    EXPECT_LE(DifferingPixels(got, expected), kMostDifferentPixels);
    FT_Done_Face(face);
  }
}

} // namespace
