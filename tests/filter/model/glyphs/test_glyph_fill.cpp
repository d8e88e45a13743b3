// Glyphs of every font the window offers, and made-up glyphs whose contours
// overlap, coincide, cross themselves or stick out of one another, as the
// extruder builds their faces, against FreeType's own fill of the same
// glyph (glyph_fill.h).
#include "filter/framework/Q3FrameworkTest.h"
#include "model/fonts/CurveFlattening.h"
#include "model/fonts/FontList.h"
#include "model/fonts/GlyphOutlines.h"
#include "model/fonts/TextCharacters.h"
#include "model/fonts/TextOutlines.h"

#include "glyph_fill.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace {

using namespace glyph_fill;

// Every character a face maps, but control characters, which draw nothing.
std::vector<FT_ULong> MappedCharacters(FT_Face face) {
  std::vector<FT_ULong> chars;
  FT_UInt index = 0;
  for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0;
       c = FT_Get_Next_Char(face, c, &index))
    if (!IsControlCharacter(std::uint32_t(c)) && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF))
      chars.push_back(c);
  return chars;
}

// Which characters a sweep takes of those a face maps: every one, or every
// nth from an offset the seeded generator picks per font.
struct Sweep {
  unsigned every = 1; // 1: every character
  std::mt19937* random = nullptr;
};

std::vector<FT_ULong> Sample(const std::vector<FT_ULong>& all, const Sweep& sweep) {
  if (sweep.every <= 1) return all;
  const unsigned offset = unsigned((*sweep.random)() % sweep.every);
  std::vector<FT_ULong> chars;
  for (size_t k = offset; k < all.size(); k += sweep.every) chars.push_back(all[k]);
  return chars;
}

