/* fa_s2dmo.cpp - monotone decomposition (see fa_s2dmo.h).
 *
 * The rays of a decomposition look for their hit among the edges an index
 * of the loops (built once, kept as joins change the edges) finds along
 * them, nearest first: the edges across the rays' lines in a tree of
 * slabs that keeps them in their order along the rays, so that neither
 * the number of edges nor their lengths make a ray look at more than a
 * few; a cost in n log n of the loops' vertices. Where the nearest hit is
 * not plain (a tie, a vertex a hair off the ray, a hole's ray stopping at
 * an outer loop) the ray scans every edge as a lone ray does.
 *
 * The walk of a loop keeps (predecessor, current) and the direction of the
 * step that reached the current vertex along k. A join leaves a pair of
 * opposite edges c -> h and h' -> c' (h' and c' copies with the same point
 * and data); the walk then resumes on the side that still holds the loop's
 * first segment, so that it ends when it returns there. */
#include "fa_s2dmo.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "fa_seggrid.h"
#include "fa_slabtree.h"

namespace {

constexpr CtDouble kEps = FA_EPSILON_2D;
constexpr CtDouble kFar = 1e20;

struct MonoState {
  CtBoolean initialised;
  CtDouble tolerance;
};
MonoState g_mono;

CtDouble at(CtSegment s, CtInt32 k) { return k == 0 ? s->u : s->v; }

bool eq(CtDouble a, CtDouble b) { return fa_equal_at(a, b, kEps); }

/* x lies strictly between o and best along the ray. */
bool between(CtDouble x, CtDouble o, CtDouble best, CtInt32 dir) {
  return dir ? (x > o && x < best) : (x < o && x > best);
}

bool beyond(CtDouble x, CtDouble o, CtInt32 dir) { return dir ? x > o : x < o; }

CtSegment last_of(CtSegmentLoop loop) {
  CtSegment s = loop->first;
  while (s->next && s->next != loop->first) s = s->next;
  return s;
}

/* Whether the vertex e (after d) on the ray from p is p itself or one
 * of p's neighbours: the side to it is already there, and joining p to it
 * would cut nothing but a ring of p's own points off the loop. */
bool own_corner(CtSegment p, CtSegment d, CtSegment e) {
  return e == p || e->data == p->data || d == p || e->next == p;
}

/* P must see w from inside its corner (a, w, b). */
bool tie_passes(CtSegment p, CtSegment a, CtSegment w, CtSegment b) {
  if (fa_right_of(a, w, b)) return fa_left_of_edge(p, a, w) || fa_left_of_edge(p, w, b);
  return fa_left_of_edge(p, a, w) && fa_left_of_edge(p, w, b);
}

bool is_outer(CtSegmentLoop l) { return l->flags & (FA_LOOP_OUTER | FA_LOOP_BOUNDARY); }

/* Whether the hole holding p lies outside the outer loop q. P on q's
 * sides (the hole touching q there, at a corner of the cell, say) tells
 * nothing: the hole's first vertex off q's sides does, and a hole on q's
 * sides all round lies in it. */
bool hole_outside(CtSegment p, CtSegmentLoop hole, CtSegmentLoop q) {
  if (fa_point_inside_loop(p->u, p->v, q)) return false;
  const CtInt32 where = fa_point_in_loop(p->u, p->v, q);
  return where == 2 || (where == 1 && fa_loop_against(hole, q) == 2);
}

/* ---- the nearest visible vertex, for a ray hit without new segments ----
 *
 * The ray from P meets the edge d -> e at H. Of the edge's ends, the one T
 * beyond P is joined instead, unless boundary vertices lie in the triangle
 * (P, T, H): then the run of them whose edge into the triangle crosses
 * P -> T nearest to P gives a new T, and the search repeats in the smaller
 * triangle until it is empty. Coordinates: b along the ray (k), a across
 * it (j). */

struct Window {
  CtSegment p, t;
  CtDouble a[2], b[2]; /* the box: a across the ray, b along it */
  CtDouble hb;         /* H's coordinate along the ray (H's a is P's) */
};

struct Run {
  CtSegmentLoop loop;
  CtSegment before, first, last, after;
};

/* V lies in the triangle (P, T, H) or on one of its sides through P, but
 * not on the side from T to H; the point of a point loop also counts on
 * the window's boundary. */
bool candidate(const Window &w, CtSegment x, bool point_loop, CtInt32 k, CtInt32 j) {
  if (x == w.p || x == w.t) return false;
  if (x->data && (x->data == w.p->data || x->data == w.t->data)) return false;
  const CtDouble xa = at(x, j), xb = at(x, k);
  if (xa < w.a[0] || xa > w.a[1] || xb < w.b[0] || xb > w.b[1]) return false;
  if (point_loop && (xa == w.a[0] || xa == w.a[1] || xb == w.b[0] || xb == w.b[1])) return true;
  const CtDouble pa = at(w.p, j), pb = at(w.p, k);
  const CtDouble ta = at(w.t, j) - pa, tb = at(w.t, k) - pb, hb = w.hb - pb;
  if (ta == 0 || hb == 0) return false;
  const CtDouble e = (xa - pa) / ta;
  const CtDouble l = ((xb - pb) - e * tb) / hb;
  auto inside = [](CtDouble v) {
    const bool near_one = std::fabs(v - 1) < (std::fabs(v) + 2) * kEps;
    return (v > -kEps) && v < 1 && !near_one;
  };
  return inside(e) && inside(l) && inside(e + l);
}

Window window(CtSegment p, CtSegment t, CtDouble hb, CtInt32 k, CtInt32 j, CtInt32 dir) {
  Window w{p, t, {}, {}, hb};
  w.a[0] = std::fmin(at(p, j), at(t, j));
  w.a[1] = std::fmax(at(p, j), at(t, j));
  const CtDouble farther = dir ? std::fmax(hb, at(t, k)) : std::fmin(hb, at(t, k));
  w.b[0] = std::fmin(at(p, k), farther);
  w.b[1] = std::fmax(at(p, k), farther);
  return w;
}

/* Where the edge x -> y crosses the line P -> T, in units of T - P; 1e20
 * when they are parallel. */
CtDouble crossing(const Window &w, CtSegment x, CtSegment y, CtInt32 k, CtInt32 j) {
  const CtDouble ta = at(w.t, j) - at(w.p, j), tb = at(w.t, k) - at(w.p, k);
  const CtDouble ea = at(y, j) - at(x, j), eb = at(y, k) - at(x, k);
  const CtDouble denominator = ta * eb - tb * ea;
  if (std::fabs(denominator) < kEps) return kFar;
  const CtDouble xa = at(x, j) - at(w.p, j), xb = at(x, k) - at(w.p, k);
  return (xa * eb - xb * ea) / denominator;
}

/* Whether loop is searched for a hit from P's loop. */
bool considered(CtSegmentLoop loop, CtSegmentLoop loop_of_p) {
  if (!loop->first || !(loop->flags & FA_LOOP_CLOSED)) return false;
  return loop == loop_of_p || (loop_of_p->flags & FA_LOOP_HOLE) || (loop->flags & FA_LOOP_HOLE);
}

/* Offers of the runs of candidates in the window: the run with the
 * smallest measure along P -> T gives the next target (and its
 * predecessor); false when no run offers one. Of equal measures the run
 * found last wins. */
bool nearest_run(const Window &w, bool from_d, CtSegmentLoop list, CtSegmentLoop loop_of_p,
                 CtInt32 k, CtInt32 j, CtSegment *target, CtSegment *before,
                 CtSegmentLoop *target_loop) {
  CtDouble best = kFar;
  for (CtSegmentLoop q = list; q; q = q->next) {
    if (!considered(q, loop_of_p)) continue;
    const bool point_loop = (q->flags & FA_LOOP_POINT) || q->first->next == q->first;
    /* Start the walk at a vertex that is not a candidate, so that no run
     * wraps; a loop made only of candidates offers nothing. */
    CtSegment start = q->first;
    long n = 0;
    while (candidate(w, start, point_loop, k, j)) {
      start = start->next;
      if (start == q->first || ++n > 1L << 24) break;
    }
    if (candidate(w, start, point_loop, k, j)) continue;
    CtSegment x = start;
    do {
      CtSegment y = x->next;
      if (!candidate(w, y, point_loop, k, j)) {
        x = y;
        continue;
      }
      Run r{q, x, y, y, nullptr};
      while (candidate(w, r.last->next, point_loop, k, j)) r.last = r.last->next;
      r.after = r.last->next;
      CtDouble measure;
      CtSegment offer, offer_before;
      if (from_d) {
        measure = crossing(w, r.before, r.first, k, j);
        offer = r.first;
        offer_before = r.before;
      } else {
        const CtDouble ta = at(w.t, j) - at(w.p, j), tb = at(w.t, k) - at(w.p, k);
        const CtDouble ea = at(r.after, j) - at(r.last, j), eb = at(r.after, k) - at(r.last, k);
        if (std::fabs(ea * tb - eb * ta) < kEps) {
          measure = ((at(r.last, j) - at(w.p, j)) * ta + (at(r.last, k) - at(w.p, k)) * tb) /
                    std::sqrt(ta * ta + tb * tb);
          offer = r.after;
          offer_before = r.last;
        } else {
          measure = crossing(w, r.last, r.after, k, j);
          offer = r.last;
          offer_before = r.first == r.last ? r.before : fa_segment_before(q, r.last);
        }
      }
      if (measure < kFar && measure <= best) {
        best = measure;
        *target = offer;
        *before = offer_before;
        *target_loop = q;
      }
      x = r.after;
    } while (x != start);
  }
  return best < kFar;
}

FaRayHit nearest_visible_vertex(CtSegment p, CtSegmentLoop loop_of_p, CtSegmentLoop list, CtInt32 k,
                                CtInt32 j, CtInt32 dir, CtDouble hb, FaRayHit hit) {
  CtSegment d = hit.before, e = d->next;
  auto beyond_p = [&](CtSegment x) {
    return beyond(at(x, k), at(p, k), dir) && !fa_equal_at(at(x, k), at(p, k), g_mono.tolerance);
  };
  const bool d_beyond = beyond_p(d), e_beyond = beyond_p(e);
  const bool from_d =
      (d_beyond && !e_beyond) ||
      (d_beyond && e_beyond && std::fabs(at(d, j) - at(p, j)) < std::fabs(at(e, j) - at(p, j)));
  CtSegment t = from_d ? d : e, before = from_d ? fa_segment_before(hit.loop, d) : d;
  CtSegmentLoop t_loop = hit.loop;
  /* Each step takes a vertex strictly inside the last triangle. */
  for (long guard = 0; guard < 1L << 24; guard++) {
    const Window w = window(p, t, hb, k, j, dir);
    CtSegment next = nullptr, next_before = nullptr;
    CtSegmentLoop next_loop = nullptr;
    if (!nearest_run(w, from_d, list, loop_of_p, k, j, &next, &next_before, &next_loop)) break;
    t = next;
    before = next_before;
    t_loop = next_loop;
  }
  return FaRayHit{
      t_loop, before, t, CV_TRUE, fa_equal_at(at(t, k), at(p, k), kEps) ? CV_TRUE : CV_FALSE, 0};
}

} // namespace

