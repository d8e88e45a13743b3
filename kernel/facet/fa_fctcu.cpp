/* fa_fctcu.cpp - face-curve faceting (see fa_fctcu.h).
 *
 * A span [ta, tb] is halved while the criteria say its chord strays from
 * the curve: the midpoint's distance from the chord in pixels or in the
 * world, the turn of the tangents, or the midpoint's distance from the
 * chord in the parameter plane. The first halving is decided without the
 * maximum level, so a level of 0 still halves once.
 *
 * With front clipping, pieces behind the eye are left out: a sample behind
 * the eye that ends a visible run becomes "pending" and is ended when the
 * run is known to stop there. The pending-end flag carries such an end
 * from one span of a curve to the next. */
#include "core/xf_apply.h"
#include "fa_fctcu.h"

#include <cmath>

#include "fa_seg2d.h"
#include "fa_view.h"
#include "core/ss_flist.h"

namespace {

constexpr CtDouble kTiny = 1e-10;
constexpr CtDouble kFar = 1e20;
constexpr CtNat32 kSamplePool = CV_MODULE_FACET << 16 | 0x12;
constexpr CtStatus kInterrupted = CV_SEVERITY_WARNING | CV_STATUS_INTERRUPTED | CV_STATUS_FAILED;

enum { kNoStart = 0x2, kNoEnd = 0x4 };

/* The running faceting. */
struct Run {
  SfSurfaceCurve *curve;
  /* Holder rule: the kernel's own (one call). */
  CtTransform transform;
  /* Holder rule: the kernel's own (one call). */
  const FaRefinement *criteria;
  CtNat32 flags; /* the facet call's and the span's */
  FaInterruptTest interrupt;
  FaCurveContext *context;
  FaCurveOut start, add, end;
  FaCurveSample *pending;
  CtStatus status; /* the pool ran dry */
};

/* Holder rule: the kernel's own. */
CtFreeList g_pool;  /* the sample pool while a span runs */
bool g_pending_end; /* an end carried to the next span */
Run *g_run;

CtDouble dot(const CtDouble a[3], const CtDouble b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

CtDouble norm(const CtDouble a[3]) { return std::sqrt(dot(a, a)); }

FaCurveSample *new_sample(CtDouble t) {
  auto *s = static_cast<FaCurveSample *>(ss_flist_allocate_own(g_pool));
  if (!s) {
    g_run->status |= CV_STATUS_ERROR_MEMORY;
    return nullptr;
  }
  *s = FaCurveSample{};
  s->t = t;
  s->front = CV_TRUE;
  s->held = 1;
  s->no_tangent =
      static_cast<CtNat8>(fa_curve_sample(g_run->curve, g_run->context, g_run->transform, s));
  return s;
}

/* A sample goes back to the pool once neither the halving nor the pending
 * slot holds it. */
void release(FaCurveSample *s) {
  if (!s) return;
  s->held = 0;
  if (s != g_run->pending) ss_flist_deallocate_own(g_pool, s);
}

void drop_pending() {
  FaCurveSample *p = g_run->pending;
  g_run->pending = nullptr;
  if (p && !p->held) ss_flist_deallocate_own(g_pool, p);
}

void make_pending(FaCurveSample *s) {
  if (g_run->pending != s) drop_pending();
  g_run->pending = s;
}

void emit(FaCurveOut fn, const FaCurveSample *s) {
  if (fn && s) fn(g_run->context, s);
}

bool clipping() { return (g_run->flags & FA_CURVE_CLIP) != 0; }

/* Projects the sample when the criteria work in the image. */
void project(FaCurveSample *s) {
  s->front = (g_run->context->flags & FA_CURVE_PROJECT) ? fa_project_point(s->world, &s->projected)
                                                        : CV_TRUE;
}

CtBoolean split_needed(CtInt32 depth, const FaCurveSample *a, const FaCurveSample *b,
                       FaCurveSample *mid) {
  const FaRefinement *c = g_run->criteria;
  const CtNat16 f = c->flags;
  bool split = depth < c->min_level;
  if (f & FA_HAS_IMAGE_FLATNESS) {
    const CtHPoint &p = a->projected, &q = b->projected;
    const CtHPoint average = {(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2, (p.w + q.w) / 2};
    project(mid);
    if (!split) {
      const CtDouble d =
          mid->front && fa_in_front(&average) ? fa_pixel_error(&average, &mid->projected) : kFar;
      split = d > c->values[CV_FACET_CRIT_IMAGE_FLATNESS] && (a->front || mid->front || b->front);
    }
  } else {
    mid->front = CV_TRUE;
  }
  if (!split && (f & FA_HAS_WORLD_FLATNESS)) {
    CtDouble d = 0;
    for (int k = 0; k < 3; k++) {
      const CtDouble e = mid->world[k] - (a->world[k] + b->world[k]) / 2;
      d += e * e;
    }
    split = d > c->values[CV_FACET_CRIT_WORLD_FLATNESS];
  }
  if (!split && (f & FA_HAS_MAX_ANGLE)) {
    const CtDouble limit = c->values[CV_FACET_CRIT_MAX_ANGLE];
    if (depth > 0)
      split = std::fabs(dot(a->tangent, b->tangent) - 1) >= limit;
    else if (g_run->curve->cls->closed(g_run->curve))
      split = true;
    else
      split = std::fabs(dot(mid->tangent, a->tangent) - 1) >= limit ||
              std::fabs(dot(mid->tangent, b->tangent) - 1) >= limit;
  }
  if ((f & FA_HAS_SPARE) && g_run->curve->cls->surface(g_run->curve)) {
    g_run->curve->cls->uv_point(g_run->curve, mid->t, mid->uv);
    if (!split) {
      const CtDouble du = mid->uv[0] - (a->uv[0] + b->uv[0]) / 2;
      const CtDouble dv = mid->uv[1] - (a->uv[1] + b->uv[1]) / 2;
      split = du * du + dv * dv > c->values[FA_SPARE];
    }
  }
  return split ? CV_TRUE : CV_FALSE;
}

/* A sample in front after one behind: the pending sample is ended (or,
 * when it is that very sample, the run goes on through it), then a new
 * run starts there. */
void resume_at(FaCurveSample *a) {
  FaCurveSample *p = g_run->pending;
  if (p == a) {
    g_run->pending = nullptr;
    emit(g_run->add, a);
    return;
  }
  if (p) emit(g_run->end, p);
  drop_pending();
  emit(g_run->start, a);
}

void end_pending() {
  if (g_run->pending) emit(g_run->end, g_run->pending);
  drop_pending();
}

/* Emits an unhalved piece a -> b whose midpoint is known, leaving out
 * what lies behind the eye when clipping; b goes through closing (null:
 * nothing) or becomes the pending sample. */
void emit_piece(FaCurveSample *a, FaCurveSample *mid, FaCurveSample *b, FaCurveOut closing) {
  if (!clipping()) {
    emit(closing, b);
    return;
  }
  const bool fa = a->front, fm = mid->front, fb = b->front;
  if (fa && fb) {
    if (!fm) emit(g_run->add, mid);
    emit(closing, b);
  } else if (fa && fm) {
    make_pending(b);
  } else if (fa) {
    emit(g_run->end, mid);
  } else if (fm && fb) {
    resume_at(a);
    emit(closing, b);
  } else if (fb) {
    end_pending();
    emit(g_run->start, mid);
    emit(closing, b);
  } else if (fm) {
    resume_at(a);
    emit(g_run->add, mid);
    make_pending(b);
  }
}

CtStatus refine(FaCurveSample *a, FaCurveSample *b, CtInt32 depth, FaCurveOut closing) {
  if (depth % 4 == 0 && g_run->interrupt && g_run->interrupt()) return kInterrupted;
  FaCurveSample *mid = new_sample((a->t + b->t) / 2);
  if (!mid) return CV_STATUS_ERROR_MEMORY;
  const CtBoolean split = split_needed(depth, a, b, mid);
  CtStatus status = 0;
  if (split && (depth == 0 || depth < g_run->criteria->max_level)) {
    status = refine(a, mid, depth + 1, g_run->add);
    if (!status) status = refine(mid, b, depth + 1, closing);
  } else {
    emit_piece(a, mid, b, closing);
  }
  release(mid);
  return status;
}

/* Emits a span's first sample alone (a point, or no tangent there). */
void emit_alone(FaCurveSample *a, CtNat32 flags) {
  if (!g_pending_end) {
    if (!(flags & kNoStart)) emit(g_run->start, a);
    if (!(flags & kNoEnd)) emit(g_run->end, a);
  } else if (!(flags & kNoStart)) {
    emit(g_run->end, a);
    if (flags & kNoEnd) emit(g_run->start, a);
    g_pending_end = false;
  } else if (!(flags & kNoEnd)) {
    emit(g_run->end, a);
    g_pending_end = false;
  }
}

/* Opens the span at a: a carried end closes the earlier run at a first. */
void open_at(FaCurveSample *a, CtNat32 flags) {
  if (g_pending_end) {
    g_pending_end = false;
    if (flags & kNoStart) {
      emit(g_run->add, a);
    } else {
      emit(g_run->end, a);
      emit(g_run->start, a);
    }
    return;
  }
  emit((flags & kNoStart) ? g_run->add : g_run->start, a);
}

bool straight(SfSurfaceCurve *curve) {
  if (g_run->criteria->flags & FA_HAS_SPARE) return false;
  if (curve->cls->linear(curve) != 2) return false;
  SfEvaluatedSurface *s = curve->cls->surface(curve);
  if (!s) return false;
  return s->cls->u.linear && s->cls->u.linear(s) == 2 && s->cls->v.linear &&
         s->cls->v.linear(s) == 2;
}

CtStatus facet_span(CtDouble ta, CtDouble tb) {
  if (g_pool) return CV_STATUS_ERROR_ARGUMENT;
  if (g_run->interrupt && g_run->interrupt()) return kInterrupted;
  g_pool = CvFreeListCreate(kSamplePool, sizeof(FaCurveSample));
  if (!g_pool) return CV_STATUS_ERROR_MEMORY;
  g_run->pending = nullptr;
  g_run->status = 0;
  const CtNat32 flags = g_run->flags;
  const FaCurveOut closing = (flags & kNoEnd) ? nullptr : g_run->end;
  FaCurveSample *a = new_sample(ta), *b = nullptr;
  CtStatus status = 0;
  if (!a) {
  } else if (fa_equal_at(ta, tb, FA_EPSILON_2D) || a->no_tangent) {
    emit_alone(a, flags);
  } else if ((b = new_sample(tb)) == nullptr) {
  } else if (straight(g_run->curve)) {
    open_at(a, flags);
    emit(closing, b);
  } else {
    project(a);
    project(b);
    if (a->front || !clipping()) {
      open_at(a, flags);
    } else if (g_pending_end) {
      make_pending(a);
    }
    g_pending_end = false;
    status = refine(a, b, 0, closing);
    if (status & CV_STATUS_INTERRUPTED) {
      emit(g_run->end, b);
    } else if (!status && g_run->pending) {
      if ((flags & kNoEnd) && g_run->pending == b)
        g_pending_end = true;
      else
        end_pending();
    }
  }
  g_run->pending = nullptr;
  release(a);
  release(b);
  status |= g_run->status | CvFreeListDestroy(g_pool);
  g_pool = nullptr;
  return status;
}

} // namespace

CtInt32 fa_curve_tangent_fallback(SfSurfaceCurve *curve, CtDouble t, CtDouble tangent[3],
                                  CtDouble *length) {
  CtDouble t0 = 0, t1 = 0;
  const bool known = curve->cls->interval && curve->cls->interval(curve, &t0, &t1);
  const CtDouble h = known ? (t1 - t0) * 0.01 : 0.01;
  CtDouble tl = t, tr = t;
  for (int k = 0; k < 5; k++) {
    tl -= h;
    tr += h;
    if (known) {
      tl = std::fmax(tl, t0);
      tr = std::fmin(tr, t1);
    }
    CtDouble dl[3], dr[3];
    curve->cls->deriv(curve, tl, dl);
    curve->cls->deriv(curve, tr, dr);
    for (int i = 0; i < 3; i++) tangent[i] = dl[i] + dr[i];
    *length = norm(tangent);
    if (*length >= kTiny) return 0;
  }
  return 1;
}

CtInt32 fa_curve_sample(SfSurfaceCurve *curve, const FaCurveContext *context, CtTransform transform,
                        FaCurveSample *s) {
  const CtNat32 f = context->flags;
  SfEvaluatedSurface *surface = curve->cls->surface(curve);
  CtDouble p[3], d[3] = {0, 0, 0};
  if (f & FA_CURVE_UV) {
    if (f & FA_CURVE_TANGENT) {
      CtDouble duv[2], pu[3], pv[3];
      curve->cls->uv_deriv(curve, s->t, s->uv, duv);
      surface->cls->derivs1(surface, s->uv, p, pu, pv);
      for (int k = 0; k < 3; k++) d[k] = pu[k] * duv[0] + pv[k] * duv[1];
    } else {
      curve->cls->uv_point(curve, s->t, s->uv);
      surface->cls->point(surface, s->uv, p);
    }
  } else if (f & FA_CURVE_TANGENT) {
    curve->cls->point_deriv(curve, s->t, p, d);
  } else {
    curve->cls->point(curve, s->t, p);
  }
  CtInt32 answer = 0;
  CtDouble length = norm(d);
  if ((f & FA_CURVE_TANGENT) && length < kTiny)
    answer = fa_curve_tangent_fallback(curve, s->t, d, &length);
  for (int k = 0; k < 3; k++) s->model[k] = p[k];
  if (transform) {
    const CtDoublePoint in = {p[0], p[1], p[2]};
    const CtDoubleVector dir = {d[0], d[1], d[2]};
    CtDoublePoint o;
    CtDoubleVector e;
    xf_own_double_point(&o, &in, transform);
    xf_own_double_vector(&e, &dir, transform);
    s->world[0] = o.x;
    s->world[1] = o.y;
    s->world[2] = o.z;
    d[0] = e.x;
    d[1] = e.y;
    d[2] = e.z;
    length = answer ? 1.0 : norm(d);
  } else {
    for (int k = 0; k < 3; k++) s->world[k] = p[k];
    if (answer) length = 1.0;
  }
  for (int k = 0; k < 3; k++) s->tangent[k] = length > 0 ? d[k] / length : 0;
  return answer;
}

CtStatus fa_face_curve_facet(SfSurfaceCurve *curve, CtTransform transform,
                             const FaRefinement *criteria, CtNat32 flags, FaInterruptTest interrupt,
                             CtDouble t0, CtDouble t1, CtNat32 n, const CtDouble *disc,
                             FaCurveContext *context, FaCurveOut start, FaCurveOut add,
                             FaCurveOut end) {
  if (g_pool || g_run) return CV_STATUS_ERROR_ARGUMENT;
  if (!curve || !criteria || !context) return CV_STATUS_ERROR_ARGUMENT;
  if (criteria->flags & FA_HAS_IMAGE_FLATNESS) context->flags |= FA_CURVE_PROJECT;
  if (criteria->flags & FA_HAS_MAX_ANGLE) context->flags |= FA_CURVE_TANGENT;
  if (criteria->flags & FA_HAS_SPARE) context->flags |= FA_CURVE_UV;
  Run run = {curve, transform, criteria, 0, interrupt, context, start, add, end, nullptr, 0};
  g_run = &run;
  g_pending_end = false;
  /* The discontinuities strictly inside the interval cut it into spans. */
  auto inside = [&](CtDouble d, CtDouble from) {
    return d > from && d < t1 && !fa_equal_at(d, from, FA_EPSILON_2D) &&
           !fa_equal_at(d, t1, FA_EPSILON_2D);
  };
  CtStatus status = 0;
  CtDouble from = t0;
  CtNat32 k = 0;
  for (bool first = true;; first = false) {
    while (k < n && !inside(disc[k], from)) k++;
    const bool last = k >= n;
    const CtDouble to = last ? t1 : disc[k++];
    run.flags = (flags & FA_CURVE_CLIP) | (first ? 0 : kNoStart) | (last ? 0 : kNoEnd);
    const CtStatus s = facet_span(from, to);
    if (s & CV_STATUS_FAILED) {
      status = s;
      break;
    }
    status |= s;
    if (last) break;
    from = to;
  }
  g_run = nullptr;
  g_pending_end = false;
  return status;
}
