/* rt_walk.cpp - the nearest polygon along a ray: the segment clipped to
 * the octree's box, the walk through the octree's cells in the order the
 * ray meets them, and the ray-polygon test.
 *
 * The walk works in a mirrored space in which every direction component
 * is non-negative, normalised so that the largest component is 1, in
 * fixed point with 15 fractional bits. A cell is entered with e, the
 * distance from the entry point to the cell's far side on each axis, over
 * a common denominator a; the decision values g compare e_i / s_i between
 * pairs of axes (which side the ray leaves by first), so stepping from
 * child to child needs only additions and sign tests. Cells are visited
 * front to back, and the walk stops at the first cell beyond the nearest
 * hit. Values that the doubling of e and g can push past 32 bits are kept
 * in 64-bit integers. */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/ss_data.h"
#include "core/ss_diagn.h"
#include "rt_internal.h"
#include "rt_msgs.h"
#include "rt_parity.h"

#define RT_HIT_EPS 1e-5
#define RT_PARALLEL_EPS 1e-6
/* The steps of the ray-polygon test are inlined into each list loop, so
 * that the ray and the nearest hit stay in registers. */
#define RT_INLINE inline __attribute__((always_inline))

static RT_INLINE CtInt32 rt_in_polygon(const CtFloat *verts, const CtFloat point[3],
                                       const RtPolygon *p) {
  /* Crossings of the line v = point.v, compared along u. A point beside
   * the vertices' bounds crosses no edge (along v: no vertex, or every
   * vertex, lies below it) or has every crossing on one side (along u):
   * the parity answers outside, as it would for those values. */
  const CtFloat pv = point[p->v], pu = point[p->u];
  const CtFloat *b = p->bounds;
  if (pv <= b[2 * p->v] || pv > b[2 * p->v + 1] || pu + 1e-6f < b[2 * p->u] ||
      pu - 1e-6f > b[2 * p->u + 1])
    return 0;
  if (p->count == 3) return rt_crossing_parity(p->vu, 2, 3, 0, 1, pv, pu, 1e-6f);
  return rt_crossing_parity(verts + (size_t)p->first * 3, 3, p->count, p->v, p->u, pv, pu, 1e-6f);
}

/* The segment-end cell value of a point on one axis. */
static CtInt64 rt_end_value(const RtState *s, int k, CtDouble p) {
  CtDouble u = (s->mirror & (1u << k)) ? (s->box[2 * k + 1] - p) / s->box_size[k]
                                       : (p - s->box[2 * k]) / s->box_size[k];
  u = u < 0 ? 0 : u > 1 ? 1 : u;
  return (CtInt64)s->cells - (CtInt64)((CtDouble)s->cells * u);
}

/* The nearest hit of a list test so far. */
typedef struct RtNearest {
  CtFloat far;
  CtDouble far_high, far_low, hit_nd;
  CtInt64 hit;
  CtFloat q[3];
} RtNearest;

static RT_INLINE void rt_nearest_start(RtNearest &n, CtFloat far, CtDouble hit_nd) {
  n.far = far, n.far_high = far + RT_HIT_EPS, n.far_low = far - RT_HIT_EPS, n.hit_nd = hit_nd;
  n.hit = -1;
  n.q[0] = n.q[1] = n.q[2] = 0;
}

/* The values of N.D at which a ray can meet a polygon, by the ray's
 * back-face test and shadow test (rt_shadow_ray: only polygons that block
 * it) and by the polygon's kind. A parallel ray (|N.D| <= 1e-6) meets
 * nothing; with the back-face test, a one-sided polygon is met from the
 * front only; a shadow ray meets a one-sided polygon from behind only,
 * and never one that casts no shadow. */
static constexpr RtMeet rt_never = {-HUGE_VAL, HUGE_VAL};
static constexpr RtMeet rt_both_sides = {-RT_PARALLEL_EPS, RT_PARALLEL_EPS};
static constexpr RtMeet rt_front = {-RT_PARALLEL_EPS, HUGE_VAL};
static constexpr RtMeet rt_back = {-HUGE_VAL, RT_PARALLEL_EPS};
/* By back-face test, shadow ray, and polygon kind. */
static const RtMeet rt_meet_limits[2][2][4] = {
    {{rt_both_sides, rt_both_sides, rt_both_sides, rt_both_sides},
     {rt_back, rt_both_sides, rt_never, rt_never}},
    {{rt_front, rt_both_sides, rt_front, rt_both_sides},
     {rt_never, rt_both_sides, rt_never, rt_never}}};