CtStatus fa_s2dmo_init(void) {
  if (g_mono.initialised) return CV_STATUS_ERROR_ARGUMENT;
  g_mono.tolerance = 1e-8;
  g_mono.initialised = CV_TRUE;
  return 0;
}

CtStatus fa_s2dmo_reset(void) { return g_mono.initialised ? 0 : CV_STATUS_ERROR_ARGUMENT; }

CtStatus fa_s2dmo_term(void) {
  if (!g_mono.initialised) return CV_STATUS_ERROR_ARGUMENT;
  g_mono.initialised = CV_FALSE;
  return 0;
}

CtSegmentFlag fa_loop_flags_merge(CtSegmentFlag f1, CtSegmentFlag f2) {
  CtSegmentFlag f = f1 | f2;
  if (f & FA_LOOP_OPEN) return FA_LOOP_OPEN;
  if (f & (FA_LOOP_OUTER | FA_LOOP_BOUNDARY)) return FA_LOOP_OUTER_CLOSED;
  if (f & FA_LOOP_HOLE) return FA_LOOP_HOLE_CLOSED;
  return FA_LOOP_CHAIN_CLOSED;
}

void fa_loops_fix_last(CtSegmentLoop list) {
  for (; list; list = list->next)
    if (list->first) list->last = last_of(list);
}

