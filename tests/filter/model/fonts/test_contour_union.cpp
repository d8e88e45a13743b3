// A character's contours resolved into the outer contours and holes of their
// non-zero fill: hand-made contours that nest, overlap, coincide, cross
// themselves or stick out of one another, and seeded random ones, each
// checked against the winding of the contours as they came.
#include "model/fonts/ContourUnion.h"
#include "model/fonts/CurveFlattening.h"
#include "model/fonts/GlyphOutlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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

// A contour with control points: flags 1 outline point, 0 control point.
CharContour* MakeCurved(const Poly& p, const std::vector<std::uint16_t>& flags) {
    CharContour* c = MakeContour(p);
    for (size_t i = 0; i < flags.size(); ++i) c->controlFlags[i] = flags[i];
    return c;
}

// An axis-aligned square in the builder's frame (y down), run one way when
// `outer`, the other way otherwise.
Poly Square(float x0, float y0, float size, bool outer) {
    Poly p = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (!outer) std::swap(p[1], p[3]);
    return p;
}

double SignedArea(const ContourPoint* p, std::uint32_t n) {
    double s = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const ContourPoint a = p[i], b = p[(i + 1) % n];
        s += double(a.x) * b.y - double(b.x) * a.y;
    }
    return s / 2;
}

// Area of a flattened contour (the repeated last point left out), y up.
double Area(const FlatContour& c) {
    return SignedArea(c.points, c.count - 1);
}

// How many times the closed polygon winds round q (counter-clockwise
// positive).
int Winding(const ContourPoint* p, std::uint32_t n, double qx, double qy) {
    int w = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const ContourPoint a = p[i], b = p[(i + 1) % n];
        const double cross = (b.x - a.x) * (qy - a.y) - (qx - a.x) * (b.y - a.y);
        if (a.y <= qy) {
            if (b.y > qy && cross > 0) ++w;
        } else if (b.y <= qy && cross < 0) {
            --w;
        }
    }
    return w;
}

// Distance from q to the segment a b.
double SegmentDistance(ContourPoint a, ContourPoint b, double qx, double qy) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((qx - a.x) * dx + (qy - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - qx, a.y + t * dy - qy);
}

