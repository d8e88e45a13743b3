/* fa_trimnest.cpp - closed trim loops checked for crossings and turned by
 * their nesting (see fa_trimnest.h).
 *
 * Crossings are found by a sweep over the segments sorted by their lowest
 * u; two segments cross when each one's ends lie strictly on both sides of
 * the other's line (beyond a tolerance relative to the loops' extent), so
 * loops that only touch at a point, or run along each other, do not. */
#include "fa_trimnest.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fa_seg2d.h"
#include "fa_trims.h"

namespace {

struct Edge {
  CtSegment a, b;
  CtDouble lo, hi; /* u range */
  int loop, index;
};

bool closed_ring(CtSegmentLoop l) {
  return (l->flags & FA_LOOP_CLOSED) && !(l->flags & FA_TRIM_LOOP_POINT) && l->first &&
         l->first->next && l->first->next != l->first && l->first->next->next != l->first;
}

template <typename Fn>
void each_edge(CtSegmentLoop l, Fn fn) {
  CtSegment s = l->first;
  do {
    fn(s, s->next);
    s = s->next;
  } while (s != l->first);
}

CtDouble cross(CtSegment o, CtSegment a, CtSegment b) {
  return (a->u - o->u) * (b->v - o->v) - (a->v - o->v) * (b->u - o->u);
}

/* Whether p and q lie strictly on opposite sides of the line a -> b. */
bool apart(CtSegment a, CtSegment b, CtSegment p, CtSegment q, CtDouble tol) {
  const CtDouble x = cross(a, p, b), y = cross(a, q, b);
  return (x > tol && y < -tol) || (x < -tol && y > tol);
}

bool edges_cross(const Edge &e, const Edge &f, CtDouble tol) {
  if (std::max(e.a->v, e.b->v) < std::min(f.a->v, f.b->v) ||
      std::max(f.a->v, f.b->v) < std::min(e.a->v, e.b->v))
    return false;
  return apart(e.a, e.b, f.a, f.b, tol) && apart(f.a, f.b, e.a, e.b, tol);
}

/* Calls found(e, f) for every crossing pair of edges, sorted by lowest u. */
template <typename Fn>
void sweep(std::vector<Edge> &edges, CtDouble tol, Fn found) {
  std::sort(edges.begin(), edges.end(), [](const Edge &x, const Edge &y) { return x.lo < y.lo; });
  for (size_t i = 0; i < edges.size(); i++)
    for (size_t j = i + 1; j < edges.size() && edges[j].lo <= edges[i].hi; j++)
      if (edges_cross(edges[i], edges[j], tol) && found(edges[i], edges[j])) return;
}

void add_edges(CtSegmentLoop l, int loop, std::vector<Edge> &edges) {
  int index = 0;
  each_edge(l, [&](CtSegment a, CtSegment b) {
    edges.push_back({a, b, std::min(a->u, b->u), std::max(a->u, b->u), loop, index++});
  });
}

/* The tolerance of the cross products for loops of extent d. */
CtDouble tolerance_for(const std::vector<Edge> &edges) {
  CtDouble lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
  for (const Edge &e : edges)
    for (CtSegment s : {e.a, e.b}) {
      lo[0] = std::min(lo[0], s->u), hi[0] = std::max(hi[0], s->u);
      lo[1] = std::min(lo[1], s->v), hi[1] = std::max(hi[1], s->v);
    }
  const CtDouble d = std::max(hi[0] - lo[0], hi[1] - lo[1]);
  return d * d * 1e-12;
}

CtDouble signed_area(CtSegmentLoop l) {
  CtDouble a = 0;
  each_edge(l, [&](CtSegment p, CtSegment q) { a += p->u * q->v - q->u * p->v; });
  return a / 2;
}

/* Even-odd test of (u, v) against the closed ring. */
bool inside(CtSegmentLoop l, CtDouble u, CtDouble v) {
  bool in = false;
  each_edge(l, [&](CtSegment p, CtSegment q) {
    if ((p->v > v) != (q->v > v) && u < (q->u - p->u) * (v - p->v) / (q->v - p->v) + p->u) in = !in;
  });
  return in;
}

} // namespace

CtBoolean fa_trim_loop_crosses_itself(CtSegmentLoop loop) {
  if (!closed_ring(loop)) return CV_FALSE;
  std::vector<Edge> edges;
  add_edges(loop, 0, edges);
  const int n = static_cast<int>(edges.size());
  const CtDouble tol = tolerance_for(edges);
  bool crossed = false;
  sweep(edges, tol, [&](const Edge &e, const Edge &f) {
    const int gap = std::abs(e.index - f.index);
    if (gap == 1 || gap == n - 1) return false; /* neighbours share an end */
    crossed = true;
    return true;
  });
  return crossed ? CV_TRUE : CV_FALSE;
}

void fa_trim_loop_reverse(CtSegmentLoop loop) {
  CtSegment first = loop->first, prev = nullptr, s = first;
  if (!first) return;
  const bool closed = (loop->flags & FA_LOOP_CLOSED) != 0;
  do {
    CtSegment next = s == loop->last ? nullptr : s->next;
    s->next = prev;
    prev = s;
    s = next;
  } while (s);
  loop->first = loop->last;
  loop->last = first;
  if (closed) first->next = loop->first;
}

CtBoolean fa_trims_nest(CtSegmentLoop *list, FaSurface *) {
  std::vector<CtSegmentLoop> rings;
  for (CtSegmentLoop l = *list; l; l = l->next)
    if (closed_ring(l)) rings.push_back(l);
  if (rings.empty()) return CV_TRUE;
  const size_t n = rings.size();
  std::vector<CtDouble> area(n);
  std::vector<int> depth(n, 0);
  for (size_t i = 0; i < n; i++) area[i] = signed_area(rings[i]);
  /* A loop's depth: how many others hold the middle of its first side. */
  for (size_t i = 0; i < n; i++) {
    const CtSegment a = rings[i]->first, b = a->next;
    const CtDouble u = 0.5 * (a->u + b->u), v = 0.5 * (a->v + b->v);
    for (size_t j = 0; j < n; j++)
      if (j != i && inside(rings[j], u, v)) depth[i]++;
  }
  /* The largest outermost loop keeps its sense; the others alternate. */
  size_t widest = n;
  for (size_t i = 0; i < n; i++)
    if (depth[i] == 0 && (widest == n || std::fabs(area[i]) > std::fabs(area[widest]))) widest = i;
  if (widest == n) return CV_TRUE; /* every loop inside another: crossings */
  const bool outer_ccw = area[widest] > 0;
  for (size_t i = 0; i < n; i++) {
    if (area[i] == 0) continue;
    const bool want_ccw = ((depth[i] & 1) == 0) == outer_ccw;
    if ((area[i] > 0) != want_ccw) fa_trim_loop_reverse(rings[i]);
  }
  return CV_TRUE;
}