CtSegment fa_segment_before(CtSegmentLoop loop, CtSegment segment) {
  CtSegment s = loop->first;
  if (!s) return nullptr;
  do {
    if (s->next == segment) return s;
    s = s->next;
  } while (s && s != loop->first);
  return nullptr;
}

CtBoolean fa_turn_reflex(CtSegment a, CtSegment b, CtSegment c) {
  CtDouble angle = fa_angle_at(a, b, c);
  return angle > 0 || std::fabs(angle) < kEps;
}

CtBoolean fa_left_of_edge(CtSegment p, CtSegment a, CtSegment b) {
  return (b->u - a->u) * (p->v - a->v) - (b->v - a->v) * (p->u - a->u) > 0;
}

FaRayHit fa_ray_hit(CtSegment p, CtSegmentLoop loop_of_p, CtSegmentLoop list, CtInt32 k, CtInt32 j,
                    CtInt32 dir, FaMakeData make_data) {
  FaRayHit hit{};
  CtDouble best = dir ? kFar : -kFar;
  const CtDouble o = at(p, k), s = at(p, j);
  auto on_line = [&](CtSegment x) { return eq(at(x, j), s); };
  auto below = [&](CtSegment x) {
    for (int guard = 0; on_line(x) && guard < 1 << 20; guard++) x = x->next;
    return at(x, j) < s;
  };
  for (CtSegmentLoop q = list; q; q = q->next) {
    if (!q->first || !(q->flags & FA_LOOP_CLOSED)) continue;
    if (q != loop_of_p && is_outer(q) && is_outer(loop_of_p)) continue;
    CtSegment d = last_of(q);
    CtSegment stop = d;
    bool scan_stopped = false;
    do {
      CtSegment e = d->next;
      if (!on_line(e)) {
        bool crosses = below(d) != below(e);
        bool through = at(d, k) == o && at(e, k) == o;
        bool far_side = dir ? at(d, j) > s : at(d, j) < s;
        if (crosses && !through && (beyond(at(d, k), o, dir) || beyond(at(e, k), o, dir))) {
          CtDouble t = (s - at(d, j)) / (at(e, j) - at(d, j));
          if (std::fabs(t) < kEps) {
            CtDouble x = at(d, k);
            CtSegment before = fa_segment_before(q, d);
            bool take = eq(x, o) || between(x, o, best, dir) ||
                        (eq(x, best) && before && tie_passes(p, before, d, e));
            if (take && d != p) {
              best = x;
              hit = {q, before, d, CV_TRUE, eq(x, o) ? CV_TRUE : CV_FALSE, 0};
            }
          } else {
            CtDouble x = at(d, k) + (at(e, k) - at(d, k)) * t;
            if (between(x, o, best, dir) && far_side) {
              best = x;
              hit = {q, d, nullptr, CV_FALSE, CV_FALSE, t};
            }
          }
        } else if (crosses && through && !on_line(d) && far_side) {
          /* P lies inside an edge across the ray at its own level: the ray
           * starts on it. An edge at that level wholly to one side of P (a
           * loop's straight side continued past a vertex in its middle)
           * holds no hit. */
          best = o;
          hit = {q, d, nullptr, CV_FALSE, CV_TRUE, (s - at(d, j)) / (at(e, j) - at(d, j))};
        }
      } else if (!own_corner(p, d, e)) {
        CtDouble x = at(e, k);
        if (eq(x, o) || eq(x, best) || between(x, o, best, dir)) {
          if ((loop_of_p->flags & FA_LOOP_HOLE) && q != loop_of_p && !(q->flags & FA_LOOP_HOLE) &&
              (on_line(d) || on_line(e->next)) && hole_outside(p, loop_of_p, q))
            scan_stopped = true;
          else if (!eq(x, best) || tie_passes(p, d, e, e->next)) {
            best = x;
            hit = {q, d, e, CV_TRUE, eq(x, o) ? CV_TRUE : CV_FALSE, 0};
          }
        }
      }
      d = e;
    } while (d != stop && !scan_stopped);
  }
  if (hit.loop && !hit.vertex && !hit.at_origin) {
    if (!make_data) return nearest_visible_vertex(p, loop_of_p, list, k, j, dir, best, hit);
    CtDouble uv[2];
    uv[k] = best;
    uv[j] = s;
    CtSegment h = CvSegmentCreate(uv, nullptr, nullptr);
    if (!h) {
      fa_2d_note_failure();
      return FaRayHit{};
    }
    h->data = make_data(hit.before, hit.before->next, hit.t, 0);
    hit.hit = h;
  }
  return hit;
}


