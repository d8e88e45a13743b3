// Capturing a Type 1 outline from the font manager's callbacks, driven by a
// scripted font manager.
#include "model/fonts/KType1Glyph.h"
#include "model/fonts/KType1GlyphString.h"
#include "scripted_fixture.h"

#include <string>
#include <vector>

namespace {

// Scripts outline events, builds a KType1Glyph or KType1GlyphString from them and checks the
// contours, box and result it captured. SetUp needs the base class to load the script before it
// binds, and then makes the information context the glyphs are built with. Each test must fill the
// script before it constructs the glyph, because the outline is captured in the constructor.
// TearDown deletes the context before the base class finishes the manager and frees the library.
class Capture : public ScriptedFontManager {
protected:
    void SetUp() override {
        ScriptedFontManager::SetUp();
        ASSERT_TRUE(Bind());
        fContext = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
        ASSERT_NE(fContext, nullptr);
        std::strcpy(fFont.logicalFont.lfFaceName, "Alpha");
        fFont.logicalFont.lfHeight = -32;
    }
    void TearDown() override {
        DeleteDC(fContext);
        ScriptedFontManager::TearDown();
    }

    HDC fContext = nullptr;
    KType1FontEntry fFont;
};

// A contour as "x,y,kind" triples.
std::string Describe(const KGlyphPointList& c) {
    // An empty contour gives an empty string; otherwise each triple, the last included, is
    // followed by a space, which the expected strings must carry too.
    std::string s;
    for (std::uint32_t i = 0; i < c.count; ++i)
        s += std::to_string(c.points[i].x) + "," + std::to_string(c.points[i].y) + "," +
             std::to_string(c.points[i].kind) + " ";
    return s;
}

TEST_F(Capture, ContoursKeepTheirPointsAndKindsAndTheFontIsAskedAtOneEm) {
    ScriptedOutline& a = fScript->outlineA;
    Add(a, Move(10, 20));
    Add(a, Line(30, 20));
    Add(a, Curve(40, 25, 40, 35, 30, 40));
    Add(a, Close());
    HGDIOBJ before = GetCurrentObject(fContext, OBJ_FONT);
    KType1Glyph glyph(fContext, fFont, u'x');
    ASSERT_TRUE(glyph.IsValid());
    EXPECT_EQ(glyph.GetOutlineResult(), 0);
    ASSERT_EQ(glyph.GetContourCount(), 1u);
    // Kind 1 marks the start, line ends and the curve's end, kind 0 the two control points.
    // Closing adds no point, so four events give five points. The y values arrive unchanged, since
    // the flip is only in the matrix handed to the manager.
    EXPECT_EQ(Describe(*glyph.GetContour(0)), "10,20,1 30,20,1 40,25,0 40,35,0 30,40,1 ");
    EXPECT_EQ(glyph.GetContour(0)->trimmed, 1);
    EXPECT_EQ(fScript->outlineW.calls, 0); // the first call succeeded
    // The manager saw the entry's font at a height of -1, the character and
    // the matrix that turns y over; the context has its font back.
    EXPECT_EQ(fFont.logicalFont.lfHeight, -1);
    EXPECT_EQ(fScript->selectedFont.lfHeight, -1);
    EXPECT_STREQ(fScript->selectedFont.lfFaceName, "Alpha");
    EXPECT_EQ(fScript->character, u'x');
    const std::int32_t flip[6] = {65536, 0, 0, -65536, 0, 0};
    EXPECT_EQ(std::vector<std::int32_t>(fScript->matrix, fScript->matrix + 6),
              std::vector<std::int32_t>(flip, flip + 6));
    EXPECT_EQ(GetCurrentObject(fContext, OBJ_FONT), before);
}

TEST_F(Capture, AGlyphRightOfAndAboveTheOriginHasItsMinimumCornerAtTheOrigin) {
    ScriptedOutline& a = fScript->outlineA;
    Add(a, Move(65536, 131072));
    Add(a, Line(196608, 131072));
    Add(a, Line(196608, 262144));
    Add(a, Close());
    KType1Glyph glyph(fContext, fFont, u'x');
    ASSERT_TRUE(glyph.IsValid());
    // The box also takes in the origin: the smallest point is (65536, 131072), yet the minimum
    // stays 0, 0.
    EXPECT_EQ(glyph.GetMinimum().x, 0);
    EXPECT_EQ(glyph.GetMinimum().y, 0);
    EXPECT_EQ(glyph.GetMaximum().x, 196608);
    EXPECT_EQ(glyph.GetMaximum().y, 262144);
    // 196608 - 0, and not the 131072 between the leftmost and rightmost points.
    EXPECT_EQ(glyph.GetSize().x, 196608); // the width is the largest x
    EXPECT_EQ(glyph.GetSize().y, 262144);
}

TEST_F(Capture, BoundsTakeNegativeCoordinates) {
    ScriptedOutline& a = fScript->outlineA;
    Add(a, Move(-100, 50));
    Add(a, Line(200, -300));
    Add(a, Close());
    KType1Glyph glyph(fContext, fFont, u'x');
    EXPECT_EQ(glyph.GetMinimum().x, -100);
    EXPECT_EQ(glyph.GetMinimum().y, -300);
    // From -100 to 200 is 300, and from -300 to 50 is 350; here the points lie on both sides of
    // the origin.
    EXPECT_EQ(glyph.GetSize().x, 300);
    EXPECT_EQ(glyph.GetSize().y, 350);
}

TEST_F(Capture, AContourNotClosedBeforeTheNextMoveOrTheEndIsDropped) {
    ScriptedOutline& a = fScript->outlineA;
    Add(a, Move(1, 1));
    Add(a, Line(2, 2)); // never closed
    Add(a, Move(5, 5));
    Add(a, Line(6, 5));
    Add(a, Close());
    Add(a, Move(9, 9));
    Add(a, Line(8, 8)); // the end comes first
    KType1Glyph glyph(fContext, fFont, u'x');
    ASSERT_EQ(glyph.GetContourCount(), 1u);
    EXPECT_EQ(Describe(*glyph.GetContour(0)), "5,5,1 6,5,1 ");
    // The unclosed contour at the end reaches 9, so a box that counted its points would answer 9
    // here.
    EXPECT_EQ(glyph.GetMaximum().x, 6); // the dropped points are not in the box
}

TEST_F(Capture, ACurveWithoutItsEndAddsItsTwoControlPointsOnly) {
    ScriptedOutline& a = fScript->outlineA;
    Add(a, Move(0, 0));
    // The end point is null here, so the capture must leave it out; the next line then follows
    // straight on the second control point.
    Add(a, CurveWithoutEnd(1, 2, 3, 4));
    Add(a, Line(5, 0));
    Add(a, Close());
    KType1Glyph glyph(fContext, fFont, u'x');
    ASSERT_EQ(glyph.GetContourCount(), 1u);
    EXPECT_EQ(Describe(*glyph.GetContour(0)), "0,0,1 1,2,0 3,4,0 5,0,1 ");
}

TEST_F(Capture, AFailedCallKeepsItsClosedContoursWithThoseOfTheWideCall) {
    ScriptedOutline& a = fScript->outlineA;
    // Two closed contours, from (0, 0) to (1, 0) and from (10, 0) to (11, 0), come in before the
    // call reports its failure.
    for (std::int32_t k : {0, 10}) {
        Add(a, Move(k, 0));
        Add(a, Line(k + 1, 0));
        Add(a, Close());
    }
    a.result = -5;
    ScriptedOutline& w = fScript->outlineW;
    Add(w, Move(20, 0));
    Add(w, Line(21, 1));
    Add(w, Close());
    KType1Glyph glyph(fContext, fFont, u'x');
    // The failure of the first call is what brings on the wide call, whose contour is added behind
    // the two already kept.
    EXPECT_EQ(fScript->outlineW.calls, 1);
    ASSERT_TRUE(glyph.IsValid());
    ASSERT_EQ(glyph.GetContourCount(), 3u);
    EXPECT_EQ(Describe(*glyph.GetContour(0)), "0,0,1 1,0,1 ");
    EXPECT_EQ(Describe(*glyph.GetContour(1)), "10,0,1 11,0,1 ");
    EXPECT_EQ(Describe(*glyph.GetContour(2)), "20,0,1 21,1,1 ");
    // The box spans both calls, from 0 in the first to 21 in the wide one.
    EXPECT_EQ(glyph.GetSize().x, 21);
}

TEST_F(Capture, BothCallsFailingLeaveAGlyphWithoutSizeThatKeepsItsClosedContours) {
    ScriptedOutline& a = fScript->outlineA;
    Add(a, Move(4, 4));
    Add(a, Line(8, 4));
    Add(a, Close());
    a.result = -3;
    fScript->outlineW.result = -4;
    KType1Glyph glyph(fContext, fFont, u'x');
    EXPECT_FALSE(glyph.IsValid());
    // The result is that of the wide call, the last one made, and not the -3 of the first.
    EXPECT_EQ(glyph.GetOutlineResult(), -4);
    EXPECT_EQ(glyph.GetContourCount(), 1u);
    // The size is 0 although the kept contour reaches x = 8, so a caller cannot take the presence
    // of contours for a measured glyph.
    EXPECT_EQ(glyph.GetSize().x, 0);
    EXPECT_EQ(glyph.GetSize().y, 0);
}

TEST_F(Capture, ManyPointsAndContoursGrowTheLists) {
    ScriptedOutline& a = fScript->outlineA;
    // Each contour takes ten events, a move, eight lines and a close. Three make 30, which fits
    // the 32 a ScriptedOutline can hold; Add does not check that limit.
    for (int c = 0; c < 3; ++c) {
        Add(a, Move(0, c));
        for (int i = 1; i <= 8; ++i) Add(a, Line(i, c));
        Add(a, Close());
    }
    KType1Glyph glyph(fContext, fFont, u'x');
    ASSERT_EQ(glyph.GetContourCount(), 3u);
    for (std::uint32_t c = 0; c < 3; ++c) {
        const KGlyphPointList& contour = *glyph.GetContour(c);
        // The move and the eight lines; the close adds no point.
        ASSERT_EQ(contour.count, 9u);
        EXPECT_EQ(contour.capacity, 9u); // trimmed on closing
        EXPECT_EQ(contour.points[8].x, 8);
        EXPECT_EQ(contour.points[8].y, static_cast<std::int32_t>(c));
    }
}

TEST_F(Capture, AGlyphStringCapturesEveryCharacterOfTheTextAPairOfUnitsAsOne) {
    ScriptedOutline& a = fScript->outlineA;
    Add(a, Move(0, 0));
    Add(a, Line(65536, 0));
    Add(a, Close());
    KType1GlyphString string(fContext, fFont,
                             "a\xC3\xA9\xF0\x9F\x98\x80z"); // a, é, one character in two units, z
    ASSERT_TRUE(string.IsValid());
    // Nine bytes of UTF-8 give four glyphs: one byte for a, two for U+00E9, four for U+1F600 and
    // one for z.
    ASSERT_EQ(string.GetCount(), 4u);
    EXPECT_EQ(string.GetGlyph(0)->GetCharacter(), u'a');
    EXPECT_EQ(string.GetGlyph(1)->GetCharacter(), 0xE9u);
    // The font manager names characters in 16 bits: one past U+FFFF is not
    // asked for (no call, no low half of it asked instead).
    EXPECT_EQ(string.GetGlyph(2)->GetCharacter(), 0x1F600u);
    EXPECT_FALSE(string.GetGlyph(2)->IsValid());
    EXPECT_EQ(string.GetGlyph(2)->GetOutlineResult(), kType1CharacterUnnamed);
    EXPECT_EQ(string.GetGlyph(3)->GetCharacter(), u'z');
    // One call each for a, U+00E9 and z. The script succeeds, so no wide calls follow.
    EXPECT_EQ(a.calls, 3);
    EXPECT_EQ(fScript->character, u'z');
    // An index equal to the count answers null.
    EXPECT_EQ(string.GetGlyph(4), nullptr);
    EXPECT_EQ(fFont.logicalFont.lfHeight, -32); // the string worked on its own copy
    KType1GlyphString empty(fContext, fFont, "");
    // An empty text counts as valid, although it has no glyphs.
    EXPECT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST(CaptureUnbound, WithoutAFontManagerAGlyphIsNotValidAndHasNoSize) {
    FinishFontManager();
    HDC context = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    KType1FontEntry font;
    KType1Glyph glyph(context, font, u'a');
    EXPECT_FALSE(glyph.IsValid());
    // The binding's answer for an unbound manager is passed on as the glyph's result.
    EXPECT_EQ(glyph.GetOutlineResult(), -6);
    EXPECT_EQ(glyph.GetContourCount(), 0u);
    EXPECT_EQ(glyph.GetSize().x, 0);
    DeleteDC(context);
}

} // namespace
