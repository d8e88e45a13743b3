// Type 1 fonts through the real font manager (the stand-in beside this
// program): the font list, the captured outlines against FreeType's own
// reading of the same font files, and text built into glyph outlines.
#include "model/fonts/CurveFlattening.h"
#include "model/fonts/FontList.h"
#include "model/fonts/GlyphOutlines.h"
#include "model/fonts/KType1Glyph.h"
#include "model/fonts/TextOutlines.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each path must lead to the same face as the menu name it is paired with in the capture cases,
// since the points from the two sides are compared one by one.
const char* kNimbusSans = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
const char* kNimbusRomanItalic = "/usr/share/fonts/type1/urw-base35/NimbusRoman-Italic.t1";

// The faces of the URW base 35 package, by full name.
const char* kUrwFaces[] = {
    "C059 Bold",
    "C059 Bold Italic",
    "C059 Italic",
    "C059 Roman",
    "D050000L Regular",
    "Nimbus Mono PS Bold",
    "Nimbus Mono PS Bold Italic",
    "Nimbus Mono PS Italic",
    "Nimbus Mono PS Regular",
    "Nimbus Roman Bold",
    "Nimbus Roman Bold Italic",
    "Nimbus Roman Italic",
    "Nimbus Roman Regular",
    "Nimbus Sans Bold",
    "Nimbus Sans Bold Italic",
    "Nimbus Sans Italic",
    "Nimbus Sans Regular",
    "Nimbus Sans Narrow Bold",
    "Nimbus Sans Narrow Bold Oblique",
    "Nimbus Sans Narrow Oblique",
    "Nimbus Sans Narrow Regular",
    "P052 Bold",
    "P052 Bold Italic",
    "P052 Italic",
    "P052 Roman",
    "Standard Symbols PS Regular",
    "URW Bookman Demi",
    "URW Bookman Demi Italic",
    "URW Bookman Light",
    "URW Bookman Light Italic",
    "URW Gothic Book",
    "URW Gothic Book Oblique",
    "URW Gothic Demi",
    "URW Gothic Demi Oblique",
    "Z003 Medium Italic",
};

// The font list is built before and freed after each test, so positions and entry pointers taken
// in one test mean nothing in the next. The helpers are static and work on the global list and
// font set, not on members.
class Type1Text : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GetType1FontSet().IsBound()) << "no font manager beside the test program";
        BuildFontList(nullptr);
        // The level is set again for each test, so that the flattened contours do not hang on what
        // an earlier test chose.
        SetSmoothnessLevel(1);
    }
    void TearDown() override { FreeFontList(); }

    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        KList* list = GetFontList();
        // List positions run from 1 to GetCount() inclusive. Without a list the loop does not
        // start and the result is empty.
        for (std::uint32_t p = 1; list && p <= list->GetCount(); ++p)
            names.push_back(static_cast<FontListEntry*>(list->GetAt(p))->name);
        return names;
    }
    // Looks the name up in a fresh copy of the list; as the copy keeps the list's order, index 0
    // there is position 1 for SelectFont. A failed ASSERT returns from this function only, so the
    // calling test goes on with whatever font was selected before.
    static void Select(const std::string& name) {
        const std::vector<std::string> names = Names();
        const auto at = std::find(names.begin(), names.end(), name);
        ASSERT_NE(at, names.end()) << name;
        SelectFont(static_cast<std::uint32_t>(at - names.begin()) + 1);
        ASSERT_EQ(GetCurrentFontKind(), kFontKindType1);
    }
    // The text's outlines in the selected font; the caller frees them.
    static GlyphOutline* Build(const char* text) {
        // Starts as null and is returned even after a failed build, because EXPECT records the
        // failure without leaving the function. Callers that look into the result therefore assert
        // that it is not null first.
        GlyphOutline* head = nullptr;
        EXPECT_TRUE(BuildTextOutlines(text, 1, 0, 0, 1.0f, kAlignLeft, &head)) << text;
        return head;
    }
    // Finds a Type 1 entry by its menu name, the form with " (Type 1)" at the end. The set counts
    // from 0, unlike the font list, and an unknown name gives null. The entry belongs to the set
    // and must not be freed by the caller.
    static const KType1FontEntry* Entry(const char* menuName) {
        const KType1Fonts& set = GetType1FontSet();
        for (std::uint32_t i = 0; i < set.GetFilled(); ++i)
            if (std::strcmp(set.GetEntry(i)->name, menuName) == 0) return set.GetEntry(i);
        return nullptr;
    }
};

