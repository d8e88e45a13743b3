// Inside tests, contour orientation, nesting of holes, and the conversion
// into glyph outlines, on hand-made contours.
#include "model/fonts/ContourNesting.h"
#include "model/fonts/GlyphOutlines.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(IsPointInContour(c.poly->data(), std::uint32_t(c.poly->size()), c.q), c.inside) << c.name;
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

CharContour* At(KList& list, std::uint32_t i) { return static_cast<CharContour*>(list.GetAt(i)); }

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
    const std::uint16_t kinds[] = {kContourOuter, kContourOuter, kContourHole, kContourOuter, kContourHole, kContourHole};
    const std::uint16_t parents[] = {0, 0, 1, 0, 4, 0};
    for (std::uint32_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(At(contours, i)->kind, kinds[i - 1]) << i;
        EXPECT_EQ(At(contours, i)->parent, parents[i - 1]) << i;
    }
}

TEST(BuildGlyphOutlines, OuterContoursCarryTheirHolesAndStrayHolesAreDropped) {
    // The letter B: one outside, two holes; plus a stray hole.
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
    EXPECT_EQ(head->outlines->next, nullptr);
    EXPECT_EQ(head->outlines->count, 5u);
    ASSERT_NE(head->outlines->holes, nullptr);
    ASSERT_NE(head->outlines->holes->next, nullptr);
    EXPECT_EQ(head->outlines->holes->next->next, nullptr);
    // Holes in list order; y turned over.
    EXPECT_EQ(head->outlines->holes->points[0].y, -1);
    EXPECT_EQ(head->outlines->holes->next->points[0].y, -6);
    // Bounds from the outline and holes only (the stray hole is gone).
    EXPECT_EQ(head->minX, 0);
    EXPECT_EQ(head->maxX, 10);
    EXPECT_EQ(head->minY, -10);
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
