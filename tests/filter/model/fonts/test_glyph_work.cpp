// The bounds of the work one glyph may cost, over seeded random contours
// that cross themselves: a glyph is within them exactly when its edges
// cross no more often than the bound allows, counted pair by pair here.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "model/fonts/GlyphWork.h"

namespace {

// Whether the segments ab and cd cross at a point inside both.
bool Cross(ContourPoint a, ContourPoint b, ContourPoint c, ContourPoint d) {
    auto side = [](ContourPoint p, ContourPoint q, ContourPoint r) {
        const double t =
            (double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x);
        return t > 0.0 ? 1 : t < 0.0 ? -1 : 0;
    };
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

TEST(GlyphWork, AGlyphIsWithinTheBoundsExactlyWhenItsEdgesCrossNoMoreThanAllowed) {
    std::mt19937 random(98);
    std::uniform_int_distribution<int> size(20, 260);
    std::uniform_real_distribution<float> at(0.0f, 1.0f);
    int within = 0, past = 0;
    for (int trial = 0; trial < 60; ++trial) {
        // One or two contours of random points, each closed by its first.
        const int contours = 1 + trial % 2;
        std::vector<std::vector<ContourPoint>> points(contours);
        std::vector<std::vector<std::uint8_t>> kinds(contours);
        std::vector<FlatContour> flat(contours);
        for (int c = 0; c < contours; ++c) {
            const int n = size(random) / contours;
            for (int i = 0; i < n; ++i) points[c].push_back({at(random), at(random)});
            points[c].push_back(points[c][0]);
            kinds[c].assign(points[c].size(), kPointSegmentEnd);
            flat[c] = {points[c].data(), kinds[c].data(), std::uint32_t(points[c].size())};
        }
        std::vector<std::pair<ContourPoint, ContourPoint>> edges;
        for (const auto& p : points)
            for (std::size_t i = 1; i < p.size(); ++i) edges.push_back({p[i - 1], p[i]});
        std::size_t crossings = 0;
        for (std::size_t i = 0; i < edges.size(); ++i)
            for (std::size_t j = i + 1; j < edges.size(); ++j)
                crossings +=
                    Cross(edges[i].first, edges[i].second, edges[j].first, edges[j].second);
        const bool expected = crossings <= kMostGlyphCrossings;
        EXPECT_EQ(WithinGlyphWork(flat.data(), flat.size()), expected)
            << trial << ": " << edges.size() << " edges, " << crossings << " crossings";
        (expected ? within : past) += 1;
    }
    // Both answers were asked for.
    EXPECT_GT(within, 10);
    EXPECT_GT(past, 10);
}

TEST(GlyphWork, TooManyPointsOrACoordinateOutOfRangeIsPastTheBounds) {
    // A circle crosses nothing: within the bounds up to the most points.
    auto circle = [](std::size_t n) {
        std::vector<ContourPoint> p;
        for (std::size_t i = 0; i <= n; ++i) {
            const double a = 2.0 * M_PI * double(i % n) / double(n);
            p.push_back({float(std::cos(a)), float(std::sin(a))});
        }
        return p;
    };
    for (const std::size_t n : {kMostGlyphPoints - 1, kMostGlyphPoints}) {
        std::vector<ContourPoint> p = circle(n);
        std::vector<std::uint8_t> k(p.size(), kPointSegmentEnd);
        const FlatContour c{p.data(), k.data(), std::uint32_t(p.size())};
        EXPECT_EQ(WithinGlyphWork(&c, 1), p.size() <= kMostGlyphPoints) << p.size() << " points";
    }
    std::vector<ContourPoint> p = circle(8);
    std::vector<std::uint8_t> k(p.size(), kPointSegmentEnd);
    const FlatContour c{p.data(), k.data(), std::uint32_t(p.size())};
    EXPECT_TRUE(WithinGlyphWork(&c, 1));
    for (const float bad : {std::nanf(""), INFINITY, 3e9f}) {
        p[3].y = bad;
        EXPECT_FALSE(WithinGlyphWork(&c, 1)) << bad;
    }
}

} // namespace
