#include "model/fonts/ContourUnion.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <vector>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using ClipperLib::PolyNode;

// Coordinates beyond this many em are refused.
constexpr double kMostEm = 1073741824.0; // 2^30

// One point of a contour as it came: its place on the grid, where it came
// from, and its exact coordinates and kind.
struct Source {
    cInt x;
    cInt y;
    std::uint32_t contour;
    std::uint32_t index;
    ContourPoint exact;
    std::uint8_t kind;
};

bool SourceBefore(const Source& a, const Source& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    if (a.contour != b.contour) return a.contour < b.contour;
    return a.index < b.index;
}

// The character's contour points, looked up by their grid place.
class Sources {
public:
    // False when a coordinate is out of range.
    bool Add(const FlatContour* contours, std::size_t count, Paths& paths) {
        paths.resize(count);
        for (std::size_t c = 0; c < count; ++c) {
            const FlatContour& contour = contours[c];
            const std::uint32_t n = contour.count > 0 ? contour.count - 1 : 0; // without the repeat
            Path& path = paths[c];
            path.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) {
                const ContourPoint p = contour.points[i];
                if (!(std::fabs(p.x) <= kMostEm) || !(std::fabs(p.y) <= kMostEm)) return false;
                const IntPoint q(static_cast<cInt>(std::llround(p.x * kUnionGridPerEm)),
                                 static_cast<cInt>(std::llround(p.y * kUnionGridPerEm)));
                path.push_back(q);
                all_.push_back({q.X, q.Y, static_cast<std::uint32_t>(c), i, p, contour.kinds[i]});
            }
        }
        std::sort(all_.begin(), all_.end(), SourceBefore);
        paths_ = &paths;
        return true;
    }

    // The contour points at q, first first; empty for a crossing.
    std::pair<const Source*, const Source*> At(const IntPoint& q) const {
        const Source key{q.X, q.Y, 0, 0, {}, 0};
        const auto first = std::lower_bound(all_.begin(), all_.end(), key, SourceBefore);
        auto last = first;
        while (last != all_.end() && last->x == q.X && last->y == q.Y) ++last;
        return {all_.data() + (first - all_.begin()), all_.data() + (last - all_.begin())};
    }

    // Whether the boundary through s, coming from before and going on to
    // after, runs along s's own contour on both sides.
    bool Continues(const Source& s, const IntPoint& before, const IntPoint& after) const {
        const Path& path = (*paths_)[s.contour];
        const std::size_t n = path.size();
        const IntPoint& previous = path[s.index == 0 ? n - 1 : s.index - 1];
        const IntPoint& next = path[s.index + 1 == n ? 0 : s.index + 1];
        return (before == previous && after == next) || (before == next && after == previous);
    }

private:
    std::vector<Source> all_;
    const Paths* paths_ = nullptr;
};

// Where a boundary contour comes in the character's order: by its first
// point among the contours' points; a contour of crossings only comes last.
struct Ordered {
    const PolyNode* node;
    std::uint64_t key;
};

std::uint64_t KeyOf(const Source& s) {
    return (std::uint64_t{s.contour} << 32) | s.index;
}

std::uint64_t FirstKey(const Path& path, const Sources& sources, std::size_t* start) {
    std::uint64_t best = UINT64_MAX;
    *start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto [first, last] = sources.At(path[i]);
        if (first != last && KeyOf(*first) < best) {
            best = KeyOf(*first);
            *start = i;
        }
    }
    return best;
}

// The flattened contour of one boundary path, starting at start and
// repeating its first point at its end; false when memory runs out.
bool Flatten(const Path& path, std::size_t start, const Sources& sources, FlatContour& out) {
    const std::size_t n = path.size();
    out.points = new (std::nothrow) ContourPoint[n + 1];
    out.kinds = new (std::nothrow) std::uint8_t[n + 1];
    if (!out.points || !out.kinds) return false;
    out.count = static_cast<std::uint32_t>(n + 1);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (start + k) % n;
        const IntPoint& q = path[i];
        const auto [first, last] = sources.At(q);
        ContourPoint p{static_cast<float>(q.X / kUnionGridPerEm),
                       static_cast<float>(q.Y / kUnionGridPerEm)};
        std::uint8_t kind = kPointSegmentEnd;
        if (first != last) {
            p = first->exact;
            const IntPoint& before = path[i == 0 ? n - 1 : i - 1];
            const IntPoint& after = path[i + 1 == n ? 0 : i + 1];
            for (const Source* s = first; s != last; ++s)
                if (s->kind != kPointSegmentEnd && sources.Continues(*s, before, after)) {
                    kind = s->kind;
                    break;
                }
        }
        out.points[k] = p;
        out.kinds[k] = kind;
    }
    out.points[n] = out.points[0];
    out.kinds[n] = out.kinds[0];
    return true;
}

bool Before(const Ordered& a, const Ordered& b) {
    return a.key < b.key;
}