// Counts the outlines of one glyph by following next; null counts as 0. The holes hang on each
// outline in a list of their own and are not included.
int Count(const OutlineContour* o) {
    return o ? 1 + Count(o->next) : 0;
}
int Count(const HoleContour* h) {
    return h ? 1 + Count(h->next) : 0;
}

TEST_F(Type1Text, TheListHoldsEveryUrwFaceOnceByteSortedAmongTheTrueTypeStyles) {
    const std::vector<std::string> names = Names();
    for (const char* face : kUrwFaces) {
        const std::string name = std::string(face) + " (Type 1)";
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    }
    // Neighbours with equal names would pass this check, since neither is less than the other; for
    // the URW faces the count above rules that out.
    EXPECT_TRUE(
        std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return std::strcmp(a.c_str(), b.c_str()) < 0;
        }));
    std::size_t trueType = 0;
    for (std::uint32_t p = 1; p <= GetFontList()->GetCount(); ++p)
        if (static_cast<FontListEntry*>(GetFontList()->GetAt(p))->kind == 0) ++trueType;
    EXPECT_GT(trueType, 0u);
    // The two kinds must add up to the whole list, so an entry of some further kind, or a Type 1
    // font listed twice or left out, makes the sum fail.
    EXPECT_EQ(names.size(), trueType + GetType1FontSet().GetFilled());
    // The logical font names the face by its full name, with its style.
    const KType1FontEntry* bold = Entry("Nimbus Sans Bold Italic (Type 1)");
    ASSERT_NE(bold, nullptr);
    EXPECT_STREQ(bold->logicalFont.lfFaceName, "Nimbus Sans Bold Italic");
    EXPECT_EQ(bold->logicalFont.lfWeight, 700);
    EXPECT_EQ(bold->logicalFont.lfItalic, 1);
    EXPECT_EQ(bold->flags, 0x100);
}

TEST_F(Type1Text, TextInEveryUrwFaceBuildsGlyphOutlines) {
    // Letters, a Greek capital for the symbol face and an aeroplane for the
    // dingbats: each face has some of them.
    const char* text = "Ag\xCE\xA3\xE2\x9C\x88";
    for (const char* face : kUrwFaces) {
        SCOPED_TRACE(face);
        Select(std::string(face) + " (Type 1)");
        GlyphOutline* head = Build(text);
        int glyphs = 0, outlines = 0;
        for (const GlyphOutline* g = head; g; g = g->next) {
            ++glyphs;
            outlines += Count(g->outlines);
        }
        // The text is seven bytes of UTF-8 but four characters: A, g, U+03A3 and U+2708. Each must
        // give one glyph even where the face lacks the character, so the count is the same for all
        // faces, while the outlines are only required in sum.
        EXPECT_EQ(glyphs, 4);
        EXPECT_GT(outlines, 0);
        FreeGlyphOutlines(head);
    }
}

// FreeType's own reading of one glyph: per contour the points as the font
// manager sends them in 16.16 at one em, y turned over, with kinds.
struct Expected {
    // The points are not flattened: kind 1 marks a point on the outline, kind 0 a control point of
    // a cubic.
    std::vector<std::vector<KGlyphPoint>> contours;
    double xMin, xMax; // em units
};

// The state handed through FreeType's untyped user pointer to the callbacks below. It borrows the
// contours of the Expected being filled, which must outlive the decomposition.
struct Reader {
    double upem;
    std::vector<std::vector<KGlyphPoint>>* contours;
    FT_Vector start;
    // Appends to the newest contour, so move_to has to open one first. With 1000 units to the em,
    // the point (500, 250) becomes (32768, -16384): half an em to the right, and a quarter em up,
    // which is negative once y is turned over.
    void Put(const FT_Vector* v, std::uint8_t kind) {
        KGlyphPoint p;
        p.Set(static_cast<std::int32_t>(std::lround(v->x * 65536.0 / upem)),
              static_cast<std::int32_t>(std::lround(-v->y * 65536.0 / upem)), kind);
        contours->back().push_back(p);
    }
};