std::string Utf8(const std::vector<FT_ULong>& chars) {
  std::string s;
  for (FT_ULong c : chars) {
    if (c < 0x80) {
      s += char(c);
    } else if (c < 0x800) {
      s += char(0xC0 | (c >> 6));
      s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += char(0xE0 | (c >> 12));
      s += char(0x80 | ((c >> 6) & 0x3F));
      s += char(0x80 | (c & 0x3F));
    } else {
      s += char(0xF0 | (c >> 18));
      s += char(0x80 | ((c >> 12) & 0x3F));
      s += char(0x80 | ((c >> 6) & 0x3F));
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

// One glyph's verdict: the differing pixels, whether its contours run the
// extruder's way, and whether its faces cover the contours' area once.
struct Verdict {
  int differing = 0;
  bool oriented = true;
  bool covered = true;
  bool Wrong() const { return differing > kMostDifferentPixels || !oriented || !covered; }
};

Verdict Judge(ExtruderFill& faces, const GlyphOutline& g, const Picture& expected, Picture& got) {
  Verdict v;
  double area = 0;
  faces.Draw(g, got, &area);
  v.differing = DifferingPixels(got, expected);
  v.oriented = OrientedAsTheExtruderExpects(g);
  const double want = ContourArea(g);
  v.covered = std::fabs(area - want) <= 1e-4 * std::max(1.0, std::fabs(want));
  return v;
}

std::string Note(FT_ULong c, const Verdict& v) {
  char note[64];
  std::snprintf(note, sizeof note, " U+%04lX(%d%s%s)", c, v.differing, v.oriented ? "" : ", turned",
                v.covered ? "" : ", faces overlap");
  return note;
}

class GlyphFill : public Q3FrameworkTest {
 protected:
  // Compares the glyphs of every offered font that the sweep takes.
  void SweepFonts(const Sweep& sweep);
};

void GlyphFill::SweepFonts(const Sweep& sweep) {
  ASSERT_TRUE(FcInit());
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  std::uint32_t position = 0;
  BuildFontList(&position);
  KList* list = GetFontList();
  ASSERT_NE(list, nullptr);

  {
    ExtruderFill faces(library);
    Picture expected, got;
    int fonts = 0, type1Fonts = 0, glyphs = 0, wrong = 0, misoriented = 0, overlapping = 0;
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
      const std::vector<FT_ULong> chars = Sample(MappedCharacters(face), sweep);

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
        const Verdict v = Judge(faces, *g, expected, got);
        misoriented += v.oriented ? 0 : 1;
        overlapping += v.covered ? 0 : 1;
        if (v.Wrong()) {
          ++wrong;
          wrongHere += Note(chars[k], v);
        }
      }
      if (!wrongHere.empty()) report += "\n  " + std::string(entry->name) + ":" + wrongHere;
      FreeGlyphOutlines(head);
      FT_Done_Face(face);
    }
    std::printf(
        "glyph fill: %d glyphs of %d fonts (%d Type 1), %d wrong, %d turned the wrong way, "
        "%d with overlapping faces\n",
        glyphs, fonts, type1Fonts, wrong, misoriented, overlapping);
    EXPECT_EQ(wrong, 0)
        << "glyphs whose faces differ from FreeType's fill (differing pixels), by font:" << report;
    EXPECT_GT(glyphs, 0);
    EXPECT_GT(type1Fonts, 0) << "no Type 1 font offered: the font manager is not beside the test";
    EXPECT_LT(type1Fonts, fonts) << "no TrueType font offered";
  }
  FreeFontList();
  FT_Done_FreeType(library);
}

// In CI: every 97th character each font maps, from a seeded offset.
TEST_F(GlyphFill, ASampleOfEveryOfferedFontsCharactersBuildsFreeTypesFill) {
  std::mt19937 random(87);
  SweepFonts({97, &random});
}

// Every character every offered font maps; minutes long, so run by hand:
//   filter_glyph_tests --gtest_also_run_disabled_tests --gtest_filter='*EveryCharacter*'
TEST_F(GlyphFill, DISABLED_EveryCharacterOfEveryOfferedFontBuildsFreeTypesFill) { SweepFonts({}); }

// Made-up glyphs: contours as a TrueType font gives them (em units, y down,
// outline points with at most one control point between two), filled by
// FreeType as the font's outline and built by the extruder from the same
// raw contours.
struct MadePoint {
  float x, y;
  bool on = true;
};
using MadeContour = std::vector<MadePoint>;
using MadeGlyph = std::vector<MadeContour>;

// A circle of 8 quadratic pieces, run the outer way (clockwise on screen)
// or the other.
MadeContour Circle(float cx, float cy, float r, bool outer) {
  MadeContour c;
  const double reach = r / std::cos(M_PI / 8);
  for (int i = 0; i < 16; ++i) {
    const double a = (outer ? 1 : -1) * M_PI / 8 * i;
    const double d = i % 2 ? reach : r;
    c.push_back({float(cx + d * std::cos(a)), float(cy + d * std::sin(a)), i % 2 == 0});
  }
  return c;
}

MadeContour Rect(float x0, float y0, float x1, float y1, bool outer) {
  MadeContour c = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  if (!outer) std::swap(c[1], c[3]);
  return c;
}

// FreeType's fill of a made-up glyph.
void FillMade(FT_Library library, const MadeGlyph& glyph, Picture& picture) {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> ends;
  for (const MadeContour& c : glyph) {
    for (const MadePoint& p : c) {
      points.push_back({FT_Pos(std::lround((p.x * kPixelsPerEm + kOrigin) * 64.0)),
                        FT_Pos(std::lround((-p.y * kPixelsPerEm + kOrigin) * 64.0))});
      tags.push_back(p.on ? FT_CURVE_TAG_ON : FT_CURVE_TAG_CONIC);
    }
    ends.push_back(short(points.size() - 1));
  }
  FillNonZero(library, points, tags, ends, picture);
}

// The extruder's outlines of a made-up glyph; null when they do not build.
GlyphOutline* BuildMade(const MadeGlyph& glyph) {
  auto* list = new KList();
  auto* chars = new CharContours;
  list->Append(chars);
  for (const MadeContour& made : glyph) {
    auto* c = new CharContour;
    EXPECT_TRUE(c->Allocate(std::uint32_t(made.size())));
    for (size_t i = 0; i < made.size(); ++i) {
      c->points[i] = {made[i].x, made[i].y};
      c->controlFlags[i] = made[i].on ? kOutlinePoint : kControlPoint;
    }
    chars->contours.Append(c);
  }
  GlyphOutline* head = nullptr;
  EXPECT_TRUE(SetSmoothnessLevel(1));
  const bool built = BuildGlyphOutlines(*list, kFontKindTrueType, &head);
  FreeCharContoursList(list);
  if (!built) return nullptr;
  ComputeGlyphBounds(head);
  return head;
}

// Random contours of lines and gently bent quadratic pieces (the control
// point near the middle of its chord, so that flattening stays well within
// a pixel), crossing themselves and one another, run either way.
MadeGlyph RandomGlyph(std::mt19937& random) {
  std::uniform_real_distribution<float> x(0.05f, 0.95f), y(-0.95f, -0.05f), bend(-0.08f, 0.08f);
  std::uniform_int_distribution<int> contours(1, 3), points(3, 7), coin(0, 1);
  MadeGlyph g(size_t(contours(random)));
  for (MadeContour& c : g) {
    const int n = points(random);
    std::vector<MadePoint> corners;
    for (int i = 0; i < n; ++i) corners.push_back({x(random), y(random), true});
    for (int i = 0; i < n; ++i) {
      const MadePoint a = corners[size_t(i)], b = corners[size_t((i + 1) % n)];
      c.push_back(a);
      if (coin(random))
        c.push_back({(a.x + b.x) / 2 + bend(random), (a.y + b.y) / 2 + bend(random), false});
    }
  }
  return g;
}

TEST_F(GlyphFill, MadeUpGlyphsWithOverlappingCrossingAndProtrudingContoursBuildFreeTypesFill) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  struct Case {
    const char* name;
    MadeGlyph glyph;
  };
  std::vector<Case> cases = {
      {"an eye: inside a ring, a disc whose edge lies in the ring holds the pupil",
       {Circle(0.5f, -0.5f, 0.45f, true), Circle(0.5f, -0.5f, 0.3f, false),
        Circle(0.5f, -0.5f, 0.38f, true), Circle(0.5f, -0.5f, 0.12f, false)}},
      {"a letter repeated at the same place, each copy with its hole",
       {Circle(0.5f, -0.5f, 0.4f, true), Circle(0.5f, -0.5f, 0.2f, false),
        Circle(0.5f, -0.5f, 0.4f, true), Circle(0.5f, -0.5f, 0.2f, false)}},
      {"a symmetric bow-tie", {{{0.1f, -0.1f}, {0.9f, -0.9f}, {0.9f, -0.1f}, {0.1f, -0.9f}}}},
      {"an asymmetric bow-tie", {{{0.1f, -0.1f}, {0.9f, -0.6f}, {0.9f, -0.1f}, {0.1f, -0.9f}}}},
      {"a hole sticking out of its outer contour, with a hole of its own",
       {Rect(0.1f, -0.8f, 0.6f, -0.1f, true), Rect(0.35f, -0.6f, 0.9f, -0.3f, false),
        Rect(0.7f, -0.5f, 0.8f, -0.4f, true)}},
      {"two overlapping discs",
       {Circle(0.35f, -0.5f, 0.3f, true), Circle(0.65f, -0.5f, 0.3f, true)}},
      {"a disc less an overlapping disc run the other way",
       {Circle(0.35f, -0.5f, 0.3f, true), Circle(0.65f, -0.5f, 0.3f, false)}},
      {"a ring crossed by a bar sticking out on both sides",
       {Circle(0.5f, -0.5f, 0.4f, true), Circle(0.5f, -0.5f, 0.25f, false),
        Rect(0.02f, -0.55f, 0.98f, -0.45f, true)}},
      {"rectangles sharing an edge, and one lying along another's edge",
       {Rect(0.1f, -0.5f, 0.5f, -0.1f, true), Rect(0.5f, -0.5f, 0.9f, -0.1f, true),
        Rect(0.1f, -0.9f, 0.9f, -0.5f, true), Rect(0.3f, -0.9f, 0.7f, -0.6f, true)}},
      {"a curved figure of eight",
       {{{0.1f, -0.5f},
         {0.1f, -0.9f, false},
         {0.5f, -0.5f},
         {0.9f, -0.1f, false},
         {0.9f, -0.5f},
         {0.9f, -0.9f, false},
         {0.5f, -0.5f},
         {0.1f, -0.1f, false}}}},
  };
  std::mt19937 random(1987);
  for (int k = 0; k < 40; ++k) cases.push_back({"random", RandomGlyph(random)});

  {
    ExtruderFill faces(library);
    Picture expected, got;
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " (" << n++ << ")");
      FillMade(library, c.glyph, expected);
      GlyphOutline* g = BuildMade(c.glyph);
      ASSERT_NE(g, nullptr);
      const Verdict v = Judge(faces, *g, expected, got);
      EXPECT_FALSE(v.Wrong()) << Note(0, v);
      int filled = 0;
      for (unsigned char px : expected) filled += px > 128;
      EXPECT_GT(filled, 0) << "FreeType fills the glyph";
      FreeGlyphOutlines(g);
    }
  }
  FT_Done_FreeType(library);
}

} // namespace