static RT_INLINE bool rt_polygon_met(const RtMeet &limits, CtDouble dn) {
  return dn < limits.below || dn > limits.above;
}

/* The plane met at distance t: within the segment, the tie rule (within
 * 1e-5 of the nearest hit only a polygon at least as head-on wins), and
 * the hit point projected onto the plane in q. */
static RT_INLINE bool rt_plane_point(const CtFloat plane[4], const CtFloat of[3],
                                     const CtFloat df[3], CtDouble near_limit, CtDouble dn,
                                     CtFloat t, const RtNearest &n, CtFloat q[3]) {
  if (t > n.far_high || t < near_limit) return false;
  if (t > n.far_low && !(dn <= n.hit_nd)) return false;
  const CtFloat *pl = plane;
  for (int k = 0; k < 3; k++) q[k] = of[k] + t * df[k];
  const CtFloat off = pl[0] * q[0] + pl[1] * q[1] + pl[2] * q[2] + pl[3];
  for (int k = 0; k < 3; k++) q[k] -= off * pl[k];
  return true;
}

static RT_INLINE void rt_nearest_take(RtNearest &n, CtFloat t, CtDouble dn, const CtFloat q[3]) {
  n.far = t, n.far_high = t + RT_HIT_EPS, n.far_low = t - RT_HIT_EPS;
  n.hit_nd = dn;
  for (int k = 0; k < 3; k++) n.q[k] = q[k];
}

/* The polygon met at distance t: the plane's point, and whether it lies
 * in the polygon. True when the polygon becomes the nearest hit. */
static RT_INLINE bool rt_polygon_hit(const RtPolygon *p, const CtFloat *verts, const CtFloat of[3],
                                     const CtFloat df[3], CtDouble near_limit, CtDouble dn,
                                     CtFloat t, RtNearest &n) {
  CtFloat q[3];
  if (!rt_plane_point(p->plane, of, df, near_limit, dn, t, n, q)) return false;
  if (!rt_in_polygon(verts, q, p)) return false;
  rt_nearest_take(n, t, dn, q);
  return true;
}

/* Which triangle of a pair holds the point q of their plane: 0 the first,
 * 1 the second, -1 when q lies near an edge of either (the crossing counts
 * decide). Away from every edge, each count answers what the geometry
 * says, so the side of the diagonal gives both answers at once. */
static RT_INLINE int rt_pair_holder(const RtLargePair &pair, const RtPolygon *p,
                                    const CtFloat q[3]) {
  const CtFloat pu = q[p->u], pv = q[p->v];
  if (!(pu > pair.inner[0] && pu < pair.inner[1] && pv > pair.inner[2] && pv < pair.inner[3]))
    return -1;
  const CtDouble side = pair.side[0] * pu + pair.side[1] * pv + pair.side[2];
  if (side > pair.beside) return pair.first_plus ? 0 : 1;
  if (side < -pair.beside) return pair.first_plus ? 1 : 0;
  return -1;
}

static RT_INLINE CtDouble rt_plane_dn(const CtDouble *nd, const CtDouble d[3]) {
  return nd[0] * d[0] + nd[1] * d[1] + nd[2] * d[2];
}

static RT_INLINE CtFloat rt_plane_t(const CtDouble *nd, const CtDouble o[3], CtDouble dn) {
  return (CtFloat)(-(nd[0] * o[0] + nd[1] * o[1] + nd[2] * o[2] + nd[3]) / dn);
}

/* The nearest hit becomes the ray's. */
static void rt_take_nearest(RtState *s, const RtNearest &n) {
  s->far_distance = n.far;
  s->hit_point = CtPoint{n.q[0], n.q[1], n.q[2]};
  s->hit_index = n.hit;
  s->hit_nd = n.hit_nd;
}

/* The ray against the polygons of a list, each polygon once per ray: the
 * nearest hit nearer than the current one becomes the hit (ties: the more
 * head-on polygon wins). The ray's values are read where
 * CvRayTraceVisibility set them, in fields of types that the tested marks
 * cannot alias, and the nearest hit is kept in locals until the end. */
