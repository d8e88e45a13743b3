/* fa_trimnest.cpp - closed trim loops checked for crossings and turned by
 * their nesting (see fa_trimnest.h).
 *
 * A loop crossing itself is found by a sweep of a line over its sides,
 * which tries only sides that are neighbours along the line, or where
 * sides touch among the pairs that pass through a cell of a grid together
 * (fa_seggrid.h); two segments cross when each one's ends lie strictly on
 * both sides of the other's line (beyond a tolerance relative to the
 * loop's extent).
 *
 * Loops that meet each other are settled on a grid of integers: the
 * loops' and the rectangle's common box scaled to 2^40 units, far finer
 * than the tolerances of faceting, where every test is exact. A point of
 * the settled loops that is a point of the loops keeps its segment (and
 * surface vertex); a crossing gets a new segment whose vertex is
 * evaluated. */
#include "fa_trimnest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <clipper.hpp>

#include "fa_boxpairs.h"
#include "fa_s2dcl.h"
#include "fa_seggrid.h"
#include "fa_seg2d.h"
#include "fa_trims.h"
#include "fa_vars.h"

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

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
typedef __int128 Wide;

/* The closed loops and the parameter rectangle on one grid of integers:
 * their common box scaled to 2^40 units, far finer than the tolerances of
 * faceting. A grid point on the rectangle's side keeps the side's exact
 * value. */
struct Grid {
  CtDouble lo[2], scale, rect[4];
  cInt side[4]; /* the rectangle's sides on the grid */
  cInt at(CtDouble x, int k) const { return static_cast<cInt>(std::llround((x - lo[k]) * scale)); }
  IntPoint point(CtSegment s) const { return IntPoint(at(s->u, 0), at(s->v, 1)); }
  void uv(const IntPoint &q, CtDouble out[2]) const {
    out[0] = q.X == side[0] ? rect[0] : q.X == side[1] ? rect[1] : lo[0] + q.X / scale;
    out[1] = q.Y == side[2] ? rect[2] : q.Y == side[3] ? rect[3] : lo[1] + q.Y / scale;
  }
};

Grid grid_of(const std::vector<CtSegmentLoop> &rings, const CtDouble rect[4]) {
  Grid g;
  CtDouble hi[2] = {rect[1], rect[3]};
  g.lo[0] = rect[0], g.lo[1] = rect[2];
  for (CtSegmentLoop l : rings)
    each_edge(l, [&](CtSegment a, CtSegment) {
      g.lo[0] = std::min(g.lo[0], a->u), hi[0] = std::max(hi[0], a->u);
      g.lo[1] = std::min(g.lo[1], a->v), hi[1] = std::max(hi[1], a->v);
    });
  const CtDouble extent = std::max(hi[0] - g.lo[0], hi[1] - g.lo[1]);
  g.scale = extent > 0 ? std::ldexp(1.0, 40) / extent : 1;
  std::copy(rect, rect + 4, g.rect);
  for (int k = 0; k < 4; k++) g.side[k] = g.at(rect[k], k / 2);
  return g;
}

/* A closed loop on the grid: its paths, counter-clockwise (several when
 * the rectangle cuts it), and their box. */
struct Ring {
  CtSegmentLoop loop;
  Paths paths;
  cInt box[4]; /* x lo, x hi, y lo, y hi */
  bool cut;    /* it reaches beyond the rectangle: its paths are cut to it */
  bool ccw;    /* it was given counter-clockwise */
};

void box_of(Ring &r) {
  r.box[0] = r.box[2] = std::numeric_limits<cInt>::max();
  r.box[1] = r.box[3] = std::numeric_limits<cInt>::min();
  for (const Path &p : r.paths)
    for (const IntPoint &q : p) {
      r.box[0] = std::min(r.box[0], q.X), r.box[1] = std::max(r.box[1], q.X);
      r.box[2] = std::min(r.box[2], q.Y), r.box[3] = std::max(r.box[3], q.Y);
    }
}

/* The loops on the grid, each counter-clockwise. */
std::vector<Ring> rings_of(const std::vector<CtSegmentLoop> &loops, const Grid &grid) {
  std::vector<Ring> rings(loops.size());
  for (size_t i = 0; i < loops.size(); i++) {
    Ring &r = rings[i];
    r.loop = loops[i];
    Path path;
    each_edge(r.loop, [&](CtSegment a, CtSegment) { path.push_back(grid.point(a)); });
    r.ccw = ClipperLib::Orientation(path);
    if (!r.ccw) ClipperLib::ReversePath(path);
    r.paths = {std::move(path)};
    box_of(r);
    r.cut = r.box[0] < grid.side[0] || r.box[1] > grid.side[1] || r.box[2] < grid.side[2] ||
            r.box[3] > grid.side[3];
  }
  return rings;
}

/* Runs one operation of the polygon clipper; false when it fails. Points
 * in the middle of a straight side are kept unless told otherwise. */
bool clip(const Paths &subject, const Paths *other, ClipperLib::ClipType op,
          ClipperLib::PolyFillType fill, Paths *out, bool collinear = true) {
  using namespace ClipperLib;
  out->clear();
  /* Nothing to clip is nothing (the clipper would answer a failure). */
  if (subject.empty() && (op != ctUnion || !other || other->empty())) return true;
  try {
    Clipper clipper;
    clipper.StrictlySimple(true);
    clipper.PreserveCollinear(collinear);
    clipper.AddPaths(subject, ptSubject, true);
    if (other) clipper.AddPaths(*other, ptClip, true);
    return clipper.Execute(op, *out, fill, fill);
  } catch (...) {
    return false;
  }
}

int side_of(const IntPoint &o, const IntPoint &a, const IntPoint &b) {
  const Wide c = Wide(a.X - o.X) * (b.Y - o.Y) - Wide(a.Y - o.Y) * (b.X - o.X);
  return (c > 0) - (c < 0);
}

bool on_segment(const IntPoint &p, const IntPoint &a, const IntPoint &b) {
  return side_of(a, b, p) == 0 && std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) &&
         std::min(a.Y, b.Y) <= p.Y && p.Y <= std::max(a.Y, b.Y);
}

enum Meeting { kApart, kTouch, kCross };

/* How two sides meet: crossing at a point inside both, touching (an end
 * of one on the other, or running along it), or not at all. */
Meeting meeting(const IntPoint &a, const IntPoint &b, const IntPoint &c, const IntPoint &d) {
  if (side_of(a, b, c) * side_of(a, b, d) < 0 && side_of(c, d, a) * side_of(c, d, b) < 0)
    return kCross;
  if (on_segment(c, a, b) || on_segment(d, a, b) || on_segment(a, c, d) || on_segment(b, c, d))
    return kTouch;
  return kApart;
}

struct GridEdge {
  IntPoint a, b;
  cInt lo, hi, ylo, yhi; /* x and y ranges */
  int ring;
};

