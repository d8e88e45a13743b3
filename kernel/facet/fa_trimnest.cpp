/* fa_trimnest.cpp - closed trim loops checked for crossings and turned by
 * their nesting (see fa_trimnest.h).
 *
 * Crossings are found by a sweep over the segments sorted by their lowest
 * u; two segments cross when each one's ends lie strictly on both sides of
 * the other's line (beyond a tolerance relative to the loops' extent), so
 * loops that only touch at a point, or run along each other, do not.
 *
 * Loops that cross each other are joined by a polygon union on integer
 * points: each group's box is scaled to 2^40 units, far finer than the
 * tolerances of faceting. A point of the union that is a point of the
 * loops keeps its segment (and surface vertex); a crossing gets a new
 * segment whose vertex is evaluated. */
#include "fa_trimnest.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <vector>

#include <clipper.hpp>

#include "fa_s2dcl.h"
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

int root_of(std::vector<int> &parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

struct Key {
  ClipperLib::cInt x, y;
  bool operator==(const Key &o) const { return x == o.x && y == o.y; }
};
struct KeyHash {
  size_t operator()(const Key &k) const {
    return std::hash<ClipperLib::cInt>()(k.x) * 31 + std::hash<ClipperLib::cInt>()(k.y);
  }
};

/* The union of the loops given, prepended to *list in their place (which
 * the caller has emptied of them); their segments the union does not keep
 * go to dropped. False when it could not be made: the loops are then put
 * back as they were. */
bool join_group(const std::vector<CtSegmentLoop> &group, CtSegmentLoop *list, FaSurface *record,
                std::vector<CtSegment> *dropped) {
  using namespace ClipperLib;
  CtDouble lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
  for (CtSegmentLoop l : group)
    each_edge(l, [&](CtSegment a, CtSegment) {
      lo[0] = std::min(lo[0], a->u), hi[0] = std::max(hi[0], a->u);
      lo[1] = std::min(lo[1], a->v), hi[1] = std::max(hi[1], a->v);
    });
  const CtDouble extent = std::max(hi[0] - lo[0], hi[1] - lo[1]);
  const CtDouble scale = extent > 0 ? std::ldexp(1.0, 40) / extent : 1;
  auto key = [&](CtSegment s) {
    return Key{static_cast<cInt>(std::llround((s->u - lo[0]) * scale)),
               static_cast<cInt>(std::llround((s->v - lo[1]) * scale))};
  };
  std::unordered_map<Key, std::vector<CtSegment>, KeyHash> points;
  Paths in;
  for (CtSegmentLoop l : group) {
    Path path;
    each_edge(l, [&](CtSegment a, CtSegment) {
      const Key k = key(a);
      points[k].push_back(a);
      path.push_back(IntPoint(k.x, k.y));
    });
    if (!Orientation(path)) ReversePath(path); /* every loop counts once */
    in.push_back(std::move(path));
  }
  Paths out;
  try {
    Clipper clipper;
    clipper.StrictlySimple(true);
    clipper.PreserveCollinear(true);
    clipper.AddPaths(in, ptSubject, true);
    if (!clipper.Execute(ctUnion, out, pftNonZero, pftNonZero)) return false;
  } catch (...) {
    return false;
  }
  std::vector<std::pair<CtSegment, CtSegment>> links; /* to undo the relinking */
  for (CtSegmentLoop l : group)
    each_edge(l, [&](CtSegment a, CtSegment b) { links.push_back({a, b}); });
  std::vector<CtSegmentLoop> made;
  std::vector<CtSegment> fresh;
  bool ok = true;
  for (const Path &path : out) {
    if (path.size() < 3) continue;
    CtSegment first = nullptr, last = nullptr;
    for (const IntPoint &q : path) {
      CtSegment s = nullptr;
      auto at = points.find(Key{q.X, q.Y});
      if (at != points.end() && !at->second.empty()) {
        s = at->second.back();
        at->second.pop_back();
      } else {
        const CtDouble uv[2] = {lo[0] + static_cast<CtDouble>(q.X) / scale,
                                lo[1] + static_cast<CtDouble>(q.Y) / scale};
        FaSurfaceVertex *v = fa_new_surface_vertex(record, uv);
        s = v ? CvSegmentCreate(uv, v, nullptr) : nullptr;
        if (!s) {
          if (v) fa_release_surface_vertex(v, nullptr, 0);
          ok = false;
          break;
        }
        fresh.push_back(s);
      }
      if (last)
        last->next = s;
      else
        first = s;
      last = s;
    }
    if (!ok) break;
    last->next = first;
    CtSegmentLoop loop = CvSegmentLoopCreate(FA_TRIM_LOOP_CLOSED, first, last, nullptr);
    if (!loop) {
      ok = false;
      break;
    }
    made.push_back(loop);
  }
  if (!ok) { /* the loops given keep their own segments */
    for (CtSegmentLoop l : made) {
      l->first = l->last = nullptr;
      CvSegmentLoopDestroy(l, nullptr);
    }
    for (CtSegment f : fresh) CvSegmentDestroy(f, nullptr);
    for (auto &[a, b] : links) a->next = b;
    return false;
  }
  for (CtSegmentLoop l : group) {
    l->first = l->last = nullptr;
    CvSegmentLoopDestroy(l, nullptr);
  }
  for (auto &[k, left] : points) dropped->insert(dropped->end(), left.begin(), left.end());
  for (CtSegmentLoop l : made) {
    l->next = *list;
    *list = l;
  }
  return true;
}

/* Joins the closed loops of *list that cross each other. */
bool join_crossing(CtSegmentLoop *list, FaSurface *record, std::vector<CtSegment> *dropped) {
  std::vector<CtSegmentLoop> rings;
  for (CtSegmentLoop l = *list; l; l = l->next)
    if (closed_ring(l)) rings.push_back(l);
  if (rings.size() < 2) return true;
  std::vector<Edge> edges;
  for (size_t i = 0; i < rings.size(); i++) add_edges(rings[i], static_cast<int>(i), edges);
  std::vector<int> parent(rings.size());
  std::iota(parent.begin(), parent.end(), 0);
  bool any = false;
  sweep(edges, tolerance_for(edges), [&](const Edge &e, const Edge &f) {
    if (e.loop != f.loop) {
      parent[root_of(parent, e.loop)] = root_of(parent, f.loop);
      any = true;
    }
    return false;
  });
  if (!any) return true;
  for (size_t r = 0; r < rings.size(); r++) {
    if (root_of(parent, static_cast<int>(r)) != static_cast<int>(r)) continue;
    std::vector<CtSegmentLoop> group;
    for (size_t i = 0; i < rings.size(); i++)
      if (root_of(parent, static_cast<int>(i)) == static_cast<int>(r)) group.push_back(rings[i]);
    if (group.size() < 2) continue;
    /* Out of the list while the union is made; back in on failure. */
    for (CtSegmentLoop g : group)
      for (CtSegmentLoop *at = list; *at; at = &(*at)->next)
        if (*at == g) {
          *at = g->next;
          g->next = nullptr;
          break;
        }
    if (!join_group(group, list, record, dropped)) {
      for (CtSegmentLoop g : group) {
        g->next = *list;
        *list = g;
      }
      return false;
    }
  }
  return true;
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

CtBoolean fa_trims_nest(CtSegmentLoop *list, FaSurface *record, std::vector<CtSegment> *dropped) {
  /* The widest loop, outermost whatever crosses it, gives the sense. */
  CtDouble widest = 0;
  for (CtSegmentLoop l = *list; l; l = l->next)
    if (closed_ring(l)) {
      const CtDouble a = signed_area(l);
      if (std::fabs(a) > std::fabs(widest)) widest = a;
    }
  if (widest == 0) return CV_TRUE;
  if (!join_crossing(list, record, dropped)) return CV_FALSE;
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
      if (j != i && fa_point_inside_loop(u, v, rings[j])) depth[i]++;
  }
  const bool outer_ccw = widest > 0;
  for (size_t i = 0; i < n; i++) {
    if (area[i] == 0) continue;
    const bool want_ccw = ((depth[i] & 1) == 0) == outer_ccw;
    if ((area[i] > 0) != want_ccw) fa_trim_loop_reverse(rings[i]);
  }
  return CV_TRUE;
}