static void rt_test_cell_list(RtState *s, const RtPolyList *list) {
  const CtNat32 *array = list->array;
  const CtNat32 count = list->count;
  CtNat32 *tested = s->tested;
  const CtNat32 ray = s->ray_number;
  const RtPolygon *polys = s->polys;
  const CtFloat *verts = s->verts;
  const CtPoly ignore = s->ignore;
  const CtDouble *o = s->origin, *d = s->direction;
  const CtFloat *of = s->origin_f, *df = s->direction_f;
  const bool blockers = s->blockers_only;
  const RtMeet *limits = s->meet;
  const CtDouble near_limit = s->near_limit;
  RtNearest n;
  rt_nearest_start(n, s->far_distance, s->hit_nd);
  CtNat32 tests = 0;
  for (CtNat32 i = 0; i < count; i++) {
    const CtNat32 index = array[i];
    if (tested[index] == ray) continue;
    tested[index] = ray;
    const RtPolygon *p = &polys[index];
    if (p->poly == ignore) continue;
    tests++;
    const CtDouble dn = rt_plane_dn(p->plane_d, d);
    if (!rt_polygon_met(limits[p->kind], dn)) continue;
    if (!rt_polygon_hit(p, verts, of, df, near_limit, dn, rt_plane_t(p->plane_d, o, dn), n))
      continue;
    n.hit = index;
    if (blockers) break; /* any blocker ends a shadow ray */
  }
  s->tests += tests;
  if (n.hit < 0) return;
  rt_take_nearest(s, n);
  /* A shadow ray needs no nearer blocker: its segment ends here, in
   * front of every cell the walk could still enter. */
  if (blockers)
    for (CtInt64 &end : s->end) end = (CtInt64)UINT32_MAX;
  else if (s->root)
    for (int k = 0; k < 3; k++) s->end[k] = rt_end_value(s, k, (&s->hit_point.x)[k]);
}

/* The ray against the large polygons, before the walk sets the segment's
 * end: no tested marks (a large polygon is in no cell), and polygons in
 * one plane (a floor of two triangles) share the distance to it. */
static void rt_test_large(RtState *s) {
  const CtNat32 *array = s->large.array, *plane = s->large_plane;
  const RtLargePair *pairs = s->large_pair;
  const CtNat32 count = s->large.count;
  const RtPolygon *polys = s->polys;
  const CtFloat *verts = s->verts;
  const CtPoly ignore = s->ignore;
  const CtDouble *o = s->origin, *d = s->direction;
  const CtFloat *of = s->origin_f, *df = s->direction_f;
  const bool blockers = s->blockers_only;
  const RtMeet *limits = s->meet;
  const CtDouble near_limit = s->near_limit;
  RtNearest n;
  rt_nearest_start(n, s->far_distance, s->hit_nd);
  CtNat32 tests = 0, met = ~0u;
  CtDouble dn = 0;
  CtFloat t = 0;
  bool timed = false;
  for (CtNat32 i = 0; i < count; i++) {
    const RtPolygon *p = &polys[array[i]];
    if (p->poly == ignore) continue;
    tests++;
    if (plane[i] != met) {
      met = plane[i];
      dn = rt_plane_dn(p->plane_d, d);
      timed = false;
    }
    if (!rt_polygon_met(limits[p->kind], dn)) continue;
    if (!timed) t = rt_plane_t(p->plane_d, o, dn), timed = true;
    if (pairs && pairs[i].paired && polys[array[i + 1]].poly != ignore) {
      /* The pair's triangles share the plane, the kind and so the point:
       * the one holding it is the hit, as if each had been tested. */
      CtFloat q[3];
      if (!rt_plane_point(p->plane, of, df, near_limit, dn, t, n, q)) {
        tests++, i++;
        continue;
      }
      const int holder = rt_pair_holder(pairs[i], p, q);
      if (holder >= 0) {
        rt_nearest_take(n, t, dn, q);
        n.hit = array[i + (CtNat32)holder];
        if (blockers && holder == 0) break; /* the second is never tested */
        tests++, i++;
        if (blockers) break;
        continue;
      }
    }
    if (!rt_polygon_hit(p, verts, of, df, near_limit, dn, t, n)) continue;
    n.hit = array[i];
    if (blockers) break;
  }
  s->tests += tests;
  if (n.hit >= 0) rt_take_nearest(s, n);
}

/* ---- clipping ---------------------------------------------------------------- */

/* Clips the segment from near to far to the clip box, which holds what
 * the octree holds, inside the octree's cube; false when it misses.
 * The clipping works on the ray's parameter, slab by slab, so that a far
 * distance of 1e20 loses no precision at the box. A point on a bound is
 * inside. */
