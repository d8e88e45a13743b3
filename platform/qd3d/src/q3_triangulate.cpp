// Polygon triangulation with holes, by ear clipping.
//
// The polygon is projected onto the coordinate plane its Newell normal is
// most aligned with. The outline is made counter-clockwise and the holes
// clockwise in that plane; each hole is then joined to the outline by a
// bridge (two coincident edges) from its right-most vertex to the nearest
// vertex it can see (a bridge neither crosses an edge nor runs through a
// vertex on its way), which gives one simple (weakly) polygon that ear
// clipping cuts into triangles. Holes are bridged right-most first so that
// later bridges may cross to earlier holes' vertices. A degenerate
// remainder (no ear found) is cut at its flattest convex corner so the loop
// always ends. Triangles come out with the outline's original winding.
#include "q3_decompose.h"

#include <algorithm>
#include <cmath>

namespace {

struct P2 {
    double x, y;
};

double tr_cross(const P2 &o, const P2 &a, const P2 &b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

double tr_area(const std::vector<P2> &p, const std::vector<uint32_t> &ring) {
    double a = 0.0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const P2 &u = p[ring[i]], &w = p[ring[(i + 1) % n]];
        a += u.x * w.y - w.x * u.y;
    }
    return a * 0.5;
}

// Proper crossing of segments ab and cd (touching at endpoints does not count).
bool tr_segments_cross(const P2 &a, const P2 &b, const P2 &c, const P2 &d) {
    double d1 = tr_cross(a, b, c), d2 = tr_cross(a, b, d), d3 = tr_cross(c, d, a), d4 = tr_cross(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool tr_same(const P2 &a, const P2 &b) { return a.x == b.x && a.y == b.y; }

bool tr_inside_triangle(const P2 &p, const P2 &a, const P2 &b, const P2 &c) {
    return tr_cross(a, b, p) >= 0 && tr_cross(b, c, p) >= 0 && tr_cross(c, a, p) >= 0;
}

bool tr_edge_blocked(const std::vector<P2> &p, const std::vector<uint32_t> &ring, const P2 &a, const P2 &b) {
    for (size_t i = 0, n = ring.size(); i < n; ++i)
        if (tr_segments_cross(a, b, p[ring[i]], p[ring[(i + 1) % n]]))
            return true;
    return false;
}

// Whether a vertex of the ring other than a and b lies on the segment ab: a
// bridge there would run along an edge or through a corner.
bool tr_passes_vertex(const std::vector<P2> &p, const std::vector<uint32_t> &ring, const P2 &a, const P2 &b) {
    for (uint32_t i : ring) {
        const P2 &q = p[i];
        if (tr_same(q, a) || tr_same(q, b) || tr_cross(a, b, q) != 0)
            continue;
        if (std::min(a.x, b.x) <= q.x && q.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= q.y &&
            q.y <= std::max(a.y, b.y))
            return true;
    }
    return false;
}

// Joins hole into outline; answers false when no bridge is found.
bool tr_bridge(const std::vector<P2> &p, std::vector<uint32_t> &outline, const std::vector<uint32_t> &hole, const std::vector<std::vector<uint32_t>> &others) {
    size_t m = 0;
    for (size_t i = 1; i < hole.size(); ++i)
        if (p[hole[i]].x > p[hole[m]].x || (p[hole[i]].x == p[hole[m]].x && p[hole[i]].y < p[hole[m]].y))
            m = i;
    const P2 &mp = p[hole[m]];
    std::vector<size_t> order(outline.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto dist = [&](size_t i) {
        double dx = p[outline[i]].x - mp.x, dy = p[outline[i]].y - mp.y;
        return dx * dx + dy * dy;
    };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return dist(a) < dist(b); });
    for (size_t k : order) {
        const P2 &vp = p[outline[k]];
        if (tr_edge_blocked(p, outline, mp, vp) || tr_edge_blocked(p, hole, mp, vp) ||
            tr_passes_vertex(p, outline, mp, vp) || tr_passes_vertex(p, hole, mp, vp))
            continue;
        bool blocked = false;
        for (const auto &o : others)
            if (tr_edge_blocked(p, o, mp, vp) || tr_passes_vertex(p, o, mp, vp)) {
                blocked = true;
                break;
            }
        if (blocked)
            continue;
        // the bridge must leave the outline vertex into the polygon's inside
        size_t n = outline.size();
        const P2 &prev = p[outline[(k + n - 1) % n]], &next = p[outline[(k + 1) % n]];
        bool convex = tr_cross(prev, vp, next) >= 0;
        double c1 = tr_cross(prev, vp, mp), c2 = tr_cross(vp, next, mp);
        bool inside = convex ? (c1 >= 0 && c2 >= 0) : (c1 >= 0 || c2 >= 0);
        if (!inside && !tr_same(vp, mp))
            continue;
        std::vector<uint32_t> merged(outline.begin(), outline.begin() + k + 1);
        for (size_t j = 0; j <= hole.size(); ++j)
            merged.push_back(hole[(m + j) % hole.size()]);
        merged.push_back(outline[k]);
        merged.insert(merged.end(), outline.begin() + k + 1, outline.end());
        outline.swap(merged);
        return true;
    }
    return false;
}

// The ring's points binned on a grid of about one cell a point, each with
// how many times the ring still holds it, so that an ear's test looks only
// at the points near the ear instead of at the whole ring.
class TrPointGrid {
public:
    TrPointGrid(const std::vector<P2> &p, const std::vector<uint32_t> &ring) : p_(p), alive_(p.size(), 0) {
        for (uint32_t i : ring)
            ++alive_[i];
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (uint32_t i : ring) {
            x0 = std::min(x0, p[i].x);
            y0 = std::min(y0, p[i].y);
            x1 = std::max(x1, p[i].x);
            y1 = std::max(y1, p[i].y);
        }
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
            x0 = y0 = x1 = y1 = 0.0; // one cell: every point is looked at
        const double side = std::ceil(std::sqrt(static_cast<double>(ring.size())));
        cols_ = x1 > x0 ? static_cast<size_t>(side) : 1;
        rows_ = y1 > y0 ? static_cast<size_t>(side) : 1;
        x0_ = x0;
        y0_ = y0;
        sx_ = x1 > x0 ? static_cast<double>(cols_) / (x1 - x0) : 0.0;
        sy_ = y1 > y0 ? static_cast<double>(rows_) / (y1 - y0) : 0.0;
        start_.assign(cols_ * rows_ + 1, 0);
        for (size_t i = 0; i < alive_.size(); ++i)
            if (alive_[i] > 0)
                ++start_[cell(p[i]) + 1];
        for (size_t c = 1; c < start_.size(); ++c)
            start_[c] += start_[c - 1];
        std::vector<size_t> fill(start_.begin(), start_.end() - 1);
        items_.resize(start_.back());
        for (size_t i = 0; i < alive_.size(); ++i)
            if (alive_[i] > 0)
                items_[fill[cell(p[i])]++] = static_cast<uint32_t>(i);
    }

    void drop(uint32_t i) { --alive_[i]; }

    // Whether a point the ring still holds, other than a, b and c, lies in
    // the triangle abc (its edges included).
    bool any_inside(const P2 &a, const P2 &b, const P2 &c) const {
        const size_t cx0 = column(std::min({a.x, b.x, c.x})), cx1 = column(std::max({a.x, b.x, c.x}));
        const size_t cy0 = row(std::min({a.y, b.y, c.y})), cy1 = row(std::max({a.y, b.y, c.y}));
        for (size_t cy = cy0; cy <= cy1; ++cy)
            for (size_t cx = cx0; cx <= cx1; ++cx) {
                const size_t c0 = cy * cols_ + cx;
                for (size_t k = start_[c0]; k < start_[c0 + 1]; ++k) {
                    const uint32_t iq = items_[k];
                    if (alive_[iq] == 0)
                        continue;
                    const P2 &q = p_[iq];
                    if (tr_same(q, a) || tr_same(q, b) || tr_same(q, c))
                        continue;
                    if (tr_inside_triangle(q, a, b, c))
                        return true;
                }
            }
        return false;
    }

private:
    static size_t clamp(double v, size_t n) {
        if (!(v > 0.0))
            return 0;
        return v >= static_cast<double>(n - 1) ? n - 1 : static_cast<size_t>(v);
    }
    size_t column(double x) const { return clamp((x - x0_) * sx_, cols_); }
    size_t row(double y) const { return clamp((y - y0_) * sy_, rows_); }
    size_t cell(const P2 &q) const { return row(q.y) * cols_ + column(q.x); }

    const std::vector<P2> &p_;
    std::vector<uint32_t> alive_;
    std::vector<size_t> start_;
    std::vector<uint32_t> items_;
    size_t cols_ = 1, rows_ = 1;
    double x0_ = 0.0, y0_ = 0.0, sx_ = 0.0, sy_ = 0.0;
};

void tr_clip(const std::vector<P2> &p, std::vector<uint32_t> ring, std::vector<uint32_t> &out) {
    TrPointGrid grid(p, ring);
    while (ring.size() > 3) {
        size_t n = ring.size();
        bool cut = false;
        for (size_t i = 0; i < n && !cut; ++i) {
            uint32_t ia = ring[(i + n - 1) % n], ib = ring[i], ic = ring[(i + 1) % n];
            const P2 &a = p[ia], &b = p[ib], &c = p[ic];
            if (tr_cross(a, b, c) <= 0)
                continue;
            if (grid.any_inside(a, b, c))
                continue;
            out.insert(out.end(), {ia, ib, ic});
            grid.drop(ib);
            ring.erase(ring.begin() + static_cast<long>(i));
            cut = true;
        }
        if (!cut) {
            // degenerate remainder: cut the flattest corner
            size_t best = 0;
            double bestArea = INFINITY;
            for (size_t i = 0; i < n; ++i) {
                double a = std::fabs(tr_cross(p[ring[(i + n - 1) % n]], p[ring[i]], p[ring[(i + 1) % n]]));
                if (a < bestArea) {
                    bestArea = a;
                    best = i;
                }
            }
            if (bestArea > 0)
                out.insert(out.end(), {ring[(best + n - 1) % n], ring[best], ring[(best + 1) % n]});
            grid.drop(ring[best]);
            ring.erase(ring.begin() + static_cast<long>(best));
        }
    }
    if (ring.size() == 3 && tr_cross(p[ring[0]], p[ring[1]], p[ring[2]]) > 0)
        out.insert(out.end(), {ring[0], ring[1], ring[2]});
}

} // namespace

std::vector<uint32_t> dc_triangulate(const std::vector<TQ3Point3D> &points, const std::vector<uint32_t> &counts) {
    std::vector<uint32_t> result;
    if (counts.empty() || counts[0] < 3)
        return result;
    // Newell normal of the outline
    double nx = 0, ny = 0, nz = 0;
    for (uint32_t i = 0; i < counts[0]; ++i) {
        const TQ3Point3D &a = points[i], &b = points[(i + 1) % counts[0]];
        nx += (a.y - b.y) * (a.z + b.z);
        ny += (a.z - b.z) * (a.x + b.x);
        nz += (a.x - b.x) * (a.y + b.y);
    }
    double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
    std::vector<P2> p(points.size());
    // project so that the outline is counter-clockwise in 2D when seen
    // from its normal
    for (size_t i = 0; i < points.size(); ++i) {
        const TQ3Point3D &q = points[i];
        if (az >= ax && az >= ay)
            p[i] = nz >= 0 ? P2{q.x, q.y} : P2{q.y, q.x};
        else if (ax >= ay)
            p[i] = nx >= 0 ? P2{q.y, q.z} : P2{q.z, q.y};
        else
            p[i] = ny >= 0 ? P2{q.z, q.x} : P2{q.x, q.z};
    }
    std::vector<std::vector<uint32_t>> rings;
    uint32_t start = 0;
    for (uint32_t c : counts) {
        std::vector<uint32_t> ring;
        for (uint32_t i = 0; i < c; ++i)
            ring.push_back(start + i);
        start += c;
        if (c >= 3)
            rings.push_back(ring);
    }
    if (rings.empty())
        return result;
    std::vector<uint32_t> outline = rings[0];
    if (tr_area(p, outline) < 0)
        std::reverse(outline.begin(), outline.end());
    std::vector<std::vector<uint32_t>> holes(rings.begin() + 1, rings.end());
    for (auto &h : holes)
        if (tr_area(p, h) > 0)
            std::reverse(h.begin(), h.end());
    auto maxX = [&](const std::vector<uint32_t> &r) {
        double m = -INFINITY;
        for (uint32_t i : r)
            m = std::max(m, p[i].x);
        return m;
    };
    std::sort(holes.begin(), holes.end(), [&](const auto &a, const auto &b) { return maxX(a) > maxX(b); });
    for (size_t h = 0; h < holes.size(); ++h) {
        std::vector<std::vector<uint32_t>> others(holes.begin() + static_cast<long>(h) + 1, holes.end());
        tr_bridge(p, outline, holes[h], others); // an unbridgeable hole is dropped
    }
    tr_clip(p, outline, result);
    return result;
}
