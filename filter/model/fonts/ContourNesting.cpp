#include "model/fonts/ContourNesting.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "model/fonts/ContourTrace.h"

namespace {

bool Between(float v, float a, float b) { return (a <= v && v <= b) || (b <= v && v <= a); }

CharContour* ContourAt(const KList& list, std::uint32_t position) {
    return static_cast<CharContour*>(list.GetAt(position));
}

} // namespace

bool IsPointInContour(const ContourPoint* p, std::uint32_t n, ContourPoint q) {
    bool inside = false;
    for (std::uint32_t e = 0; e < n; ++e) {
        const ContourPoint a = e == 0 ? p[n - 1] : p[e - 1];
        const ContourPoint b = p[e];
        if (b.y == q.y || a.y == q.y) {
            if (a.y == b.y) {  // the edge lies on q's line
                if (Between(q.x, a.x, b.x)) return false;
            } else if (b.y == q.y) {
                if (a.y > q.y) {
                    if (b.x > q.x) inside = !inside;
                    else if (b.x == q.x) return false;
                }
            } else if (b.y > q.y) {  // a lies on q's line
                if (a.x > q.x) inside = !inside;
                else if (a.x == q.x) return false;
            }
            continue;
        }
        if (b.x == q.x || a.x == q.x) {
            if (a.x == b.x) {  // the edge lies on q's column
                if (Between(q.y, a.y, b.y)) return false;
            } else if ((a.x > q.x || b.x > q.x) && ((a.y > q.y) != (b.y > q.y))) {
                inside = !inside;
            }
            continue;
        }
        const bool aAbove = a.y > q.y, bAbove = b.y > q.y;
        const bool aRight = a.x > q.x, bRight = b.x > q.x;
        if (aAbove == bAbove) continue;
        if (aRight && bRight) {
            inside = !inside;
        } else if (aRight != bRight) {
            const float dx = b.x - a.x, dy = b.y - a.y;
            if (std::fabs(dy) > std::fabs(dx)) {
                const float xi = b.x - (b.y - q.y) * dx / dy;
                if (xi > q.x) inside = !inside;
                else if (xi == q.x) return false;
            } else {
                const float yi = b.y - (b.x - q.x) * dy / dx;
                if (yi == q.y) return false;
                if ((yi > q.y && dx * dy < 0.0f) || (yi < q.y && dx * dy > 0.0f)) inside = !inside;
            }
        }
    }
    return inside;
}

bool IsContourPositive(const ContourPoint* p, std::uint32_t n) {
    if (n < 2) return false;
    float sum = 0.0f;
    for (std::uint32_t i = 0; i + 1 < n; ++i) sum += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
    sum += p[n - 1].x * p[0].y - p[0].x * p[n - 1].y;
    return sum > 1.1920929e-07f;
}

namespace {

// A trace enclosing less than this (em units squared) fills nothing.
constexpr double kLeastArea = 1e-9;
// Points taken on each contour to see what lies on either side of it: 8,
// fewer (down to 3) when a glyph's contours are so many that probing every
// one against every other would pass kMostWork edges.
constexpr std::size_t kProbes = 8;
constexpr std::size_t kFewestProbes = 3;
constexpr std::size_t kMostWork = std::size_t(1) << 24;

// What lies either side of a contour, by the fill of all the others.
enum class Side { kOuter, kHole, kCovered, kDropped };

// Points on the trace, evenly spread: the middles of its edges, which stay
// clear of the corners that contours of a glyph may share.
void Probe(const ContourTrace& trace, std::size_t most, std::vector<ContourPoint>& probes) {
    probes.clear();
    const std::size_t edges = trace.points.size();
    const std::size_t n = std::min(most, edges);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = k * edges / n;
        const ContourPoint a = trace.points[i], b = trace.points[i + 1 == edges ? 0 : i + 1];
        probes.push_back({(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f});
    }
}

// The contour's points in the other direction, starting where both walks
// of the flattening can start: at an outline point, or at the run of
// control points that a closing curve ends with.
void Reverse(CharContour& c) {
    const std::uint32_t n = c.count;
    std::reverse(c.points, c.points + n);
    std::reverse(c.controlFlags, c.controlFlags + n);
    if (n == 0 || c.controlFlags[0] == kControlPoint || c.controlFlags[n - 1] != kControlPoint)
        return;
    std::uint32_t run = 0;
    while (run < n && c.controlFlags[n - 1 - run] == kControlPoint) ++run;
    std::rotate(c.points, c.points + (n - run), c.points + n);
    std::rotate(c.controlFlags, c.controlFlags + (n - run), c.controlFlags + n);
}

} // namespace