/* Adds the sides of ring r, numbered ring, with their boxes. */
void add_sides(const Ring &r, int ring, std::vector<GridEdge> &edges) {
  for (const Path &p : r.paths)
    for (size_t k = 0; k < p.size(); k++) {
      const IntPoint &a = p[k], &b = p[(k + 1) % p.size()];
      edges.push_back({a, b, std::min(a.X, b.X), std::max(a.X, b.X), std::min(a.Y, b.Y),
                       std::max(a.Y, b.Y), ring});
    }
}

void sort_by_lo(std::vector<GridEdge> &edges) {
  std::sort(edges.begin(), edges.end(),
            [](const GridEdge &x, const GridEdge &y) { return x.lo < y.lo; });
}

/* Calls met(ring, ring, meeting) for every pair of sides of two rings that
 * meet, in order of the sides sorted by lowest x: only sides whose boxes
 * meet are tried (fa_boxpairs.h). */
template <typename Fn>
void each_meeting(const std::vector<Ring> &rings, Fn met) {
  if (rings.size() < 2) return; /* a ring's own sides are not tried */
  std::vector<GridEdge> edges;
  for (size_t r = 0; r < rings.size(); r++) add_sides(rings[r], static_cast<int>(r), edges);
  sort_by_lo(edges);
  fa_each_box_pair(edges, [&](size_t i, size_t j) {
    const GridEdge &e = edges[i], &f = edges[j];
    const Meeting m = meeting(e.a, e.b, f.a, f.b);
    if (m != kApart) met(e.ring, f.ring, m);
  });
}

/* Whether two rings that touch count as one part: they cross (each holds
 * part of the other and neither holds it all), or they bound the same
 * region (a loop given twice, either way), which would otherwise count
 * as inside each other. False in *ok when the clipper fails. */
bool join_as_one(const Ring &a, const Ring &b, bool *ok) {
  Paths out;
  bool empty[3];
  int k = 0;
  for (const auto &[x, y, op] :
       {std::tuple{&a, &b, ClipperLib::ctDifference}, std::tuple{&b, &a, ClipperLib::ctDifference},
        std::tuple{&a, &b, ClipperLib::ctIntersection}}) {
    if (!clip(x->paths, &y->paths, op, ClipperLib::pftNonZero, &out)) {
      *ok = false;
      return false;
    }
    empty[k++] = out.empty();
    if (k == 2 && empty[0] != empty[1]) return false; /* one holds the other */
    if (k == 2 && empty[0]) return true;              /* the same region */
  }
  return !empty[2];
}

struct KeyHash {
  size_t operator()(const IntPoint &k) const {
    return std::hash<cInt>()(k.X) * 31 + std::hash<cInt>()(k.Y);
  }
};

/* Replaces the loops of group by loops along the paths given, prepended to
 * *list (which the caller has emptied of them). A point of the paths that
 * is a point of the loops keeps its segment (and surface vertex); any
 * other gets a new segment whose vertex is evaluated. Every copy of one
 * point of the grid lies at one place, that of the first loop point there
 * (or the grid point's), so that loops meeting there meet at one point
 * whatever grid later looks at them. Segments the paths leave out go to
 * dropped. False when it could not be made: the loops are then as they
 * were. */
