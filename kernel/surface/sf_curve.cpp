/* sf_curve.cpp - surface-curve classes and entities: uv points and
 * derivatives from the class, 3-D points and derivatives on the surface by
 * the chain rule, and the curve's length. */
#include "sf_curve.h"

#include <cmath>
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_live.h"
#include "core/ss_diagn.h"
#include "sf_msgs.h"
#include "sf_print.h"
#include "core/ss_flist.h"

namespace {

// Turns curves drawn in a surface's uv plane into 3-D points, derivatives and lengths. An entity
// pairs a callback class and its data with an evaluated surface: the class's callbacks give uv,
// the surface's table carries uv on to space, and kCurveClass is the table through which callers
// reach both. Classes and entities come from two pools in sf_state, so sf_curve_initialise has to
// run before either is created. Entities also sit on the live_curves list, which lets
// sf_curve_terminate free those still alive before it destroys the pools.
template <typename F>
F slot(SfSurfaceCurve *c, CtSurfCurvCallBack k) {
  return (F)c->curve_class->slot[k];
}

/* Frees the discontinuities and gives the record back. */
void release(SfSurfaceCurve *c) {
  if (c->count && c->discontinuities) mm_free(c->discontinuities);
  // The unlink comes before the record goes back to its pool, and the loop in sf_curve_terminate
  // depends on it: that loop ends only when the list head becomes null.
  ss_live_unlink(sf_state->live_curves, c);
  ss_flist_deallocate_own(sf_state->curve_pool, c);
}

// Full teardown: the class frees its data through the optional destroy slot, then release frees
// what the entity itself owns. Calling release alone leaves the data untouched.
CtStatus destroy(SfSurfaceCurve *c) {
  if (auto fn = slot<CtSurfDestroyFunc>(c, CV_SURF_CURV_CLASS_FUNC_DESTROY)) fn(c->data);
  release(c);
  return 0;
}
CtString name(SfSurfaceCurve *) { return "surface-curve"; }
CtNat32 kind(SfSurfaceCurve *) { return 0xe0002u; }
CtInt32 zero(SfSurfaceCurve *) { return 0; }
CtDouble zero_value(SfSurfaceCurve *) { return 0.0; }
CtInt32 interval(SfSurfaceCurve *c, CtDouble *t0, CtDouble *t1) {
  *t0 = c->t0;
  *t1 = c->t1;
  return 1;
}
// Answers the masked bit without turning it into 1, so callers test for nonzero. The same holds
// for linear below.
CtInt32 closed(SfSurfaceCurve *c) { return c->flags & SF_CURVE_CLOSED; }
CtInt32 linear(SfSurfaceCurve *c) { return c->flags & SF_CURVE_LINEAR; }
// Lends the entity's own array, which stays valid until the entity is released. A null values
// pointer asks for the count alone.
CtNat32 discontinuities(SfSurfaceCurve *c, CtDouble **values) {
  if (values) *values = c->discontinuities;
  return c->count;
}
SfEvaluatedSurface *surface(SfSurfaceCurve *c) { return c->surface; }
// The POINT slot is called without a test, so the class must have it set before any curve on it is
// evaluated; uv_deriv asks the same of DERIV.
CtStatus uv_point(SfSurfaceCurve *c, CtDouble t, CtDouble uv[2]) {
  return slot<CtSurfCurvPointFunc>(c, CV_SURF_CURV_CLASS_FUNC_POINT)(c->data, t, uv);
}
CtStatus uv_deriv(SfSurfaceCurve *c, CtDouble t, CtDouble uv[2], CtDouble duv[2]) {
  return slot<CtSurfCurvDerivFunc>(c, CV_SURF_CURV_CLASS_FUNC_DERIV)(c->data, t, uv, duv);
}
CtStatus point(SfSurfaceCurve *c, CtDouble t, CtDouble p[3]) {
  CtDouble uv[2];
  uv_point(c, t, uv);
  return c->surface->cls->point(c->surface, uv, p);
}
CtStatus point_deriv(SfSurfaceCurve *c, CtDouble t, CtDouble p[3], CtDouble d[3]) {
  CtDouble uv[2], duv[2], pu[3], pv[3];
  uv_deriv(c, t, uv, duv);
  c->surface->cls->derivs1(c->surface, uv, p, pu, pv);
  // Chain rule: dP/dt = Pu * du/dt + Pv * dv/dt. With pu = (2,0,0), pv = (0,3,0) and duv = (1,1),
  // d becomes (2,3,0).
  for (int k = 0; k < 3; k++) d[k] = pu[k] * duv[0] + pv[k] * duv[1];
  return 0;
}
CtStatus deriv(SfSurfaceCurve *c, CtDouble t, CtDouble d[3]) {
  CtDouble p[3];
  return point_deriv(c, t, p, d);
}
CtStatus prop(SfSurfaceCurve *c, CtDouble t, CtPointer a, CtPointer b) {
  CtDouble uv[2];
  uv_point(c, t, uv);
  return c->surface->cls->prop(c->surface, uv, a, b);
}

CtStatus debug(SfSurfaceCurve *c) {
  ss_diag_begin(CV_SEVERITY_DEBUG, SF_MSG_CURVE, CV_MODULE_SURFACE);
  ss_diag_arg_pointer(c);
  ss_diag_arg_pointer(c->surface);
  ss_diag_arg_pointer(c->data);
  ss_diag_post();
  // Labels pair with slots by position, so their order has to follow the callback numbers.
  static const char *const kLabels[CV_SURF_CURV_CLASS_SLOTS] = {"destroy", "uvpoint", "uvderiv",
                                                                "copy", "debug"};
  sf_print_slots(c->curve_class->slot, kLabels, CV_SURF_CURV_CLASS_SLOTS);
  if (c->flags & SF_CURVE_CLOSED) sf_print_flag("Closed", 1);
  if (c->flags & SF_CURVE_LINEAR) sf_print_flag("Linear", 1);
  ss_diag_begin(CV_SEVERITY_DEBUG, SF_MSG_CURVE_INTERVAL, CV_MODULE_SURFACE);
  ss_diag_arg_double(c->t0);
  ss_diag_arg_double(c->t1);
  ss_diag_post();
  sf_print_discontinuities("Disc", c->count, c->discontinuities);
  if (auto fn = slot<CtSurfDebugFunc>(c, CV_SURF_CURV_CLASS_FUNC_DEBUG)) fn(c->data);
  return 0;
}

// Filled by position, so the order must match the members of SfSurfaceCurveClass. A null entry is
// an operation that these curves do not offer.
const SfSurfaceCurveClass kCurveClass = {
    destroy,
    name,
    kind,
    zero,
    zero_value,
    interval,
    closed,
    linear,
    discontinuities,
    nullptr,
    nullptr,
    surface,
    uv_point,
    uv_deriv,
    point,
    deriv,
    prop,
    point_deriv,
    nullptr,
    sf_curve_arc_length,
    nullptr,
    debug,
};

// The integrand of the arc length: the magnitude of the 3-D derivative at t.
CtDouble speed(SfSurfaceCurve *c, CtDouble t) {
  CtDouble d[3];
  c->cls->deriv(c, t, d);
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

} // namespace

// Composite Simpson: s = h/3 * (ends + 4 * odd samples + 2 * inner even samples). Here even
// already holds the weighted ends and inner samples, and odd the plain sum of the odd ones. At
// constant speed 1 over [0,1], the first pass has h = 0.5, even = 2, odd = 1, so s = 0.5 * (2 + 4)
// / 3 = 1.
CtDouble sf_curve_arc_length(SfSurfaceCurve *c, CtDouble ta, CtDouble tb, CtDouble tolerance) {
  CtDouble h = (tb - ta) * 0.5;
  CtNat32 n = 2;
  CtDouble even = speed(c, ta) + speed(c, tb);
  CtDouble odd = speed(c, ta + h);
  CtDouble s = h * (even + 4 * odd) / 3;
  CtDouble previous;
  // At least one halving is made, so there are always two estimates to compare. It stops when they
  // agree within the tolerance, which is relative plus absolute through the + 1, when h is 0.01 or
  // less, or when n passes 2048. Over [0,1] the limit on h ends it at n = 128 at the latest.
  do {
    previous = s;
    // After halving, the old odd samples fall on even positions and weigh 2, so only the new
    // midpoints need evaluating below.
    even += 2 * odd;
    n *= 2;
    h *= 0.5;
    odd = 0;
    for (CtNat32 i = 1; i < n; i += 2) odd += speed(c, ta + i * h);
    s = h * (even + 4 * odd) / 3;
  } while (n < 2049 && h > 0.01 &&
           std::fabs(previous - s) >= (std::fabs(previous) + std::fabs(s) + 1) * tolerance);
  return s;
}

CtStatus sf_curve_initialise(void) {
  // The class pool's pointer doubles as the mark that this layer is started; purge and terminate
  // test it too.
  if (sf_state->curve_class_pool) return CV_STATUS_ERROR_ARGUMENT;
  sf_state->curve_class_pool = CvFreeListCreate(CV_MODULE_SURFACE << 16 | 3, sizeof(SfCurveClass));
  sf_state->curve_pool = CvFreeListCreate(CV_MODULE_SURFACE << 16 | 4, sizeof(SfSurfaceCurve));
  return sf_state->curve_class_pool && sf_state->curve_pool ? 0 : CV_STATUS_ERROR_MEMORY;
}

CtStatus sf_curve_purge(void) {
  if (!sf_state->curve_class_pool) return CV_STATUS_ERROR_ARGUMENT;
  CvFreeListPurge(sf_state->curve_class_pool);
  CvFreeListPurge(sf_state->curve_pool);
  return 0;
}

CtStatus sf_curve_terminate(void) {
  if (!sf_state->curve_class_pool) return CV_STATUS_ERROR_ARGUMENT;
  /* Curves a program left alive: their classes' data went with the
   * modules that made them, which stop first. */
  while (sf_state->live_curves) release(sf_state->live_curves);
  // The pools go only after the loop, because release hands each record back to curve_pool.
  CvFreeListDestroy(sf_state->curve_class_pool);
  CvFreeListDestroy(sf_state->curve_pool);
  sf_state->curve_class_pool = sf_state->curve_pool = nullptr;
  return 0;
}

SfSurfaceCurve *sf_curve_create(CtSurfCurvClass cls, CtPointer data, SfEvaluatedSurface *surface,
                                CtDouble t0, CtDouble t1, CtBoolean closed_flag,
                                CtBoolean linear_flag, CtNat32 n, const CtDouble values[]) {
  auto *c = static_cast<SfSurfaceCurve *>(ss_flist_allocate_own(sf_state->curve_pool));
  if (!c) {
    // There is no entity yet to pass to destroy, so the data is released straight through the
    // class slot.
    if (auto fn = (CtSurfDestroyFunc)cls->slot[CV_SURF_CURV_CLASS_FUNC_DESTROY]) fn(data);
    return nullptr;
  }
  // Linked before the array is allocated, since the failure path below calls destroy, which
  // unlinks.
  ss_live_link(sf_state->live_curves, c);
  c->cls = &kCurveClass;
  c->curve_class = cls;
  c->data = data;
  c->surface = surface;
  c->t0 = t0;
  c->t1 = t1;
  c->discontinuities = nullptr;
  c->count = (CtNat16)n;
  c->flags = (CtNat8)((closed_flag ? SF_CURVE_CLOSED : 0) | (linear_flag ? SF_CURVE_LINEAR : 0));
  if (n > 0) {
    c->discontinuities = static_cast<CtDouble *>(mm_alloc(n * sizeof(CtDouble)));
    if (!c->discontinuities) {
      c->count = 0;
      destroy(c);
      return nullptr;
    }
    // The values are copied, so the caller keeps its own array.
    memcpy(c->discontinuities, values, n * sizeof(CtDouble));
  }
  return c;
}

// Every slot starts out null. The destroy and debug slots may stay so, because the code tests them
// before use.
CtSurfCurvClass CvSurfaceCurveClassCreate(void) {
  if (!sf_state) return nullptr;
  auto *cls = static_cast<CtSurfCurvClass>(ss_flist_allocate_own(sf_state->curve_class_pool));
  if (!cls) {
    sf_status(CV_STATUS_ERROR_MEMORY);
    return nullptr;
  }
  *cls = SfCurveClass{};
  sf_status(0);
  return cls;
}

// Curves hold a plain pointer to their class and read its slots even when destroyed, so the class
// has to outlive them. A null class is accepted and does nothing.
CtStatus CvSurfaceCurveClassDestroy(CtSurfCurvClass cls) {
  if (sf_state && cls) ss_flist_deallocate_own(sf_state->curve_class_pool, cls);
  return sf_status(0);
}

CtStatus CvSurfaceCurveClassSetCallBack(CtSurfCurvClass cls, CtSurfCurvCallBack slot_number,
                                        CtPointer function) {
  // The unsigned cast turns a negative slot number into a huge one, so a single comparison guards
  // both ends. A null function is refused, so a slot once set can be replaced but not cleared
  // here.
  if (!cls || !function || (CtNat32)slot_number >= CV_SURF_CURV_CLASS_SLOTS)
    return sf_status(CV_STATUS_ERROR_ARGUMENT);
  cls->slot[slot_number] = (CtFunction)function;
  return sf_status(0);
}
