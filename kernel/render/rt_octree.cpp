/* rt_octree.cpp - the ray tracer's octree: the build over the collected
 * scene, the split of a cell when a ray first walks into it, the
 * filtering of a list against a cell, and the release.
 *
 * The box is a cube around what the octree holds, so that cells are
 * cubes; rays are clipped to the bounds inside it. A few polygons far
 * larger than the rest (a floor) stay out of the octree, in a list that
 * every ray tests first, so that the box fits the rest.
 *
 * The build makes only the root, one cell holding every polygon; cells
 * are split lazily, and a cell at the finest level, which never splits,
 * is filtered when a ray first enters it. Lists are
 * shared: a split node's eight children start with the parent's list and
 * get lists of their own only when filtered. Every byte the octree uses
 * is counted against the budget; when a walk runs out of it the tracing
 * code rebuilds the whole octree. */
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "rt_internal.h"
#include "rt_link.h"
#include "rt_msgs.h"
#include "core/ss_flist.h"

CtStatus rt_octree_init(void) {
  RtState *s = rt_state;
  s->node_pool = CvFreeListCreate(RT_POOL_NODE, sizeof(RtNode));
  s->list_pool = CvFreeListCreate(RT_POOL_LIST, sizeof(RtPolyList));
  s->bytes = 0;
  s->hit_nd = 2.0;
  s->ignore = nullptr;
  s->tested = nullptr;
  s->ray_number = 0;
  s->hit_lookups = nullptr;
  s->tests = 0;
  s->mirror = 0;
  s->empty = RtPolyList{RT_EMPTY_ARRAY, 0, 0};
  s->backdrop = RtPolyList{nullptr, 0, 1};
  s->large = RtPolyList{nullptr, 0, 1};
  s->large_plane = nullptr;
  s->large_pair = nullptr;
  s->root = nullptr;
  s->backface_test = CV_TRUE;
  s->blockers_only = CV_FALSE;
  s->shadow_offset = 0.001f;
  return s->node_pool && s->list_pool ? 0 : CV_STATUS_WARNING_MEMORY;
}

void rt_octree_term(void) {
  RtState *s = rt_state;
  if (s->node_pool) CvFreeListDestroy(s->node_pool);
  if (s->list_pool) CvFreeListDestroy(s->list_pool);
  s->node_pool = s->list_pool = nullptr;
}

static bool rt_charge(CtNat32 bytes) {
  RtState *s = rt_state;
  s->bytes += bytes;
  return s->bytes <= s->budget;
}

/* The build counts only the boundary arrays after the root list is made
 * (the count starts again there), so a release never takes the count
 * below zero. */
static void rt_uncharge(CtNat32 bytes) {
  RtState *s = rt_state;
  s->bytes = s->bytes > bytes ? s->bytes - bytes : 0;
}

/* ---- release --------------------------------------------------------------- */

static void rt_release_list(RtPolyList *l) {
  RtState *s = rt_state;
  if (l == &s->empty || l->references == 0) return;
  if (--l->references) return;
  rt_uncharge(RT_BYTES_ENTRY * l->count + RT_BYTES_LIST);
  if (l->array && l->array != RT_EMPTY_ARRAY) mm_free(l->array);
  ss_flist_deallocate_own(s->list_pool, l);
}

static void rt_release_slot(void *slot) {
  if (!slot) return;
  if (!rt_is_node(slot)) {
    rt_release_list((RtPolyList *)slot);
    return;
  }
  RtNode *n = (RtNode *)slot;
  for (void *child : n->child) rt_release_slot(child);
  rt_uncharge(RT_BYTES_NODE);
  ss_flist_deallocate_own(rt_state->node_pool, n);
}

static void rt_release_octree(void) {
  RtState *s = rt_state;
  if (!s->root) return;
  rt_release_slot(s->root);
  s->root = nullptr;
  CvSystemPurge();
}