// Loads one character straight from the font file, walks its outline through the callbacks and
// takes its box. The checks are EXPECTs, as ASSERT cannot be used in a function that returns a
// value.
Expected ReadFreeType(const char* path, FT_ULong character) {
    Expected e{};
    FT_Library lib;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    EXPECT_EQ(FT_New_Face(lib, path, 0, &face), 0);
    EXPECT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
    // Without scaling, the outline stays in font units. No pixel size has to be set, and dividing
    // by units_per_EM gives em units directly.
    EXPECT_EQ(FT_Load_Char(face, character, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    Reader r{double(face->units_per_EM), &e.contours, {}};
    // Zeroing also clears the shift and delta fields, so the callbacks receive the coordinates
    // unchanged.
    FT_Outline_Funcs funcs{};
    // These lambdas capture nothing, as only then do they convert to the plain function pointers
    // FreeType takes. Returning 0 lets the walk go on.
    funcs.move_to = [](const FT_Vector* to, void* u) {
        auto* r = static_cast<Reader*>(u);
        r->contours->emplace_back();
        r->start = *to;
        r->Put(to, 1);
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* u) {
        static_cast<Reader*>(u)->Put(to, 1);
        return 0;
    };
    // A result other than 0 stops the walk and is handed back by FT_Outline_Decompose, so a
    // quadratic curve fails the check on that call.
    funcs.conic_to = [](const FT_Vector*, const FT_Vector*, void*) { return 1; }; // none in Type 1
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
        auto* r = static_cast<Reader*>(u);
        r->Put(c1, 0);
        r->Put(c2, 0);
        r->Put(to, 1);
        return 0;
    };
    EXPECT_EQ(FT_Outline_Decompose(&face->glyph->outline, &funcs, &r), 0);
    // FreeType closes a contour that ends with a line by a line back to its
    // start; the font manager leaves that to close path.
    for (auto& c : e.contours) {
        // front() is valid because move_to puts a point into each contour it opens.
        const std::int32_t sx = c.front().x, sy = c.front().y;
        const std::size_t n = c.size();
        // Two kind 1 points at the end mean that the last one was reached by a line. A square
        // arrives as five points, the fifth equal to the first, and keeps four. A contour closed
        // by a cubic has a control point before its last point and keeps that end point.
        if (n > 2 && c[n - 1].kind == 1 && c[n - 2].kind == 1 && c[n - 1].x == sx &&
            c[n - 1].y == sy)
            c.pop_back();
    }
    // This box follows the curves themselves, not their control points. It must be read before
    // FT_Done_Face, which frees the glyph slot holding the outline.
    FT_BBox box;
    FT_Outline_Get_BBox(&face->glyph->outline, &box);
    e.xMin = box.xMin / double(face->units_per_EM);
    e.xMax = box.xMax / double(face->units_per_EM);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return e;
}

// One character to be read both ways: through the font manager by menu name and through FreeType
// by path.
struct CaptureCase {
    const char* menuName;
    const char* path;
    std::uint16_t character;
};

TEST_F(Type1Text, CapturedOutlinesAreFreeTypesReadingAtOneEmWithYTurnedOver) {
    const CaptureCase cases[] = {
        {"Nimbus Sans Regular (Type 1)", kNimbusSans, u'o'},
        {"Nimbus Sans Regular (Type 1)", kNimbusSans, u'B'},
        {"Nimbus Sans Regular (Type 1)", kNimbusSans, u'&'},
        {"Nimbus Sans Regular (Type 1)", kNimbusSans, 0xE9},
        {"Nimbus Roman Italic (Type 1)", kNimbusRomanItalic, u'g'},
        {"Nimbus Roman Italic (Type 1)", kNimbusRomanItalic, u'W'},
    };
    HDC context = GetTrueTypeFontSet().GetContext();
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(std::string(c.menuName) + " U+" + std::to_string(c.character));
        const KType1FontEntry* entry = Entry(c.menuName);
        ASSERT_NE(entry, nullptr);
        KType1FontEntry font;
        // Only the logical font is carried over, so the capture has to work from that and not from
        // anything else the listed entry holds.
        font.logicalFont = entry->logicalFont;
        KType1Glyph glyph(context, font, c.character);
        ASSERT_TRUE(glyph.IsValid());
        const Expected e = ReadFreeType(c.path, c.character);
        // The counts are asserted, not just expected, because the loops below use them to index
        // both sides.
        ASSERT_EQ(glyph.GetContourCount(), e.contours.size());
        for (std::uint32_t k = 0; k < glyph.GetContourCount(); ++k) {
            const KGlyphPointList& got = *glyph.GetContour(k);
            const auto& want = e.contours[k];
            ASSERT_EQ(got.count, want.size()) << "contour " << k;
            for (std::uint32_t i = 0; i < got.count; ++i) {
                EXPECT_EQ(got.points[i].kind, want[i].kind) << k << ":" << i;
                // One unit of 16.16 is 1/65536 em, which leaves room for the two sides rounding
                // differently.
                EXPECT_NEAR(got.points[i].x, want[i].x, 1) << k << ":" << i;
                EXPECT_NEAR(got.points[i].y, want[i].y, 1) << k << ":" << i;
            }
            // Kinds run 1, 0, 0, 1 around each cubic: control points come in
            // pairs between outline points, and a contour starts on one.
            EXPECT_EQ(got.points[0].kind, 1);
            // Length of the current stretch of control points, checked at the outline point that
            // ends it: the kinds 1, 0, 0, 1 give 2 at the last point, and two outline points in a
            // row give 0.
            std::uint32_t run = 0;
            for (std::uint32_t i = 0; i < got.count; ++i) {
                if (got.points[i].kind == 0) {
                    ++run;
                    continue;
                }
                EXPECT_TRUE(run == 0 || run == 2) << k << ":" << i;
                run = 0;
            }
            // A remainder here would mean that the last cubic relies on the first point as its end
            // instead of carrying its own.
            EXPECT_EQ(run, 0u);
        }
        // The width is that of the box taken with the origin.
        EXPECT_NEAR(glyph.GetSize().x / 65536.0, std::max(e.xMax, 0.0) - std::min(e.xMin, 0.0),
                    2.0 / 65536);
    }
}

