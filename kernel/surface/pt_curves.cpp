/* pt_curves.cpp - the piecewise-linear and 2-D B-spline trimming curves.
 *
 * The linear curve remembers the last curve and segment searched, so a
 * faceting run walking a curve forwards finds each segment at once, and the
 * derivative of the last segment used. */
#include <cmath>
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "pt_bspline.h"
#include "pt_curve.h"
#include "core/ss_live.h"
#include "pt_msgs.h"
#include "core/ss_flist.h"

namespace {

// Indexed by PtCurveClass, as are kSizes and kOps, so the rows of all three tables must keep the
// order of the enumerators.
const CtNat32 kPoolIds[PT_CURVE_CLASSES] = {0x180001, 0x180002};
const CtNat32 kSizes[PT_CURVE_CLASSES] = {sizeof(PtLinearCurve), sizeof(PtBSplineCurve)};

// The memo knows a curve by its address alone, and the pool may hand a freed record out again.
// Without this reset a new curve at the same address would take over the old one's segment and
// slope.
void forget(const PtLinearCurve *c) {
  if (pt_state && pt_state->memo_curve == c) {
    pt_state->memo_curve = nullptr;
    pt_state->deriv_index = -1;
  }
}

// Also used by pt_linear_curve_create to undo a half-built curve, so the arrays may still be null
// here.
CtStatus linear_destroy(CtPointer data) {
  auto *c = static_cast<PtLinearCurve *>(data);
  forget(c);
  mm_free(c->t);
  mm_free(c->points);
  // The live list and the pool both belong to pt_state, so without it only the arrays are
  // released.
  if (!pt_state) return 0;
  ss_live_unlink(pt_state->live_linear, c);
  ss_flist_deallocate_own(pt_state->curve_pool[PT_LINEAR_CURVE], c);
  return 0;
}

// Interpolates from the start vertex of the segment. With parameters 0, 2 and points (0, 0), (4,
// 2), t = 1 has slope (2, 1) and gives (2, 1). Beyond either end the first or last segment is
// extended in a straight line: t = -1 gives (-2, -1). At an inner vertex the slope is that of the
// segment ending there.
CtStatus linear_deriv(CtPointer data, CtDouble t, CtDouble uv[2], CtDouble d[2]) {
  const auto *c = static_cast<const PtLinearCurve *>(data);
  CtInt32 i = pt_linear_segment(c, t);
  // The search has already set deriv_index to -1 if the curve changed, so an equal index means the
  // stored slope is of this curve.
  if (pt_state->deriv_index != i) {
    const CtDouble dt = c->t[i + 1] - c->t[i];
    for (int k = 0; k < 2; k++)
      pt_state->deriv[k] = (c->points[2 * i + 2 + k] - c->points[2 * i + k]) / dt;
    pt_state->deriv_index = i;
  }
  for (int k = 0; k < 2; k++) {
    uv[k] = c->points[2 * i + k] + (t - c->t[i]) * pt_state->deriv[k];
    if (d) d[k] = pt_state->deriv[k];
  }
  return 0;
}

CtStatus linear_point(CtPointer data, CtDouble t, CtDouble uv[2]) {
  return linear_deriv(data, t, uv, nullptr);
}

// Serves both classes; no duplicate is made.
CtPointer curve_copy(CtPointer) { return nullptr; }

CtStatus linear_debug(CtPointer data) {
  const auto *c = static_cast<const PtLinearCurve *>(data);
  ss_diag_begin(3, PT_MSG_LINEAR_CURVE, CV_MODULE_PATCH);
  ss_diag_arg_pointer(c);
  ss_diag_arg_int(c->n);
  ss_diag_post();
  for (CtInt32 i = 0; i < c->n; i++) {
    ss_diag_begin(3, PT_MSG_LINEAR_POINT, CV_MODULE_PATCH);
    ss_diag_arg_double(c->t[i]);
    ss_diag_arg_double(c->points[2 * i]);
    ss_diag_arg_double(c->points[2 * i + 1]);
    ss_diag_post();
  }
  return 0;
}

CtStatus bspline_destroy(CtPointer data) {
  auto *c = static_cast<PtBSplineCurve *>(data);
  mm_free(c->knots);
  mm_free(c->points);
  if (!pt_state) return 0;
  ss_live_unlink(pt_state->live_bspline, c);
  ss_flist_deallocate_own(pt_state->curve_pool[PT_BSPLINE_CURVE], c);
  return 0;
}

/* The point and (when d is given) the derivative: sums over the span's k
 * basis values on (u, v, w), then the projection. */
CtStatus bspline_deriv(CtPointer data, CtDouble t, CtDouble uv[2], CtDouble d[2]) {
  const auto *c = static_cast<const PtBSplineCurve *>(data);
  const CtInt32 n = c->n, k = c->k;
  PtBasisSpace space;
  CtDouble *full = space.take(k);
  // Order 1 has no lower basis: lower stays null and the derivative comes out as zero.
  CtDouble *lower = d && k >= 2 ? space.take(k - 1) : nullptr;
  if (!full || (d && k >= 2 && !lower)) {
    uv[0] = uv[1] = 0;
    if (d) d[0] = d[1] = 0;
    return CV_STATUS_ERROR_MEMORY;
  }
  CtInt32 span;
  if (lower) {
    // The order k - 1 values must be computed first, since the order k pass takes them as input.
    pt_basis(n, k, c->knots, t, k - 1, nullptr, &span, lower);
    pt_basis(n, k, c->knots, t, k, lower, &span, full);
  } else {
    pt_basis(n, k, c->knots, t, k, nullptr, &span, full);
  }
  // Just k control points act on a span, the last having the span's own index: k = 4 and span 5
  // use points 2 to 5.
  const CtInt32 i0 = span - k + 1;
  CtDouble h[3] = {0, 0, 0}, dh[3] = {0, 0, 0};
  for (CtInt32 i = 0; i < k; i++)
    for (int m = 0; m < 3; m++) h[m] += full[i] * c->points[3 * (i0 + i) + m];
  const CtDouble w = c->rational ? h[2] : 1.0;
  uv[0] = h[0] / w;
  uv[1] = h[1] / w;
  if (!d) return 0;
  // Each term pairs a lower basis value with the difference of two neighbouring points. For k = 3,
  // knots 0, 0, 0, 1, 1, 1 and t = 0, the span is 2 and lower is (1, 0), so dh = 2 (P1 - P0).
  for (CtInt32 i = i0 + 1; lower && i <= span; i++) {
    CtDouble q = c->knots[i + k - 1] - c->knots[i];
    // Coinciding knots give a term of no width, which counts as zero instead of being divided by
    // q.
    if (std::fabs(q) < 1e-10) continue;
    CtDouble f = (k - 1) * lower[i - i0 - 1] / q;
    for (int m = 0; m < 3; m++) dh[m] += f * (c->points[3 * i + m] - c->points[3 * (i - 1) + m]);
  }
  // Quotient rule on the weighted sums: with h = 4, w = 2, dh = 6 and dw = 1 the coordinate is 2
  // and its derivative (6 - 1 * 2) / 2 = 2.
  for (int m = 0; m < 2; m++) d[m] = c->rational ? (dh[m] - dh[2] * uv[m]) / w : dh[m];
  return 0;
}

CtStatus bspline_point(CtPointer data, CtDouble t, CtDouble uv[2]) {
  return bspline_deriv(data, t, uv, nullptr);
}

// Points are printed as stored, so a rational curve shows u and v still multiplied by w.
CtStatus bspline_debug(CtPointer data) {
  const auto *c = static_cast<const PtBSplineCurve *>(data);
  ss_diag_begin(CV_SEVERITY_DEBUG, PT_MSG_BSPLINE_CURVE, CV_MODULE_PATCH);
  ss_diag_arg_pointer(c);
  ss_diag_arg_int(c->rational ? 1 : 0);
  ss_diag_arg_int(c->n);
  ss_diag_arg_int(c->k);
  ss_diag_arg_int(c->n + c->k);
  ss_diag_post();
  pt_knots_debug((CtNat32)c->n + c->k, c->knots);
  ss_diag_begin(CV_SEVERITY_DEBUG, PT_MSG_POINTS, CV_MODULE_PATCH);
  ss_diag_post();
  for (CtInt32 i = 0; i < c->n; i++) {
    ss_diag_begin(CV_SEVERITY_DEBUG, PT_MSG_CURVE_POINT, CV_MODULE_PATCH);
    ss_diag_arg_int(i);
    for (int m = 0; m < 3; m++) ss_diag_arg_double(c->points[3 * i + m]);
    ss_diag_post();
  }
  return 0;
}

const PtCurveOps kOps[PT_CURVE_CLASSES] = {
    {linear_destroy, linear_point, linear_deriv, curve_copy, linear_debug},
    {bspline_destroy, bspline_point, bspline_deriv, curve_copy, bspline_debug},
};

// The caller owns the copy and must check for null.
CtDouble *copy_doubles(size_t count, const CtDouble values[]) {
  auto *copy = static_cast<CtDouble *>(mm_alloc(count * sizeof(CtDouble)));
  if (copy) memcpy(copy, values, count * sizeof(CtDouble));
  return copy;
}

} // namespace

