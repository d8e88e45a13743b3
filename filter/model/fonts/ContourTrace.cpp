#include "model/fonts/ContourTrace.h"

#include <algorithm>

namespace {

// The longest run of control points traced as one piece; a longer one (no
// font delivers it) is traced through its points.
constexpr std::uint32_t kMostControlPoints = 6;

bool IsOutline(const CharContour& c, std::uint32_t i) {
    return c.controlFlags[i] != kControlPoint;
}

// The point at t of the Bezier piece with these control points (de
// Casteljau).
ContourPoint BezierAt(const ContourPoint* control, std::uint32_t n, float t) {
    ContourPoint p[kMostControlPoints + 2];
    std::copy(control, control + n, p);
    for (std::uint32_t level = n - 1; level > 0; --level)
        for (std::uint32_t i = 0; i < level; ++i)
            p[i] = {p[i].x + (p[i + 1].x - p[i].x) * t, p[i].y + (p[i + 1].y - p[i].y) * t};
    return p[0];
}

void Finish(ContourTrace& trace) {
    const std::vector<ContourPoint>& p = trace.points;
    double twice = 0.0;
    trace.minX = trace.maxX = p.empty() ? 0.0f : p[0].x;
    trace.minY = trace.maxY = p.empty() ? 0.0f : p[0].y;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const ContourPoint a = p[i], b = p[i + 1 == p.size() ? 0 : i + 1];
        twice += double(a.x) * b.y - double(b.x) * a.y;
        trace.minX = std::min(trace.minX, a.x);
        trace.maxX = std::max(trace.maxX, a.x);
        trace.minY = std::min(trace.minY, a.y);
        trace.maxY = std::max(trace.maxY, a.y);
    }
    trace.area = twice / 2.0;
}

} // namespace

void TraceContour(const CharContour& c, ContourTrace& trace) {
    trace.points.clear();
    const std::uint32_t n = c.count;
    std::uint32_t start = 0;
    while (start < n && !IsOutline(c, start)) ++start;
    if (start == n) { // no outline point: the points as they stand
        trace.points.assign(c.points, c.points + n);
        Finish(trace);
        return;
    }
    // From each outline point to the next, round to the start again.
    std::uint32_t at = start;
    do {
        std::uint32_t next = (at + 1) % n, controls = 0;
        while (!IsOutline(c, next)) {
            next = (next + 1) % n;
            ++controls;
        }
        trace.points.push_back(c.points[at]);
        if (controls > 0 && controls <= kMostControlPoints) {
            ContourPoint piece[kMostControlPoints + 2];
            for (std::uint32_t k = 0; k <= controls + 1; ++k) piece[k] = c.points[(at + k) % n];
            for (int s = 1; s < kTraceSteps; ++s)
                trace.points.push_back(
                    BezierAt(piece, controls + 2, float(s) / float(kTraceSteps)));
        } else {
            for (std::uint32_t k = 1; k <= controls; ++k)
                trace.points.push_back(c.points[(at + k) % n]);
        }
        at = next;
    } while (at != start);
    Finish(trace);
}

int WindingNumber(const ContourTrace& trace, ContourPoint q) {
    if (q.x < trace.minX || q.x > trace.maxX || q.y < trace.minY || q.y > trace.maxY) return 0;
    const std::vector<ContourPoint>& p = trace.points;
    int winding = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const ContourPoint a = p[i], b = p[i + 1 == p.size() ? 0 : i + 1];
        const double side =
            (double(b.x) - a.x) * (double(q.y) - a.y) - (double(q.x) - a.x) * (double(b.y) - a.y);
        if (a.y <= q.y) {
            if (b.y > q.y && side > 0.0) ++winding; // crosses q's line going up, q on its left
        } else if (b.y <= q.y && side < 0.0) {
            --winding; // going down, q on its right
        }
    }
    return winding;
}
