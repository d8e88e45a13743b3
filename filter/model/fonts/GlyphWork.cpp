/*
 * Measures a glyph's flattened contours to decide whether resolving their fill is affordable.
 * Points are counted first, then each segment with distinct ends becomes an edge, and the edges
 * are swept in order of their left end so that only those overlapping in x are tested for
 * crossing. Passing a limit ends the work at once.
 */
#include "model/fonts/GlyphWork.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Edge {
    ContourPoint a, b;
    float left, right, low, high;
};

// Twice the signed area of the triangle a, b, c.
double Turn(const ContourPoint& a, const ContourPoint& b, const ContourPoint& c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// Whether the edges cross at a point inside both (not at an end of either).
bool Cross(const Edge& e, const Edge& f) {
    if (e.high < f.low || f.high < e.low) return false;
    const double t1 = Turn(e.a, e.b, f.a), t2 = Turn(e.a, e.b, f.b);
    // Strictly opposite signs are needed: a zero turn means an end of f lies on the line of e,
    // which is a touch and not a crossing.
    if (!((t1 < 0.0 && t2 > 0.0) || (t1 > 0.0 && t2 < 0.0))) return false;
    const double t3 = Turn(f.a, f.b, e.a), t4 = Turn(f.a, f.b, e.b);
    return (t3 < 0.0 && t4 > 0.0) || (t3 > 0.0 && t4 < 0.0);
}

// NaN fails its comparison and infinity exceeds the bound, so non-finite coordinates are turned
// away too.
bool InRange(const ContourPoint& p) {
    return std::fabs(p.x) <= kMostGlyphEm && std::fabs(p.y) <= kMostGlyphEm;
}

} // namespace

bool WithinGlyphWork(const FlatContour* contours, std::size_t count) {
    std::size_t points = 0;
    for (std::size_t c = 0; c < count; ++c) points += contours[c].count;
    if (points > kMostGlyphPoints) return false;
    std::vector<Edge> edges;
    edges.reserve(points);
    for (std::size_t c = 0; c < count; ++c) {
        const FlatContour& contour = contours[c];
        for (std::uint32_t i = 0; i < contour.count; ++i) {
            if (!InRange(contour.points[i])) return false;
            if (i == 0) continue;
            const ContourPoint a = contour.points[i - 1], b = contour.points[i];
            if (a.x == b.x && a.y == b.y) continue;
            edges.push_back({a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                             std::max(a.y, b.y)});
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& e, const Edge& f) { return e.left < f.left; });
    // The edges whose x range reaches the sweep's place, by index.
    std::vector<std::size_t> open;
    std::size_t pairs = 0, crossings = 0;
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const Edge& e = edges[k];
        std::erase_if(open, [&](std::size_t j) { return edges[j].right < e.left; });
        // With n edges all overlapping in x this sum reaches n(n-1)/2, so 2897 of them (4194856
        // pairs) pass the bound of 4194304, while 2896 do not.
        pairs += open.size();
        if (pairs > kMostEdgePairs) return false;
        for (const std::size_t j : open)
            if (Cross(e, edges[j]) && ++crossings > kMostGlyphCrossings) return false;
        open.push_back(k);
    }
    return true;
}
