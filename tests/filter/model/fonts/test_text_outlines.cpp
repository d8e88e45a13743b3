// Text to glyph outlines in DejaVu Sans, checked against FreeType's own
// reading of the same glyphs and against hand-worked layouts.
#include "model/fonts/FontList.h"
#include "model/fonts/GlyphOutlines.h"
#include "model/fonts/TextOutlines.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

const char* kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// FreeType's unscaled reading of one character of DejaVu Sans, in em units.
struct FtGlyph {
    double advanceEm;      // the cell increment as the system rounds it: round(advance * 32) / 32
    double xMin, xMax, yMin, yMax;  // exact bounds, em units
    std::set<std::pair<double, double>> onPoints, offPoints;  // em units, y up
    int contours;
};

FtGlyph ReadFreeType(FT_ULong ch) {
    FtGlyph g{};
    FT_Library lib;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    EXPECT_EQ(FT_New_Face(lib, kDejaVuSansPath, 0, &face), 0);
    EXPECT_EQ(FT_Load_Char(face, ch, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    const double upem = face->units_per_EM;
    g.advanceEm = std::round(face->glyph->advance.x * 32.0 / upem) / 32.0;
    FT_BBox box;
    FT_Outline_Get_BBox(&face->glyph->outline, &box);
    g.xMin = box.xMin / upem;
    g.xMax = box.xMax / upem;
    g.yMin = box.yMin / upem;
    g.yMax = box.yMax / upem;
    const FT_Outline& o = face->glyph->outline;
    for (int i = 0; i < o.n_points; ++i) {
        auto p = std::make_pair(o.points[i].x / upem, o.points[i].y / upem);
        (FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON ? g.onPoints : g.offPoints).insert(p);
    }
    g.contours = o.n_contours;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return g;
}

double SignedAreaYUp(const FlatContour& c) {
    double s = 0;
    for (std::uint32_t i = 0; i + 1 < c.count; ++i)
        s += double(c.points[i].x) * c.points[i + 1].y - double(c.points[i + 1].x) * c.points[i].y;
    return s / 2;
}

bool Inside(const FlatContour& outer, ContourPoint q) {
    bool in = false;  // even-odd, independent of the code under test
    for (std::uint32_t i = 0, j = outer.count - 1; i < outer.count; j = i++) {
        const ContourPoint a = outer.points[i], b = outer.points[j];
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

std::vector<const GlyphOutline*> Glyphs(const GlyphOutline* head) {
    std::vector<const GlyphOutline*> v;
    for (; head; head = head->next) v.push_back(head);
    return v;
}

class TextInDejaVuSans : public ::testing::Test {
protected:
    void SetUp() override {
        std::uint32_t current = 0;
        BuildFontList(&current);
        KList* list = GetFontList();
        ASSERT_NE(list, nullptr);
        for (std::uint32_t p = 1; p <= list->GetCount(); ++p)
            if (std::strcmp(static_cast<FontListEntry*>(list->GetAt(p))->name, "DejaVu Sans") == 0) SelectFont(p);
        ASSERT_NE(GetCurrentFontEntry(), nullptr);
        ASSERT_STREQ(GetCurrentFontEntry()->name, "DejaVu Sans");
    }
    void TearDown() override {
        FreeGlyphOutlines(head_);
        FreeFontList();
    }
    const GlyphOutline* Build(const char* text, int alignment = kAlignLeft) {
        FreeGlyphOutlines(head_);
        head_ = nullptr;
        EXPECT_TRUE(BuildTextOutlines(text, 1, 0, 0, 1.0f, alignment, &head_));
        return head_;
    }
    GlyphOutline* head_ = nullptr;
};

struct Shape {
    char ch;
    std::vector<int> holesPerOutline;  // in outline order
};

TEST_F(TextInDejaVuSans, LettersHaveTheirOutlinesHolesAdvancesAndBounds) {
    const Shape shapes[] = {
        {'o', {1}},      // one outer contour with one hole
        {'i', {0, 0}},   // stem and dot
        {'B', {2}},
        {'%', {1, 1, 0}},  // two rings and the slash, in font order below
        {'Q', {1}},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.ch);
        const char text[2] = {s.ch, 0};
        const GlyphOutline* g = Build(text);
        ASSERT_NE(g, nullptr);
        const FtGlyph ft = ReadFreeType(FT_ULong(s.ch));
        EXPECT_EQ(g->code, s.ch);
        EXPECT_FLOAT_EQ(g->advance, float(ft.advanceEm));
        // Flattened points lie on the outline, whose extremes DejaVu puts at
        // on-curve points: the bounds are FreeType's exact bounds.
        EXPECT_NEAR(g->minX, ft.xMin, 1e-5);
        EXPECT_NEAR(g->maxX, ft.xMax, 1e-5);
        EXPECT_NEAR(g->minY, ft.yMin, 1e-5);
        EXPECT_NEAR(g->maxY, ft.yMax, 1e-5);

        std::vector<int> holes;
        int contours = 0;
        std::vector<const OutlineContour*> outlines;
        for (const OutlineContour* o = g->outlines; o; o = o->next) {
            outlines.push_back(o);
            int n = 0;
            EXPECT_LT(SignedAreaYUp(*o), 0) << "outer contours run clockwise, y up";
            for (const HoleContour* h = o->holes; h; h = h->next) {
                ++n;
                EXPECT_GT(SignedAreaYUp(*h), 0) << "holes run counter-clockwise";
                for (std::uint32_t i = 0; i < h->count; ++i) EXPECT_TRUE(Inside(*o, h->points[i]));
            }
            holes.push_back(n);
            contours += 1 + n;
        }
        // Every outer contour and hole closes on its first point, without a
        // zero-length edge before it.
        for (const OutlineContour* o : outlines) {
            ASSERT_GE(o->count, 4u);
            EXPECT_EQ(o->points[0].x, o->points[o->count - 1].x);
            EXPECT_EQ(o->points[0].y, o->points[o->count - 1].y);
            EXPECT_FALSE(o->points[o->count - 2].x == o->points[0].x && o->points[o->count - 2].y == o->points[0].y);
        }
        EXPECT_EQ(contours, ft.contours);
        if (s.ch == '%') {
            std::multiset<int> got(holes.begin(), holes.end()), want(s.holesPerOutline.begin(), s.holesPerOutline.end());
            EXPECT_EQ(got, want);
        } else {
            EXPECT_EQ(holes, s.holesPerOutline);
        }
    }
}

TEST_F(TextInDejaVuSans, RawContoursAreFreeTypesPointsWithImpliedMidpointsMadeExplicit) {
    for (char ch : {'o', 'S', '3', '%'}) {
        SCOPED_TRACE(ch);
        KList characters;
        const char text[2] = {ch, 0};
        ASSERT_TRUE(BuildTrueTypeCharacters("DejaVu Sans", text, characters));
        ASSERT_EQ(characters.GetCount(), 1u);
        const auto* chars = static_cast<CharContours*>(characters.GetAt(1));
        const FtGlyph ft = ReadFreeType(FT_ULong(ch));
        std::set<std::pair<double, double>> off, on;
        for (std::uint32_t j = 1; j <= chars->contours.GetCount(); ++j) {
            const auto* c = static_cast<CharContour*>(chars->contours.GetAt(j));
            EXPECT_EQ(c->controlFlags[0], kOutlinePoint);
            for (std::uint32_t i = 0; i < c->count; ++i) {
                const std::uint32_t next = (i + 1) % c->count;
                EXPECT_FALSE(c->controlFlags[i] == kControlPoint && c->controlFlags[next] == kControlPoint);
                auto p = std::make_pair(double(c->points[i].x), -double(c->points[i].y));  // back to y up
                (c->controlFlags[i] == kControlPoint ? off : on).insert(p);
            }
        }
        EXPECT_EQ(off, ft.offPoints);  // exact: 2048 units per em divide exactly
        for (const auto& p : ft.onPoints) EXPECT_TRUE(on.count(p)) << p.first << ", " << p.second;
    }
}

TEST_F(TextInDejaVuSans, ASpaceHasNoContourAndKeepsItsAdvance) {
    const auto glyphs = Glyphs(Build("i i"));
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[1]->outlines, nullptr);
    EXPECT_FLOAT_EQ(glyphs[1]->advance, float(ReadFreeType(' ').advanceEm));  // 10 / 32
    EXPECT_EQ(glyphs[1]->minX, 0);
    EXPECT_EQ(glyphs[1]->maxY, 0);
}

TEST_F(TextInDejaVuSans, TextInAnyLanguageReachesTheGlyphsAsUtf16) {
    const auto glyphs = Glyphs(Build("\xC3\xA9\xE2\x82\xAC"));  // é€ in UTF-8
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(std::uint16_t(glyphs[0]->code), 0x00E9);
    EXPECT_EQ(std::uint16_t(glyphs[1]->code), 0x20AC);
    EXPECT_FLOAT_EQ(glyphs[1]->advance, float(ReadFreeType(0x20AC).advanceEm));
    EXPECT_NE(glyphs[1]->outlines, nullptr);
}

TEST_F(TextInDejaVuSans, TwoLinesAreAlignedLeftRightAndCentredOneBelowTheOther) {
    // Line 1 "mm", line 2 "i"; the line break's advance moves the pen back
    // and its vertical advance down by the line spacing: DejaVu Sans's
    // Windows ascent and descent, 1901 and 483 of 2048 units, are 30 and 8
    // device units of an em of 32, without a line gap.
    const float m = float(ReadFreeType('m').advanceEm), i = float(ReadFreeType('i').advanceEm);
    const float w1 = m + m, w2 = i;
    const float lineSpacing = 38.0f / 32.0f;
    struct Case {
        int mode;
        float breakAdvance;
    };
    const Case cases[] = {{kAlignLeft, -w1}, {kAlignRight, -w2}, {kAlignCentred, -w2 - (w1 - w2) / 2}};
    for (const auto& c : cases) {
        // LF, CR LF and CR alike: CR LF is one line break.
        for (const char* text : {"mm\ni", "mm\r\ni", "mm\ri"}) {
            SCOPED_TRACE(text[2] == '\n' ? "LF" : text[3] == '\n' ? "CR LF" : "CR");
            auto glyphs = Glyphs(Build(text, c.mode));
            ASSERT_GE(glyphs.size(), 4u);
            EXPECT_EQ(glyphs[2]->code, text[2]);
            if (glyphs.size() == 5) { // the LF of CR LF: no room, no line
                EXPECT_EQ(glyphs[3]->code, 10);
                EXPECT_EQ(glyphs[3]->advance, 0.0f);
                EXPECT_EQ(glyphs[3]->verticalAdvance, 0.0f);
                glyphs.erase(glyphs.begin() + 3);
            }
            ASSERT_EQ(glyphs.size(), 4u);
            EXPECT_EQ(glyphs[2]->outlines, nullptr); // a line break draws nothing
            EXPECT_FLOAT_EQ(glyphs[2]->advance, c.breakAdvance) << "mode " << c.mode;
            EXPECT_FLOAT_EQ(glyphs[2]->verticalAdvance, -lineSpacing);
            // Where each line starts and ends, by walking the advances.
            const float start2 = w1 + glyphs[2]->advance;
            const float expectedStart = c.mode == kAlignLeft    ? 0
                                        : c.mode == kAlignRight ? w1 - w2
                                                                : (w1 - w2) / 2;
            EXPECT_NEAR(start2, expectedStart, 1e-6);
            EXPECT_FLOAT_EQ(glyphs[3]->advance, i); // the last glyph keeps its advance
            for (const GlyphOutline* g : {glyphs[0], glyphs[1], glyphs[3]})
                EXPECT_EQ(g->verticalAdvance, 0.0f);
        }
    }
    // One line: every advance as built, whatever the mode.
    const auto one = Glyphs(Build("mi", kAlignCentred));
    EXPECT_FLOAT_EQ(one[0]->advance, m);
    EXPECT_FLOAT_EQ(one[1]->advance, i);
}

TEST_F(TextInDejaVuSans, EmptyTextAndMissingStylesGiveNoGlyphs) {
    GlyphOutline* head = reinterpret_cast<GlyphOutline*>(&head_);  // any non-null value
    EXPECT_TRUE(BuildTextOutlines("", 1, 0, 0, 1.0f, kAlignLeft, &head));
    EXPECT_EQ(head, nullptr);
    KList characters;
    EXPECT_TRUE(BuildTrueTypeCharacters("No Such Style", "abc", characters));
    EXPECT_EQ(characters.GetCount(), 0u);
    EXPECT_FALSE(BuildTextOutlines("abc", 3, 0, 0, 1.0f, kAlignLeft, &head));  // no level 3
    EXPECT_EQ(head, nullptr);
}

} // namespace