// What every union must hold, whatever its contours: outer contours run
// clockwise (y up) and holes counter-clockwise, no two edges of the result
// cross or touch except neighbours at their shared point, and a point
// (away from every edge) is filled by the result exactly where the input
// contours (polygons, y up) wind round it.
void ExpectTheFill(const std::vector<Poly>& input, const GlyphOutline& g, std::uint32_t seed) {
    std::vector<std::pair<const FlatContour*, bool>> all; // contour, is outer
    std::vector<size_t> group;                            // the outer contour's number
    for (const OutlineContour* o = g.outlines; o; o = o->next) {
        all.push_back({o, true});
        group.push_back(group.empty() ? 0 : group.back() + 1);
        EXPECT_LT(Area(*o), 0) << "an outer contour runs clockwise";
        for (const HoleContour* h = o->holes; h; h = h->next) {
            all.push_back({h, false});
            group.push_back(group.back());
            EXPECT_GT(Area(*h), 0) << "a hole runs counter-clockwise";
        }
    }
    // Edges: no two cross or touch, but for neighbours at their shared end.
    struct Edge {
        ContourPoint a, b;
        size_t contour, index, count;
    };
    std::vector<Edge> edges;
    for (size_t c = 0; c < all.size(); ++c) {
        const FlatContour& f = *all[c].first;
        for (std::uint32_t i = 0; i + 1 < f.count; ++i)
            edges.push_back({f.points[i], f.points[i + 1], c, i, f.count - 1});
    }
    auto orient = [](ContourPoint p, ContourPoint q, ContourPoint r) {
        const double v =
            (double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x);
        return v > 0 ? 1 : v < 0 ? -1 : 0;
    };
    // Edges cross nowhere; within one outer contour and its holes they do
    // not even touch (the cap's triangulation bridges each hole to the
    // outline), but for neighbours at their shared point. Separate outer
    // contours may meet.
    int crossings = 0, touches = 0;
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size(); ++j) {
            const Edge &e = edges[i], &f = edges[j];
            if (e.contour == f.contour && (j - i == 1 || (e.index == 0 && f.index + 1 == f.count)))
                continue; // neighbours share a point
            const int o1 = orient(e.a, e.b, f.a), o2 = orient(e.a, e.b, f.b);
            const int o3 = orient(f.a, f.b, e.a), o4 = orient(f.a, f.b, e.b);
            if (o1 * o2 < 0 && o3 * o4 < 0) {
                ++crossings;
            } else if (group[e.contour] == group[f.contour] && o1 * o2 <= 0 && o3 * o4 <= 0) {
                // touching, or collinear and overlapping
                const bool collinear = o1 == 0 && o2 == 0;
                auto within = [](float v, float a, float b) {
                    return std::min(a, b) <= v && v <= std::max(a, b);
                };
                const bool meet = !collinear || within(f.a.x, e.a.x, e.b.x) ||
                                  within(f.b.x, e.a.x, e.b.x) || within(e.a.x, f.a.x, f.b.x);
                const bool meetY = !collinear || within(f.a.y, e.a.y, e.b.y) ||
                                   within(f.b.y, e.a.y, e.b.y) || within(e.a.y, f.a.y, f.b.y);
                touches += meet && meetY;
            }
        }
    EXPECT_EQ(crossings, 0) << "edges of the result that cross";
    EXPECT_EQ(touches, 0) << "edges of one outer contour and its holes that touch";
    if (input.empty()) return;

    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const Poly& p : input)
        for (const ContourPoint& q : p) {
            minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
        }
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> ux(minX - 1, maxX + 1), uy(minY - 1, maxY + 1);
    int filled = 0, wrong = 0, tried = 0;
    for (int k = 0; k < 1000; ++k) {
        const double x = ux(random), y = uy(random);
        bool nearEdge = false;
        for (const Poly& p : input)
            for (size_t i = 0; i < p.size() && !nearEdge; ++i)
                nearEdge = SegmentDistance(p[i], p[(i + 1) % p.size()], x, y) < 1e-3;
        if (nearEdge) continue;
        int w = 0;
        for (const Poly& p : input) w += Winding(p.data(), std::uint32_t(p.size()), x, y);
        int in = 0;
        for (const auto& [c, outer] : all) in += Winding(c->points, c->count - 1, x, y);
        // Outer contours wind -1, holes +1 round what they bound.
        ++tried;
        filled += w != 0;
        if ((w != 0) != (in == -1) || (in != 0 && in != -1)) ++wrong;
    }
    EXPECT_GT(tried, 500);
    EXPECT_EQ(wrong, 0) << "points of " << tried << " filled differently";
    EXPECT_GT(filled, 0) << "the sample missed the fill";
}

// The contours of one TrueType character through BuildGlyphOutlines; the
// caller frees the result.
GlyphOutline* Build(const std::vector<CharContour*>& contours, int fontKind = kFontKindTrueType) {
    auto* list = new KList();
    auto* chars = new CharContours;
    for (CharContour* c : contours) chars->contours.Append(c);
    list->Append(chars);
    GlyphOutline* head = nullptr;
    EXPECT_TRUE(BuildGlyphOutlines(*list, fontKind, &head));
    FreeCharContoursList(list);
    return head;
}

// The input polygons as the flattening turns them (y up).
std::vector<Poly> TurnedOver(const std::vector<Poly>& polys) {
    std::vector<Poly> out = polys;
    for (Poly& p : out)
        for (ContourPoint& q : p) q.y = -q.y;
    return out;
}

struct Shape {
    double area;                   // the outer contour's, positive
    std::vector<double> holeAreas; // positive, in order
};