// Needs at least two points, as callers read vertex i + 1. One memo serves all linear curves: a
// parameter not below the last one on the same curve continues from the remembered segment, and
// anything else searches from segment 0. With parameters 0, 1, 2, 3, t = 1.5 finds segment 1, t =
// 2 stays there and t = 2.5 moves on to 2.
CtInt32 pt_linear_segment(const PtLinearCurve *c, CtDouble t) {
  CtInt32 i = 0;
  if (pt_state->memo_curve == c && t >= pt_state->memo_t) {
    i = pt_state->memo_index;
  } else {
    pt_state->memo_curve = c;
    // The slope is kept by segment number only, so another curve's segment of the same number
    // would otherwise reuse it.
    pt_state->deriv_index = -1;
  }
  pt_state->memo_t = t;
  /* A vertex belongs to the segment that ends there. */
  if (i > 0 && (t < c->t[i] || pt_equal(t, c->t[i]))) i--;
  while (i < c->n - 2 && !(t < c->t[i + 1] || pt_equal(t, c->t[i + 1]))) i++;
  pt_state->memo_index = i;
  return i;
}

// A failure leaves the pool in place for pt_curve_class_terminate to destroy. The class is
// recorded only once all its callbacks are set, so it is not destroyed twice.
CtStatus pt_curve_class_initialise(PtCurveClass c) {
  if (pt_state->curve_pool[c]) return CV_STATUS_ERROR_ARGUMENT;
  pt_state->curve_pool[c] = CvFreeListCreate(kPoolIds[c], kSizes[c]);
  if (!pt_state->curve_pool[c]) return CV_STATUS_ERROR_MEMORY;
  CtSurfCurvClass cls = CvSurfaceCurveClassCreate();
  if (!cls) return CV_STATUS_ERROR_ARGUMENT;
  const PtCurveOps &ops = kOps[c];
  // The position in this array is the callback number passed below, so the order matters.
  const CtPointer slots[CV_SURF_CURV_CLASS_SLOTS] = {(CtPointer)ops.destroy, (CtPointer)ops.point,
                                                     (CtPointer)ops.deriv, (CtPointer)ops.copy,
                                                     (CtPointer)ops.debug};
  for (int s = 0; s < CV_SURF_CURV_CLASS_SLOTS; s++) {
    CtStatus status = CvSurfaceCurveClassSetCallBack(cls, (CtSurfCurvCallBack)s, slots[s]);
    if (status & CV_STATUS_FAILED) return status | CvSurfaceCurveClassDestroy(cls);
  }
  pt_state->curve_cls[c] = cls;
  pt_state->curve_ops[c] = ops;
  return 0;
}