static bool rt_clip_ray_to_octree(const RtState *s, CtDouble near, CtDouble far, CtDouble a[3],
                                  CtDouble b[3]) {
  if (far < near) return false;
  CtDouble t0 = std::fabs(near) <= 1e-6 ? 0.0 : near, t1 = far;
  for (int k = 0; k < 3; k++) {
    const CtDouble o = s->origin[k], d = s->direction[k];
    const CtDouble lo = s->clip[2 * k], hi = s->clip[2 * k + 1];
    if (d == 0) {
      if (o < lo || o > hi) return false;
      continue;
    }
    CtDouble ta = (lo - o) / d, tb = (hi - o) / d;
    if (ta > tb) std::swap(ta, tb);
    if (ta > t0) t0 = ta;
    if (tb < t1) t1 = tb;
    if (t0 > t1) return false;
  }
  for (int k = 0; k < 3; k++) {
    const CtDouble lo = s->clip[2 * k], hi = s->clip[2 * k + 1];
    a[k] = std::clamp(s->origin[k] + t0 * s->direction[k], lo, hi);
    b[k] = std::clamp(s->origin[k] + t1 * s->direction[k], lo, hi);
  }
  return true;
}

/* ---- the walk ---------------------------------------------------------------- */

typedef struct RtWalk {
  CtInt64 e[3];
  CtInt64 a;
  CtInt64 g[3];
} RtWalk;

/* The step from a child to the next one the ray meets, chosen by the
 * signs of the decision values: the child bits it toggles, and the next
 * child's distances and decision values in n. */
static RT_INLINE CtNat32 rt_walk_step(const RtWalk &w, CtInt64 sx, CtInt64 sy, CtInt64 sz,
                                      RtWalk &n) {
  const CtInt64 g0 = w.g[0], g1 = w.g[1], g2 = w.g[2];
  n = w;
  if (g0 < 0 || (g0 == 0 && g1 != 0) || (g0 > 0 && g2 > 0)) {
    /* The single-axis and two-axis steps of the first branches. */
    if ((g0 < 0 && g1 < 0) || (g0 == 0 && g1 < 0) || (g0 > 0 && g2 > 0)) {
      n.e[0] = sx, n.e[1] = g2, n.e[2] = -g1, n.a = sx;
      n.g[1] = g1 + sz, n.g[2] = g2 - sy;
      return 1;
    }
    if (g0 < 0 && g1 == 0) {
      n.e[0] = sx, n.e[1] = g2, n.e[2] = sx, n.a = sx;
      n.g[1] = sz - sx, n.g[2] = g2 - sy, n.g[0] = g0 + sy;
      return 5;
    }
    if (g0 < 0) { /* g1 > 0 */
      n.e[0] = g1, n.e[1] = -g0, n.e[2] = sz, n.a = sz;
      n.g[0] = g0 + sy, n.g[1] = g1 - sx;
      return 4;
    }
    /* g0 == 0, g1 > 0 */
    n.e[0] = g1, n.e[1] = sz, n.e[2] = sz, n.a = sz;
    n.g[0] = sy - sz, n.g[1] = g1 - sx, n.g[2] = g2 + sx;
    return 6;
  }
  if (g0 == 0) { /* g1 == 0 */
    n.e[0] = sx, n.e[1] = sy, n.e[2] = sz, n.a = sx;
    n.g[0] = sy - sz, n.g[1] = sz - sx, n.g[2] = sx - sy;
    return 7;
  }
  if (g2 < 0) { /* g0 > 0 */
    n.e[0] = -g2, n.e[1] = sy, n.e[2] = g0, n.a = sy;
    n.g[2] = g2 + sx, n.g[0] = g0 - sz;
    return 2;
  }
  /* g0 > 0, g2 == 0 */
  n.e[0] = sy, n.e[1] = sy, n.e[2] = g0, n.a = sy;
  n.g[2] = sx - sy, n.g[0] = g0 - sz, n.g[1] = g1 + sz;
  return 3;
}

/* Whether the step leaves the node, or leads to a child that begins
 * beyond the segment's end. The end only moves nearer as hits are found,
 * so a step that stops before a child is walked stops after it too. */
static RT_INLINE bool rt_walk_stops(const RtState *s, CtNat32 child, CtNat32 bits,
                                    const CtNat32 c[3], CtNat32 h) {
  if (child & bits) return true;
  for (int k = 0; k < 3; k++)
    if ((bits & (1u << k)) && (CtNat32)(c[k] - h) < (CtNat32)s->end[k]) return true;
  return false;
}

/* Walks the cell in the slot. A child that is the last one its node can
 * visit is walked in place of the node, by the same loop, so that the
 * descent from the root to the cells a short segment crosses costs no
 * call per level. */