TEST(UniteContours, OverlappingCoincidentCrossingAndProtrudingContoursGiveTheirFill) {
    struct Case {
        const char* name;
        std::vector<Poly> contours; // builder frame, y down
        std::vector<Shape> shapes;
    };
    const Case cases[] = {
        {"holes go to the innermost outer contour that holds them",
         // a ring, a second letter, the ring's hole, an island in it, a hole
         // in the island, a stray contour of no area
         {Square(0, 0, 10, true),
          Square(20, 0, 10, true),
          Square(1, 1, 8, false),
          Square(3, 3, 4, true),
          Square(4, 4, 2, false),
          {{40, 40}, {41, 41}}},
         {{100, {64}}, {100, {}}, {16, {4}}}},
        {"a lone contour run the hole way is a letter", {Square(0, 0, 10, false)}, {{100, {}}}},
        {"a ring run the other way round",
         {Square(0, 0, 10, false), Square(2, 2, 6, true)},
         {{100, {36}}}},
        {"a contour inside another, run the same way, is filled",
         {Square(0, 0, 10, true), Square(2, 2, 6, true)},
         {{100, {}}}},
        {"a hole sticking out of its outer contour cuts it and fills beyond it",
         {Square(0, 0, 4, true), Square(2, 0, 4, false)},
         {{8, {}}, {8, {}}}},
        {"a hole sticking out fills beyond its outer contour, with its own hole",
         {Square(0, 0, 10, true), Square(5, 2, 8, false), Square(11, 4, 1, true)},
         {{10 * 10 - 5 * 8, {}}, {3 * 8, {1}}}},
        {"a bar across a ring splits its hole in two",
         {Square(0, 0, 10, true),
          Square(2, 2, 6, false),
          {{-1, 4.5f}, {11, 4.5f}, {11, 5.5f}, {-1, 5.5f}}},
         {{100 + 2, {15, 15}}}},
        {"two equal outer contours, each with the same hole",
         {Square(0, 0, 10, true), Square(3, 3, 4, false), Square(0, 0, 10, true),
          Square(3, 3, 4, false)},
         {{100, {16}}}},
        {"two overlapping outer contours are one",
         {Square(0, 0, 10, true), Square(5, 5, 10, true)},
         {{175, {}}}},
        {"an outer contour filled on both sides still bounds the hole inside it",
         // the eye: a disc's ring, and inside it a contour whose edges lie in
         // the ring, holding the pupil's hole
         {Square(0, 0, 10, true), Square(3, 3, 4, false), Square(1, 1, 8, true),
          Square(4, 4, 2, false)},
         {{100, {4}}}},
        {"a symmetric bow-tie fills both triangles",
         {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}},
         {{25, {}}, {25, {}}}},
        {"an asymmetric bow-tie fills both triangles",
         {{{0, 0}, {10, 6}, {10, 0}, {0, 10}}}, // crossing at (6.25, 3.75)
         {{31.25, {}}, {11.25, {}}}},
    };
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CharContour*> raw;
        for (const Poly& p : c.contours) raw.push_back(MakeContour(p));
        GlyphOutline* g = Build(raw);
        ASSERT_NE(g, nullptr);
        size_t k = 0;
        for (const OutlineContour* o = g->outlines; o; o = o->next, ++k) {
            if (k >= c.shapes.size()) break;
            const Shape& s = c.shapes[k];
            EXPECT_NEAR(-Area(*o), s.area, 1e-4) << "outer contour " << k;
            size_t h = 0;
            for (const HoleContour* hole = o->holes; hole; hole = hole->next, ++h)
                if (h < s.holeAreas.size()) {
                    EXPECT_NEAR(Area(*hole), s.holeAreas[h], 1e-4) << k << " hole " << h;
                }
            EXPECT_EQ(h, s.holeAreas.size()) << "holes of outer contour " << k;
        }
        EXPECT_EQ(k, c.shapes.size()) << "outer contours";
        ExpectTheFill(TurnedOver(c.contours), *g, seed++);
        FreeGlyphOutlines(g);
    }
}

// Random polygons that overlap, cross themselves and run either way.
TEST(UniteContours, SeededRandomContoursGiveTheirNonZeroFill) {
    std::mt19937 random(8711);
    std::uniform_real_distribution<float> coordinate(0.0f, 1.0f);
    std::uniform_int_distribution<int> contours(1, 4), points(3, 9);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<Poly> polys(size_t(contours(random)));
        std::vector<CharContour*> raw;
        for (Poly& p : polys) {
            p.resize(size_t(points(random)));
            for (ContourPoint& q : p) q = {coordinate(random), coordinate(random)};
            raw.push_back(MakeContour(p));
        }
        GlyphOutline* g = Build(raw);
        ASSERT_NE(g, nullptr);
        ExpectTheFill(TurnedOver(polys), *g, std::uint32_t(trial));
        FreeGlyphOutlines(g);
    }
}