CtStatus pt_curve_class_purge(PtCurveClass c) {
  if (!pt_state->curve_pool[c]) return CV_STATUS_ERROR_ARGUMENT;
  return CvFreeListPurge(pt_state->curve_pool[c]);
}

CtStatus pt_curve_class_terminate(PtCurveClass c) {
  if (!pt_state->curve_pool[c]) return CV_STATUS_ERROR_ARGUMENT;
  /* Curves a program left alive go with their class. */
  if (c == PT_LINEAR_CURVE)
    while (pt_state->live_linear) linear_destroy(pt_state->live_linear);
  else
    while (pt_state->live_bspline) bspline_destroy(pt_state->live_bspline);
  // The live curves had to go first, because destroying one gives its record back to this pool.
  CtStatus status = CvFreeListDestroy(pt_state->curve_pool[c]);
  pt_state->curve_pool[c] = nullptr;
  // Null when the start failed after the pool was made.
  if (pt_state->curve_cls[c]) status |= CvSurfaceCurveClassDestroy(pt_state->curve_cls[c]);
  pt_state->curve_cls[c] = nullptr;
  return status;
}

CtSurfCurvClass pt_curve_class(PtCurveClass c) {
  return pt_state ? pt_state->curve_cls[c] : nullptr;
}

// Points into pt_state, so it must not be used after the module stops.
const PtCurveOps *pt_curve_ops(PtCurveClass c) {
  return pt_state ? &pt_state->curve_ops[c] : nullptr;
}

