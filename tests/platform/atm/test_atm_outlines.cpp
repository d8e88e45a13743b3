// The font manager stand-in's glyph outlines: the events it sends, their
// scale and matrix, and its answers for what it cannot read.
#include "atm/atm.h"
#include "win32/win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Event {
    char op; // m, l, c, z
    std::vector<ATMFixedPoint> points;
};

struct Recorder {
    std::vector<Event> events;
    int stopAfter = -1; // answer 0 at that event
    int Next(Event e) {
        events.push_back(std::move(e));
        return stopAfter >= 0 && int(events.size()) > stopAfter ? 0 : 1;
    }
};

int OnMove(const ATMFixedPoint *p, void *r) {
    return static_cast<Recorder *>(r)->Next({'m', {*p}});
}
int OnLine(const ATMFixedPoint *p, void *r) {
    return static_cast<Recorder *>(r)->Next({'l', {*p}});
}
int OnCurve(const ATMFixedPoint *a, const ATMFixedPoint *b, const ATMFixedPoint *c, void *r) {
    return static_cast<Recorder *>(r)->Next({'c', {*a, *b, *c}});
}
int OnClose(void *r) {
    return static_cast<Recorder *>(r)->Next({'z', {}});
}

class AtmOutlines : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(ATMProperlyLoaded(), 0);
        fContext = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
        ASSERT_NE(fContext, nullptr);
        fStock = GetCurrentObject(fContext, OBJ_FONT);
    }
    void TearDown() override {
        SelectObject(fContext, fStock);
        for (HFONT f : fFonts)
            DeleteObject(f);
        DeleteDC(fContext);
    }
    void Select(const char *face, LONG height) {
        LOGFONTA lf{};
        lf.lfHeight = height;
        std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
        HFONT f = CreateFontIndirectA(&lf);
        fFonts.push_back(f);
        SelectObject(fContext, f);
    }
    int Outline(std::uint16_t character, Recorder &r, ATMFixedMatrix m = {65536, 0, 0, -65536, 0, 0}) {
        return ATMGetOutlineA(fContext, character, &m, OnMove, OnLine, OnCurve, OnClose, &r);
    }

    HDC fContext = nullptr;
    HGDIOBJ fStock = nullptr;
    std::vector<HFONT> fFonts;
};

std::string Ops(const Recorder &r) {
    std::string s;
    for (const Event &e : r.events)
        s += e.op;
    return s;
}

TEST_F(AtmOutlines, EachContourIsAMoveSegmentsAndACloseWithoutTheClosingLine) {
    Select("Nimbus Sans Regular", -1);
    // 'l' is a bar of four lines in this face: three are sent, close path
    // draws the fourth; 'o' is two contours of curves.
    Recorder l, o;
    ASSERT_EQ(Outline('l', l), ATM_NOERR);
    EXPECT_EQ(Ops(l), "mlllz");
    const ATMFixedPoint start = l.events.front().points[0];
    const ATMFixedPoint last = l.events[3].points[0];
    EXPECT_FALSE(last.x == start.x && last.y == start.y);
    ASSERT_EQ(Outline('o', o), ATM_NOERR);
    const std::string ops = Ops(o);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), 'm'), 2);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), 'z'), 2);
    EXPECT_EQ(ops.front(), 'm');
    EXPECT_EQ(ops.back(), 'z');
    EXPECT_EQ(ops.find('l'), std::string::npos);
}

TEST_F(AtmOutlines, OneEmIsMinusLfHeightIn16Dot16AndTheMatrixApplies) {
    Select("Nimbus Sans Regular", -1);
    Recorder one, shifted;
    ASSERT_EQ(Outline('l', one), ATM_NOERR);
    // The bar of 'l' in this face starts at (152, 729) of an em of 1000.
    const ATMFixedPoint p = one.events[0].points[0];
    EXPECT_EQ(p.x, 9961);   // 0.152 x 65536, rounded
    EXPECT_EQ(p.y, -47776); // y turned over
    ASSERT_EQ(Outline('l', shifted, {65536, 0, 0, 65536, 65536, 0}), ATM_NOERR);
    EXPECT_EQ(shifted.events[0].points[0].x, p.x + 65536);
    EXPECT_EQ(shifted.events[0].points[0].y, -p.y);

    Select("Nimbus Sans Regular", -3);
    Recorder three;
    ASSERT_EQ(Outline('l', three), ATM_NOERR);
    ASSERT_EQ(three.events.size(), one.events.size());
    for (std::size_t i = 0; i < one.events.size(); ++i)
        for (std::size_t k = 0; k < one.events[i].points.size(); ++k) {
            EXPECT_NEAR(three.events[i].points[k].x, 3 * one.events[i].points[k].x, 2);
            EXPECT_NEAR(three.events[i].points[k].y, 3 * one.events[i].points[k].y, 2);
        }
}

