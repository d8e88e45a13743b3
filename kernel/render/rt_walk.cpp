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
#include <cstring>

#include "core/ss_diagn.h"
#include "rt_internal.h"
#include "rt_msgs.h"
#include "rt_parity.h"

#define RT_HIT_EPS 1e-5
#define RT_PARALLEL_EPS 1e-6

static inline CtInt32 rt_in_polygon(const CtFloat *verts, const CtFloat point[3],
                                    const RtPolygon *p) {
  /* Crossings of the line v = point.v, compared along u. */
  if (p->count == 3) return rt_crossing_parity(p->vu, 2, 3, 0, 1, point[p->v], point[p->u], 1e-6f);
  return rt_crossing_parity(verts + (size_t)p->first * 3, 3, p->count, p->v, p->u, point[p->v],
                            point[p->u], 1e-6f);
}

/* The segment-end cell value of a point on one axis. */
static CtInt64 rt_end_value(const RtState *s, int k, CtDouble p) {
  CtDouble u = (s->mirror & (1u << k)) ? (s->box[2 * k + 1] - p) / s->box_size[k]
                                       : (p - s->box[2 * k]) / s->box_size[k];
  u = u < 0 ? 0 : u > 1 ? 1 : u;
  return (CtInt64)s->cells - (CtInt64)((CtDouble)s->cells * u);
}

/* The ray against the polygons of a list, each polygon once per ray: the
 * nearest hit nearer than the current one becomes the hit (ties: the more
 * head-on polygon wins). The ray is read into locals first: the tested
 * marks are written through a pointer that may alias the state, which
 * would make every field a reload on every polygon. */