void rt_release_all(void) {
  RtState *s = rt_state;
  rt_release_octree();
  for (CtFloat *&b : s->boundary) {
    mm_free(b);
    b = nullptr;
  }
  mm_free(s->backdrop.array);
  s->backdrop = RtPolyList{nullptr, 0, 1};
  mm_free(s->large.array);
  s->large = RtPolyList{nullptr, 0, 1};
  mm_free(s->large_plane);
  s->large_plane = nullptr;
  mm_free(s->large_pair);
  s->large_pair = nullptr;
  mm_free(s->polys);
  mm_free(s->verts);
  mm_free(s->tested);
  rt_link_release_hit_lookups();
  s->polys = nullptr;
  s->verts = nullptr;
  s->tested = nullptr;
  s->poly_count = s->poly_capacity = s->vert_count = s->vert_capacity = 0;
  s->empty.references = 0;
  s->bytes = 0;
}

/* ---- the polygon table ------------------------------------------------------ */

static CtPoly rt_first_poly(CtPrim prim) {
  CtData d;
  if (CvPrimitiveGetProperty(prim, CV_PROP_PRIM_POLYS, &d) || !d.value.ptr) return nullptr;
  return *(CtPoly *)d.value.ptr;
}

static CtPoly rt_next_poly(CtPrim prim, CtPoly poly) {
  CtData d;
  if (CvPolygonGetProperty(prim, poly, CV_PROP_POLY_NEXT, &d) || !d.value.ptr) return nullptr;
  return *(CtPoly *)d.value.ptr;
}

/* Calls fn(poly) for the primitive's polygons in ring order. */
template <typename F>
static void rt_each_poly(CtPrim prim, F fn) {
  CtPrimType type = CvPrimitiveGetFlags(prim) & CV_PRIM_TYPE_MASK;
  if (type != CV_PRIM_TYPE_POLY && type != CV_PRIM_TYPE_MESH) return;
  CtPoly first = rt_first_poly(prim);
  if (!first) return;
  if (type == CV_PRIM_TYPE_POLY) {
    fn(first);
    return;
  }
  for (CtPoly p = first; p;) {
    fn(p);
    p = rt_next_poly(prim, p);
    if (p == first) break;
  }
}

/* The axes of the point-in-polygon projection for a plane normal. */
static void rt_projection_axes(const CtFloat n[3], CtInt32 *u, CtInt32 *v) {
  CtFloat a = std::fabs(n[0]), b = std::fabs(n[1]), c = std::fabs(n[2]);
  if (a >= b) {
    if (c > a)
      *u = 0, *v = 1;
    else if (c > b)
      *u = 2, *v = 1;
    else
      *u = 1, *v = 2;
  } else {
    if (c > b)
      *u = 1, *v = 0;
    else if (c <= a)
      *u = 0, *v = 2;
    else
      *u = 2, *v = 0;
  }
}

/* True when every corner of the polygon has a finite world position: one
 * with a NaN or infinite corner is left out of the scene (the primitive's
 * other polygons stay). */
static bool rt_poly_finite(CtPrim prim, CtPoly poly, CtInt32 world) {
  CtData d;
  if (world < 0 || CvPolygonGetProperty(prim, poly, CV_PROP_POLY_VREFS, &d) || !d.value.ptr)
    return true;
  CtVref ring = *(CtVref *)d.value.ptr;
  for (CtVref node = ring; node;) {
    const CtFloat *p =
        (const CtFloat *)((const unsigned char *)CvVertexReferenceGetVert(node) + world);
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return false;
    node = node->next;
    if (node == ring) break;
  }
  return true;
}