PtLinearCurve *pt_linear_curve_create(CtInt32 n, const CtDouble t[], const CtDouble points[]) {
  if (!pt_state || !pt_state->curve_pool[PT_LINEAR_CURVE]) return nullptr;
  auto *c =
      static_cast<PtLinearCurve *>(ss_flist_allocate_own(pt_state->curve_pool[PT_LINEAR_CURVE]));
  if (!c) return nullptr;
  *c = PtLinearCurve{};
  // Linked before the arrays are copied, since linear_destroy unlinks the curve if a copy fails.
  ss_live_link(pt_state->live_linear, c);
  c->n = n;
  c->t = copy_doubles((size_t)n, t);
  c->points = copy_doubles(2 * (size_t)n, points);
  if (!c->t || !c->points) {
    linear_destroy(c);
    return nullptr;
  }
  return c;
}

PtBSplineCurve *pt_bspline_curve_create(CtBoolean rational, CtNat16 n, CtNat16 k,
                                        const CtDouble knots[], const CtDouble points[]) {
  if (!pt_state || !pt_state->curve_pool[PT_BSPLINE_CURVE]) return nullptr;
  auto *c =
      static_cast<PtBSplineCurve *>(ss_flist_allocate_own(pt_state->curve_pool[PT_BSPLINE_CURVE]));
  if (!c) return nullptr;
  *c = PtBSplineCurve{};
  ss_live_link(pt_state->live_bspline, c);
  c->rational = rational;
  c->n = n;
  c->k = k;
  c->knots = copy_doubles((size_t)n + k, knots);
  // Three doubles per point even when not rational, so evaluation has one layout to read.
  c->points = static_cast<CtDouble *>(mm_alloc(3 * (size_t)n * sizeof(CtDouble)));
  if (!c->knots || !c->points) {
    bspline_destroy(c);
    return nullptr;
  }
  for (CtInt32 i = 0; i < n; i++) {
    // Rational input must already be multiplied by its weight, as evaluation divides the sums by
    // w: (2, 4, 2) stands for the point (1, 2).
    const CtDouble *p = points + (rational ? 3 : 2) * (size_t)i;
    c->points[3 * i] = p[0];
    c->points[3 * i + 1] = p[1];
    c->points[3 * i + 2] = rational ? p[2] : 1.0;
  }
  return c;
}
