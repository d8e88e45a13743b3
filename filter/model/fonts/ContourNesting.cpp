#include "model/fonts/ContourNesting.h"

#include <cmath>

#include "framework/WList.h"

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

bool NestContours(KList& contours) {
    const std::uint32_t count = contours.GetCount();
    for (std::uint32_t j = 1; j <= count; ++j) {
        CharContour* c = ContourAt(contours, j);
        c->kind = IsContourPositive(c->points, c->count) ? kContourOuter : kContourHole;
    }
    for (std::uint32_t h = 1; h <= count; ++h) {
        CharContour* hole = ContourAt(contours, h);
        if (hole->kind != kContourHole || hole->count == 0) continue;
        const ContourPoint q = hole->points[0];
        try {
            WList candidates(sizeof(std::uint32_t));
            for (std::uint32_t j = 1; j <= count; ++j) {
                const CharContour* outer = ContourAt(contours, j);
                if (outer->kind == kContourOuter && IsPointInContour(outer->points, outer->count, q))
                    candidates.InsertItems(1, 1, &j);  // at the front: reverse list order
            }
            // Of two candidates keep the one that lies inside the other.
            while (candidates.GetCount() > 1) {
                std::uint32_t a = 0, b = 0;
                candidates.GetItem(1, &a);
                candidates.GetItem(2, &b);
                const CharContour* ca = ContourAt(contours, a);
                const CharContour* cb = ContourAt(contours, b);
                candidates.RemoveItems(1, IsPointInContour(ca->points, ca->count, cb->points[0]) ? 1 : 2);
            }
            std::uint32_t parent = 0;
            if (candidates.GetCount() == 1) candidates.GetItem(1, &parent);
            hole->parent = static_cast<std::uint16_t>(parent);
        } catch (std::int32_t) {
            return false;
        }
    }
    return true;
}