static CtInt32 rt_ray_walk_octree(RtState *s, const RtCell *first_cell, void **slot,
                                  const RtWalk &in) {
  const CtInt64 sx = s->step[0], sy = s->step[1], sz = s->step[2];
  RtCell cell = *first_cell;
  RtWalk w = in;
  for (;;) {
    if (*slot == &s->empty) return 0;
    if (!rt_is_node(*slot)) {
      const RtCell here = cell; /* only copies leave the loop's registers */
      if (rt_split_cell(slot, &here)) return 1;
      if (!rt_is_node(*slot)) {
        if (*slot != &s->empty) rt_test_cell_list(s, (const RtPolyList *)*slot);
        return 0;
      }
    }
    RtNode *node = (RtNode *)*slot;
    const CtNat32 h = cell.size / 2;
    /* The child level: distances and decision values doubled. */
    for (int k = 0; k < 3; k++) w.e[k] *= 2, w.g[k] *= 2;
    CtNat32 child = 0;
    CtNat32 c[3] = {cell.x, cell.y, cell.z};
    if (w.e[0] - w.a <= 0)
      child |= 1, c[0] -= h;
    else
      w.e[0] -= w.a, w.g[1] -= sz, w.g[2] += sy;
    if (w.e[1] - w.a <= 0)
      child |= 2, c[1] -= h;
    else
      w.e[1] -= w.a, w.g[2] -= sx, w.g[0] += sz;
    if (w.e[2] - w.a <= 0)
      child |= 4, c[2] -= h;
    else
      w.e[2] -= w.a, w.g[0] -= sy, w.g[1] += sx;
    bool descend = false;
    for (;;) {
      const RtCell cc = {c[0], c[1], c[2], h};
      const CtNat32 index = child ^ s->mirror;
      if ((node->unfiltered >> index) & 1u) {
        const RtCell arg = cc;
        if (rt_filter_finest(node, index, &arg)) return 1;
      }
      RtWalk n;
      const CtNat32 bits = rt_walk_step(w, sx, sy, sz, n);
      void *child_slot = node->child[index];
      if (child_slot != &s->empty) {
        /* A list that stays a list (finest, or few enough) is tested here;
         * anything else is walked, and split if it must be. */
        const RtPolyList *list = (const RtPolyList *)child_slot;
        if (!rt_is_node(child_slot) && (h == 1 || list->count <= s->occupancy)) {
          rt_test_cell_list(s, list);
        } else if (rt_walk_stops(s, child, bits, c, h)) {
          cell = cc, slot = &node->child[index], descend = true;
          break;
        } else {
          const RtCell arg_cell = cc;
          const RtWalk arg = w;
          if (rt_ray_walk_octree(s, &arg_cell, &node->child[index], arg)) return 1;
        }
      }
      if (rt_walk_stops(s, child, bits, c, h)) return 0;
      for (int k = 0; k < 3; k++)
        if (bits & (1u << k)) c[k] -= h;
      child ^= bits;
      w = n;
    }
    if (!descend) return 0;
  }
}

/* ---- visibility -------------------------------------------------------------- */

static void rt_walk_setup(RtState *s, const CtDouble a[3], const CtDouble b[3], RtWalk *w) {
  CtDouble ua[3], ub[3], d[3];
  s->mirror = 0;
  for (int k = 0; k < 3; k++) {
    CtDouble m = s->box[2 * k], mx = s->box[2 * k + 1], size = s->box_size[k];
    if (!std::signbit((CtFloat)s->direction[k])) {
      ua[k] = (a[k] - m) / size, ub[k] = (b[k] - m) / size, d[k] = s->direction[k] / size;
    } else {
      s->mirror |= 1u << k;
      ua[k] = (mx - a[k]) / size, ub[k] = (mx - b[k]) / size, d[k] = -s->direction[k] / size;
    }
    ua[k] = ua[k] < 0 ? 0 : ua[k] > 1 ? 1 : ua[k];
    ub[k] = ub[k] < 0 ? 0 : ub[k] > 1 ? 1 : ub[k];
  }
  CtDouble big = d[0] > d[1] ? d[0] : d[1];
  if (d[2] > big) big = d[2];
  const CtInt64 n = s->cells;
  for (int k = 0; k < 3; k++) {
    CtDouble dk = big > 0 ? d[k] / big : 0;
    w->e[k] = 32768 - (CtInt64)(ua[k] * 32768.0);
    s->step[k] = (CtInt64)(dk * 32767.0 + 0.5);
    s->end[k] = n - (CtInt64)((CtDouble)n * ub[k]);
  }
  const CtInt64 *st = s->step, *e = w->e;
  w->g[0] = st[1] * e[2] - st[2] * e[1];
  w->g[1] = st[2] * e[0] - st[0] * e[2];
  w->g[2] = st[0] * e[1] - st[1] * e[0];
  for (CtInt64 &v : s->step) v <<= 15;
  w->a = 32768;
}

