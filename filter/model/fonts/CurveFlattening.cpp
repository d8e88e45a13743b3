/*
 * Turns raw glyph contours into closed polygons by one of two walks, both run through Flatten,
 * which gathers the points in a CExpList and copies them out only when the walk succeeds. A walk
 * writes its start point and then hands each curve to FlattenPiece, which relies on the curve's
 * first point being in the list already. Subdivide fills in points between the two ends wherever
 * NeedsSubdivision asks for them. The level in gLevel is shared by the whole process and read at
 * every such test, so a change in the middle of a contour would mix tolerances.
 */
#include "model/fonts/CurveFlattening.h"

#include <cmath>

#include "model/fonts/CExpList.h"

namespace {

constexpr float kChordTolerance2[3] = {0.0256f, 0.0064f, 0.0016f};
constexpr float kAngleTolerance[3] = {2.7925267f, 2.9670596f, 3.0717795f};
constexpr int kMaxDepth = 6;

// Computed once, when the library is loaded.
const float kAngleCosine[3] = {std::cos(kAngleTolerance[0]), std::cos(kAngleTolerance[1]),
                               std::cos(kAngleTolerance[2])};

// Indexes both tolerance tables unchecked, so it must stay within 0 to 2; SetSmoothnessLevel is
// the one place that writes it.
int gLevel = 1;

// A curve piece: 3 (quadratic) or 4 (cubic) control points.
struct Piece {
    ContourPoint p[4];
    int order;

    ContourPoint At(float t) const {
        const float s = 1.0f - t;
        if (order == 3) {
            const float b0 = s * s, b1 = 2.0f * t * s, b2 = t * t;
            return {b0 * p[0].x + b1 * p[1].x + b2 * p[2].x, b0 * p[0].y + b1 * p[1].y + b2 * p[2].y};
        }
        const float b0 = s * s * s, b1 = 3.0f * t * s * s, b2 = 3.0f * t * t * s, b3 = t * t * t;
        return {b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x,
                b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y};
    }
};

bool Add(CExpList& out, ContourPoint q, std::uint8_t flag) { return out.Add(q.x, -q.y, flag); }

// False means only that a point could not be added; a flat span and the depth limit both count as
// success. Left half, middle, right half is the order along the curve, so points come out ready to
// use. Depths 1 to 6 can add 1 + 2 + 4 + 8 + 16 + 32 = 63 points.
bool Subdivide(const Piece& piece, float t0, ContourPoint a, float t1, ContourPoint b, int depth, CExpList& out) {
    if (depth > kMaxDepth) return true;
    const float tm = (t0 + t1) / 2.0f;
    const ContourPoint m = piece.At(tm);
    if (!NeedsSubdivision(a, b, m)) return true;
    return Subdivide(piece, t0, a, tm, m, depth + 1, out) && Add(out, m, kPointInserted) &&
           Subdivide(piece, tm, m, t1, b, depth + 1, out);
}

// Adds the inserted points of a piece and its last control point; its first
// point is already in the list.
bool FlattenPiece(const Piece& piece, CExpList& out) {
    // The end point is copied from the control points and not evaluated, so neighbouring pieces
    // meet without a rounding gap.
    const ContourPoint first = piece.p[0], last = piece.p[piece.order - 1];
    return Subdivide(piece, 0.0f, first, 1.0f, last, 1, out) && Add(out, last, kPointSegmentEnd);
}

bool IsOutline(const CharContour& c, std::uint32_t i) { return c.controlFlags[i] != kControlPoint; }

bool CubicWalk(const CharContour& c, CExpList& out) {
    const std::uint32_t n = c.count;
    const ContourPoint* p = c.points;
    if (n == 0) return false;
    std::uint32_t i;
    bool close;
    // A contour that starts with a control point has its closing curve written first, from p[n -
    // 1] through p[0] and p[1] to p[2]. The loop goes on from 2 and finishes on p[n - 1], which
    // closes the polygon by itself.
    if (!IsOutline(c, 0)) {
        if (n < 3) return false;
        if (!Add(out, p[n - 1], kPointSegmentEnd) || !FlattenPiece({{p[n - 1], p[0], p[1], p[2]}, 4}, out))
            return false;
        i = 2;
        close = false;
    } else {
        if (!Add(out, p[0], kPointSegmentEnd)) return false;
        i = 0;
        close = true;
    }
    // Here i is the index of the outline point written last, so each step adds only what follows
    // it.
    while (i + 1 < n) {
        if (IsOutline(c, i + 1)) {
            if (!Add(out, p[i + 1], kPointSegmentEnd)) return false;
            i += 1;
        } else {
            if (i + 3 >= n) return false;  // a curve piece would run past the last point
            if (!FlattenPiece({{p[i], p[i + 1], p[i + 2], p[i + 3]}, 4}, out)) return false;
            i += 3;
        }
    }
    return !close || Add(out, p[0], kPointSegmentEnd);
}

bool QuadraticWalk(const CharContour& c, CExpList& out) {
    const std::uint32_t n = c.count;
    const ContourPoint* p = c.points;
    if (n == 0) return false;
    bool firstPending = true;
    std::uint32_t i = 0;
    while (i < n) {
        if (IsOutline(c, i)) {
            const std::uint32_t next = i == n - 1 ? 0 : i + 1;
            if (firstPending) {
                if (!Add(out, p[i], kPointSegmentEnd)) return false;
                firstPending = false;
            }
            if (IsOutline(c, next)) {
                if (!Add(out, p[next], kPointSegmentEnd)) return false;
                i += 1;
            } else {
                // Both indexes wrap, so with n = 4 and i = 2 a control point at 3 gives a closing
                // curve that ends at point 0.
                const std::uint32_t next2 = next == n - 1 ? 0 : next + 1;
                if (!IsOutline(c, next2)) return false;  // two control points in a row
                if (!FlattenPiece({{p[i], p[next], p[next2], {}}, 3}, out)) return false;
                i += 2;
            }
        } else if (i == 0 && n >= 3 && IsOutline(c, 1) && IsOutline(c, n - 1)) {
            i += 1;  // a single leading control point is taken up by the closing piece
        } else {
            // Reached only at i = 0, since every other step lands on an outline point or past the
            // end.
            return false;
        }
    }
    return true;
}

bool Flatten(bool cubic, const CharContour& contour, ContourPoint** points, std::uint8_t** kinds,
             std::uint32_t* count) {
    *points = nullptr;
    *kinds = nullptr;
    *count = 0;
    if (!contour.points || !contour.controlFlags) return false;
    CExpList list(20);
    if (!(cubic ? CubicWalk(contour, list) : QuadraticWalk(contour, list))) return false;
    return list.CopyOut(points, kinds, count);
}

} // namespace