// 16.16 holds coordinates below 32 768: the top of the 'l' (0.729 em) fits
// at 44 000 ems and is refused at 46 000, as is any size the matrix takes
// there; a refused glyph sends nothing.
TEST_F(AtmOutlines, AGlyphBeyondTheFixedRangeIsRefusedWithoutCallbacks) {
    Select("Nimbus Sans Regular", -1);
    Recorder one;
    ASSERT_EQ(Outline('l', one), ATM_NOERR);

    Select("Nimbus Sans Regular", -44000);
    Recorder large;
    ASSERT_EQ(Outline('l', large), ATM_NOERR);
    ASSERT_EQ(large.events.size(), one.events.size());
    for (std::size_t i = 0; i < one.events.size(); ++i)
        for (std::size_t k = 0; k < one.events[i].points.size(); ++k) {
            EXPECT_NEAR(double(large.events[i].points[k].x), 44000.0 * one.events[i].points[k].x, 44000.0);
            EXPECT_NEAR(double(large.events[i].points[k].y), 44000.0 * one.events[i].points[k].y, 44000.0);
        }

    struct Case {
        LONG height;
        ATMFixedMatrix matrix;
    };
    const Case refused[] = {
        {-46000, {65536, 0, 0, -65536, 0, 0}},
        {-2, {65536 * 30000, 0, 0, -65536 * 30000, 0, 0}}, // 2 x 30 000
        {-23000, {65536 * 2, 0, 0, -65536 * 2, 0, 0}},
        {-1, {65536, 0, 0, -65536, 0x7FFFFFF0, 0}}, // shifted past the edge
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.height);
        Select("Nimbus Sans Regular", c.height);
        Recorder r;
        EXPECT_EQ(Outline('l', r, c.matrix), ATM_BAD_GLYPH);
        EXPECT_TRUE(r.events.empty());
    }
}

TEST_F(AtmOutlines, ASpaceAnswersWithoutCallbacksAndWhatCannotBeReadAnswersNonZero) {
    Select("Nimbus Sans Regular", -1);
    Recorder space;
    EXPECT_EQ(Outline(' ', space), ATM_NOERR);
    EXPECT_TRUE(space.events.empty());

    Recorder missing;
    EXPECT_NE(Outline(0x4E00, missing), ATM_NOERR); // no glyph in the face
    EXPECT_TRUE(missing.events.empty());

    Recorder stopped;
    stopped.stopAfter = 2;
    EXPECT_NE(Outline('o', stopped), ATM_NOERR);
    EXPECT_EQ(stopped.events.size(), 3u); // nothing after the answer 0

    Recorder unknown;
    Select("Nimbus Sans", -1); // a family, not a face
    EXPECT_NE(Outline('a', unknown), ATM_NOERR);
    SelectObject(fContext, fStock); // no font selected
    EXPECT_NE(Outline('a', unknown), ATM_NOERR);
    EXPECT_TRUE(unknown.events.empty());
    EXPECT_NE(ATMGetOutlineA(nullptr, 'a', nullptr, OnMove, OnLine, OnCurve, OnClose, &unknown), ATM_NOERR);
}

TEST_F(AtmOutlines, TheWideEntryAnswersAsTheOther) {
    Select("Nimbus Sans Regular", -1);
    Recorder a, w;
    const ATMFixedMatrix m{65536, 0, 0, -65536, 0, 0};
    ASSERT_EQ(ATMGetOutlineA(fContext, 0xE9, &m, OnMove, OnLine, OnCurve, OnClose, &a), ATM_NOERR);
    ASSERT_EQ(ATMGetOutlineW(fContext, 0xE9, &m, OnMove, OnLine, OnCurve, OnClose, &w), ATM_NOERR);
    const std::string ops = Ops(a);
    EXPECT_EQ(ops, Ops(w));
    EXPECT_EQ(std::count(ops.begin(), ops.end(), 'm'), 3); // e with its hole, and the accent
}

} // namespace