static CtInt32 rt_walk_root(RtState *s, const RtWalk *w) {
  RtCell root = {s->cells, s->cells, s->cells, s->cells};
  return rt_ray_walk_octree(s, &root, &s->root, *w);
}

static void rt_post_rebuild(void) {
  ss_diag_begin(CV_SEVERITY_DEBUG, RT_MSG_REBUILD, CV_MODULE_RAY);
  ss_diag_arg_nat(rt_state->budget);
  ss_diag_post();
}

CtPoly CvRayTraceVisibility(const CtPoint *origin, const CtVector *direction, CtDouble near,
                            CtDouble far, CtPoly ignore) {
  RtState *s = rt_state;
  if (!origin || !direction) return nullptr;
  /* A ray that is no line would walk the octree from cells of no number. */
  if (ss_finite("CvRayTraceVisibility", {origin->x, origin->y, origin->z, direction->x,
                                         direction->y, direction->z, near, far}))
    return nullptr;
  if (!s || !s->enable) return nullptr;
  return rt_visibility(s, origin, direction, near, far, ignore);
}

CtPoly rt_visibility(RtState *s, const CtPoint *origin, const CtVector *direction, CtDouble near,
                     CtDouble far, CtPoly ignore) {
  if (!s->root && (CvRayTraceInitialise() != 0 || !s->root)) return nullptr;
  s->rays++;
  s->hit_index = -1;
  s->origin[0] = origin->x, s->origin[1] = origin->y, s->origin[2] = origin->z;
  s->direction[0] = direction->x, s->direction[1] = direction->y, s->direction[2] = direction->z;
  s->origin_f[0] = origin->x, s->origin_f[1] = origin->y, s->origin_f[2] = origin->z;
  s->direction_f[0] = direction->x, s->direction_f[1] = direction->y,
  s->direction_f[2] = direction->z;
  s->meet = rt_meet_limits[s->backface_test != 0][s->blockers_only != 0];
  s->ignore = ignore;
  s->tests = 0;
  if (++s->ray_number == 0) {
    /* The numbers wrapped: no polygon may look tested by this ray. */
    std::memset(s->tested, 0, (size_t)s->poly_count * sizeof(CtNat32));
    s->ray_number = 1;
  }
  s->near_distance = (CtFloat)near;
  s->near_limit = s->near_distance + RT_HIT_EPS;
  s->far_distance = (CtFloat)far;
  s->hit_nd = 2.0;
  s->mirror = 0;
  /* The large polygons first: a hit among them shortens the segment that
   * the walk follows. */
  if (s->large.count) {
    rt_test_large(s);
    if (s->hit_index >= 0) far = s->far_distance + 2 * RT_HIT_EPS;
  }
  CtDouble a[3], b[3];
  if (rt_clip_ray_to_octree(s, near, far, a, b)) {
    RtWalk w;
    rt_walk_setup(s, a, b, &w);
    if (rt_walk_root(s, &w)) {
      rt_post_rebuild();
      rt_release_all();
      CtStatus status = rt_build_octree();
      /* The failed build has released the data; the frame's next rays
       * answer nothing rather than collect the scene again each. */
      if (status || !s->root) {
        s->setup_failed = status ? status : CV_STATUS_WARNING_MEMORY;
        return nullptr;
      }
      /* The new table numbers its polygons as the old one did. */
      s->ray_number = 1;
      if (rt_walk_root(s, &w)) return nullptr;
    }
  }
  if (s->hit_index < 0 && s->backdrop.count) rt_test_cell_list(s, &s->backdrop);
  return s->hit_index < 0 ? nullptr : s->polys[s->hit_index].poly;
}

CtStatus rt_get_hit_point(CtPoint *out) {
  if (out && rt_state) *out = rt_state->hit_point;
  return 0;
}

CtPoly rt_get_hit_polygon(void) {
  RtState *s = rt_state;
  return s && s->hit_index >= 0 && s->polys ? s->polys[s->hit_index].poly : nullptr;
}