/* Appends the polygon to the table; its index, or -1 without memory. */
static CtInt64 rt_table_add(CtPrim prim, CtPoly poly, CtPrimFlag flags, CtInt32 world) {
  RtState *s = rt_state;
  if (s->poly_count == s->poly_capacity) {
    CtNat32 cap = s->poly_capacity ? s->poly_capacity * 2 : 256;
    RtPolygon *p = (RtPolygon *)mm_realloc(s->polys, (size_t)cap * sizeof(RtPolygon));
    if (!p) return -1;
    s->polys = p, s->poly_capacity = cap;
  }
  RtPolygon *r = &s->polys[s->poly_count];
  std::memset(r, 0, sizeof *r);
  r->poly = poly, r->prim = prim, r->flags = flags, r->first = s->vert_count;
  r->kind = (flags & CV_PRIM_FLAG_SIDED ? RT_KIND_SIDED : 0u) |
            (flags & CV_PRIM_FLAG_NO_SHADOW_CAST ? RT_KIND_NO_SHADOW : 0u);
  CtData d;
  if (!CvPolygonGetProperty(prim, poly, CV_PROP_POLY_PLANE, &d) && d.value.ptr)
    std::memcpy(r->plane, d.value.ptr, sizeof r->plane);
  rt_projection_axes(r->plane, &r->u, &r->v);
  CtVref ring = nullptr;
  if (!CvPolygonGetProperty(prim, poly, CV_PROP_POLY_VREFS, &d) && d.value.ptr)
    ring = *(CtVref *)d.value.ptr;
  if (ring && world >= 0) {
    for (CtVref node = ring->next;; node = node->next) {
      if (s->vert_count == s->vert_capacity) {
        CtNat32 cap = s->vert_capacity ? s->vert_capacity * 2 : 1024;
        CtFloat *v = (CtFloat *)mm_realloc(s->verts, (size_t)cap * 3 * sizeof(CtFloat));
        if (!v) return -1;
        s->verts = v, s->vert_capacity = cap;
      }
      const CtFloat *p =
          (const CtFloat *)((const unsigned char *)CvVertexReferenceGetVert(node) + world);
      std::memcpy(s->verts + (size_t)s->vert_count * 3, p, 3 * sizeof(CtFloat));
      for (int k = 0; k < 3; k++) {
        if (r->count == 0 || p[k] < r->bounds[2 * k]) r->bounds[2 * k] = p[k];
        if (r->count == 0 || p[k] > r->bounds[2 * k + 1]) r->bounds[2 * k + 1] = p[k];
      }
      s->vert_count++;
      r->count++;
      if (node == ring) break;
    }
  }
  for (int k = 0; k < 4; k++) r->plane_d[k] = r->plane[k];
  if (r->count == 3)
    for (int i = 0; i < 3; i++) {
      const CtFloat *p = s->verts + (size_t)(r->first + i) * 3;
      const CtFloat *next = s->verts + (size_t)(r->first + (i + 1) % 3) * 3;
      r->vu[2 * i] = p[r->v], r->vu[2 * i + 1] = p[r->u];
      for (int k = 0; k < 3; k++) r->edges[3 * i + k] = next[k] - p[k];
    }
  return (CtInt64)s->poly_count++;
}

/* ---- build ------------------------------------------------------------------ */

static void rt_post_backdrop_count(CtNat32 count) {
  ss_diag_begin(CV_SEVERITY_INFORMATION, RT_MSG_BACKDROP_COUNT, CV_MODULE_RAY);
  ss_diag_arg_nat(count);
  ss_diag_arg_nat(rt_state->occupancy);
  ss_diag_post();
}

/* Fills the boundaries between i and j by halving. */
static void rt_halve(CtNat32 i, CtNat32 j) {
  RtState *s = rt_state;
  for (;;) {
    CtNat32 m = (i + j) / 2;
    if (i >= m) return;
    for (CtFloat *b : s->boundary) b[m] = (b[i] + b[j]) * 0.5f;
    rt_halve(i, m);
    i = m;
  }
}

/* ---- large polygons ------------------------------------------------------------ */

static void rt_bounds_add(CtFloat lo[3], CtFloat hi[3], const CtFloat b[6]) {
  for (int k = 0; k < 3; k++) {
    if (b[2 * k] < lo[k]) lo[k] = b[2 * k];
    if (b[2 * k + 1] > hi[k]) hi[k] = b[2 * k + 1];
  }
}

static CtFloat rt_longest_side(const CtFloat b[6], int *axis) {
  int a = 0;
  for (int k = 1; k < 3; k++)
    if (b[2 * k + 1] - b[2 * k] > b[2 * a + 1] - b[2 * a]) a = k;
  if (axis) *axis = a;
  return b[2 * a + 1] - b[2 * a];
}