// Where contours neither overlap nor cross, the union leaves the flattened
// contours as they were: the same points from the same start, turned to
// the extruder's direction, curve points still marked as inserted.
TEST(UniteContours, ContoursThatDoNotOverlapKeepTheirPointsAndKinds) {
    // A curved hole whose control point lies left of the outer square
    // while the curve stays inside it.
    const Poly curvedHole = {{-0.5f, 3}, {-0.5f, 7}, {2, 8}, {8, 8}, {8, 2}, {2, 2}};
    const std::vector<std::uint16_t> curvedFlags = {0, 0, 1, 1, 1, 1};
    std::vector<CharContour*> raw = {MakeContour(Square(0, 0, 10, true)),
                                     MakeCurved(curvedHole, curvedFlags)};
    auto* list = new KList();
    auto* chars = new CharContours;
    for (CharContour* c : raw) chars->contours.Append(c);
    list->Append(chars);
    // The flattening alone, for comparison.
    FlatContour flat[2];
    ASSERT_TRUE(FlattenCubicContour(*raw[0], &flat[0].points, &flat[0].kinds, &flat[0].count));
    ASSERT_TRUE(FlattenCubicContour(*raw[1], &flat[1].points, &flat[1].kinds, &flat[1].count));
    GlyphOutline* head = nullptr;
    ASSERT_TRUE(BuildGlyphOutlines(*list, kFontKindType1, &head));
    ASSERT_NE(head->outlines, nullptr);
    ASSERT_NE(head->outlines->holes, nullptr);
    const FlatContour* got[2] = {head->outlines, head->outlines->holes};
    int inserted = 0;
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        // One of them runs the extruder's way already, the other backwards.
        const FlatContour& want = flat[c];
        ASSERT_EQ(got[c]->count, want.count);
        const bool backwards = (Area(want) < 0) != (c == 0);
        const std::uint32_t n = want.count - 1;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t j = backwards ? (n - i) % n : i;
            EXPECT_EQ(got[c]->points[i].x, want.points[j].x) << i;
            EXPECT_EQ(got[c]->points[i].y, want.points[j].y) << i;
            EXPECT_EQ(got[c]->kinds[i], want.kinds[j]) << i;
            inserted += got[c]->kinds[i] == kPointInserted;
        }
        EXPECT_EQ(got[c]->points[n].x, got[c]->points[0].x);
        EXPECT_EQ(got[c]->points[n].y, got[c]->points[0].y);
    }
    EXPECT_GT(inserted, 0) << "the curve flattened";
    for (FlatContour& f : flat) {
        delete[] f.points;
        delete[] f.kinds;
    }
    FreeGlyphOutlines(head);
    FreeCharContoursList(list);
}

// Where contours cross, the crossing is a corner even inside a curve.
TEST(UniteContours, ACrossingIsACorner) {
    // A rounded contour of quadratic pieces (its flattening marks inserted
    // points) crossed by a bar sticking out on both sides: where the bar's
    // edges meet the curve the points are corners.
    const Poly disc = {{5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}, {0, 0}};
    const std::vector<std::uint16_t> discFlags = {1, 0, 1, 0, 1, 0, 1, 0};
    std::vector<CharContour*> raw = {MakeCurved(disc, discFlags),
                                     MakeContour({{-2, 4}, {12, 4}, {12, 6}, {-2, 6}})};
    GlyphOutline* g = Build(raw);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->outlines, nullptr);
    EXPECT_EQ(g->outlines->next, nullptr);
    const FlatContour& o = *g->outlines;
    int crossings = 0;
    for (std::uint32_t i = 0; i + 1 < o.count; ++i) {
        const ContourPoint p = o.points[i];
        const bool onBar = std::fabs(std::fabs(p.y + 5) - 1) < 1e-5f;
        const bool inside = p.x > -1.9f && p.x < 11.9f;
        if (onBar && inside) {
            ++crossings;
            EXPECT_EQ(o.kinds[i], kPointSegmentEnd) << p.x << ", " << p.y;
        }
    }
    EXPECT_EQ(crossings, 4) << "the bar's edges meet the curve four times";
    ExpectTheFill({}, *g, 1);
    FreeGlyphOutlines(g);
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

TEST(UniteContours, ACoordinateOutOfRangeIsRefused) {
    ContourPoint points[] = {{0, 0}, {1, 0}, {std::nanf(""), 1}, {0, 0}};
    std::uint8_t kinds[] = {0, 0, 0, 0};
    const FlatContour c{points, kinds, 4};
    OutlineContour* out = nullptr;
    EXPECT_FALSE(UniteContours(&c, 1, &out));
    points[2] = {1, 3e9f};
    EXPECT_FALSE(UniteContours(&c, 1, &out));
    points[2] = {1, 1};
    EXPECT_TRUE(UniteContours(&c, 1, &out));
    ASSERT_NE(out, nullptr);
    auto* owner = new GlyphOutline;
    owner->outlines = out;
    EXPECT_EQ(out->next, nullptr);
    EXPECT_NEAR(Area(*out), -0.5, 1e-9) << "turned clockwise";
    FreeGlyphOutlines(owner);
}

} // namespace