namespace {

/* A number for each address (a segment's index, a loop's label) in one
 * block that grows by doubling (open addressing): no allocation per
 * entry. An address not given one answers 0. */
template <typename Key>
struct AddressNumbers {
  std::vector<std::pair<Key, int>> slots;
  size_t used = 0;

  void reserve(size_t n) {
    size_t size = 16;
    while (size < 2 * n) size <<= 1;
    if (size > slots.size()) rehash(size);
  }
  /* The slot holding key, or the empty one where it would go. */
  std::pair<Key, int> &slot(Key key) {
    const size_t mask = slots.size() - 1;
    size_t i = static_cast<size_t>(
                   (reinterpret_cast<std::uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull >> 20) &
               mask;
    while (slots[i].first && slots[i].first != key) i = (i + 1) & mask;
    return slots[i];
  }
  void rehash(size_t size) {
    std::vector<std::pair<Key, int>> old(size, {nullptr, 0});
    old.swap(slots);
    for (const auto &e : old)
      if (e.first) slot(e.first) = e;
  }
  /* key's number, given `number` when it had none; whether it had none. */
  std::pair<int, bool> try_emplace(Key key, int number) {
    if (2 * (used + 1) > slots.size()) rehash(std::max<size_t>(16, 2 * slots.size()));
    std::pair<Key, int> &e = slot(key);
    if (e.first) return {e.second, false};
    e = {key, number};
    used++;
    return {number, true};
  }
  void set(Key key, int number) {
    if (!try_emplace(key, number).second) slot(key).second = number;
  }
  int operator[](Key key) {
    if (slots.empty()) return 0;
    const std::pair<Key, int> &e = slot(key);
    return e.first ? e.second : 0;
  }
};

/* The edges of the loops under decomposition along the rays (x along k,
 * y along j), by families: a family is an edge as it stood when placed,
 * and holds the segments whose edges now lie along it (the pieces a hit
 * inside it cut, the copy that carries a joined vertex's old edge on), so
 * that cutting or carrying on an edge places nothing and a long edge is
 * placed once. The edges at the start are placed in a tree of slabs (or,
 * lying along the rays, by their line); only a join's new edges are
 * placed afresh, by their line or in a grid. A segment may stay in a
 * family after its edge has moved away; whoever asks tests each segment's
 * edge as it is now. The loop of each segment is a label whose root names
 * the loop (a merge makes one label the other's parent, a split labels the
 * new part's segments afresh). */
struct RayIndex {
  bool usable = false;
  CtInt32 k = 1, j = 0;
  FaSegGrid grid; /* the ids of families placed by joins */
  std::vector<CtSegment> segment;
  AddressNumbers<CtSegment> id;
  std::vector<int> label, parent;
  std::vector<unsigned> seen;        /* a segment's last query */
  std::vector<unsigned> family_seen; /* a family's last query */
  std::vector<int> family_of;        /* the family along a segment's edge */
  std::vector<CtDouble> key_of;      /* where along it the segment's edge starts */
  /* A family: its edge's ends (x along k, y along j), the piece that
   * starts at its start (-1: none) and the others by where they start
   * along it, 0 to 1. */
  struct Family {
    CtDouble x0, y0, x1, y1;
    int first;
    std::multimap<CtDouble, int> pieces;
  };
  std::vector<Family> family;
  /* The edges joins add, along the rays, and the families of the edges
   * placed at the start that lie along them (within twice the pad across):
   * by their y, each with its extent along x. */
  struct Along {
    int segment, family;
    CtDouble x0, x1;
  };
  std::multimap<CtDouble, Along> along;
  /* The other families placed at the start, by their order across the
   * rays' lines; the grid holds those placed as joins change edges. */
  FaSlabTree slabs;
  CtDouble pad = 0;
  int placed_later = 0;
  std::vector<int> found;                 /* the pieces of a family not yet tried */
  std::vector<CtSegmentLoop> owner;       /* a root label's loop */
  AddressNumbers<CtSegmentLoop> label_of; /* a loop's label (stale once it is merged) */
  unsigned query = 0;