/* The pair that large polygons i and i + 1 form, when they are the only
 * two triangles of their plane and split the rectangle of their bounds
 * along its diagonal; false otherwise. */
static bool rt_make_pair(const RtState *s, CtNat32 i, RtLargePair *out) {
  const CtNat32 count = s->large.count, *plane = s->large_plane;
  if (i + 1 >= count || plane[i] != i || plane[i + 1] != i) return false;
  if (i + 2 < count && plane[i + 2] == i) return false;
  const RtPolygon *t[2] = {&s->polys[s->large.array[i]], &s->polys[s->large.array[i + 1]]};
  if (t[0]->count != 3 || t[1]->count != 3 || t[0]->kind != t[1]->kind || t[0]->u != t[1]->u ||
      t[0]->v != t[1]->v)
    return false;
  const CtInt32 u = t[0]->u, v = t[0]->v;
  const CtFloat *b = t[0]->bounds;
  const CtFloat lo_u = b[2 * u], hi_u = b[2 * u + 1], lo_v = b[2 * v], hi_v = b[2 * v + 1];
  if (!(hi_u > lo_u && hi_v > lo_v)) return false;
  /* Every vertex a corner; each triangle's three corners distinct; two
   * shared corners, diagonally opposite. */
  CtNat32 corner[2][3];
  for (int k = 0; k < 2; k++)
    for (int j = 0; j < 3; j++) {
      const CtFloat pv = t[k]->vu[2 * j], pu = t[k]->vu[2 * j + 1];
      if ((pu != lo_u && pu != hi_u) || (pv != lo_v && pv != hi_v)) return false;
      corner[k][j] = (pu == hi_u ? 1u : 0u) | (pv == hi_v ? 2u : 0u);
    }
  CtNat32 mask[2] = {0, 0};
  for (int k = 0; k < 2; k++)
    for (CtNat32 c : corner[k]) mask[k] |= 1u << c;
  const CtNat32 shared = mask[0] & mask[1];
  if (std::popcount(mask[0]) != 3 || std::popcount(mask[1]) != 3 ||
      (shared != 0x9u && shared != 0x6u))
    return false;
  /* The margin keeps a decided point far beyond the rounding of the
   * crossing count's differences and products, and beyond its tolerance. */
  const CtFloat extent = std::max(hi_u - lo_u, hi_v - lo_v);
  const CtFloat reach = std::max(std::max(std::fabs(lo_u), std::fabs(hi_u)),
                                 std::max(std::fabs(lo_v), std::fabs(hi_v)));
  const CtFloat margin = 1e-4f * extent + 1e-5f * reach + 1e-5f;
  if (!(4 * margin < std::min(hi_u - lo_u, hi_v - lo_v))) return false;
  out->inner[0] = lo_u + margin, out->inner[1] = hi_u - margin;
  out->inner[2] = lo_v + margin, out->inner[3] = hi_v - margin;
  /* The diagonal from corner 0 to 3 or from corner 1 to 2. */
  const CtNat32 from = shared == 0x9u ? 0 : 1, to = 3 - from;
  const CtDouble u0 = (from & 1) ? hi_u : lo_u, v0 = (from & 2) ? hi_v : lo_v;
  const CtDouble du = ((to & 1) ? hi_u : lo_u) - u0, dv = ((to & 2) ? hi_v : lo_v) - v0;
  out->side[0] = -dv, out->side[1] = du, out->side[2] = dv * u0 - du * v0;
  out->beside = (CtDouble)margin * std::sqrt(du * du + dv * dv);
  /* The first triangle's own corner, off the diagonal. */
  const CtNat32 own = mask[0] & ~shared;
  const CtDouble ou = (own & 0xau) ? hi_u : lo_u, ov = (own & 0xcu) ? hi_v : lo_v;
  out->first_plus = out->side[0] * ou + out->side[1] * ov + out->side[2] > 0;
  out->paired = CV_TRUE;
  return true;
}

