/* fa_surface.cpp - the per-surface work record and the surface vertices.
 *
 * The record is allocated once when the module starts and reused by every
 * run; vertices come from a pool that is purged after each run. A vertex
 * evaluates only what the run's output needs: the point always, normals and
 * derivatives when the criteria or the facet contents ask for them. A normal
 * that vanishes (at a pole, on a degenerate edge) is replaced by the sum of
 * the normals around the point in widening boxes. */
#include "core/pg_services.h"
#include "core/xf_apply.h"
#include "fa_surface.h"

#include <cmath>

#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "fa_msgs.h"
#include "fa_quad.h"
#include "fa_view.h"
#include "core/ss_flist.h"

namespace {

constexpr CtNat32 kVertexPool = 0xd0041;
constexpr CtDouble kTiny = 1e-10;
constexpr int kPasses = 5;

struct VertexUnit {
  /* Holder rule: the kernel's own. */
  CtFreeList pool;
  FaSurface *current;
  CtDouble tolerance, interpolated_tolerance;
  CtNat32 made; /* vertices the current run has made */
  bool over;    /* the current run has passed the budget */
};

/* How many vertices a run makes between two polls of the interrupt. */
constexpr CtNat32 kPollEvery = 1024;

FaSurface *g_record;
VertexUnit g_vertices;

CtDouble length(const CtDouble a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

void cross(const CtDouble a[3], const CtDouble b[3], CtDouble out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

CtDouble largest_part(const CtDouble a[3]) {
  return std::fmax(std::fabs(a[0]), std::fmax(std::fabs(a[1]), std::fabs(a[2])));
}

/* Zeroes whichever of the derivatives at point p is rounding noise: shorter
 * than 1e-10 of the magnitudes it was computed from, the point's and the
 * other derivative's, whichever is smaller (a derivative along an edge
 * that has shrunk to a point, at a pole). How long the derivatives are
 * is up to the parametrisation alone (a rational surface whose weights
 * differ by 1e30 has derivatives of 1e-30 over most of its parameters, on
 * a surface of any size), so no length counts as short by itself. A
 * derivative with a part that is not finite is no direction either. */
void zero_noise(const CtDouble p[3], CtDouble du[3], CtDouble dv[3]) {
  const CtDouble lu = largest_part(du), lv = largest_part(dv);
  const CtDouble least = kTiny * std::fmin(std::fmax(lu, lv), largest_part(p));
  if (!std::isfinite(lu) || !(lu > least)) du[0] = du[1] = du[2] = 0;
  if (!std::isfinite(lv) || !(lv > least)) dv[0] = dv[1] = dv[2] = 0;
}

/* Normalises a in place, whatever its length; false (a untouched) when it
 * is zero or has a part that is not finite. */
CtBoolean normalise_any(CtDouble a[3]) {
  const CtDouble m = largest_part(a);
  if (!(m > 0) || !std::isfinite(m)) return CV_FALSE;
  CtDouble s[3] = {a[0] / m, a[1] / m, a[2] / m};
  const CtDouble l = length(s);
  for (int k = 0; k < 3; k++) a[k] = s[k] / l;
  return CV_TRUE;
}

/* Normalises a in place; false (a untouched) when it is shorter than 1e-10. */
CtBoolean normalise(CtDouble a[3]) {
  CtDouble l = length(a);
  if (l < kTiny) return CV_FALSE;
  for (int k = 0; k < 3; k++) a[k] /= l;
  return CV_TRUE;
}

void fallback_up(FaSurface *record, CtDouble out[3]) {
  out[0] = out[1] = 0;
  out[2] = 1;
  record->flags |= FA_SURF_FAILED;
}

/* The four corners of the box widened pass times by 1% of each range
 * around uv, clamped to the record's bounds; the last pass (kWhole) takes
 * the surface's own corners. Those are where a rational surface is
 * evaluated exactly, whatever its weights: two heavy ones crowd the whole
 * inside onto the line or side between them, where its derivatives lie
 * parallel, or one of them shorter than rounding, far below what a
 * double holds. */
constexpr int kWhole = kPasses + 1;

void widened_corners(const FaSurface *record, const CtDouble uv[2], int pass, CtDouble c[4][2]) {
  const CtDouble widen = pass == kWhole ? 2.0 : 0.01 * pass;
  const CtDouble su = widen * (record->uv[1] - record->uv[0]);
  const CtDouble sv = widen * (record->uv[3] - record->uv[2]);
  const CtDouble u0 = std::fmax(uv[0] - su, record->uv[0]),
                 u1 = std::fmin(uv[0] + su, record->uv[1]);
  const CtDouble v0 = std::fmax(uv[1] - sv, record->uv[2]),
                 v1 = std::fmin(uv[1] + sv, record->uv[3]);
  const CtDouble box[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  for (int k = 0; k < 4; k++) {
    c[k][0] = box[k][0];
    c[k][1] = box[k][1];
  }
}

/* The unit normal of a derivative pair, from their directions alone (see
 * zero_noise): a zero derivative, or parallel ones, give none (false, out
 * untouched). */
CtBoolean unit_normal(const CtDouble du[3], const CtDouble dv[3], CtDouble out[3]) {
  CtDouble a[3] = {du[0], du[1], du[2]}, b[3] = {dv[0], dv[1], dv[2]}, n[3];
  if (!normalise_any(a) || !normalise_any(b)) return CV_FALSE;
  cross(a, b, n);
  if (!normalise(n)) return CV_FALSE;
  for (int k = 0; k < 3; k++) out[k] = n[k];
  return CV_TRUE;
}

/* The unit normal from a derivative pair, with the corner-averaged fallback. */
void normal_from_derivatives(FaSurface *record, const CtDouble uv[2], const CtDouble p[3],
                             CtDouble du[3], CtDouble dv[3], CtDouble n[3]) {
  zero_noise(p, du, dv);
  if (!unit_normal(du, dv, n)) fa_corner_averaged_normal(record, uv, n);
}

void class_normal(FaSurface *record, const CtDouble uv[2], CtDouble n[3]) {
  const SfEvaluatedSurfaceClass *cls = record->surface->cls;
  cls->normal(record->surface, uv, n);
  if (!normalise(n)) fa_averaged_normal(record, uv, n);
}

void transform_vertex(FaSurfaceVertex *v, const FaSurface *record, CtNat32 options,
                      const CtDouble local[3]) {
  const CtTransform t = record->transform;
  const CtNat32 out = record->output_flags;
  if (out & (FA_OUT_NORMALS | FA_OUT_DERIVS)) {
    const CtDoublePoint p = {local[0], local[1], local[2]};
    if (out & FA_OUT_NORMALS) {
      const CtDoubleVector n = {v->normal[0], v->normal[1], v->normal[2]};
      CtDouble plane[4];
      xf_own_double_plane(plane, &p, &n, t);
      for (int k = 0; k < 3; k++) v->normal[k] = plane[k];
      normalise(v->normal);
    }
    if (out & FA_OUT_DERIVS) {
      CtDouble *ds[2] = {v->du, v->dv};
      for (CtDouble *d : ds) {
        const CtDoubleVector in = {d[0], d[1], d[2]};
        CtDoubleVector o;
        xf_own_double_vector(&o, &in, t);
        d[0] = o.x;
        d[1] = o.y;
        d[2] = o.z;
      }
    }
  }
  if (!(options & FA_EVAL_POINT_GIVEN)) {
    const CtDoublePoint p = {local[0], local[1], local[2]};
    CtDoublePoint o;
    xf_own_double_point(&o, &p, t);
    v->point[0] = o.x;
    v->point[1] = o.y;
    v->point[2] = o.z;
  }
}

} // namespace

CtStatus fa_surface_unit_initialise(void) {
  if (g_record) return CV_STATUS_ERROR_ARGUMENT;
  g_record = static_cast<FaSurface *>(mm_alloc(sizeof(FaSurface)));
  if (!g_record) return CV_STATUS_ERROR_MEMORY;
  *g_record = FaSurface{};
  g_record->flags = FA_SURF_RELEASED;
  return 0;
}

CtStatus fa_surface_unit_terminate(void) {
  if (!g_record) return CV_STATUS_ERROR_ARGUMENT;
  mm_free(g_record);
  g_record = nullptr;
  return 0;
}

FaSurface *fa_surface_record(void) { return g_record; }

CtStatus fa_vertex_unit_initialise(void) {
  if (g_vertices.pool) return CV_STATUS_ERROR_ARGUMENT;
  g_vertices = VertexUnit{};
  g_vertices.pool = CvFreeListCreate(kVertexPool, sizeof(FaSurfaceVertex));
  return g_vertices.pool ? 0 : CV_STATUS_ERROR_MEMORY;
}

CtStatus fa_vertex_unit_purge(void) {
  if (!g_vertices.pool) return CV_STATUS_ERROR_ARGUMENT;
  return CvFreeListPurge(g_vertices.pool);
}

CtStatus fa_vertex_unit_terminate(void) {
  if (!g_vertices.pool) return CV_STATUS_ERROR_ARGUMENT;
  CtStatus status = CvFreeListDestroy(g_vertices.pool);
  g_vertices = VertexUnit{};
  return status;
}

CtStatus fa_vertex_unit_begin(FaSurface *record) {
  if (!g_vertices.pool || g_vertices.current) return CV_STATUS_ERROR_ARGUMENT;
  g_vertices.current = record;
  g_vertices.made = 0;
  g_vertices.over = false;
  g_vertices.tolerance = fa_state->tolerance[0];
  g_vertices.interpolated_tolerance = 10.0 * fa_state->tolerance[0];
  return 0;
}

CtStatus fa_vertex_unit_end(void) {
  if (!g_vertices.pool) return CV_STATUS_ERROR_ARGUMENT;
  g_vertices.current = nullptr;
  return CvFreeListPurge(g_vertices.pool);
}

CtStatus fa_vertex_unit_end_all(void) {
  if (!g_vertices.pool) return CV_STATUS_ERROR_ARGUMENT;
  g_vertices.current = nullptr;
  CtFreeList fresh = CvFreeListCreate(kVertexPool, sizeof(FaSurfaceVertex));
  if (!fresh) return CvFreeListPurge(g_vertices.pool); /* short of memory: as the plain end */
  CvFreeListDestroy(g_vertices.pool);
  g_vertices.pool = fresh;
  return 0;
}

CtBoolean fa_same_point(const CtDouble a[3], const CtDouble b[3], CtDouble tol) {
  for (int k = 0; k < 3; k++) {
    const CtDouble x = std::fabs(a[k]), y = std::fabs(b[k]);
    if (x < tol && y < tol) continue;
    if (!(std::fabs(a[k] - b[k]) < tol * (x + y + 1))) return CV_FALSE;
  }
  return CV_TRUE;
}

CtBoolean fa_make_surface_record(FaSurface *record, SfEvaluatedSurface *surface,
                                 CtTransform transform, const FaRefinement *criteria, CtNat32 mode,
                                 CtNat32 share, CtNat8 view_class, FaInterruptTest interrupt_test) {
  record->flags = 0;
  record->eval_status = 0;
  for (FaSurfaceVertex *&c : record->corner) c = nullptr;
  record->root = nullptr;
  record->trim_loops = nullptr;
  record->breaks = nullptr;
  record->surface = surface;
  const SfEvaluatedSurfaceClass *cls = surface->cls;

  /* Directions: a closed direction has a period; an open one may be linear. */
  record->u_period = record->v_period = 0;
  if (cls->u.closed(surface)) {
    record->flags |= FA_SURF_U_CLOSED;
    record->u_period = cls->u.period(surface);
    if (record->u_period != 0) record->flags |= FA_SURF_U_PERIOD;
  } else if (cls->u.linear(surface) == 2) {
    record->flags |= FA_SURF_U_LINEAR;
  }
  if (cls->v.closed(surface)) {
    record->flags |= FA_SURF_V_CLOSED;
    record->v_period = cls->v.period(surface);
    if (record->v_period != 0) record->flags |= FA_SURF_V_PERIOD;
  } else if (cls->v.linear(surface) == 2) {
    record->flags |= FA_SURF_V_LINEAR;
  }

  cls->u.range(surface, &record->uv[0], &record->uv[1]);
  cls->v.range(surface, &record->uv[2], &record->uv[3]);
  record->flags |= (surface->available & 0x1f) << 7;
  record->transform = transform;
  record->criteria = *criteria;
  record->interrupt_test = interrupt_test;
  if (transform && CvTransformIsReflective(transform)) record->flags |= FA_SURF_MIRRORED;
  if (cls->reversed(surface)) record->flags |= FA_SURF_REVERSED;

  record->u_level = record->v_level = 0;
  record->min_u_level = record->min_v_level = criteria->min_level;
  record->deepest_u = record->deepest_v = -1;
  record->stopped_short = CV_FALSE;
  record->merged_away = CV_FALSE;
  record->spacing[0] = record->spacing[1] = 1;
  record->odds = 0;
  record->mirrored = 0;
  record->flags |= static_cast<CtNat32>(view_class & 3) << FA_SURF_VIEW_CLASS_SHIFT;

  /* Mode. */
  if (mode == 0) {
    const CtNat32 kind = cls->kind(surface);
    if (kind == SF_KIND_PLANAR)
      record->flags |= FA_SURF_PLANAR | FA_SURF_REFINE;
    else if (kind == SF_KIND_UV_PLANAR)
      record->flags |= FA_SURF_RECTANGLES | FA_SURF_REFINE;
    else
      record->flags |= FA_SURF_TRIANGLES | FA_SURF_REFINE;
  } else {
    if (mode == CV_FACET_MODE_TRIANGLES ||
        mode == (CV_FACET_MODE_TRIANGLES | CV_FACET_MODE_IGNORE_REFINEMENT))
      record->flags |= FA_SURF_TRIANGLES;
    else if (mode == CV_FACET_MODE_RECTANGLES ||
             mode == (CV_FACET_MODE_RECTANGLES | CV_FACET_MODE_IGNORE_REFINEMENT))
      record->flags |= FA_SURF_RECTANGLES;
    if (!(mode & CV_FACET_MODE_IGNORE_REFINEMENT)) record->flags |= FA_SURF_REFINE;
  }

  record->flags |= share & (FA_SURF_SHARE_MASK | FA_SURF_SHARE_TEST);
  if ((share & CV_FACET_SHARE_U_SEAM) && !(record->flags & FA_SURF_U_CLOSED)) return CV_FALSE;
  if ((share & CV_FACET_SHARE_V_SEAM) && !(record->flags & FA_SURF_V_CLOSED)) return CV_FALSE;

  const CtBoolean u_lin = (record->flags & FA_SURF_U_LINEAR) != 0;
  const CtBoolean v_lin = (record->flags & FA_SURF_V_LINEAR) != 0;
  if (u_lin && v_lin)
    record->default_split = (record->flags & FA_SURF_PLANAR) ? 16 : 31;
  else if (u_lin)
    record->default_split = 26;
  else if (v_lin)
    record->default_split = 21;
  else
    record->default_split = 31;

  if (fa_state->retain_share) record->flags |= FA_SURF_RETAIN_SHARE;

  /* What each vertex evaluates. */
  const CtNat16 crit = record->criteria.flags;
  CtNat32 out = FA_OUT_POLYGONS;
  if (crit & (FA_HAS_IMAGE_FLATNESS | FA_HAS_SILHO_FLATNESS | FA_HAS_MIN_PIXEL_AREA))
    out |= FA_OUT_PROJECT;
  if (record->flags & FA_SURF_PLANAR) {
    record->criteria.flags &= static_cast<CtNat16>(~FA_HAS_SILHO_FLATNESS);
    if (crit & FA_HAS_MAX_ANGLE) out |= FA_OUT_DERIVS;
  } else if ((crit & (FA_HAS_SILHO_FLATNESS | FA_HAS_MAX_ANGLE)) ||
             ((crit & FA_HAS_IMAGE_FLATNESS) && u_lin == v_lin)) {
    out |= FA_OUT_NORMALS;
  }
  record->output_flags = out;

  const CtNat32 f = record->flags;
  if (!(f & (FA_SURF_CAN_POINT | FA_SURF_CAN_DERIVS))) return CV_FALSE;
  if ((out & FA_OUT_NORMALS) && !(f & (FA_SURF_CAN_NORMAL | FA_SURF_CAN_DERIVS))) return CV_FALSE;
  if ((out & FA_OUT_DERIVS) && !(f & FA_SURF_CAN_DERIVS)) return CV_FALSE;

  const CtDouble corners[4][2] = {{record->uv[0], record->uv[2]},
                                  {record->uv[1], record->uv[2]},
                                  {record->uv[1], record->uv[3]},
                                  {record->uv[0], record->uv[3]}};
  for (int k = 0; k < 4; k++) {
    record->corner[k] = fa_new_surface_vertex(record, corners[k]);
    if (!record->corner[k]) {
      record->flags |= FA_SURF_NO_MEMORY;
      return CV_FALSE;
    }
  }
  return CV_TRUE;
}

void fa_release_surface_record(FaSurface *record, CtBoolean release_corners) {
  if (record->root)
    fa_tree_destroy(
        record->root,
        [](CtPointer data) {
          fa_release_surface_vertex(static_cast<FaSurfaceVertex *>(data), nullptr, 0);
        },
        nullptr);
  record->root = nullptr;
  record->trim_loops = nullptr;
  if (release_corners)
    for (FaSurfaceVertex *&c : record->corner)
      if (c) {
        fa_release_surface_vertex(c, nullptr, 0);
        c = nullptr;
      }
  record->flags |= FA_SURF_RELEASED;
}

namespace {

/* Counts a new vertex against the run's budget; past it the run fails out
 * of memory (posting 610 the first time) and no vertex is made. Every
 * kPollEvery vertices the interrupt is polled: a subdivision that only
 * follows its levels asks nothing else. */
bool within_budget(FaSurface *record) {
  if (g_vertices.made >= fa_state->budget) {
    if (!g_vertices.over) {
      g_vertices.over = true;
      ss_diag_begin(CV_STATUS_ERROR_MEMORY, FA_MSG_OVER_BUDGET, CV_MODULE_FACET);
      ss_diag_arg_pointer(record->surface ? record->surface->prim : nullptr);
      ss_diag_arg_nat(fa_state->budget);
      ss_diag_post();
    }
    fa_note_eval(record, CV_STATUS_ERROR_MEMORY);
    return false;
  }
  if (++g_vertices.made % kPollEvery == 0 && record->interrupt_test && record->interrupt_test())
    record->flags |= FA_SURF_INTERRUPTED | FA_SURF_FAILED;
  return true;
}

} // namespace

FaSurfaceVertex *fa_new_surface_vertex(FaSurface *record, const CtDouble uv[2]) {
  if (!within_budget(record)) return nullptr;
  auto *v = static_cast<FaSurfaceVertex *>(ss_flist_allocate_own(g_vertices.pool));
  if (!v) return nullptr;
  *v = FaSurfaceVertex{};
  v->uv[0] = uv[0];
  v->uv[1] = uv[1];
  v->references = 1;
  fa_eval_surface_vertex(v, record, 0);
  return v;
}

FaSurfaceVertex *fa_new_surface_vertex_at(FaSurface *record, const CtDouble uv[2],
                                          const CtDouble point[3]) {
  if (!within_budget(record)) return nullptr;
  auto *v = static_cast<FaSurfaceVertex *>(ss_flist_allocate_own(g_vertices.pool));
  if (!v) return nullptr;
  *v = FaSurfaceVertex{};
  v->uv[0] = uv[0];
  v->uv[1] = uv[1];
  for (int k = 0; k < 3; k++) v->point[k] = point[k];
  v->references = 1;
  fa_eval_surface_vertex(v, record, FA_EVAL_POINT_GIVEN);
  return v;
}

void fa_release_surface_vertex(FaSurfaceVertex *vertex, CtPrim facet_prim, CtNat32 next_offset) {
  if (!vertex) return;
  if (vertex->facet_vertex && facet_prim && vertex->twin == nullptr) {
    const CtPointer next = *reinterpret_cast<CtPointer *>(
        reinterpret_cast<char *>(vertex->facet_vertex) + next_offset);
    if (!next) pg_vertex_destroy(facet_prim, vertex->facet_vertex);
  }
  if (--vertex->references <= 0) ss_flist_deallocate_own(g_vertices.pool, vertex);
}

void fa_eval_surface_vertex(FaSurfaceVertex *v, FaSurface *record, CtNat32 options) {
  SfEvaluatedSurface *s = record->surface;
  const SfEvaluatedSurfaceClass *cls = s->cls;
  const CtNat32 out = record->output_flags;
  CtDouble local[3] = {v->point[0], v->point[1], v->point[2]};
  const CtBoolean has_point = (record->flags & FA_SURF_CAN_POINT) != 0;
  const CtBoolean has_normal = (record->flags & FA_SURF_CAN_NORMAL) != 0;
  CtStatus failed = 0;
  if (out & FA_OUT_DERIVS) {
    failed |= cls->derivs1(s, v->uv, local, v->du, v->dv);
    zero_noise(local, v->du, v->dv);
    if (out & FA_OUT_NORMALS) {
      if (has_normal) {
        class_normal(record, v->uv, v->normal);
      } else {
        CtDouble du[3] = {v->du[0], v->du[1], v->du[2]}, dv[3] = {v->dv[0], v->dv[1], v->dv[2]};
        normal_from_derivatives(record, v->uv, local, du, dv, v->normal);
      }
    }
  } else if (!(out & FA_OUT_NORMALS)) {
    if (has_point)
      failed |= cls->point(s, v->uv, local);
    else
      failed |= cls->derivs1(s, v->uv, local, v->du, v->dv);
  } else if (has_normal) {
    if (has_point)
      failed |= cls->point(s, v->uv, local);
    else
      failed |= cls->derivs1(s, v->uv, local, v->du, v->dv);
    class_normal(record, v->uv, v->normal);
  } else {
    CtDouble du[3], dv[3];
    failed |= cls->derivs1(s, v->uv, local, du, dv);
    normal_from_derivatives(record, v->uv, local, du, dv, v->normal);
  }
  fa_note_eval(record, failed);
  if ((out & FA_OUT_NORMALS) && (record->flags & FA_SURF_REVERSED))
    for (CtDouble &c : v->normal) c = -c;
  if (record->transform) {
    transform_vertex(v, record, options, local);
  } else if (!(options & FA_EVAL_POINT_GIVEN)) {
    for (int k = 0; k < 3; k++) v->point[k] = local[k];
  }
  if ((out & FA_OUT_PROJECT) && !(options & FA_EVAL_NO_PROJECTION))
    fa_project_point(v->point, &v->projected);
}

void fa_averaged_normal(FaSurface *record, const CtDouble uv[2], CtDouble out[3]) {
  SfEvaluatedSurface *s = record->surface;
  for (int pass = 1; pass <= kWhole; pass++) {
    CtDouble c[4][2], sum[3] = {0, 0, 0};
    widened_corners(record, uv, pass, c);
    for (auto &corner : c) {
      CtDouble n[3] = {0, 0, 0};
      s->cls->normal(s, corner, n);
      for (int k = 0; k < 3; k++) sum[k] += n[k];
    }
    if (normalise(sum)) {
      for (int k = 0; k < 3; k++) out[k] = sum[k];
      return;
    }
  }
  fallback_up(record, out);
}

void fa_corner_averaged_normal(FaSurface *record, const CtDouble uv[2], CtDouble out[3]) {
  SfEvaluatedSurface *s = record->surface;
  for (int pass = 1; pass <= kWhole; pass++) {
    CtDouble c[4][2], sum[3] = {0, 0, 0};
    widened_corners(record, uv, pass, c);
    for (auto &corner : c) {
      CtDouble p[3], du[3], dv[3], n[3];
      fa_note_eval(record, s->cls->derivs1(s, corner, p, du, dv));
      zero_noise(p, du, dv);
      if (unit_normal(du, dv, n))
        for (int k = 0; k < 3; k++) sum[k] += n[k];
    }
    if (normalise(sum)) {
      for (int k = 0; k < 3; k++) out[k] = sum[k];
      return;
    }
  }
  fallback_up(record, out);
}

void fa_averaged_derivatives(FaSurface *record, const CtDouble uv[2], CtDouble du[3],
                             CtDouble dv[3]) {
  SfEvaluatedSurface *s = record->surface;
  CtBoolean u_done = largest_part(du) > 0, v_done = largest_part(dv) > 0;
  for (int pass = 1; pass <= kPasses && !(u_done && v_done); pass++) {
    CtDouble c[4][2], su[3] = {0, 0, 0}, sv[3] = {0, 0, 0};
    int nu = 0, nv = 0;
    widened_corners(record, uv, pass, c);
    for (auto &corner : c) {
      CtDouble p[3], a[3], b[3];
      fa_note_eval(record, s->cls->derivs1(s, corner, p, a, b));
      zero_noise(p, a, b);
      if (largest_part(a) > 0) {
        for (int k = 0; k < 3; k++) su[k] += a[k];
        nu++;
      }
      if (largest_part(b) > 0) {
        for (int k = 0; k < 3; k++) sv[k] += b[k];
        nv++;
      }
    }
    if (!u_done && nu) {
      for (int k = 0; k < 3; k++) su[k] /= nu;
      if (largest_part(su) > 0) {
        for (int k = 0; k < 3; k++) du[k] = su[k];
        u_done = CV_TRUE;
      }
    }
    if (!v_done && nv) {
      for (int k = 0; k < 3; k++) sv[k] /= nv;
      if (largest_part(sv) > 0) {
        for (int k = 0; k < 3; k++) dv[k] = sv[k];
        v_done = CV_TRUE;
      }
    }
  }
}
