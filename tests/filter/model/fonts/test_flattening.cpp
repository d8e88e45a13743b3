// Curve flattening: the subdivision test, the quadratic and cubic walks.
#include "model/fonts/CurveFlattening.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

struct Flat {
    std::vector<ContourPoint> points;
    std::vector<std::uint8_t> kinds;
};

// A raw contour from (x, y, flag) triples.
struct RawPoint {
    float x, y;
    std::uint16_t flag;
};

bool Flatten(bool cubic, std::initializer_list<RawPoint> raw, Flat& out) {
    CharContour c;
    EXPECT_TRUE(c.Allocate(std::uint32_t(raw.size())));
    std::uint32_t i = 0;
    for (const RawPoint& p : raw) {
        c.points[i] = {p.x, p.y};
        c.controlFlags[i++] = p.flag;
    }
    ContourPoint* points = nullptr;
    std::uint8_t* kinds = nullptr;
    std::uint32_t count = 0;
    bool ok = cubic ? FlattenCubicContour(c, &points, &kinds, &count)
                    : FlattenQuadraticContour(c, &points, &kinds, &count);
    out.points.assign(points, points + count);
    out.kinds.assign(kinds, kinds + count);
    delete[] points;
    delete[] kinds;
    return ok;
}

int Inserted(const Flat& f) {
    int n = 0;
    for (auto k : f.kinds) n += k;
    return n;
}

class Flattening : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SetSmoothnessLevel(1)); }
    void TearDown() override { SetSmoothnessLevel(1); }
};

TEST_F(Flattening, OutlinePointsAreCopiedWithYTurnedOverAndTheFirstRepeated) {
    for (bool cubic : {false, true}) {
        Flat f;
        ASSERT_TRUE(Flatten(cubic, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, f));
        const std::vector<std::pair<float, float>> expected = {{0, 0}, {1, 0}, {1, -1}, {0, -1}, {0, 0}};
        ASSERT_EQ(f.points.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(f.points[i].x, expected[i].first);
            EXPECT_EQ(f.points[i].y, expected[i].second);
            EXPECT_EQ(f.kinds[i], 0);
        }
    }
}

TEST_F(Flattening, NeedsSubdivisionComparesChordAndMiddleAngle) {
    struct Case {
        const char* name;
        ContourPoint a, b, m;
        int level;
        bool expected;
    };
    const Case cases[] = {
        {"chord 0.1 above 0.08", {0, 0}, {0.1f, 0}, {0.05f, 0}, 1, true},
        {"chord 0.1 within 0.16", {0, 0}, {0.1f, 0}, {0.05f, 0}, 0, false},
        {"straight middle, 180 degrees", {0, 0}, {0.06f, 0}, {0.03f, 0}, 1, false},
        {"right angle at the middle", {0, 0}, {0.06f, 0}, {0.03f, 0.03f}, 1, true},
        // 172 degrees at the middle: within 170, not within 176.
        {"172 degrees, level 1", {-0.015f, 0}, {0.015f, 0}, {0, 0.015f * std::tan(4.0f * 3.1415927f / 180)}, 1, false},
        {"172 degrees, level 2", {-0.015f, 0}, {0.015f, 0}, {0, 0.015f * std::tan(4.0f * 3.1415927f / 180)}, 2, true},
        {"middle on an end", {0, 0}, {0.06f, 0}, {0, 0}, 1, false},
    };
    for (const auto& c : cases) {
        SetSmoothnessLevel(c.level);
        EXPECT_EQ(NeedsSubdivision(c.a, c.b, c.m), c.expected) << c.name;
    }
}

TEST_F(Flattening, StraightPiecesAreSplitOnlyByTheChordTolerance) {
    Flat f;
    // Chord 0.05: within 0.08, angle 180 degrees: no inserted point.
    ASSERT_TRUE(Flatten(false, {{0, 0, 1}, {0.025f, 0, 0}, {0.05f, 0, 1}}, f));
    EXPECT_EQ(Inserted(f), 0);
    // Chord 1: spans of 1/2, 1/4, 1/8 and 1/16 are made; 1/16 = 0.0625 is
    // within 0.08, so 1 + 2 + 4 + 8 = 15 points are inserted, evenly spaced.
    ASSERT_TRUE(Flatten(false, {{0, 0, 1}, {0.5f, 0, 0}, {1, 0, 1}}, f));
    EXPECT_EQ(Inserted(f), 15);
    for (int i = 0; i <= 16; ++i) EXPECT_FLOAT_EQ(f.points[size_t(i)].x, i / 16.0f);
    EXPECT_EQ(f.kinds[16], 0);  // the piece's end
}

TEST_F(Flattening, DepthIsCappedAt63InsertedPointsAndDegeneratePiecesGiveNone) {
    Flat f;
    ASSERT_TRUE(Flatten(false, {{0, 0, 1}, {50, 0, 0}, {100, 0, 1}}, f));
    EXPECT_EQ(Inserted(f), 63);
    ASSERT_TRUE(Flatten(true, {{0, 0, 1}, {30, 50, 0}, {70, 50, 0}, {100, 0, 1}}, f));
    EXPECT_EQ(Inserted(f), 63);
    ASSERT_TRUE(Flatten(false, {{2, 3, 1}, {2, 3, 0}, {2, 3, 1}}, f));
    EXPECT_EQ(Inserted(f), 0);
}

// A quarter circle of radius 1 as one quadratic piece: every flattened span
// is within the level's chord tolerance and tighter levels give more points.
TEST_F(Flattening, CurvedPiecesMeetTheChordToleranceAndTighterLevelsAddPoints) {
    const float chord[3] = {0.16f, 0.08f, 0.04f};
    int previous = -1;
    for (int level = 0; level <= 2; ++level) {
        SetSmoothnessLevel(level);
        Flat f;
        ASSERT_TRUE(Flatten(false, {{1, 0, 1}, {1, 1, 0}, {0, 1, 1}}, f));
        // The piece's spans; the last span is the straight closing edge.
        for (size_t i = 0; i + 2 < f.points.size(); ++i) {
            const float dx = f.points[i + 1].x - f.points[i].x, dy = f.points[i + 1].y - f.points[i].y;
            EXPECT_LE(std::sqrt(dx * dx + dy * dy), chord[level] * 1.0001f) << "level " << level << " span " << i;
        }
        EXPECT_GT(Inserted(f), previous);
        previous = Inserted(f);
    }
}

TEST_F(Flattening, QuadraticWalkTakesALeadingControlPointIntoTheClosingPiece) {
    Flat f;
    // Control (0, 0) leads; the contour runs (1, 0) -> (1, 1) -> (0, 1) and
    // closes with the curve (0, 1) -> control (0, 0) -> (1, 0).
    ASSERT_TRUE(Flatten(false, {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, f));
    ASSERT_GE(f.points.size(), 5u);
    EXPECT_EQ(f.points.front().x, 1);
    EXPECT_EQ(f.points.front().y, 0);
    EXPECT_EQ(f.points.back().x, 1);
    EXPECT_EQ(f.points.back().y, 0);
    EXPECT_GT(Inserted(f), 0);
}

TEST_F(Flattening, MalformedContoursAreRejected) {
    Flat f;
    EXPECT_FALSE(Flatten(false, {{0, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}, f));  // two controls in a row
    EXPECT_FALSE(Flatten(true, {{0, 0, 1}, {1, 0, 0}, {1, 1, 0}}, f));              // cubic piece past the end
}

} // namespace