static void rt_pair_large(RtState *s) {
  const CtNat32 count = s->large.count;
  bool any = false;
  for (CtNat32 i = 0; i + 1 < count && !any; i++) {
    RtLargePair pair;
    any = rt_make_pair(s, i, &pair);
  }
  if (!any) return;
  RtLargePair *pairs = (RtLargePair *)mm_alloc((size_t)count * sizeof(RtLargePair));
  if (!pairs) return; /* each polygon is tested on its own */
  for (CtNat32 i = 0; i < count; i++)
    if (!rt_make_pair(s, i, &pairs[i])) pairs[i].paired = CV_FALSE;
  s->large_pair = pairs;
}

/* A few polygons far larger than the rest (a floor under a small model)
 * stretch the box, so that the finest cells the depth allows are coarse
 * where the rest lies and every ray tests many polygons. When at most
 * `occupancy` polygons each span more than a quarter of the box's longest
 * side, and the others then fit in half of that side, those few move from
 * the root list to the large list, which every ray tests before the walk,
 * and lo and hi become the bounds of the others. */
static void rt_set_aside_large(RtPolyList *root, CtFloat lo[3], CtFloat hi[3]) {
  RtState *s = rt_state;
  CtFloat box_lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, box_hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (CtNat32 i = 0; i < root->count; i++) {
    const RtPolygon *p = &s->polys[root->array[i]];
    if (p->count) rt_bounds_add(box_lo, box_hi, p->bounds);
  }
  const CtFloat box[6] = {box_lo[0], box_hi[0], box_lo[1], box_hi[1], box_lo[2], box_hi[2]};
  int axis;
  const CtFloat longest = rt_longest_side(box, &axis);
  if (!(longest > 0)) return;
  CtNat32 large = 0;
  CtFloat rest_lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, rest_hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (CtNat32 i = 0; i < root->count; i++) {
    const RtPolygon *p = &s->polys[root->array[i]];
    if (!p->count) continue;
    if (rt_longest_side(p->bounds, nullptr) > longest * 0.25f)
      large++;
    else
      rt_bounds_add(rest_lo, rest_hi, p->bounds);
  }
  if (large == 0 || large > s->occupancy || rest_lo[axis] > rest_hi[axis] ||
      rest_hi[axis] - rest_lo[axis] > longest * 0.5f)
    return;
  CtNat32 *array = (CtNat32 *)mm_alloc((size_t)large * sizeof(CtNat32));
  CtNat32 *plane = (CtNat32 *)mm_alloc((size_t)large * sizeof(CtNat32));
  if (!array || !plane) { /* traced as they are, in the octree */
    mm_free(array);
    mm_free(plane);
    return;
  }
  CtNat32 kept = 0;
  for (CtNat32 i = 0; i < root->count; i++) {
    const CtNat32 index = root->array[i];
    const RtPolygon *p = &s->polys[index];
    if (p->count && rt_longest_side(p->bounds, nullptr) > longest * 0.25f)
      array[s->large.count++] = index;
    else
      root->array[kept++] = index;
  }
  root->count = kept;
  s->large.array = array;
  for (CtNat32 i = 0; i < s->large.count; i++) {
    const CtDouble *pi = s->polys[array[i]].plane_d;
    plane[i] = i;
    for (CtNat32 j = 0; j < i; j++)
      if (std::memcmp(s->polys[array[j]].plane_d, pi, 4 * sizeof(CtDouble)) == 0) {
        plane[i] = j;
        break;
      }
  }
  s->large_plane = plane;
  rt_pair_large(s);
  for (int k = 0; k < 3; k++) lo[k] = rest_lo[k], hi[k] = rest_hi[k];
}

static CtStatus rt_build_fail(CtStatus status) {
  rt_release_data();
  return status;
}

/* The octree does not fit its byte budget: the render cannot trace and
 * says so, rather than give the background for a picture. */
static CtStatus rt_build_over_budget(void) {
  ss_diag_begin(CV_STATUS_ERROR_MEMORY, RT_MSG_BUDGET_TOO_SMALL, CV_MODULE_RAY);
  ss_diag_arg_nat(rt_state->budget);
  ss_diag_post();
  return rt_build_fail(CV_STATUS_ERROR_MEMORY);
}

