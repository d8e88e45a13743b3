/* hl_cell_pairs.h - the edges of one cell of the crossing search, where two
 * of them meet, and which pairs of a crowded cell can change a split list.
 *
 * A cell at the search's last level may hold thousands of edges where
 * polygons lie over one another. Testing every pair there costs the square
 * of what a pixel sees; the pairs are found instead among edges whose
 * boxes overlap in the cell and whose lines are not parallel, with edges
 * lying exactly on one another taken together. */
#ifndef HL_CELL_PAIRS_H
#define HL_CELL_PAIRS_H

#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "hl_vars.h"

constexpr CtFloat kHlCrossEps = 0.0001f;

struct HlCell {
  CtFloat x0, x1, y0, y1;
};

/* What the search reads of one edge. */
struct HlEdgeView {
  HlEdgeData *d = nullptr;
  CtHPoint a = {0, 0, 0, 0}, b = {0, 0, 0, 0};
  CtEdgeFlag flags = 0;
  CtPoly p0 = nullptr, p1 = nullptr;

  HlEdgeView() = default;
  explicit HlEdgeView(const HlEdgeNode *n) {
    const HlOffsets *o = hl_offsets(n->prim);
    d = hl_edge_data(o, n->edge);
    hl_edge_ends(o, n->edge, &a, &b);
    flags = hl_edge_flags(o, n->edge);
    p0 = (CtPoly)hl_ptr2(n->edge, o->edge_polys, 0);
    p1 = (CtPoly)hl_ptr2(n->edge, o->edge_polys, 1);
  }
  bool silhouette() const {
    return (flags & CV_EDGE_FLAG_SILHOUETTE) && !(flags & CV_EDGE_FLAG_HIDDEN);
  }
  bool shares_polygon(const HlEdgeView &o) const {
    return (p0 && (p0 == o.p0 || p0 == o.p1)) || (p1 && (p1 == o.p0 || p1 == o.p1));
  }
  /* The parameter of the point (x, y) along the edge, in 0..1. */
  CtFloat parameter(CtFloat x, CtFloat y) const {
    const CtFloat dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    if (length2 <= 0) return 0.5f;
    const CtFloat t = ((x - a.x) * dx + (y - a.y) * dy) / length2;
    return t < 0 ? 0 : t > 1 ? 1 : t;
  }
};

/* Where the lines of two edges cross, when they are not parallel and the
 * crossing lies in both edges' boxes and the cell (each widened by the
 * tolerance): the parameters along each. The answer is the same with the
 * two edges exchanged. */
inline bool hl_edges_meet(const HlEdgeView &e1, const HlEdgeView &e2, const HlCell &cell,
                          CtFloat *t1, CtFloat *t2) {
  constexpr CtFloat eps = kHlCrossEps;
  const CtFloat x0 = fmaxf(fmaxf(fminf(e1.a.x, e1.b.x), fminf(e2.a.x, e2.b.x)), cell.x0) - eps;
  const CtFloat x1 = fminf(fminf(fmaxf(e1.a.x, e1.b.x), fmaxf(e2.a.x, e2.b.x)), cell.x1) + eps;
  const CtFloat y0 = fmaxf(fmaxf(fminf(e1.a.y, e1.b.y), fminf(e2.a.y, e2.b.y)), cell.y0) - eps;
  const CtFloat y1 = fminf(fminf(fmaxf(e1.a.y, e1.b.y), fmaxf(e2.a.y, e2.b.y)), cell.y1) + eps;
  if (x0 > x1 || y0 > y1) return false;
  const CtFloat det = e1.d->a * e2.d->b - e2.d->a * e1.d->b;
  if (fabsf(det) < eps) return false; /* parallel */
  const CtFloat x = (e1.d->b * e2.d->c - e2.d->b * e1.d->c) / det;
  const CtFloat y = (e2.d->a * e1.d->c - e1.d->a * e2.d->c) / det;
  if (x < x0 || x > x1 || y < y0 || y > y1) return false;
  *t1 = e1.parameter(x, y);
  *t2 = e2.parameter(x, y);
  return true;
}

/* Whether splitting a candidate edge at t leaves its split list as it
 * was: the list holds 0 and 1 from the start, and a parameter at the start
 * or next to one already there is not added. */
inline bool hl_split_changes_nothing(CtFloat t) {
  return fabsf(t) <= (fabsf(t) + 1) * kHlCrossEps ||
         fabsf(1.0f - t) < (fabsf(t) + 1.0f + 1.0f) * kHlCrossEps;
}

/* The pairs of the cell's views (indices i < j, as i << 32 | j, in
 * ascending order) that may split one of their edges: every pair left out
 * has boxes apart in the cell, or parallel lines, or neither edge a
 * silhouette, or meets only where a split changes nothing. The views are
 * those of candidate edges with edge data. */
void hl_cell_pairs(const std::vector<HlEdgeView> &views, const HlCell &cell,
                   std::vector<uint64_t> *pairs);

#endif
