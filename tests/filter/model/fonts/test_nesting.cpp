// Inside tests, contour orientation, nesting of holes, and the conversion
// into glyph outlines, on hand-made contours.
#include "model/fonts/ContourNesting.h"
#include "model/fonts/GlyphOutlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

using Poly = std::vector<ContourPoint>;

// A contour of outline points only.
CharContour* MakeContour(const Poly& p) {
    auto* c = new CharContour;
    EXPECT_TRUE(c->Allocate(std::uint32_t(p.size())));
    for (size_t i = 0; i < p.size(); ++i) {
        c->points[i] = p[i];
        c->controlFlags[i] = kOutlinePoint;
    }
    return c;
}

// An axis-aligned square, positive (outer) in the y-down frame when
// `outer`, otherwise run the other way round.
Poly Square(float x0, float y0, float size, bool outer) {
    Poly p = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (!outer) std::swap(p[1], p[3]);
    return p;
}

TEST(IsPointInContour, InsideOutsideAndBoundary) {
    const Poly square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const Poly diamond = {{2, 0}, {4, 2}, {2, 4}, {0, 2}};
    struct Case {
        const char* name;
        const Poly* poly;
        ContourPoint q;
        bool inside;
    };
    const Case cases[] = {
        {"centre", &square, {2, 2}, true},
        {"outside right", &square, {5, 2}, false},
        {"outside left", &square, {-1, 2}, false},
        {"on a horizontal edge", &square, {2, 0}, false},
        {"on a vertical edge", &square, {4, 1}, false},
        {"on a corner", &square, {0, 0}, false},
        {"diamond centre", &diamond, {2, 2}, true},
        {"on a slanted edge", &diamond, {3, 1}, false},
        {"beside a slanted edge", &diamond, {3.2f, 1}, false},
        {"just inside a slanted edge", &diamond, {2.9f, 1}, true},
        {"left of the diamond at vertex height", &diamond, {-1, 2}, false},
        {"inside at vertex height", &diamond, {1, 2}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPointInContour(c.poly->data(), std::uint32_t(c.poly->size()), c.q), c.inside)
            << c.name;
}

TEST(IsContourPositive, SignFollowsTheDirectionAndZeroAreaIsNotPositive) {
    const Poly outer = Square(0, 0, 1, true), hole = Square(0, 0, 1, false);
    const Poly line = {{0, 0}, {1, 1}, {2, 2}};
    const Poly one = {{3, 3}};
    EXPECT_TRUE(IsContourPositive(outer.data(), 4));
    EXPECT_FALSE(IsContourPositive(hole.data(), 4));
    EXPECT_FALSE(IsContourPositive(line.data(), 3));
    EXPECT_FALSE(IsContourPositive(one.data(), 1));
}

CharContour* At(KList& list, std::uint32_t i) {
    return static_cast<CharContour*>(list.GetAt(i));
}

TEST(NestContours, HolesGetTheInnermostOuterContourThatHoldsThem) {
    // 1: a ring's outside; 2: a second letter beside it; 3: the ring's hole;
    // 4: an island inside the hole; 5: a hole in the island; 6: a stray
    // zero-area contour outside everything.
    KList contours;
    contours.Append(MakeContour(Square(0, 0, 10, true)));
    contours.Append(MakeContour(Square(20, 0, 10, true)));
    contours.Append(MakeContour(Square(1, 1, 8, false)));
    contours.Append(MakeContour(Square(3, 3, 4, true)));
    contours.Append(MakeContour(Square(4, 4, 2, false)));
    contours.Append(MakeContour({{40, 40}, {41, 41}}));
    ASSERT_TRUE(NestContours(contours));
    const std::uint16_t kinds[] = {kContourOuter, kContourOuter, kContourHole,
                                   kContourOuter, kContourHole,  kContourHole};
    const std::uint16_t parents[] = {0, 0, 1, 0, 4, 0};
    for (std::uint32_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(At(contours, i)->kind, kinds[i - 1]) << i;
        EXPECT_EQ(At(contours, i)->parent, parents[i - 1]) << i;
    }
}

// A contour with control points: flags 1 outline point, 0 control point.
CharContour* MakeCurved(const Poly& p, const std::vector<std::uint16_t>& flags) {
    CharContour* c = MakeContour(p);
    for (size_t i = 0; i < flags.size(); ++i) c->controlFlags[i] = flags[i];
    return c;
}

// Contours as fonts deliver them, nested by the glyph's non-zero fill.
TEST(NestContours, KindsFollowTheFillWhicheverWayTheContoursRun) {
    struct Case {
        const char* name;
        std::vector<CharContour*> contours;
        std::vector<std::uint16_t> kinds, parents;
    };
    // A hole traced through a cubic piece whose control points lie left of
    // the outer square, though the curve stays inside it (x >= 0.125): the
    // control point it starts with is outside the square.
    const Poly curvedHole = {{-0.5f, 3}, {-0.5f, 7}, {2, 8}, {8, 8}, {8, 2}, {2, 2}};
    const std::vector<std::uint16_t> curvedFlags = {0, 0, 1, 1, 1, 1};
    Case cases[] = {
        {"a lone contour run the hole way is a letter",
         {MakeContour(Square(0, 0, 10, false))},
         {kContourOuter},
         {0}},
        {"a ring run the other way round",
         {MakeContour(Square(0, 0, 10, false)), MakeContour(Square(2, 2, 6, true))},
         {kContourOuter, kContourHole},
         {0, 1}},
        {"a hole whose first control point lies outside the outer contour",
         {MakeContour(Square(0, 0, 10, true)), MakeCurved(curvedHole, curvedFlags)},
         {kContourOuter, kContourHole},
         {0, 1}},
        {"a contour inside another, run the same way, is filled on both sides",
         {MakeContour(Square(0, 0, 10, true)), MakeContour(Square(2, 2, 6, true))},
         {kContourOuter, kContourHole},
         {0, 0}},
        {"a hole that no outer contour holds is kept as a letter",
         {MakeContour(Square(0, 0, 4, true)), MakeContour(Square(2, 0, 4, false))},
         {kContourOuter, kContourOuter},
         {0, 0}},
        {"a bar across a ring: the hole stays the ring's",
         {MakeContour(Square(0, 0, 10, true)), MakeContour(Square(2, 2, 6, false)),
          MakeContour({{-1, 4.5f}, {11, 4.5f}, {11, 5.5f}, {-1, 5.5f}})},
         {kContourOuter, kContourHole, kContourOuter},
         {0, 1, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        KList contours;
        for (CharContour* contour : c.contours) contours.Append(contour);
        ASSERT_TRUE(NestContours(contours));
        for (std::uint32_t i = 1; i <= contours.GetCount(); ++i) {
            const CharContour* contour = At(contours, i);
            EXPECT_EQ(contour->kind, c.kinds[i - 1]) << i;
            EXPECT_EQ(contour->parent, c.parents[i - 1]) << i;
            // Outer contours and holes with a parent run their kind's way.
            if (contour->kind == kContourOuter || contour->parent != 0) {
                EXPECT_EQ(IsContourPositive(contour->points, contour->count),
                          contour->kind == kContourOuter)
                    << i;
            }
        }
    }
}

// A contour turned round still flattens into the same path, backwards:
// curve pieces keep their control points between the same outline points,
// and the walks still find a start.
TEST(NestContours, AContourTurnedRoundFlattensIntoThePathBackwards) {
    struct Case {
        const char* name;
        int fontKind;
        Poly points;
        std::vector<std::uint16_t> flags;
    };
    // Both run the hole way (a negative area): a lone contour is a letter
    // and is turned round.
    const Case cases[] = {
        // Cubic, starting with the control points of the curve from its last
        // point, as the Type 1 builder's reversal leaves a contour.
        {"cubic, starting with control points",
         kFontKindType1,
         {{4, -3}, {0, -3}, {0, 0}, {2, 1}, {4, 0}},
         {0, 0, 1, 1, 1}},
        // Quadratic, ending with the control point of its closing curve.
        {"quadratic, ending with a control point",
         kFontKindTrueType,
         {{0, 0}, {4, 0}, {4, -4}},
         {1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Poly& points = c.points;
        auto* list = new KList();
        auto* chars = new CharContours;
        chars->contours.Append(MakeCurved(points, c.flags));
        list->Append(chars);
        ASSERT_FALSE(IsContourPositive(points.data(), std::uint32_t(points.size())));
        ASSERT_TRUE(NestContours(chars->contours));
        const CharContour* nested = At(chars->contours, 1);
        EXPECT_EQ(nested->kind, kContourOuter);
        EXPECT_TRUE(IsContourPositive(nested->points, nested->count)) << "turned round";
        // The same points, once each.
        std::multiset<std::pair<float, float>> before, after;
        for (const auto& p : points) before.insert({p.x, p.y});
        for (std::uint32_t i = 0; i < nested->count; ++i)
            after.insert({nested->points[i].x, nested->points[i].y});
        EXPECT_EQ(before, after);
        GlyphOutline* head = nullptr;
        ASSERT_TRUE(BuildGlyphOutlines(*list, c.fontKind, &head));
        ASSERT_NE(head->outlines, nullptr);
        EXPECT_GT(head->outlines->count, points.size()); // the curves flattened
        double area = 0;
        const FlatContour& o = *head->outlines;
        for (std::uint32_t i = 0; i + 1 < o.count; ++i)
            area += double(o.points[i].x) * o.points[i + 1].y -
                    double(o.points[i + 1].x) * o.points[i].y;
        EXPECT_LT(area, 0) << "clockwise, y up";
        FreeGlyphOutlines(head);
        FreeCharContoursList(list);
    }
}

TEST(BuildGlyphOutlines, OuterContoursCarryTheirHolesAndStrayContoursAreLetters) {
    // The letter B: one outside, two holes; plus a contour outside it, run
    // the hole way.
    auto* list = new KList();
    auto* chars = new CharContours;
    chars->code = 'B';
    chars->advance = 0.7f;
    chars->contours.Append(MakeContour(Square(0, 0, 10, true)));
    chars->contours.Append(MakeContour(Square(1, 1, 3, false)));
    chars->contours.Append(MakeContour(Square(1, 6, 3, false)));
    chars->contours.Append(MakeContour(Square(30, 30, 3, false)));
    list->Append(chars);
    auto* space = new CharContours;
    space->code = ' ';
    space->advance = 0.3f;
    list->Append(space);
    ASSERT_TRUE(NestContours(chars->contours));

    GlyphOutline* head = nullptr;
    ASSERT_TRUE(BuildGlyphOutlines(*list, kFontKindTrueType, &head));
    ComputeGlyphBounds(head);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->code, 'B');
    EXPECT_FLOAT_EQ(head->advance, 0.7f);
    ASSERT_NE(head->outlines, nullptr);
    ASSERT_NE(head->outlines->next, nullptr); // the stray contour, a letter of its own
    EXPECT_EQ(head->outlines->next->holes, nullptr);
    EXPECT_EQ(head->outlines->next->points[0].y, -30);
    EXPECT_EQ(head->outlines->next->next, nullptr);
    EXPECT_EQ(head->outlines->count, 5u);
    ASSERT_NE(head->outlines->holes, nullptr);
    ASSERT_NE(head->outlines->holes->next, nullptr);
    EXPECT_EQ(head->outlines->holes->next->next, nullptr);
    // Holes in list order; y turned over.
    EXPECT_EQ(head->outlines->holes->points[0].y, -1);
    EXPECT_EQ(head->outlines->holes->next->points[0].y, -6);
    // Bounds from every outline and hole.
    EXPECT_EQ(head->minX, 0);
    EXPECT_EQ(head->maxX, 33);
    EXPECT_EQ(head->minY, -33);
    EXPECT_EQ(head->maxY, 0);
    // A character without contours keeps its advance and a zero box.
    ASSERT_NE(head->next, nullptr);
    EXPECT_EQ(head->next->outlines, nullptr);
    EXPECT_FLOAT_EQ(head->next->advance, 0.3f);
    EXPECT_EQ(head->next->minX, 0);
    EXPECT_EQ(head->next->maxY, 0);
    FreeGlyphOutlines(head);
    FreeCharContoursList(list);
}

} // namespace