CtStatus rt_build_octree(void) {
  RtState *s = rt_state;
  CtBounds bounds;
  std::memset(&bounds, 0, sizeof bounds);
  CvBoundsGet(&bounds);
  const CtFloat *bd = &bounds.xmin;
  CtFloat lo[3] = {bd[1], bd[3], bd[5]}, hi[3] = {bd[0], bd[2], bd[4]};

  /* The root list. */
  if (!rt_charge(RT_BYTES_LIST)) return rt_build_over_budget();
  RtPolyList *root = (RtPolyList *)ss_flist_allocate_own(s->list_pool);
  if (!root) return rt_build_fail(CV_STATUS_WARNING_MEMORY);
  *root = RtPolyList{RT_EMPTY_ARRAY, 0, 1};
  s->root = root;

  /* Count, then fill in the same order. */
  CtNat32 count = 0, backdrop = 0;
  auto each_prim = [s](auto fn) {
    if (!s->scene) return;
    for (CtPref node = s->scene->next;; node = node->next) {
      CtPrim prim = CvPrimitiveReferenceGetPrim(node);
      if (prim) fn(prim);
      if (node == s->scene) break;
    }
  };
  each_prim([&](CtPrim prim) {
    CtNat32 n = 0;
    rt_each_poly(prim, [&n](CtPoly) { n++; });
    if (CvPrimitiveGetFlags(prim) & CV_PRIM_FLAG_BACKDROP)
      backdrop += n;
    else
      count += n;
  });
  if (backdrop > s->occupancy) rt_post_backdrop_count(backdrop);

  CtStatus result = 0;
  /* A list's array is never null: that marks a node. */
  root->array = count ? (CtNat32 *)mm_alloc((size_t)count * sizeof(CtNat32)) : RT_EMPTY_ARRAY;
  s->backdrop.array = backdrop ? (CtNat32 *)mm_alloc((size_t)backdrop * sizeof(CtNat32)) : nullptr;
  if (!root->array || (backdrop && !s->backdrop.array)) {
    if (!root->array) root->array = RT_EMPTY_ARRAY;
    result = CV_STATUS_NO_MEMORY | CV_STATUS_FAILED;
  } else {
    each_prim([&](CtPrim prim) {
      rt_link_reset_shaders(prim);
      CtPrimFlag flags = CvPrimitiveGetFlags(prim);
      bool is_backdrop = flags & CV_PRIM_FLAG_BACKDROP;
      if (!is_backdrop) {
        CtData d;
        if (!CvPrimitiveGetProperty(prim, CV_PROP_PRIM_BOUNDS, &d) && d.value.ptr) {
          const CtFloat *b = (const CtFloat *)d.value.ptr;
          for (int k = 0; k < 3; k++) {
            if (b[2 * k] < lo[k]) lo[k] = b[2 * k];
            if (b[2 * k + 1] > hi[k]) hi[k] = b[2 * k + 1];
          }
        }
      }
      CtInt32 world = CvContentsFindOffset(CvPrimitiveGetContents(prim), CV_PROP_VERT_WORLD);
      rt_each_poly(prim, [&](CtPoly poly) {
        if (!rt_poly_finite(prim, poly, world)) return;
        CtInt64 index = rt_table_add(prim, poly, flags, world);
        if (index < 0) {
          result = CV_STATUS_NO_MEMORY | CV_STATUS_FAILED;
          return;
        }
        if (is_backdrop)
          s->backdrop.array[s->backdrop.count++] = (CtNat32)index;
        else
          root->array[root->count++] = (CtNat32)index;
      });
    });
    if (!result) result = *s->status_word;
    if (!result) {
      s->tested =
          (CtNat32 *)mm_alloc((size_t)(s->poly_count ? s->poly_count : 1) * sizeof(CtNat32));
      if (s->tested)
        std::memset(s->tested, 0, (size_t)s->poly_count * sizeof(CtNat32));
      else
        result = CV_STATUS_NO_MEMORY | CV_STATUS_FAILED;
      s->ray_number = 0;
      rt_set_aside_large(root, lo, hi);
    }
  }
  /* Into the scene bounds, then the right way round. */
  for (int k = 0; k < 3; k++) {
    if (lo[k] < bd[2 * k]) lo[k] = bd[2 * k];
    if (hi[k] > bd[2 * k + 1]) hi[k] = bd[2 * k + 1];
    if (lo[k] > hi[k]) std::swap(lo[k], hi[k]);
  }
  if (root->count == 0) return rt_build_fail(CV_STATUS_WARNING_MEMORY); /* nothing to trace */
  if (!rt_charge(RT_BYTES_ENTRY * root->count)) return rt_build_over_budget();

  CtNat32 n = 1u << s->depth_control;
  s->cells = n;
  /* Cells are cubes: every side of the box is as long as the longest, so
   * that a thin scene is not cut into cells far thinner than its polygons
   * along its short sides. */
  CtFloat side = 0;
  for (int k = 0; k < 3; k++) side = std::max(side, hi[k] - lo[k]);
  for (int k = 0; k < 3; k++) {
    CtFloat grow = (side - (hi[k] - lo[k])) * 0.5f;
    CtFloat a = lo[k] - grow, b = hi[k] + grow;
    if (b - a < 2e-6f) a -= 1e-6f, b += 1e-6f;
    CtFloat pad = (b - a) * 0.5f / (CtFloat)n;
    a -= pad, b += pad;
    s->box[2 * k] = a, s->box[2 * k + 1] = b;
    s->box_size[k] = b - a < 1e-6f ? 1e-6f : b - a;
    /* Rays are clipped to the bounds, padded alike, not to the cube. */
    s->clip[2 * k] = std::max(a, lo[k] - 1e-6f - pad);
    s->clip[2 * k + 1] = std::min(b, hi[k] + 1e-6f + pad);
  }
  s->bytes = 0;
  for (int k = 0; k < 3; k++) {
    bool fits = rt_charge(RT_BYTES_ENTRY * (n + 1));
    mm_free(s->boundary[k]);
    s->boundary[k] = nullptr;
    if (!fits) return rt_build_over_budget();
    s->boundary[k] = (CtFloat *)mm_alloc((size_t)(n + 1) * sizeof(CtFloat));
    if (!s->boundary[k]) return rt_build_fail(CV_STATUS_WARNING_MEMORY);
    s->boundary[k][0] = s->box[2 * k];
    s->boundary[k][n] = s->box[2 * k + 1];
  }
  rt_halve(0, n);
  if (result) rt_release_data();
  return result;
}