TEST_F(Type1Text, LettersBecomeOutlinesWithTheirHoles) {
    Select("Nimbus Sans Regular (Type 1)");
    struct Shape {
        const char* text;
        std::vector<int> holesPerOutline;
    };
    // One number for each outline in list order, so comparing the vectors checks the number of
    // outlines too. The i has two outlines, its stem and its dot, neither with a hole.
    const Shape shapes[] = {{"o", {1}}, {"B", {2}}, {"i", {0, 0}}, {"l", {0}}, {"8", {2}}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.text);
        GlyphOutline* head = Build(s.text);
        ASSERT_NE(head, nullptr);
        std::vector<int> holes;
        for (const OutlineContour* o = head->outlines; o; o = o->next)
            holes.push_back(Count(o->holes));
        EXPECT_EQ(holes, s.holesPerOutline);
        FreeGlyphOutlines(head);
    }
}

// Compares the points in order and without tolerance, so the same shape begun at another point
// counts as different.
bool SameContour(const FlatContour& a, const FlatContour& b) {
    if (a.count != b.count) return false;
    for (std::uint32_t i = 0; i < a.count; ++i)
        if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
    return true;
}

TEST_F(Type1Text, AnAccentedLetterIsTheLetterAndItsAccent) {
    Select("Nimbus Sans Regular (Type 1)");
    GlyphOutline* e = Build("e");
    GlyphOutline* eAcute = Build("\xC3\xA9");
    ASSERT_NE(e, nullptr);
    ASSERT_NE(eAcute, nullptr);
    ASSERT_EQ(Count(e->outlines), 1);
    // Exactly two outlines are needed for the choice below, which takes whichever one is not the
    // letter as the accent. If neither matches the e, the second is taken for the letter and the
    // comparison after it reports the difference.
    ASSERT_EQ(Count(eAcute->outlines), 2);
    // One outline of é is the e with its hole, the other the accent above it.
    const OutlineContour* letter =
        SameContour(*eAcute->outlines, *e->outlines) ? eAcute->outlines : eAcute->outlines->next;
    const OutlineContour* accent =
        letter == eAcute->outlines ? eAcute->outlines->next : eAcute->outlines;
    EXPECT_TRUE(SameContour(*letter, *e->outlines));
    ASSERT_EQ(Count(letter->holes), 1);
    EXPECT_TRUE(SameContour(*letter->holes, *e->outlines->holes));
    EXPECT_EQ(Count(accent->holes), 0);
    // Starts above any real coordinate, so the first point replaces it. With y up, the accent's
    // lowest point must lie higher than the top of the plain e.
    float accentLow = 1e9f;
    for (std::uint32_t i = 0; i < accent->count; ++i)
        accentLow = std::min(accentLow, accent->points[i].y);
    EXPECT_GT(accentLow, e->maxY);
    FreeGlyphOutlines(e);
    FreeGlyphOutlines(eAcute);
}