static void rt_test_cell_list(RtState *s, const RtPolyList *list) {
  const CtNat32 *array = list->array;
  const CtNat32 count = list->count;
  CtNat32 *tested = s->tested;
  const CtNat32 ray = s->ray_number;
  const RtPolygon *polys = s->polys;
  const CtFloat *verts = s->verts;
  const CtPoly ignore = s->ignore;
  const CtDouble o[3] = {s->origin[0], s->origin[1], s->origin[2]};
  const CtDouble d[3] = {s->direction[0], s->direction[1], s->direction[2]};
  const CtFloat of[3] = {(CtFloat)o[0], (CtFloat)o[1], (CtFloat)o[2]};
  const CtFloat df[3] = {(CtFloat)d[0], (CtFloat)d[1], (CtFloat)d[2]};
  const bool backface = s->backface_test, blockers = s->blockers_only;
  const CtDouble near_limit = s->near_distance + RT_HIT_EPS;
  CtFloat far = s->far_distance;
  CtDouble far_high = far + RT_HIT_EPS, far_low = far - RT_HIT_EPS, hit_nd = s->hit_nd;
  CtNat32 tests = 0;
  CtInt64 hit = -1;
  CtFloat hit_q[3] = {0, 0, 0};
  for (CtNat32 i = 0; i < count; i++) {
    const CtNat32 index = array[i];
    if (tested[index] == ray) continue;
    tested[index] = ray;
    const RtPolygon *p = &polys[index];
    if (p->poly == ignore) continue;
    tests++;
    const CtDouble *nd = p->plane_d;
    const CtPrimFlag flags = p->flags;
    const CtDouble dn = nd[0] * d[0] + nd[1] * d[1] + nd[2] * d[2];
    if (backface && dn > 0 && !(flags & CV_PRIM_FLAG_SIDED)) continue;
    /* A shadow ray passes what cannot block it (rt_shadow_ray). */
    if (blockers &&
        ((flags & CV_PRIM_FLAG_NO_SHADOW_CAST) || (dn < 0 && !(flags & CV_PRIM_FLAG_SIDED))))
      continue;
    if (dn >= -RT_PARALLEL_EPS && dn <= RT_PARALLEL_EPS) continue;
    const CtFloat t = (CtFloat)(-(nd[0] * o[0] + nd[1] * o[1] + nd[2] * o[2] + nd[3]) / dn);
    if (t > far_high || t < near_limit) continue;
    if (t > far_low && !(dn <= hit_nd)) continue;
    const CtFloat *n = p->plane;
    CtFloat q[3];
    for (int k = 0; k < 3; k++) q[k] = of[k] + t * df[k];
    const CtFloat off = n[0] * q[0] + n[1] * q[1] + n[2] * q[2] + n[3];
    for (int k = 0; k < 3; k++) q[k] -= off * n[k];
    if (!rt_in_polygon(verts, q, p)) continue;
    far = t, far_high = far + RT_HIT_EPS, far_low = far - RT_HIT_EPS;
    hit_nd = dn;
    hit = index;
    for (int k = 0; k < 3; k++) hit_q[k] = q[k];
    if (blockers) break; /* any blocker ends a shadow ray */
  }
  s->tests += tests;
  if (hit < 0) return;
  s->far_distance = far;
  s->hit_point = CtPoint{hit_q[0], hit_q[1], hit_q[2]};
  s->hit_index = hit;
  s->hit_nd = hit_nd;
  if (s->root)
    for (int k = 0; k < 3; k++) s->end[k] = rt_end_value(s, k, (&s->hit_point.x)[k]);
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

static CtInt32 rt_ray_walk_octree(RtState *s, const RtCell *cell, void **slot, const RtWalk &in) {
  if (*slot == &s->empty) return 0;
  if (!rt_is_node(*slot)) {
    if (rt_split_cell(slot, cell)) return 1;
    if (!rt_is_node(*slot)) {
      if (*slot != &s->empty) rt_test_cell_list(s, (const RtPolyList *)*slot);
      return 0;
    }
  }
  RtNode *node = (RtNode *)*slot;
  const CtInt64 sx = s->step[0], sy = s->step[1], sz = s->step[2];
  const CtNat32 h = cell->size / 2;
  /* The child level: distances and decision values doubled. */
  RtWalk w;
  w.a = in.a;
  for (int k = 0; k < 3; k++) w.e[k] = in.e[k] * 2, w.g[k] = in.g[k] * 2;
  CtNat32 child = 0;
  CtNat32 c[3] = {cell->x, cell->y, cell->z};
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
  for (;;) {
    RtCell cc = {c[0], c[1], c[2], h};
    const CtNat32 slot = child ^ s->mirror;
    if ((node->unfiltered >> slot) & 1u && rt_filter_finest(node, slot, &cc)) return 1;
    void *child_slot = node->child[slot];
    if (child_slot != &s->empty) {
      /* A list that stays a list (finest, or few enough) is tested here;
       * anything else is walked, and split if it must be. */
      const RtPolyList *list = (const RtPolyList *)child_slot;
      if (!rt_is_node(child_slot) && (h == 1 || list->count <= s->occupancy))
        rt_test_cell_list(s, list);
      else if (rt_ray_walk_octree(s, &cc, &node->child[slot], w))
        return 1;
    }
    CtInt64 g0 = w.g[0], g1 = w.g[1], g2 = w.g[2];
    CtNat32 bits;
    RtWalk n = w;
    if (g0 < 0 || (g0 == 0 && g1 != 0) || (g0 > 0 && g2 > 0)) {
      /* The single-axis and two-axis steps of the first branches. */
      if ((g0 < 0 && g1 < 0) || (g0 == 0 && g1 < 0) || (g0 > 0 && g2 > 0)) {
        bits = 1;
        n.e[0] = sx, n.e[1] = g2, n.e[2] = -g1, n.a = sx;
        n.g[1] = g1 + sz, n.g[2] = g2 - sy;
      } else if (g0 < 0 && g1 == 0) {
        bits = 5;
        n.e[0] = sx, n.e[1] = g2, n.e[2] = sx, n.a = sx;
        n.g[1] = sz - sx, n.g[2] = g2 - sy, n.g[0] = g0 + sy;
      } else if (g0 < 0) { /* g1 > 0 */
        bits = 4;
        n.e[0] = g1, n.e[1] = -g0, n.e[2] = sz, n.a = sz;
        n.g[0] = g0 + sy, n.g[1] = g1 - sx;
      } else { /* g0 == 0, g1 > 0 */
        bits = 6;
        n.e[0] = g1, n.e[1] = sz, n.e[2] = sz, n.a = sz;
        n.g[0] = sy - sz, n.g[1] = g1 - sx, n.g[2] = g2 + sx;
      }
    } else if (g0 == 0) { /* g1 == 0 */
      bits = 7;
      n.e[0] = sx, n.e[1] = sy, n.e[2] = sz, n.a = sx;
      n.g[0] = sy - sz, n.g[1] = sz - sx, n.g[2] = sx - sy;
    } else if (g2 < 0) { /* g0 > 0 */
      bits = 2;
      n.e[0] = -g2, n.e[1] = sy, n.e[2] = g0, n.a = sy;
      n.g[2] = g2 + sx, n.g[0] = g0 - sz;
    } else { /* g0 > 0, g2 == 0 */
      bits = 3;
      n.e[0] = sy, n.e[1] = sy, n.e[2] = g0, n.a = sy;
      n.g[2] = sx - sy, n.g[0] = g0 - sz, n.g[1] = g1 + sz;
    }
    if (child & bits) return 0; /* the ray leaves this node */
    for (int k = 0; k < 3; k++)
      if ((bits & (1u << k)) && (CtNat32)(c[k] - h) < (CtNat32)s->end[k]) return 0;
    for (int k = 0; k < 3; k++)
      if (bits & (1u << k)) c[k] -= h;
    child ^= bits;
    w = n;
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
  if (!s || !s->enable || !origin || !direction) return nullptr;
  if (!s->root && (CvRayTraceInitialise() != 0 || !s->root)) return nullptr;
  s->rays++;
  s->hit_index = -1;
  s->origin[0] = origin->x, s->origin[1] = origin->y, s->origin[2] = origin->z;
  s->direction[0] = direction->x, s->direction[1] = direction->y, s->direction[2] = direction->z;
  s->ignore = ignore;
  s->tests = 0;
  if (++s->ray_number == 0) {
    /* The numbers wrapped: no polygon may look tested by this ray. */
    std::memset(s->tested, 0, (size_t)s->poly_count * sizeof(CtNat32));
    s->ray_number = 1;
  }
  s->near_distance = (CtFloat)near;
  s->far_distance = (CtFloat)far;
  s->hit_nd = 2.0;
  s->mirror = 0;
  /* The large polygons first: a hit among them shortens the segment that
   * the walk follows. */
  if (s->large.count) {
    rt_test_cell_list(s, &s->large);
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
      /* The failed build has released the data: the next ray starts again. */
      if (status || !s->root) return nullptr;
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