bool SetSmoothnessLevel(int level) {
    if (level < 0 || level > 2) return false;
    gLevel = level;
    return true;
}

int GetSmoothnessLevel() { return gLevel; }

bool NeedsSubdivision(ContourPoint a, ContourPoint b, ContourPoint m) {
    const float ux = a.x - m.x, uy = a.y - m.y;
    const float vx = b.x - m.x, vy = b.y - m.y;
    const float cx = b.x - a.x, cy = b.y - a.y;
    if (cx * cx + cy * cy > kChordTolerance2[gLevel]) return true;
    const float uu = ux * ux + uy * uy, vv = vx * vx + vy * vy;
    if (uu == 0.0f || vv == 0.0f) return false;  // no angle at a point that coincides with an end
    const float wx = ux - vx, wy = uy - vy;
    const float ww = wx * wx + wy * wy;
    // Law of cosines for the angle at m; a straight span gives -1 and a sharper bend a larger
    // value. At level 1, a = (0, 0), b = (0.06, 0), m = (0.03, 0.01) pass the chord test (0.0036),
    // but the cosine is (0.002 - 0.0036) / 0.002 = -0.8, above cos 170 degrees (about -0.985), so
    // the span is split.
    const float cosine = (uu + vv - ww) / (2.0f * std::sqrt(uu) * std::sqrt(vv));
    return cosine > kAngleCosine[gLevel];
}

bool FlattenCubicContour(const CharContour& contour, ContourPoint** points, std::uint8_t** kinds,
                         std::uint32_t* count) {
    return Flatten(true, contour, points, kinds, count);
}

bool FlattenQuadraticContour(const CharContour& contour, ContourPoint** points, std::uint8_t** kinds,
                             std::uint32_t* count) {
    return Flatten(false, contour, points, kinds, count);
}