TEST_F(Type1Text, ASpaceHasNoContourAndAQuarterEmAdvanceALetterOnePointOneTimesItsWidth) {
    Select("Nimbus Sans Regular (Type 1)");
    // The space is the first glyph of the list and the o the second.
    GlyphOutline* head = Build(" o");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->outlines, nullptr);
    EXPECT_FLOAT_EQ(head->advance, 0.25f);
    const Expected o = ReadFreeType(kNimbusSans, 'o');
    ASSERT_NE(head->next, nullptr);
    // The width is measured with the origin included. For a letter lying from 0.04 to 0.51 em it
    // would be 0.51, not 0.47, and the advance 0.561.
    EXPECT_NEAR(head->next->advance, 1.1 * (std::max(o.xMax, 0.0) - std::min(o.xMin, 0.0)), 1e-5);
    // Outlines have y up: the o sits on the baseline.
    EXPECT_NEAR(head->next->minY, -0.023, 0.002);
    EXPECT_NEAR(head->next->maxY, 0.539, 0.002);
    FreeGlyphOutlines(head);
}

TEST_F(Type1Text, AnEmptyTextIsNoGlyphsAndACharacterWithoutGlyphTheMissingGlyphBox) {
    Select("Nimbus Sans Regular (Type 1)");
    // A pointer that is neither null nor usable, so finding null afterwards proves that the call
    // stored it.
    GlyphOutline* head = reinterpret_cast<GlyphOutline*>(1);
    EXPECT_TRUE(BuildTextOutlines("", 1, 0, 0, 1.0f, kAlignLeft, &head));
    EXPECT_EQ(head, nullptr);
    // A CJK ideograph the face does not have, and one past U+FFFF.
    for (const char* text : {"\xE4\xB8\x80", "\xF0\x9F\x98\x80"}) {
        // The characters are U+4E00, three bytes in UTF-8, and U+1F600, four bytes. Each must give
        // a single glyph, not one for each byte or for each half of a surrogate pair.
        head = Build(text);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->next, nullptr);
        // A box on the baseline, 0.5 em wide and 0.7 em high, its stroke
        // 0.05 em; its advance by the Type 1 rule: 1.1 x its right edge.
        ASSERT_NE(head->outlines, nullptr);
        EXPECT_EQ(head->outlines->next, nullptr);
        ASSERT_NE(head->outlines->holes, nullptr);
        EXPECT_EQ(head->outlines->holes->next, nullptr);
        EXPECT_FLOAT_EQ(head->minX, 0.05f);
        EXPECT_FLOAT_EQ(head->maxX, 0.55f);
        EXPECT_FLOAT_EQ(head->minY, 0.0f);
        EXPECT_FLOAT_EQ(head->maxY, 0.7f);
        // The advance comes to 0.605 em, as the 0.05 em to the left of the box counts towards the
        // width.
        EXPECT_FLOAT_EQ(head->advance, 1.1f * 0.55f);
        FreeGlyphOutlines(head);
    }
}

} // namespace