  int root(int l) {
    while (parent[l] != l) l = parent[l] = parent[parent[l]];
    return l;
  }
  int new_label(CtSegmentLoop loop) {
    const int l = static_cast<int>(parent.size());
    parent.push_back(l);
    owner.push_back(loop);
    label_of.set(loop, l);
    return l;
  }
  void join(int i, int f, CtDouble key) {
    Family &g = family[static_cast<size_t>(f)];
    if (key == 0 && g.first < 0)
      g.first = i;
    else
      g.pieces.emplace(key, i);
    family_of[static_cast<size_t>(i)] = f;
    key_of[static_cast<size_t>(i)] = key;
  }
  /* Makes s's edge as it is now a family of its own. */
  int new_family(CtSegment s) {
    const int f = static_cast<int>(family.size());
    family.push_back({at(s, k), at(s, j), at(s->next, k), at(s->next, j), -1, {}});
    family_seen.push_back(0);
    join(id[s], f, 0);
    return f;
  }
  /* Places s's edge as it is now, as a family of its own, in the grid. */
  void place(CtSegment s) {
    new_family(s);
    grid.add_segment(static_cast<int>(family.size()) - 1, at(s, k), at(s, j), at(s->next, k),
                     at(s->next, j));
    placed_later++;
  }
  int enter(CtSegment s, int l) {
    const auto [i, fresh] = id.try_emplace(s, static_cast<int>(segment.size()));
    if (fresh) {
      segment.push_back(s);
      label.push_back(l);
      seen.push_back(0);
      family_of.push_back(-1);
      key_of.push_back(0);
    } else {
      label[static_cast<size_t>(i)] = l;
    }
    return i;
  }
  /* A segment new to the index, in the loop labelled l. */
  void add(CtSegment s, int l) {
    enter(s, l);
    place(s);
  }
  /* A join's edge, from s along the ray: found by its line, in no
   * family. */
  void place_along(CtSegment s) {
    const int i = id[s];
    family_of[static_cast<size_t>(i)] = -1;
    const CtDouble x0 = std::fmin(at(s, k), at(s->next, k)),
                   x1 = std::fmax(at(s, k), at(s->next, k));
    along.emplace(at(s, j), Along{i, -1, x0, x1});
  }
  void add_along_ray(CtSegment s, int l) {
    enter(s, l);
    place_along(s);
  }
  /* A segment new to the index whose edge starts inside the edge of
   * family f (or of a join, f < 0) and runs along it. */
  void add_along(CtSegment s, int l, int f) {
    if (f < 0) {
      add_along_ray(s, l);
      return;
    }
    const int i = enter(s, l);
    const Family &g = family[static_cast<size_t>(f)];
    const CtDouble dx = g.x1 - g.x0, dy = g.y1 - g.y0, length = dx * dx + dy * dy;
    /* After the piece at the start, however near it this one starts. */
    const CtDouble key =
        length > 0 ? ((at(s, k) - g.x0) * dx + (at(s, j) - g.y0) * dy) / length : 0;
    join(i, f, std::fmax(key, DBL_MIN));
  }
  /* Segment s (new to the index) takes over the piece of segment was. */
  void take_over(CtSegment s, int l, CtSegment was) {
    const int i = enter(s, l), w = id[was];
    const int f = family_of[static_cast<size_t>(w)];
    if (f < 0) {
      place_along(s);
      return;
    }
    const CtDouble key = key_of[static_cast<size_t>(w)];
    Family &g = family[static_cast<size_t>(f)];
    if (g.first == w) {
      g.first = -1;
    } else {
      auto range = g.pieces.equal_range(key);
      for (auto it = range.first; it != range.second; ++it)
        if (it->second == w) {
          g.pieces.erase(it);
          break;
        }
    }
    join(i, f, key);
  }
  /* Calls fn(segment) for each piece of family f that may lie within
   * reach (pad) of the line y = s. */
  template <typename Fn>
  void each_piece_near(int f, CtDouble s, CtDouble reach, Fn fn) const {
    const Family &g = family[static_cast<size_t>(f)];
    const CtDouble dy = g.y1 - g.y0;
    auto it = g.pieces.begin();
    CtDouble stop = HUGE_VAL;
    bool first = true;
    if (std::fabs(dy) > 4 * reach) {
      CtDouble t0 = (s - reach - g.y0) / dy, t1 = (s + reach - g.y0) / dy;
      if (t0 > t1) std::swap(t0, t1);
      it = g.pieces.upper_bound(t0);
      first = it == g.pieces.begin();
      if (!first) --it;
      stop = t1;
    }
    if (first && g.first >= 0) fn(g.first);
    for (; it != g.pieces.end() && it->first <= stop; ++it) fn(it->second);
  }
  CtSegmentLoop loop_of(int i) { return owner[root(label[i])]; }
  int label_of_loop(CtSegmentLoop loop) { return root(label_of[loop]); }
  void relabel(CtSegmentLoop loop, int l) {
    CtSegment s = loop->first;
    do {
      label[id[s]] = l;
      s = s->next;
    } while (s && s != loop->first);
  }
};

RayIndex g_index;

/* Builds the index of the list's loops; unusable when a loop is open. */
void index_loops(CtSegmentLoop list, CtInt32 k, CtInt32 j) {
  RayIndex &ix = g_index;
  ix = RayIndex{};
  ix.k = k;
  ix.j = j;
  CtDouble lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
  size_t count = 0;
  for (CtSegmentLoop q = list; q; q = q->next) {
    if (!q->first) continue;
    if (!(q->flags & FA_LOOP_CLOSED)) return;
    CtSegment s = q->first;
    do {
      for (int a = 0; a < 2; a++) {
        const CtDouble x = at(s, a ? j : k);
        lo[a] = std::fmin(lo[a], x);
        hi[a] = std::fmax(hi[a], x);
      }
      count++;
      s = s->next;
    } while (s && s != q->first && count < (1u << 26));
    if (!s) return;
  }
  if (!count) return;
  const CtDouble most = std::fmax(std::fmax(std::fabs(lo[0]), std::fabs(hi[0])),
                                  std::fmax(std::fabs(lo[1]), std::fabs(hi[1])));
  if (!std::isfinite(most)) return;
  /* Twice the reach of eq at the loops' extent. */
  ix.pad = 4 * (2 * most + 1) * kEps;
  ix.grid.reset(lo[0], hi[0], lo[1], hi[1], count, ix.pad);
  /* Each join adds up to four segments and three families. */
  ix.segment.reserve(2 * count);
  ix.seen.reserve(2 * count);
  ix.label.reserve(2 * count);
  ix.family_of.reserve(2 * count);
  ix.key_of.reserve(2 * count);
  ix.family.reserve(2 * count);
  ix.family_seen.reserve(2 * count);
  ix.id.reserve(2 * count);
  std::vector<FaSlabTree::Segment> across;
  across.reserve(count);
  for (CtSegmentLoop q = list; q; q = q->next) {
    if (!q->first) continue;
    const int l = ix.new_label(q);
    CtSegment s = q->first;
    do {
      ix.enter(s, l);
      const int f = ix.new_family(s);
      const RayIndex::Family &g = ix.family[static_cast<size_t>(f)];
      /* A ray's band (the pad either side of its line) meets an edge
       * spanning twice the pad across the lines at one of its sides. */
      if (std::fabs(g.y1 - g.y0) >= 2 * ix.pad)
        across.push_back({g.x0, g.y0, g.x1, g.y1, f});
      else
        ix.along.emplace(0.5 * (g.y0 + g.y1),
                         RayIndex::Along{-1, f, std::fmin(g.x0, g.x1), std::fmax(g.x0, g.x1)});
      s = s->next;
    } while (s != q->first);
  }
  ix.slabs.build(across, 2 * ix.pad, ix.pad);
  ix.usable = true;
}

struct Offer {
  CtDouble x, t;
  CtSegmentLoop q;
  CtSegment d, e; /* e: a vertex hit */
};

/* The nearest of the offers the edges along the ray from p make, as the
 * scan of fa_ray_hit takes it: 1 with the offer, 0 for none, -1 where that
 * needs the scan's order (see the head). */
int indexed_offer(CtSegment p, CtSegmentLoop loop_of_p, CtInt32 dir, Offer *out) {
  RayIndex &ix = g_index;
  const CtInt32 k = ix.k, j = ix.j;
  const CtDouble o = at(p, k), s = at(p, j), pad = ix.pad;
  auto on_line = [&](CtSegment x) { return eq(at(x, j), s); };
  auto below = [&](CtSegment x) {
    for (int guard = 0; on_line(x) && guard < 1 << 20; guard++) x = x->next;
    return at(x, j) < s;
  };
  Offer best{};
  int offers = 0, at_o = 0;
  bool tied = false, scan = false;
  auto nearer = [&](CtDouble a, CtDouble b) { return dir ? a < b : a > b; };
  auto take = [&](const Offer &f) {
    if (eq(f.x, o)) at_o++;
    if (offers && eq(f.x, best.x)) tied = true;
    if (!offers || nearer(f.x, best.x)) best = f;
    offers++;
  };
  if (++ix.query == 0) {
    for (unsigned &q : ix.seen) q = 0;
    for (unsigned &q : ix.family_seen) q = 0;
    ix.query = 1;
  }
  ix.slabs.next_query();
  /* Where along the ray an edge may still offer the nearest hit or tie
   * it: from the origin to the nearest offer so far; nowhere once the scan
   * must answer. */
  auto lo = [&]() -> CtDouble {
    if (scan) return HUGE_VAL;
    return dir ? o - 2 * pad : offers ? best.x - 2 * pad : -HUGE_VAL;
  };
  auto hi = [&]() -> CtDouble {
    if (scan) return -HUGE_VAL;
    return dir ? (offers ? best.x + 2 * pad : HUGE_VAL) : o + 2 * pad;
  };
  /* Takes the offer of segment i's edge; false where the scan must
   * answer. */
  auto offer_of = [&](int i) {
    CtSegment d = ix.segment[static_cast<size_t>(i)], e = d->next;
    CtSegmentLoop q = ix.loop_of(i);
    if (!q->first || !(q->flags & FA_LOOP_CLOSED)) return true;
    if (q != loop_of_p && is_outer(q) && is_outer(loop_of_p)) return true;
    if (!on_line(e)) {
      const bool crosses = below(d) != below(e);
      const bool through = at(d, k) == o && at(e, k) == o;
      const bool far_side = dir ? at(d, j) > s : at(d, j) < s;
      if (crosses && !through && (beyond(at(d, k), o, dir) || beyond(at(e, k), o, dir))) {
        const CtDouble t = (s - at(d, j)) / (at(e, j) - at(d, j));
        if (std::fabs(t) < kEps) return false;
        const CtDouble x = at(d, k) + (at(e, k) - at(d, k)) * t;
        if (between(x, o, dir ? kFar : -kFar, dir) && far_side) take({x, t, q, d, nullptr});
      } else if (crosses && through && !on_line(d) && far_side) {
        return false;
      }
    } else if (!own_corner(p, d, e)) {
      const CtDouble x = at(e, k);
      if (eq(x, o) || between(x, o, dir ? kFar : -kFar, dir)) {
        if ((loop_of_p->flags & FA_LOOP_HOLE) && q != loop_of_p && !(q->flags & FA_LOOP_HOLE) &&
            (on_line(d) || on_line(e->next)))
          return false;
        take({x, 0, q, d, e});
      }
    }
    return true;
  };
  auto try_segment = [&](int i) {
    if (scan || ix.seen[static_cast<size_t>(i)] == ix.query) return;
    ix.seen[static_cast<size_t>(i)] = ix.query;
    if (!offer_of(i)) scan = true;
  };
  /* The pieces of family f that may meet the ray's line. */
  auto try_family = [&](int f) {
    if (scan || ix.family_seen[static_cast<size_t>(f)] == ix.query) return;
    ix.family_seen[static_cast<size_t>(f)] = ix.query;
    ix.found.clear();
    ix.each_piece_near(f, s, 2 * pad, [&](int i) { ix.found.push_back(i); });
    for (int i : ix.found) try_segment(i);
  };
  /* The edges across the line meet the band about it at one of its
   * sides. */
  ix.slabs.each_near(s - pad, dir, lo, hi, try_family);
  ix.slabs.each_near(s + pad, dir, lo, hi, try_family);
  for (auto it = ix.along.lower_bound(s - 3 * pad);
       !scan && it != ix.along.end() && it->first <= s + 3 * pad; ++it) {
    const RayIndex::Along &a = it->second;
    if (a.x1 < lo() || a.x0 > hi()) continue;
    if (a.family >= 0)
      try_family(a.family);
    else
      try_segment(a.segment);
  }
  /* The edges placed as joins changed them, cell by cell from the
   * origin. */
  const FaSegGrid &g = ix.grid;
  const int r0 = g.cell(1, s - g.pad), r1 = g.cell(1, s + g.pad);
  const int step = dir ? 1 : -1;
  for (int c = g.cell(0, dir ? o - g.pad : o + g.pad);
       ix.placed_later && !scan && c >= 0 && c < g.n[0]; c += step) {
    if (offers) {
      /* Cells wholly past the nearest offer (and what ties it) offer no
       * nearer one. */
      const CtDouble edge = g.lo[0] + (dir ? c : c + 1) * g.size[0];
      if (dir ? edge > best.x + 2 * g.pad : edge < best.x - 2 * g.pad) break;
    }
    for (int r = r0; r <= r1; r++) g.each_in(c, r, try_family);
  }
  if (scan || tied || at_o > 1) return -1;
  if (!offers) return 0;
  *out = best;
  return 1;
}

/* The hit of the ray from p found through the index; false where the
 * scan must answer. */
bool indexed_hit(CtSegment p, CtSegmentLoop loop_of_p, CtInt32 dir, FaMakeData make_data,
                 FaRayHit *out) {
  RayIndex &ix = g_index;
  Offer best{};
  const int found = indexed_offer(p, loop_of_p, dir, &best);
  if (found < 0) return false;
  if (!found) {
    *out = FaRayHit{};
    return true;
  }
  const CtDouble o = at(p, ix.k);
  if (best.e) {
    *out = {best.q, best.d, best.e, CV_TRUE, eq(best.x, o) ? CV_TRUE : CV_FALSE, 0};
    return true;
  }
  CtDouble uv[2];
  uv[ix.k] = best.x;
  uv[ix.j] = at(p, ix.j);
  CtSegment h = CvSegmentCreate(uv, nullptr, nullptr);
  if (!h) {
    fa_2d_note_failure();
    *out = FaRayHit{};
    return true;
  }
  h->data = make_data(best.d, best.d->next, best.t, 0);
  *out = {best.q, best.d, h, CV_FALSE, CV_FALSE, best.t};
  return true;
}

} // namespace

namespace {

CtSegment copy_of(CtSegment s) {
  CtSegment c = fa_segment_copy(s, nullptr);
  if (!c) fa_2d_note_failure();
  return c;
}

/* Unlinks loop from *list; answers whether it stood before `than`. */
bool unlink_loop(CtSegmentLoop *list, CtSegmentLoop loop, CtSegmentLoop than) {
  bool earlier = false, seen_than = false;
  for (CtSegmentLoop *at_ = list; *at_; at_ = &(*at_)->next) {
    if (*at_ == than) seen_than = true;
    if (*at_ == loop) {
      earlier = !seen_than;
      *at_ = loop->next;
      loop->next = nullptr;
      break;
    }
  }
  return earlier;
}

/* Whether the walk from loop's first reaches d before c. */
bool reaches_first(CtSegmentLoop loop, CtSegment d, CtSegment c) {
  CtSegment s = loop->first;
  do {
    if (s == d) return true;
    if (s == c) return false;
    s = s->next;
  } while (s && s != loop->first);
  return false;
}

} // namespace

CtSegmentLoop fa_loops_monotone(CtSegmentLoop list, CtInt32 k, CtInt32 j, FaMakeData make_data) {
  RayIndex &ix = g_index;
  if (make_data)
    index_loops(list, k, j);
  else
    ix = RayIndex{};
  for (CtSegmentLoop loop = list; loop; loop = loop->next) {
    if (!loop->first || !(loop->flags & FA_LOOP_CLOSED) || (loop->flags & FA_LOOP_POINT)) continue;
    CtSegment prev = last_of(loop), cur = loop->first;
    /* A step along k within the tolerance is level: a vertex in the middle
     * of a straight side across k, its points settled apart by a rounding,
     * is no extreme (its straight angle counts as reflex, and a ray from it
     * would cut across the loop's own inside). */
    auto step_in = [&](CtSegment p, CtSegment c) {
      return eq(at(c, k), at(p, k)) ? 1 : at(c, k) > at(p, k) ? 2 : 0;
    };
    int dp = step_in(prev, cur);
    for (long guard = 0; guard < 1L << 24; guard++) {
      CtSegment n = cur->next;
      int dn = 2 - step_in(cur, n);
      bool lower = ((dp == 0 && dn != 2) || (dp != 2 && dn == 0));
      bool upper = ((dp == 2 && dn != 0) || (dp != 0 && dn == 2));
      CtSegment resume = nullptr; /* the predecessor after a join */
      if ((lower || upper) && fa_turn_reflex(prev, cur, n)) {
        const CtInt32 dir = upper ? 1 : 0;
        FaRayHit h;
        if (!ix.usable || !indexed_hit(cur, loop, dir, make_data, &h))
          h = fa_ray_hit(cur, loop, list, k, j, dir, make_data);
        if (h.loop) {
          CtSegment c = cur, d = h.before, e;
          /* The labels of c's loop and of the hit's. */
          const int lc = ix.usable ? ix.label[ix.id[c]] : 0,
                    ld = ix.usable ? ix.label[ix.id[d]] : 0;
          if (h.at_origin && h.vertex) {
            CtSegment t = c->next;
            c->next = h.hit->next;
            h.hit->next = t;
            e = d;
            if (ix.usable) {
              ix.place(c);
              ix.place(h.hit);
            }
          } else if (h.at_origin) {
            CtSegment c2 = copy_of(c);
            if (!c2) {
              ix.usable = false;
              break;
            }
            c->next = d->next;
            d->next = c2;
            e = d;
            if (ix.usable) {
              ix.add(c2, lc);
              ix.place(c);
              ix.place(d);
            }
          } else {
            CtSegment c2 = copy_of(c), h2 = c2 ? copy_of(h.hit) : nullptr;
            if (!h2) {
              CvSegmentDestroy(c2, nullptr);
              if (!h.vertex) CvSegmentDestroy(h.hit, nullptr);
              ix.usable = false;
              break;
            }
            c->next = h.hit;
            if (!h.vertex) h.hit->next = d->next;
            d->next = h2;
            h2->next = c2;
            e = h2;
            if (ix.usable) {
              /* The pieces of d's edge and c's old edge, now c2's, lie
               * along the families placed for them; the join's two edges
               * are new. */
              if (!h.vertex) ix.add_along(h.hit, ld, ix.family_of[static_cast<size_t>(ix.id[d])]);
              ix.add_along_ray(h2, ld);
              ix.take_over(c2, lc, c);
              ix.place_along(c);
            }
          }
          if (h.loop == loop) {
            const bool hole = loop->flags & FA_LOOP_HOLE;
            if (reaches_first(loop, d, c)) {
              CtSegmentLoop part = CvSegmentLoopCreate(loop->flags, c, nullptr, list);
              if (!part) {
                fa_2d_note_failure();
                ix.usable = false;
                break;
              }
              list = part;
              if (ix.usable) ix.relabel(part, ix.new_label(part));
              if (hole)
                (fa_point_inside_loop(d->u, d->v, part) ? loop : part)->flags =
                    FA_LOOP_OUTER_CLOSED;
              resume = e->next;
            } else {
              CtSegment start = h.at_origin ? d : e->next;
              CtSegmentLoop part = CvSegmentLoopCreate(loop->flags, start, nullptr, loop->next);
              if (!part) {
                fa_2d_note_failure();
                ix.usable = false;
                break;
              }
              loop->next = part;
              if (ix.usable) ix.relabel(part, ix.new_label(part));
              if (hole)
                (fa_point_inside_loop(d->u, d->v, loop) ? part : loop)->flags =
                    FA_LOOP_OUTER_CLOSED;
              resume = c;
            }
          } else {
            if (ix.usable) {
              ix.parent[ix.label_of_loop(h.loop)] = ix.label_of_loop(loop);
            }
            bool earlier = unlink_loop(&list, h.loop, loop);
            loop->flags = fa_loop_flags_merge(loop->flags, h.loop->flags);
            h.loop->first = h.loop->last = nullptr;
            CvSegmentLoopDestroy(h.loop, nullptr);
            resume = earlier ? e->next : c;
          }
        }
      }
      if (resume) {
        prev = resume;
        cur = resume->next;
        dp = step_in(prev, cur);
      } else {
        prev = cur;
        cur = n;
        dp = dn == 0 ? 2 : dn == 1 ? 1 : 0;
      }
      if (cur == loop->first) break;
    }
  }
  ix = RayIndex{};
  fa_loops_fix_last(list);
  return list;
}