/* ---- split and filter --------------------------------------------------------- */

/* The world box of a cell of the current ray's mirrored space, widened by
 * what the walk cannot tell apart. The walk follows the ray in fixed point
 * over the whole box, 15 bits for its entry point and 15 for its slope, so
 * it may place a ray up to a few 1/32768ths of the box beside the world
 * line; the boundaries themselves are floats, rounded at the magnitude of
 * the box's coordinates. A polygon within that margin of a cell is kept in
 * it: otherwise a ray that the walk takes through the neighbour misses it
 * (a polygon a few units wide beside the centre of a box 1e18 across
 * vanished). */
static void rt_cell_box(const RtCell *cell, CtFloat box[6]) {
  RtState *s = rt_state;
  const CtNat32 c[3] = {cell->x, cell->y, cell->z};
  for (int k = 0; k < 3; k++) {
    const CtFloat *b = s->boundary[k];
    if (s->mirror & (1u << k))
      box[2 * k] = b[c[k] - cell->size], box[2 * k + 1] = b[c[k]];
    else
      box[2 * k] = b[s->cells - c[k]], box[2 * k + 1] = b[s->cells - c[k] + cell->size];
    const CtFloat magnitude = std::fabs(s->box[2 * k]) + std::fabs(s->box[2 * k + 1]);
    const CtFloat margin = s->box_size[k] * (1.0f / 8192.0f) + magnitude * (1.0f / 4194304.0f);
    box[2 * k] -= margin, box[2 * k + 1] += margin;
  }
}

static RtPolyList *rt_share_empty(void) {
  rt_state->empty.references++;
  return &rt_state->empty;
}