bool rebuild(const std::vector<CtSegmentLoop> &group, const Paths &out, const Grid &grid,
             CtSegmentLoop *list, FaSurface *record, std::vector<CtSegment> *dropped) {
  std::unordered_map<IntPoint, std::vector<CtSegment>, KeyHash> points;
  std::unordered_map<IntPoint, CtSegment, KeyHash> first_at;
  std::vector<std::pair<CtSegment, CtSegment>> links; /* to undo the relinking */
  for (CtSegmentLoop l : group)
    each_edge(l, [&](CtSegment a, CtSegment b) {
      points[grid.point(a)].push_back(a);
      first_at.emplace(grid.point(a), a);
      links.push_back({a, b});
    });
  std::vector<CtSegmentLoop> made;
  std::vector<CtSegment> fresh;
  bool ok = true;
  for (const Path &path : out) {
    if (path.size() < 3) continue;
    CtSegment first = nullptr, last = nullptr;
    for (const IntPoint &q : path) {
      CtSegment s = nullptr;
      const auto at = points.find(q);
      const auto place = first_at.find(q);
      if (at != points.end())
        for (size_t k = at->second.size(); k-- > 0 && !s;)
          if (at->second[k]->u == place->second->u && at->second[k]->v == place->second->v) {
            s = at->second[k];
            at->second.erase(at->second.begin() + static_cast<std::ptrdiff_t>(k));
          }
      if (!s) {
        CtDouble uv[2];
        if (place != first_at.end())
          uv[0] = place->second->u, uv[1] = place->second->v;
        else
          grid.uv(q, uv);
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

/* ---- rings brought within the tolerance of each other ---- */

struct Mark {
  cInt lo, hi, ylo, yhi; /* x and y ranges, widened by the tolerance */
  int ring, path, index;
  bool vertex; /* a vertex, else the side from it to the next */
};

/* Calls near(m, n) for every vertex and side (or two vertices) of two
 * different rings whose boxes, each widened by tol, meet (fa_boxpairs.h),
 * in order of the marks sorted by lowest x (which mark of a pair comes
 * later decides which one moves). */
template <typename Fn>
void each_near(const std::vector<Ring> &rings, cInt tol, bool sides, Fn near) {
  if (rings.size() < 2) return;
  std::vector<Mark> marks;
  for (size_t r = 0; r < rings.size(); r++)
    for (size_t p = 0; p < rings[r].paths.size(); p++) {
      const Path &path = rings[r].paths[p];
      for (size_t k = 0; k < path.size(); k++) {
        const IntPoint &a = path[k], &b = path[(k + 1) % path.size()];
        const int ri = static_cast<int>(r), pi = static_cast<int>(p), ki = static_cast<int>(k);
        marks.push_back({a.X - tol, a.X + tol, a.Y - tol, a.Y + tol, ri, pi, ki, true});
        if (sides)
          marks.push_back({std::min(a.X, b.X) - tol, std::max(a.X, b.X) + tol,
                           std::min(a.Y, b.Y) - tol, std::max(a.Y, b.Y) + tol, ri, pi, ki, false});
      }
    }
  std::sort(marks.begin(), marks.end(), [](const Mark &x, const Mark &y) { return x.lo < y.lo; });
  fa_each_box_pair(marks, [&](size_t i, size_t j) {
    const Mark &m = marks[i], &n = marks[j];
    if (!(m.vertex || n.vertex) || (sides && m.vertex && n.vertex)) return;
    if (m.vertex)
      near(m, n);
    else
      near(n, m);
  });
}

void drop_repeats(Path &p) {
  size_t out = 0;
  for (size_t k = 0; k < p.size(); k++)
    if (out == 0 || !(p[k] == p[out - 1])) p[out++] = p[k];
  while (out > 1 && p[out - 1] == p[0]) out--;
  p.resize(out);
}

/* Brings rings that lie within tol of each other onto each other: a vertex
 * within tol of another ring's vertex moves onto it, and one within tol of
 * another ring's side (but of neither end) becomes a vertex of that side
 * too. Rings that touch or run along each other then do so exactly, on
 * whatever slope, and rounding no longer puts one a hair across another. */
void snap_rings(std::vector<Ring> &rings, cInt tol) {
  /* Vertices onto vertices: the later mark of a pair moves. */
  auto at = [&](const Mark &m) -> IntPoint & { return rings[m.ring].paths[m.path][m.index]; };
  each_near(rings, tol, false, [&](const Mark &m, const Mark &n) {
    IntPoint &a = at(m), &b = at(n);
    if (!(a == b) && std::llabs(a.X - b.X) <= tol && std::llabs(a.Y - b.Y) <= tol) b = a;
  });
  for (Ring &r : rings)
    for (Path &p : r.paths) drop_repeats(p);
  /* Vertices into sides. */
  struct Insert {
    int ring, path, index;
    double t;
    IntPoint q;
  };
  std::vector<Insert> inserts;
  each_near(rings, tol, true, [&](const Mark &v, const Mark &e) {
    const Path &side = rings[e.ring].paths[e.path];
    if (side.size() < 2) return;
    const IntPoint &q = at(v), &a = side[e.index], &b = side[(e.index + 1) % side.size()];
    if (q == a || q == b || side_of(a, b, q) == 0) return; /* the clipper sees it there */
    const double dx = double(b.X - a.X), dy = double(b.Y - a.Y), len2 = dx * dx + dy * dy;
    const double px = double(q.X - a.X), py = double(q.Y - a.Y);
    if (len2 == 0 || std::fabs(double(q.Y) - (a.Y + b.Y) / 2.0) > std::fabs(dy) / 2 + tol) return;
    const double t = (px * dx + py * dy) / len2, d = std::fabs(px * dy - py * dx) / std::sqrt(len2);
    const double len = std::sqrt(len2), room = double(tol) / len;
    if (d <= double(tol) && t > room && t < 1 - room)
      inserts.push_back({e.ring, e.path, e.index, t, q});
  });
  if (inserts.empty()) return;
  std::sort(inserts.begin(), inserts.end(), [](const Insert &x, const Insert &y) {
    return std::tie(x.ring, x.path, x.index, x.t) < std::tie(y.ring, y.path, y.index, y.t);
  });
  for (size_t i = 0; i < inserts.size();) {
    size_t j = i;
    while (j < inserts.size() && inserts[j].ring == inserts[i].ring &&
           inserts[j].path == inserts[i].path)
      j++;
    Path &old = rings[inserts[i].ring].paths[inserts[i].path];
    Path made;
    made.reserve(old.size() + (j - i));
    size_t at_insert = i;
    for (size_t k = 0; k < old.size(); k++) {
      made.push_back(old[k]);
      for (; at_insert < j && inserts[at_insert].index == static_cast<int>(k); at_insert++)
        made.push_back(inserts[at_insert].q);
    }
    drop_repeats(made);
    old = std::move(made);
    i = j;
  }
  for (Ring &r : rings) box_of(r);
}

/* ---- the material of rings that meet ---- */

/* Puts each point of the rings that lies inside a side of the paths of
 * out back into that side. The clipper's last pass over the material
 * leaves out the points in the middle of straight sides: kept there, they
 * can make a boundary run back along its own side where two holes' sides
 * meet along a stretch (a loop no later step can take), but they hold the
 * loops' own surface vertices, so they come back here. */
void restore_points(const std::vector<Ring> &rings, Paths *out) {
  /* The sides by the cells of a grid they pass through: a point is tried
   * against the sides of its cell only. */
  struct Side {
    size_t path, index;
  };
  std::vector<Side> sides;
  CtDouble lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
  for (size_t p = 0; p < out->size(); p++)
    for (size_t k = 0; k < (*out)[p].size(); k++) {
      const IntPoint &q = (*out)[p][k];
      sides.push_back({p, k});
      lo[0] = std::min(lo[0], CtDouble(q.X)), hi[0] = std::max(hi[0], CtDouble(q.X));
      lo[1] = std::min(lo[1], CtDouble(q.Y)), hi[1] = std::max(hi[1], CtDouble(q.Y));
    }
  if (sides.empty()) return;
  auto ends = [&](const Side &e) {
    const Path &path = (*out)[e.path];
    return std::pair<const IntPoint &, const IntPoint &>(path[e.index],
                                                         path[(e.index + 1) % path.size()]);
  };
  FaSegGrid grid;
  grid.reset(lo[0], hi[0], lo[1], hi[1], sides.size(), 1);
  std::vector<CtDouble> segments;
  for (const Side &e : sides) {
    const auto [a, b] = ends(e);
    segments.insert(segments.end(), {CtDouble(a.X), CtDouble(a.Y), CtDouble(b.X), CtDouble(b.Y)});
  }
  grid.reserve_for(segments);
  for (size_t i = 0; i < sides.size(); i++)
    grid.add_segment(static_cast<int>(i), segments[4 * i], segments[4 * i + 1], segments[4 * i + 2],
                     segments[4 * i + 3]);
  struct Insert {
    size_t path, index;
    Wide along; /* how far along the side, scaled by its length */
    IntPoint q;
  };
  std::vector<Insert> inserts;
  for (const Ring &r : rings)
    for (const Path &path : r.paths)
      for (const IntPoint &q : path) {
        if (CtDouble(q.X) < lo[0] || CtDouble(q.X) > hi[0] || CtDouble(q.Y) < lo[1] ||
            CtDouble(q.Y) > hi[1])
          continue;
        grid.each_in(grid.cell(0, CtDouble(q.X)), grid.cell(1, CtDouble(q.Y)), [&](int i) {
          const Side &e = sides[static_cast<size_t>(i)];
          const auto [a, b] = ends(e);
          if (q == a || q == b || !on_segment(q, a, b)) return;
          const Wide along = Wide(q.X - a.X) * (b.X - a.X) + Wide(q.Y - a.Y) * (b.Y - a.Y);
          inserts.push_back({e.path, e.index, along, q});
        });
      }
  std::sort(inserts.begin(), inserts.end(), [](const Insert &x, const Insert &y) {
    return std::tie(x.path, x.index, x.along) < std::tie(y.path, y.index, y.along);
  });
  for (size_t i = 0; i < inserts.size();) {
    size_t j = i;
    while (j < inserts.size() && inserts[j].path == inserts[i].path) j++;
    Path &old = (*out)[inserts[i].path];
    Path made;
    made.reserve(old.size() + (j - i));
    size_t at = i;
    for (size_t k = 0; k < old.size(); k++) {
      made.push_back(old[k]);
      for (; at < j && inserts[at].index == k; at++) made.push_back(inserts[at].q);
    }
    drop_repeats(made); /* a point of several rings comes once */
    old = std::move(made);
    i = j;
  }
  /* A path that a point put back makes pass twice through it is parted
   * there into loops, as the clipper parts those meeting at a vertex. */
  Paths parted;
  std::unordered_map<IntPoint, size_t, KeyHash> at;
  for (const Path &path : *out) {
    Path stack;
    at.clear();
    for (const IntPoint &q : path) {
      const auto seen = at.find(q);
      if (seen == at.end()) {
        at.emplace(q, stack.size());
        stack.push_back(q);
        continue;
      }
      Path loop(stack.begin() + static_cast<std::ptrdiff_t>(seen->second), stack.end());
      for (size_t k = seen->second + 1; k < stack.size(); k++) at.erase(stack[k]);
      stack.resize(seen->second + 1);
      if (loop.size() >= 3 && ClipperLib::Area(loop) != 0) parted.push_back(std::move(loop));
    }
    if (stack.size() >= 3 && ClipperLib::Area(stack) != 0) parted.push_back(std::move(stack));
  }
  *out = std::move(parted);
}

/* Where p lies against a region given as clipper output (outer paths
 * counter-clockwise, holes clockwise): 1 inside, 0 outside, -1 on its
 * boundary. */
int locate(const IntPoint &p, const Paths &region) {
  int winding = 0;
  for (const Path &path : region) {
    const int where = ClipperLib::PointInPolygon(p, path);
    if (where < 0) return -1;
    if (where) winding += ClipperLib::Orientation(path) ? 1 : -1;
  }
  return winding > 0 ? 1 : 0;
}

/* A set of rings crossing one another: the rings, all they cover (to judge
 * what holds what) and the region it bounds. */
struct Part {
  std::vector<int> members;
  Paths extent, region;
  cInt box[4];
  int depth = 0; /* how many other parts hold it */
};

/* Whether part a lies inside part b (they do not cross): judged at a's
 * first vertex off b's boundary. When every vertex of a lies on b's
 * boundary, a's sides may still leave b for a stretch (a set nested in
 * another and running along its sides but for a notch), so what of each
 * lies beyond the other decides, exactly on the grid; of two parts
 * covering the same region, the later one is inside. False in *ok when
 * the clipper fails. */
bool part_inside(const Part &a, const Part &b, bool *ok) {
  if (a.box[0] < b.box[0] || a.box[1] > b.box[1] || a.box[2] < b.box[2] || a.box[3] > b.box[3])
    return false;
  for (const Path &p : a.extent)
    for (const IntPoint &q : p) {
      const int where = locate(q, b.extent);
      if (where >= 0) return where == 1;
    }
  Paths beyond;
  for (const auto &[x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    if (!clip(x->extent, &y->extent, ClipperLib::ctDifference, ClipperLib::pftNonZero, &beyond)) {
      *ok = false;
      return false;
    }
    if (!beyond.empty()) return x == &b; /* a reaches beyond b; or b beyond a, holding it */
  }
  return a.members[0] > b.members[0];
}

/* The material of the rings, in clipper output: each set of rings crossing
 * one another is a part, and parts count by how many others hold them
 * (depth), alternately material and hole from the outermost, which bounds
 * material when outer_ccw holds, else cuts a hole into the rectangle
 * bounds. In a part that bounds material, the rings given clockwise are
 * holes taking away from the rings they cross; elsewhere a part is the
 * union of its rings. The material lies where more parts that bound it
 * than holes cover a point. */
bool material_of(const std::vector<Ring> &rings, std::vector<int> &crossing, bool outer_ccw,
                 const Paths &bounds, Paths *out) {
  const int n = static_cast<int>(rings.size());
  std::vector<Part> parts;
  for (int r = 0; r < n; r++) {
    if (root_of(crossing, r) != r) continue;
    Part part;
    for (int k = 0; k < n; k++)
      if (root_of(crossing, k) == r) part.members.push_back(k);
    Paths all, adds, takes;
    for (int k : part.members) {
      const Paths &p = rings[k].paths;
      all.insert(all.end(), p.begin(), p.end());
      (rings[k].ccw ? adds : takes).insert((rings[k].ccw ? adds : takes).end(), p.begin(), p.end());
    }
    if (!clip(all, nullptr, ClipperLib::ctUnion, ClipperLib::pftNonZero, &part.extent))
      return false;
    part.box[0] = part.box[2] = std::numeric_limits<cInt>::max();
    part.box[1] = part.box[3] = std::numeric_limits<cInt>::min();
    for (int k : part.members)
      for (int c = 0; c < 4; c++)
        part.box[c] =
            c % 2 ? std::max(part.box[c], rings[k].box[c]) : std::min(part.box[c], rings[k].box[c]);
    /* Holes to take away, when the part turns out to bound material. */
    if (!adds.empty() && !takes.empty()) {
      Paths joined;
      if (!clip(adds, nullptr, ClipperLib::ctUnion, ClipperLib::pftNonZero, &joined) ||
          !clip(joined, &takes, ClipperLib::ctDifference, ClipperLib::pftNonZero, &part.region))
        return false;
    } else {
      part.region = part.extent;
    }
    parts.push_back(std::move(part));
  }
  bool ok = true;
  for (Part &a : parts)
    for (const Part &b : parts)
      if (&a != &b && part_inside(a, b, &ok)) a.depth++;
  if (!ok) return false;
  Paths signed_paths;
  if (!outer_ccw) signed_paths = bounds;
  for (const Part &part : parts) {
    const bool material = ((part.depth & 1) == 0) == outer_ccw;
    const Paths &p = material ? part.region : part.extent;
    for (Path q : p) {
      if (!material) ClipperLib::ReversePath(q);
      signed_paths.push_back(std::move(q));
    }
  }
  /* Once more under the even-odd rule: the first pass may leave a hole
   * running along its outer loop's side, where this one joins them. This
   * pass leaves out the points in the middle of straight sides, which
   * the caller puts back (restore_points). */
  Paths positive;
  if (!clip(signed_paths, nullptr, ClipperLib::ctUnion, ClipperLib::pftPositive, &positive))
    return false;
  out->clear();
  if (positive.empty()) return true; /* no material */
  for (Path &q : positive)
    if (!ClipperLib::Orientation(q)) ClipperLib::ReversePath(q);
  return clip(positive, nullptr, ClipperLib::ctUnion, ClipperLib::pftEvenOdd, out, false);
}

/* Makes the closed loops of *list meet nowhere but at points. Rings are
 * cut to the parameter rectangle rect and brought onto each other where
 * they lie within the surface tolerance; when any then touches, crosses or
 * was cut, every closed loop is replaced by the loops of their material
 * (material_of), whose outermost loops bound it (*outer_ccw becomes true),
 * or when the outermost loops cut holes into the rectangle and some
 * material is left, by the loops of the holes (*outer_ccw stays false). */
bool resolve_meetings(CtSegmentLoop *list, const CtDouble rect[4], FaSurface *record,
                      std::vector<CtSegment> *dropped, bool *outer_ccw) {
  std::vector<CtSegmentLoop> loops;
  for (CtSegmentLoop l = *list; l; l = l->next)
    if (closed_ring(l)) loops.push_back(l);
  if (loops.empty()) return true;
  const Grid grid = grid_of(loops, rect);
  const Paths bounds = {{{grid.side[0], grid.side[2]},
                         {grid.side[1], grid.side[2]},
                         {grid.side[1], grid.side[3]},
                         {grid.side[0], grid.side[3]}}};
  const int n = static_cast<int>(loops.size());
  std::vector<Ring> rings = rings_of(loops, grid);
  bool any = false;
  for (int i = 0; i < n; i++) {
    Ring &r = rings[i];
    if (r.cut) {
      Paths inside;
      if (!clip(r.paths, &bounds, ClipperLib::ctIntersection, ClipperLib::pftNonZero, &inside))
        return false;
      r.paths = std::move(inside);
      box_of(r);
    }
    any = any || r.cut;
  }
  /* The surface tolerance, relative to the coordinates, on the grid. */
  CtDouble largest = 0;
  for (CtDouble x : {grid.lo[0], grid.lo[1], rect[0], rect[1], rect[2], rect[3]})
    largest = std::max(largest, std::fabs(x));
  largest += std::ldexp(1.0, 40) / grid.scale;
  const cInt tol = std::max<cInt>(
      2, static_cast<cInt>(std::ceil(fa_state->tolerance[1] * (largest + 1) * grid.scale)));
  snap_rings(rings, tol);
  std::vector<int> crossing(n);
  std::iota(crossing.begin(), crossing.end(), 0);
  std::vector<std::pair<int, int>> touching;
  each_meeting(rings, [&](int a, int b, Meeting m) {
    any = true;
    if (m == kCross)
      crossing[root_of(crossing, a)] = root_of(crossing, b);
    else
      touching.push_back({std::min(a, b), std::max(a, b)});
  });
  if (!any) return true;
  /* Rings that only touch may still cross, through a point they share,
   * or be one loop given twice. */
  std::sort(touching.begin(), touching.end());
  touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
  bool ok = true;
  for (auto [a, b] : touching)
    if (root_of(crossing, a) != root_of(crossing, b) && join_as_one(rings[a], rings[b], &ok))
      crossing[root_of(crossing, a)] = root_of(crossing, b);
  if (!ok) return false;
  Paths out;
  if (!material_of(rings, crossing, *outer_ccw, bounds, &out)) return false;
  /* Holes cut into the whole rectangle stay holes: their loops are those
   * of the rectangle less the material (none when nothing is left). When
   * islands fill the holes whole, the material is the whole rectangle,
   * which its own loop bounds (no loops would leave nothing). */
  bool holes = !*outer_ccw && !out.empty();
  if (holes) {
    Paths material = std::move(out);
    if (!clip(bounds, &material, ClipperLib::ctDifference, ClipperLib::pftNonZero, &out, false))
      return false;
    if (out.empty()) {
      out = std::move(material);
      holes = false;
    }
  }
  restore_points(rings, &out);
  /* Out of the list while they are rebuilt; back in on failure. */
  for (CtSegmentLoop g : loops)
    for (CtSegmentLoop *at = list; *at; at = &(*at)->next)
      if (*at == g) {
        *at = g->next;
        g->next = nullptr;
        break;
      }
  if (!rebuild(loops, out, grid, list, record, dropped)) {
    for (CtSegmentLoop g : loops) {
      g->next = *list;
      *list = g;
    }
    return false;
  }
  *outer_ccw = !holes;
  return true;
}
/* Whether loop a lies inside loop b, judged at the middle of a's first side
 * that is not on b; a loop that runs all along b is inside it when it
 * comes later (first is whether a comes first). */
bool inside_of(CtSegmentLoop a, CtSegmentLoop b, bool first) {
  CtSegment s = a->first;
  do {
    const CtSegment t = s->next;
    const CtInt32 where = fa_point_in_loop(0.5 * (s->u + t->u), 0.5 * (s->v + t->v), b);
    if (where != 1) return where == 0;
    s = t;
  } while (s != a->first);
  return !first;
}

/* The boxes of the rings, widened by the reach of fa_point_in_loop. */
FaBoxIndex boxes_of(const std::vector<CtSegmentLoop> &rings) {
  std::vector<CtDouble> boxes;
  CtDouble most = 0;
  for (CtSegmentLoop l : rings) {
    CtDouble b[4] = {HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
    each_edge(l, [&](CtSegment s, CtSegment) {
      b[0] = std::min(b[0], s->u), b[1] = std::max(b[1], s->u);
      b[2] = std::min(b[2], s->v), b[3] = std::max(b[3], s->v);
      most = std::max({most, std::fabs(s->u), std::fabs(s->v)});
    });
    boxes.insert(boxes.end(), b, b + 4);
  }
  FaBoxIndex index;
  index.build(boxes, 4 * (2 * most + 1) * FA_EPSILON_2D);
  return index;
}

/* A loop around the whole rectangle running clockwise: a hole with no
 * material about it. */
CtBoolean no_material(CtSegmentLoop *list, FaSurface *record) {
  const CtDouble *r = record->uv;
  const CtDouble corners[4][2] = {{r[0], r[2]}, {r[0], r[3]}, {r[1], r[3]}, {r[1], r[2]}};
  CtSegment first = nullptr, last = nullptr;
  for (const auto &uv : corners) {
    FaSurfaceVertex *v = fa_new_surface_vertex(record, uv);
    CtSegment s = v ? CvSegmentCreate(uv, v, nullptr) : nullptr;
    if (!s) {
      if (v) fa_release_surface_vertex(v, nullptr, 0);
      if (first) last->next = nullptr;
      for (CtSegment t = first; t;) {
        CtSegment next = t->next;
        CvSegmentDestroy(t, nullptr);
        t = next;
      }
      return CV_FALSE;
    }
    (last ? last->next : first) = s;
    last = s;
  }
  last->next = first;
  CtSegmentLoop loop = CvSegmentLoopCreate(FA_TRIM_LOOP_CLOSED, first, last, nullptr);
  if (!loop) {
    last->next = nullptr;
    for (CtSegment t = first; t;) {
      CtSegment next = t->next;
      CvSegmentDestroy(t, nullptr);
      t = next;
    }
    return CV_FALSE;
  }
  loop->next = *list;
  *list = loop;
  return CV_TRUE;
}

/* ---- points given twice, and loops that settle to nothing ---- */

bool same_uv(CtSegment a, CtSegment b) {
  return fa_points_equal_at(a, b, fa_state->tolerance[1]) != 0;
}

/* Unlinks the segments of a closed loop that repeat the point before them
 * (a closing point given once more, a side of no length), handing them to
 * dropped; answers how many points are left. */
size_t drop_repeated_points(CtSegmentLoop l, std::vector<CtSegment> *dropped) {
  std::vector<CtSegment> kept;
  each_edge(l, [&](CtSegment a, CtSegment) {
    if (kept.empty() || !same_uv(kept.back(), a))
      kept.push_back(a);
    else
      dropped->push_back(a);
  });
  while (kept.size() > 1 && same_uv(kept.back(), kept.front())) {
    dropped->push_back(kept.back());
    kept.pop_back();
  }
  for (size_t k = 0; k < kept.size(); k++) kept[k]->next = kept[(k + 1) % kept.size()];
  l->first = kept.front();
  l->last = kept.back();
  return kept.size();
}

/* Settles the closed loops of *list: points given twice in a row go, and
 * a loop left with fewer than three points (it settled under the point
 * tolerance to a point or a line) becomes a loop of its first point, as
 * one whose points all lie within the tolerance was made. Answers the
 * signed area that the widest of the loops that settled so (single points
 * included) swept as given, 0 when none did. */
CtDouble settle_loops(CtSegmentLoop list, const std::vector<FaLoopSweep> &swept,
                      std::vector<CtSegment> *dropped) {
  std::unordered_map<CtSegmentLoop, CtDouble> given;
  for (const FaLoopSweep &s : swept) given[s.loop] = s.area;
  CtDouble widest = 0;
  for (CtSegmentLoop l = list; l; l = l->next) {
    if (!l->first || !(l->flags & (CtSegmentFlag{FA_LOOP_CLOSED} | FA_TRIM_LOOP_POINT))) continue;
    if (!(l->flags & FA_TRIM_LOOP_POINT) && drop_repeated_points(l, dropped) >= 3) continue;
    if (l->first != l->last) { /* settled to a line there and back: a point */
      for (CtSegment s = l->first->next; s != l->first; s = s->next) dropped->push_back(s);
      l->last = l->first;
      l->first->next = l->first;
      l->flags = FA_TRIM_LOOP_POINT;
    }
    const auto at = given.find(l);
    const CtDouble area = at == given.end() ? 0 : at->second;
    if (std::fabs(area) > std::fabs(widest) || (area > 0 && area == -widest)) widest = area;
  }
  return widest;
}

/* ---- loops that touch at a point ---- */

/* Draws what loops meeting at single points bound: where vertices of two
 * loops lie on one point of the grid, every copy but that of the widest
 * loop there (the one holding the others, if any does) moves a hair into
 * its own loop along the bisector of its corner, so that the loops no
 * longer meet and the material between them is kept (a hole's vertex on
 * an outline's side, an island touching its hole, two holes sharing a
 * corner). The hair is 2^-24 of the loops' extent, far above the grid
 * and the 2-D tolerances of faceting and far below the flatness asked.
 * The moved point gets a new segment and surface vertex; the old one goes
 * to dropped. False when out of memory. */
bool part_at_touches(const std::vector<CtSegmentLoop> &rings, FaSurface *record,
                     std::vector<CtSegment> *dropped) {
  const Grid grid = grid_of(rings, record->uv);
  struct Copy {
    int ring;
    CtSegment prev, at;
  };
  std::unordered_map<IntPoint, std::vector<Copy>, KeyHash> copies;
  std::vector<CtDouble> area(rings.size());
  for (size_t r = 0; r < rings.size(); r++) {
    area[r] = signed_area(rings[r]);
    CtSegment prev = rings[r]->last;
    each_edge(rings[r], [&](CtSegment a, CtSegment) {
      copies[grid.point(a)].push_back({static_cast<int>(r), prev, a});
      prev = a;
    });
  }
  const CtDouble hair = std::ldexp(1.0, 40 - 24) / grid.scale;
  for (auto &[point, here] : copies) {
    if (here.size() < 2) continue;
    size_t keep = 0;
    for (size_t k = 1; k < here.size(); k++)
      if (std::fabs(area[here[k].ring]) > std::fabs(area[here[keep].ring])) keep = k;
    for (size_t k = 0; k < here.size(); k++) {
      const Copy &c = here[k];
      if (k == keep || c.ring == here[keep].ring) continue; /* a loop through it twice stays */
      const CtSegment a = c.prev, s = c.at, b = s->next;
      const CtDouble e1[2] = {s->u - a->u, s->v - a->v}, e2[2] = {b->u - s->u, b->v - s->v};
      const CtDouble l1 = std::hypot(e1[0], e1[1]), l2 = std::hypot(e2[0], e2[1]);
      if (l1 == 0 || l2 == 0) continue;
      /* The sum of the sides' left normals points into a counter-clockwise loop. */
      const CtDouble turn = area[c.ring] > 0 ? 1 : -1;
      CtDouble d[2] = {turn * (-e1[1] / l1 - e2[1] / l2), turn * (e1[0] / l1 + e2[0] / l2)};
      const CtDouble dl = std::hypot(d[0], d[1]);
      if (dl < 1e-3) continue; /* a spike: no inside to move into */
      const CtDouble uv[2] = {s->u + hair * d[0] / dl, s->v + hair * d[1] / dl};
      FaSurfaceVertex *v = fa_new_surface_vertex(record, uv);
      CtSegment moved = v ? CvSegmentCreate(uv, v, nullptr) : nullptr;
      if (!moved) {
        if (v) fa_release_surface_vertex(v, nullptr, 0);
        return false;
      }
      CtSegmentLoop l = rings[c.ring];
      a->next = moved;
      moved->next = b;
      if (l->first == s) l->first = moved;
      if (l->last == s) l->last = moved;
      const auto next = copies.find(grid.point(b)); /* b's copy now follows the moved point */
      if (next != copies.end())
        for (Copy &o : next->second)
          if (o.at == b) o.prev = moved;
      dropped->push_back(s);
    }
  }
  return true;
}

/* ---- naming loops that meet where the face cannot take them ---- */

/* A closed loop's point as given, with the loop's place in the trim. */
struct GivenPoint {
  CtDouble u, v;
  CtInt32 loop;
};

/* The points of the closed loops of list, loop by loop. */
std::vector<GivenPoint> given_points(CtSegmentLoop list, const std::vector<FaLoopSweep> &swept) {
  std::unordered_map<CtSegmentLoop, CtInt32> place;
  for (const FaLoopSweep &s : swept) place[s.loop] = s.given;
  std::vector<GivenPoint> points;
  for (CtSegmentLoop l = list; l; l = l->next) {
    if (!closed_ring(l)) continue;
    const auto at = place.find(l);
    const CtInt32 loop = at == place.end() ? -1 : at->second;
    each_edge(l, [&](CtSegment a, CtSegment) { points.push_back({a->u, a->v, loop}); });
  }
  return points;
}

/* A point where two rings meet: where two of their sides cross, or an
 * end of one side that lies on the other's. */
IntPoint meeting_point(const Ring &a, const Ring &b) {
  std::vector<GridEdge> edges;
  add_sides(a, 0, edges);
  add_sides(b, 1, edges);
  sort_by_lo(edges);
  bool found = false;
  IntPoint at = edges.empty() ? IntPoint() : edges.front().a;
  fa_each_box_pair(edges, [&](size_t i, size_t j) {
    const GridEdge &e = edges[i], &f = edges[j];
    if (found) return;
    switch (meeting(e.a, e.b, f.a, f.b)) {
    case kApart: return;
    case kTouch:
      at = on_segment(f.a, e.a, e.b)   ? f.a
           : on_segment(f.b, e.a, e.b) ? f.b
           : on_segment(e.a, f.a, f.b) ? e.a
                                       : e.b;
      break;
    case kCross: {
      const double ex = double(e.b.X - e.a.X), ey = double(e.b.Y - e.a.Y);
      const double fx = double(f.b.X - f.a.X), fy = double(f.b.Y - f.a.Y);
      const double t =
          (double(f.a.X - e.a.X) * fy - double(f.a.Y - e.a.Y) * fx) / (ex * fy - ey * fx);
      at = IntPoint(e.a.X + std::llround(t * ex), e.a.Y + std::llround(t * ey));
      break;
    }
    }
    found = true;
  });
  return at;
}

/* Names the loops given that pass through the point at of the grid: the
 * two nearest it (within 2^-20 of the loops' extent; the nearest twice
 * when no other one comes so near), and the point. */
void name_touch(const std::vector<GivenPoint> &given, const Grid &grid, const IntPoint &at,
                FaTouch *touch) {
  grid.uv(at, touch->uv);
  const CtDouble u = touch->uv[0], v = touch->uv[1];
  const CtDouble reach = std::ldexp(1.0, 20) / grid.scale;
  CtDouble near[2] = {HUGE_VAL, HUGE_VAL};
  CtInt32 loop[2] = {-1, -1};
  for (size_t k = 0, first = 0; k < given.size(); k++) {
    if (k > 0 && given[k].loop != given[k - 1].loop) first = k;
    const bool last = k + 1 == given.size() || given[k + 1].loop != given[k].loop;
    const GivenPoint &a = given[k], &b = given[last ? first : k + 1];
    const CtDouble dx = b.u - a.u, dy = b.v - a.v, len2 = dx * dx + dy * dy;
    const CtDouble t =
        len2 > 0 ? std::clamp(((u - a.u) * dx + (v - a.v) * dy) / len2, 0.0, 1.0) : 0;
    const CtDouble d = std::hypot(u - a.u - t * dx, v - a.v - t * dy);
    if (a.loop == loop[0]) {
      near[0] = std::min(near[0], d);
    } else if (a.loop == loop[1]) {
      near[1] = std::min(near[1], d);
    } else if (d < near[1]) {
      near[1] = d, loop[1] = a.loop;
    }
    if (near[1] < near[0]) std::swap(near[0], near[1]), std::swap(loop[0], loop[1]);
  }
  if (loop[1] < 0 || near[1] > reach) loop[1] = loop[0];
  touch->loops[0] = std::min(loop[0], loop[1]);
  touch->loops[1] = std::max(loop[0], loop[1]);
}

/* ---- a loop crossing itself ---- */

/* A side from its lower end (by x, then y) to its upper one. */
struct SweepSide {
  CtDouble x0, y0, x1, y1;
  CtDouble y_at(CtDouble x) const {
    if (x <= x0 || x1 == x0) return y0;
    if (x >= x1) return y1;
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
  }
  CtDouble slope() const { return x1 == x0 ? HUGE_VAL : (y1 - y0) / (x1 - x0); }
};

enum SweepFinding { kNoneMeet, kCrossing, kSidesMeet };

/* Whether p and q lie on one side of the line a -> b beyond tol. */
bool beside(CtSegment a, CtSegment b, CtSegment p, CtSegment q, CtDouble tol) {
  const CtDouble x = cross(a, p, b), y = cross(a, q, b);
  return (x > tol && y > tol) || (x < -tol && y < -tol);
}

/* Looks for sides of a loop that meet by a sweep of a vertical line over
 * their ends, the sides it crosses held in order of height: sides that
 * meet nowhere else first meet as neighbours in that order, so only
 * neighbours are tried, n log n in the sides. Answers kNoneMeet when no
 * two sides but neighbours at their common end come within the tolerance
 * of each other; else stops at the first two that do, with kCrossing when
 * they cross (as edges_cross judges it), or kSidesMeet: past such sides
 * the order may not hold, and the caller tries the sides another way. */
SweepFinding sweep_for_crossing(const std::vector<Edge> &edges, CtDouble tol) {
  const size_t n = edges.size();
  std::vector<SweepSide> sides(n);
  for (size_t i = 0; i < n; i++) {
    CtSegment a = edges[i].a, b = edges[i].b;
    if (a->u == b->u && a->v == b->v) return kSidesMeet; /* a side of no length */
    if (std::tie(b->u, b->v) < std::tie(a->u, a->v)) std::swap(a, b);
    sides[i] = {a->u, a->v, b->u, b->v};
  }
  /* Ends by x, then y; at one point the sides ending there go first. */
  struct Event {
    CtDouble x, y;
    bool starts;
    int side;
  };
  std::vector<Event> events;
  events.reserve(2 * n);
  for (size_t i = 0; i < n; i++) {
    const SweepSide &s = sides[i];
    events.push_back({s.x0, s.y0, true, static_cast<int>(i)});
    events.push_back({s.x1, s.y1, false, static_cast<int>(i)});
  }
  std::sort(events.begin(), events.end(), [](const Event &p, const Event &q) {
    return std::tie(p.x, p.y, q.starts, p.side) < std::tie(q.x, q.y, p.starts, q.side);
  });
  CtDouble at = 0;
  auto below = [&](int i, int j) {
    const CtDouble yi = sides[i].y_at(at), yj = sides[j].y_at(at);
    if (yi != yj) return yi < yj;
    const CtDouble si = sides[i].slope(), sj = sides[j].slope();
    return si != sj ? si < sj : i < j;
  };
  std::set<int, decltype(below)> active(below);
  std::vector<std::set<int, decltype(below)>::iterator> where(n, active.end());
  SweepFinding found = kNoneMeet;
  auto judge = [&](int i, int j) {
    const Edge &e = edges[static_cast<size_t>(i)], &f = edges[static_cast<size_t>(j)];
    const size_t gap = static_cast<size_t>(std::abs(i - j));
    if (gap == 1 || gap == n - 1) { /* neighbours: do they run back along each other? */
      CtSegment o = e.a == f.b ? e.a : e.b, p = o == e.a ? e.b : e.a, q = o == f.a ? f.b : f.a;
      const CtDouble dot = (p->u - o->u) * (q->u - o->u) + (p->v - o->v) * (q->v - o->v);
      if (std::fabs(cross(o, p, q)) <= tol && dot > 0) found = kSidesMeet;
      return;
    }
    if (edges_cross(e, f, tol))
      found = kCrossing;
    else if (std::max(e.a->u, e.b->u) >= std::min(f.a->u, f.b->u) &&
             std::max(f.a->u, f.b->u) >= std::min(e.a->u, e.b->u) &&
             std::max(e.a->v, e.b->v) >= std::min(f.a->v, f.b->v) &&
             std::max(f.a->v, f.b->v) >= std::min(e.a->v, e.b->v) &&
             !beside(e.a, e.b, f.a, f.b, tol) && !beside(f.a, f.b, e.a, e.b, tol))
      found = kSidesMeet;
  };
  for (const Event &ev : events) {
    at = ev.x;
    if (ev.starts) {
      const auto it = active.insert(ev.side).first;
      where[static_cast<size_t>(ev.side)] = it;
      if (it != active.begin()) judge(*std::prev(it), ev.side);
      if (found == kNoneMeet && std::next(it) != active.end()) judge(ev.side, *std::next(it));
    } else {
      const auto it = where[static_cast<size_t>(ev.side)];
      if (it != active.begin() && std::next(it) != active.end())
        judge(*std::prev(it), *std::next(it));
      active.erase(it);
    }
    if (found != kNoneMeet) return found;
  }
  return kNoneMeet;
}

/* Whether two sides of the loop that are not neighbours cross, tried
 * for every pair that passes through a cell of a grid together. */
bool crosses_on_grid(const std::vector<Edge> &edges, CtDouble tol) {
  const int n = static_cast<int>(edges.size());
  /* Two sides that cross share a point, so a cell of a grid both pass
   * through: only sides sharing a cell are tried. */
  CtDouble lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
  for (const Edge &e : edges) {
    lo[0] = std::min(lo[0], e.a->u), hi[0] = std::max(hi[0], e.a->u);
    lo[1] = std::min(lo[1], e.a->v), hi[1] = std::max(hi[1], e.a->v);
  }
  if (!std::isfinite(hi[0] - lo[0]) || !std::isfinite(hi[1] - lo[1])) return false;
  FaSegGrid grid;
  grid.reset(lo[0], hi[0], lo[1], hi[1], edges.size(),
             1e-9 * (std::max(hi[0] - lo[0], hi[1] - lo[1]) + 1));
  std::vector<CtDouble> ends;
  for (const Edge &e : edges) ends.insert(ends.end(), {e.a->u, e.a->v, e.b->u, e.b->v});
  grid.reserve_for(ends);
  for (int i = 0; i < n; i++)
    grid.add_segment(i, edges[i].a->u, edges[i].a->v, edges[i].b->u, edges[i].b->v);
  std::vector<int> cell;
  for (int cy = 0; cy < grid.n[1]; cy++)
    for (int cx = 0; cx < grid.n[0]; cx++) {
      cell.clear();
      grid.each_in(cx, cy, [&](int i) { cell.push_back(i); });
      for (size_t x = 0; x < cell.size(); x++)
        for (size_t y = x + 1; y < cell.size(); y++) {
          const int gap = std::abs(cell[x] - cell[y]);
          if (gap == 1 || gap == n - 1 || gap == 0) continue; /* neighbours share an end */
          if (edges_cross(edges[static_cast<size_t>(cell[x])], edges[static_cast<size_t>(cell[y])],
                          tol))
            return true;
        }
    }
  return false;
}

} // namespace

CtBoolean fa_trim_loop_crosses_itself(CtSegmentLoop loop) {
  if (!closed_ring(loop)) return CV_FALSE;
  std::vector<Edge> edges;
  add_edges(loop, 0, edges);
  const CtDouble tol = tolerance_for(edges);
  for (const Edge &e : edges)
    if (!std::isfinite(e.a->u) || !std::isfinite(e.a->v)) return CV_FALSE;
  switch (sweep_for_crossing(edges, tol)) {
  case kNoneMeet: return CV_FALSE;
  case kCrossing: return CV_TRUE;
  case kSidesMeet: break;
  }
  return crosses_on_grid(edges, tol) ? CV_TRUE : CV_FALSE;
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

FaNesting fa_trims_nest(CtSegmentLoop *list, FaSurface *record, std::vector<CtSegment> *dropped,
                        const std::vector<FaLoopSweep> &swept, FaTouch *touch) {
  /* When every loop settled to nothing, the widest one's sense as given
   * says what is left: an outline leaves no material (never the whole
   * face), a hole takes nothing away. */
  const CtDouble given_as = settle_loops(*list, swept, dropped);
  bool bounding = false;
  for (CtSegmentLoop l = *list; l; l = l->next)
    bounding = bounding || closed_ring(l) || (l->flags & FA_TRIM_LOOP_OPEN) == FA_TRIM_LOOP_OPEN;
  if (given_as > 0 && !bounding) return FA_NEST_UNDER_TOLERANCE;
  /* The widest loop, outermost whatever crosses it, gives the sense; of
   * two as wide but for rounding (a loop and its reverse), the
   * counter-clockwise one. */
  CtDouble widest = 0;
  for (CtSegmentLoop l = *list; l; l = l->next)
    if (closed_ring(l)) widest = std::max(widest, std::fabs(signed_area(l)));
  if (widest == 0) return FA_NESTED;
  const std::vector<GivenPoint> given = given_points(*list, swept);
  bool outer_ccw = false;
  for (CtSegmentLoop l = *list; l; l = l->next)
    if (closed_ring(l)) {
      const CtDouble a = signed_area(l);
      if (std::fabs(a) >= widest * (1 - 1e-9)) outer_ccw = outer_ccw || a > 0;
    }
  if (!resolve_meetings(list, record->uv, record, dropped, &outer_ccw)) return FA_NEST_NO_MEMORY;
  std::vector<CtSegmentLoop> rings;
  for (CtSegmentLoop l = *list; l; l = l->next)
    if (closed_ring(l)) rings.push_back(l);
  if (rings.empty()) /* loops that bound material cancelled out */
    return no_material(list, record) ? FA_NEST_NOTHING_LEFT : FA_NEST_NO_MEMORY;
  /* Joined loops may still meet at a point, which faceting cannot take:
   * they part there by a hair. */
  if (!part_at_touches(rings, record, dropped)) return FA_NEST_NO_MEMORY;
  const Grid grid = grid_of(rings, record->uv);
  const std::vector<Ring> settled = rings_of(rings, grid);
  int met[2] = {-1, -1};
  each_meeting(settled, [&](int a, int b, Meeting) {
    if (met[0] < 0) met[0] = a, met[1] = b;
  });
  bool meet = met[0] >= 0;
  IntPoint at = meet ? meeting_point(settled[met[0]], settled[met[1]]) : IntPoint();
  /* ... or one loop pass twice through a point. */
  for (const Ring &r : settled)
    for (Path p : r.paths) {
      if (meet) break;
      std::sort(p.begin(), p.end(), [](const IntPoint &a, const IntPoint &b) {
        return std::tie(a.X, a.Y) < std::tie(b.X, b.Y);
      });
      const auto twice = std::adjacent_find(p.begin(), p.end());
      if (twice != p.end()) meet = true, at = *twice;
    }
  if (meet) {
    name_touch(given, grid, at, touch);
    return FA_NEST_TOUCHING;
  }
  const size_t n = rings.size();
  std::vector<CtDouble> area(n);
  std::vector<int> depth(n, 0);
  for (size_t i = 0; i < n; i++) area[i] = signed_area(rings[i]);
  /* A loop's depth: how many others hold it. A loop whose box (widened by
   * the reach of the point tests) misses the middle of another's first
   * side holds no part of that one. */
  const FaBoxIndex boxes = boxes_of(rings);
  for (size_t i = 0; i < n; i++) {
    const CtSegment a = rings[i]->first, b = a->next;
    boxes.each_holding(0.5 * (a->u + b->u), 0.5 * (a->v + b->v), [&](int jj) {
      const size_t j = static_cast<size_t>(jj);
      if (j != i && inside_of(rings[i], rings[j], i < j)) depth[i]++;
    });
  }
  for (size_t i = 0; i < n; i++) {
    if (area[i] == 0) continue;
    const bool want_ccw = ((depth[i] & 1) == 0) == outer_ccw;
    if ((area[i] > 0) != want_ccw) fa_trim_loop_reverse(rings[i]);
  }
  return FA_NESTED;
}