bool NestContours(KList& contours) {
    const std::uint32_t count = contours.GetCount();
    try {
        std::vector<ContourTrace> traces(count);
        std::vector<Side> sides(count, Side::kDropped);
        std::size_t edges = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            TraceContour(*ContourAt(contours, i + 1), traces[i]);
            edges += traces[i].points.size();
            if (traces[i].points.size() >= 3 && std::fabs(traces[i].area) > kLeastArea)
                sides[i] = Side::kOuter;
        }
        const std::size_t work = std::max<std::size_t>(1, edges * count);
        const std::size_t most = std::clamp(kMostWork / work, kFewestProbes, kProbes);
        // Non-zero winding: the glyph is filled where the contours together
        // wind round a point. Just outside a contour the others wind w times,
        // just inside w plus its own turn. An outer contour has nothing
        // outside it, a hole nothing inside; a contour filled on both sides
        // bounds nothing. The majority of its probes decides.
        std::vector<ContourPoint> probes;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (sides[i] == Side::kDropped) continue;
            Probe(traces[i], most, probes);
            const int turn = traces[i].area > 0.0 ? 1 : -1;
            std::size_t outer = 0, hole = 0;
            for (const ContourPoint q : probes) {
                int around = 0;
                for (std::uint32_t j = 0; j < count; ++j)
                    if (j != i && sides[j] != Side::kDropped) around += WindingNumber(traces[j], q);
                if (around == 0)
                    ++outer;
                else if (around + turn == 0)
                    ++hole;
            }
            sides[i] = outer == 0 && hole == 0 ? Side::kCovered
                       : hole > outer          ? Side::kHole
                                               : Side::kOuter;
        }
        // A hole belongs to the smallest outer contour that holds it; one
        // that none holds is kept as an outer contour.
        for (std::uint32_t i = 0; i < count; ++i) {
            if (sides[i] != Side::kHole) continue;
            Probe(traces[i], most, probes);
            std::uint32_t parent = 0;
            for (std::uint32_t j = 0; j < count; ++j) {
                if (j == i || sides[j] != Side::kOuter) continue;
                std::size_t inside = 0;
                for (const ContourPoint q : probes) inside += WindingNumber(traces[j], q) != 0;
                if (2 * inside > probes.size() &&
                    (parent == 0 || std::fabs(traces[j].area) < std::fabs(traces[parent - 1].area)))
                    parent = j + 1;
            }
            CharContour* c = ContourAt(contours, i + 1);
            c->parent = static_cast<std::uint16_t>(parent);
            if (parent == 0) sides[i] = Side::kOuter;
        }
        // Outer contours run the positive way, holes the other.
        for (std::uint32_t i = 0; i < count; ++i) {
            CharContour* c = ContourAt(contours, i + 1);
            const bool outer = sides[i] == Side::kOuter;
            c->kind = outer ? kContourOuter : kContourHole;
            if (sides[i] != Side::kHole) c->parent = 0; // a contour that bounds nothing is left out
            if ((outer || sides[i] == Side::kHole) && (traces[i].area > 0.0) != outer) Reverse(*c);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