RtPolyList *rt_filter_list(RtPolyList *list, const RtCell *cell) {
  RtState *s = rt_state;
  CtFloat corners[6];
  rt_cell_box(cell, corners);
  RtBox box;
  rt_box_prepare(&box, corners);
  if (list->count == 1) {
    if (rt_polygon_prepared_box_overlap(&box, &s->polys[list->array[0]]) == 0) return list;
    rt_release_list(list);
    return rt_share_empty();
  }
  CtNat32 count = list->count;
  if (!rt_charge(RT_BYTES_ENTRY * count)) {
    s->bytes -= RT_BYTES_ENTRY * count;
    return nullptr;
  }
  CtNat32 *kept = (CtNat32 *)mm_alloc((size_t)count * sizeof(CtNat32));
  if (!kept) {
    s->bytes -= RT_BYTES_ENTRY * count;
    return nullptr;
  }
  CtNat32 n = 0;
  for (CtNat32 i = 0; i < count; i++) {
    const RtPolygon *p = &s->polys[list->array[i]];
    const CtFloat *pb = p->bounds, *b = box.bounds;
    /* Most polygons lie wholly beside a child's box: decided here. */
    if (pb[1] < b[0] || pb[0] > b[1] || pb[3] < b[2] || pb[2] > b[3] || pb[5] < b[4] ||
        pb[4] > b[5])
      continue;
    if (rt_polygon_prepared_box_overlap(&box, p) == 0) kept[n++] = list->array[i];
  }
  if (n == count) {
    mm_free(kept);
    s->bytes -= RT_BYTES_ENTRY * count;
    return list;
  }
  if (n == 0) {
    mm_free(kept);
    s->bytes -= RT_BYTES_ENTRY * count;
    rt_release_list(list);
    return rt_share_empty();
  }
  CtNat32 *shrunk = (CtNat32 *)mm_realloc(kept, (size_t)n * sizeof(CtNat32));
  if (shrunk) kept = shrunk;
  s->bytes -= RT_BYTES_ENTRY * (count - n);
  RtPolyList *out =
      rt_charge(RT_BYTES_LIST) ? (RtPolyList *)ss_flist_allocate_own(s->list_pool) : nullptr;
  if (!out) {
    /* The given list stays where it was, with its reference. */
    s->bytes -= RT_BYTES_LIST + RT_BYTES_ENTRY * n;
    mm_free(kept);
    return nullptr;
  }
  *out = RtPolyList{kept, n, 1};
  rt_release_list(list);
  return out;
}

CtInt32 rt_split_cell(void **slot, const RtCell *cell) {
  RtState *s = rt_state;
  void *p = *slot;
  if (p == &s->empty || rt_is_node(p)) return 0;
  RtPolyList *list = (RtPolyList *)p;
  CtNat32 half = cell->size / 2;
  if (list->count <= s->occupancy || half == 0) return 0;
  RtPolyList *filtered = rt_filter_list(list, cell);
  if (!filtered) return 1;
  *slot = filtered;
  if (filtered->count <= s->occupancy) return 0;
  if (!rt_charge(RT_BYTES_NODE)) {
    s->bytes -= RT_BYTES_NODE;
    return 1;
  }
  RtNode *node = (RtNode *)ss_flist_allocate_own(s->node_pool);
  if (!node) {
    s->bytes -= RT_BYTES_NODE;
    return 1;
  }
  node->zero = nullptr;
  for (void *&child : node->child) child = filtered;
  filtered->references += 7;
  /* Finest children never split; each is filtered on a ray's first visit
   * (rt_filter_finest), so that children no ray reaches cost nothing. */
  node->unfiltered = half == 1 ? 0xffu : 0u;
  *slot = node;
  return 0;
}

CtInt32 rt_filter_finest(RtNode *node, CtNat32 slot, const RtCell *cell) {
  if (!(node->unfiltered & (1u << slot))) return 0;
  RtPolyList *f = rt_filter_list((RtPolyList *)node->child[slot], cell);
  if (!f) return 1;
  node->child[slot] = f;
  node->unfiltered &= ~(1u << slot);
  return 0;
}