bool PointBefore(const IntPoint& a, const IntPoint& b) {
    return a.X != b.X ? a.X < b.X : a.Y < b.Y;
}

// How far a hole is drawn back from a point where it meets its outer
// contour or another hole, in grid steps.
constexpr double kDrawBack = 16.0;

// Draws each point of the hole that lies in taken (sorted) back into the
// hole, so that the hole meets nothing of its outer contour there.
void DrawBack(Path& hole, const std::vector<IntPoint>& taken) {
    const std::size_t n = hole.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::binary_search(taken.begin(), taken.end(), hole[i], PointBefore)) continue;
        const IntPoint& a = hole[i == 0 ? n - 1 : i - 1];
        const IntPoint& b = hole[i + 1 == n ? 0 : i + 1];
        const double ax = double(a.X - hole[i].X), ay = double(a.Y - hole[i].Y);
        const double bx = double(b.X - hole[i].X), by = double(b.Y - hole[i].Y);
        const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        if (!(la > 0.0) || !(lb > 0.0)) continue;
        // The hole runs counter-clockwise, its inside to the left of its
        // way: the bisector of the corner points into it where the way
        // turns left, out of it where it turns right.
        double dx = ax / la + bx / lb, dy = ay / la + by / lb;
        const double turn = ax * by - ay * bx; // negative: a left turn
        if (std::hypot(dx, dy) < 1e-9) {
            dx = ay - by; // straight on: the left normal
            dy = bx - ax;
        } else if (turn > 0.0) {
            dx = -dx;
            dy = -dy;
        }
        const double l = std::hypot(dx, dy);
        hole[i].X += static_cast<cInt>(std::llround(kDrawBack * dx / l));
        hole[i].Y += static_cast<cInt>(std::llround(kDrawBack * dy / l));
    }
}

// The outer contours of the tree below node (holes skipped through to their
// islands), each with its key.
void GatherOuters(const PolyNode& node, const Sources& sources, std::vector<Ordered>& outers) {
    for (const PolyNode* child : node.Childs) {
        if (child->IsHole()) {
            GatherOuters(*child, sources, outers);
            continue;
        }
        if (child->Contour.size() < 3) continue;
        std::size_t start = 0;
        outers.push_back({child, FirstKey(child->Contour, sources, &start)});
        for (const PolyNode* hole : child->Childs) GatherOuters(*hole, sources, outers);
    }
}

bool Unite(const FlatContour* contours, std::size_t count, OutlineContour** outlines) {
    Paths paths;
    Sources sources;
    if (!sources.Add(contours, count, paths)) return false;
    ClipperLib::Clipper clipper(ClipperLib::ioStrictlySimple | ClipperLib::ioPreserveCollinear |
                                ClipperLib::ioReverseSolution);
    // Contours of no area (one point, or points on a line) add no edge: the
    // fill is empty, and the library's union of nothing answers false.
    if (!clipper.AddPaths(paths, ClipperLib::ptSubject, true)) return true;
    ClipperLib::PolyTree tree;
    if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        return false;

    std::vector<Ordered> outers, holes;
    std::vector<IntPoint> taken;
    Path drawn;
    GatherOuters(tree, sources, outers);
    std::stable_sort(outers.begin(), outers.end(), Before);
    OutlineContour** at = outlines;
    while (*at) at = &(*at)->next;
    for (const Ordered& o : outers) {
        auto* outline = new (std::nothrow) OutlineContour;
        if (!outline) return false;
        *at = outline;
        at = &outline->next;
        std::size_t start = 0;
        FirstKey(o.node->Contour, sources, &start);
        if (!Flatten(o.node->Contour, start, sources, *outline)) return false;
        holes.clear();
        for (const PolyNode* h : o.node->Childs)
            if (h->Contour.size() >= 3) holes.push_back({h, FirstKey(h->Contour, sources, &start)});
        std::stable_sort(holes.begin(), holes.end(), Before);
        // The cap's triangulation joins each hole to the outline by a
        // bridge: a hole that meets its outer contour or another hole at a
        // point is drawn back from it there.
        taken = o.node->Contour;
        std::sort(taken.begin(), taken.end(), PointBefore);
        HoleContour** hat = &outline->holes;
        for (const Ordered& h : holes) {
            auto* hole = new (std::nothrow) HoleContour;
            if (!hole) return false;
            *hat = hole;
            hat = &hole->next;
            drawn = h.node->Contour;
            DrawBack(drawn, taken);
            FirstKey(drawn, sources, &start);
            if (!Flatten(drawn, start, sources, *hole)) return false;
            taken.insert(taken.end(), h.node->Contour.begin(), h.node->Contour.end());
            std::sort(taken.begin(), taken.end(), PointBefore);
        }
    }
    return true;
}

} // namespace

bool UniteContours(const FlatContour* contours, std::size_t count, OutlineContour** outlines) {
    try {
        return Unite(contours, count, outlines);
    } catch (const std::exception&) { // memory, or the library's range check
        return false;
    }
}
