/* fa_gencurve.cpp - the "u-generator-curve" and "v-generator-curve"
 * surface-curve classes: each answers its running direction's questions
 * from the surface and evaluates the surface along the line. */
#include "fa_gencurve.h"

#include "surface/sf_curve.h"
#include "core/ss_flist.h"

namespace {

/* Holder rule: the kernel's own. */
CtFreeList g_pool;

// The cast relies on the class pointer being the first member of FaGeneratorCurve, where the
// surface-curve calls look for their table.
FaGeneratorCurve *of(SfSurfaceCurve *c) { return reinterpret_cast<FaGeneratorCurve *>(c); }

/* The running direction of a line whose u is fixed is v, and the other
 * way round. */
template <bool U>
const SfDirection &running(SfEvaluatedSurface *s) {
  return U ? s->cls->v : s->cls->u;
}

template <bool U>
void uv_at(const FaGeneratorCurve *g, CtDouble t, CtDouble uv[2]) {
  // With fixed = 0.25 and t = 0.7, a line of constant u gives (0.25, 0.7) and a line of constant v
  // gives (0.7, 0.25).
  uv[0] = U ? g->fixed : t;
  uv[1] = U ? t : g->fixed;
}

CtStatus destroy(SfSurfaceCurve *c) {
  // Once the pool has gone, nothing is given back and the answer is still 0, so curves have to be
  // freed before fa_gencurve_terminate.
  if (g_pool) ss_flist_deallocate_own(g_pool, c);
  return 0;
}

template <bool U>
CtString name(SfSurfaceCurve *) {
  return U ? "u-generator-curve" : "v-generator-curve";
}
template <bool U>
CtNat32 kind(SfSurfaceCurve *) {
  return U ? 0xd0001u : 0xd0002u;
}
template <bool U>
CtInt32 periodic(SfSurfaceCurve *c) {
  return running<U>(of(c)->surface).periodic(of(c)->surface);
}
template <bool U>
CtDouble period(SfSurfaceCurve *c) {
  return running<U>(of(c)->surface).period(of(c)->surface);
}
template <bool U>
CtInt32 range(SfSurfaceCurve *c, CtDouble *t0, CtDouble *t1) {
  return running<U>(of(c)->surface).range(of(c)->surface, t0, t1);
}
template <bool U>
CtInt32 closed(SfSurfaceCurve *c) {
  return running<U>(of(c)->surface).closed(of(c)->surface);
}
template <bool U>
CtInt32 linear(SfSurfaceCurve *c) {
  return running<U>(of(c)->surface).linear(of(c)->surface);
}
template <bool U>
CtNat32 discontinuities(SfSurfaceCurve *c, CtDouble **values) {
  return running<U>(of(c)->surface).discontinuities(of(c)->surface, values);
}

SfEvaluatedSurface *surface(SfSurfaceCurve *c) { return of(c)->surface; }

template <bool U>
CtStatus uv_point(SfSurfaceCurve *c, CtDouble t, CtDouble uv[2]) {
  uv_at<U>(of(c), t, uv);
  return 0;
}
template <bool U>
CtStatus uv_deriv(SfSurfaceCurve *c, CtDouble t, CtDouble uv[2], CtDouble duv[2]) {
  uv_at<U>(of(c), t, uv);
  // t is itself the running parameter, so its derivative in the parameter plane is a constant unit
  // vector.
  duv[0] = U ? 0 : 1;
  duv[1] = U ? 1 : 0;
  return 0;
}
template <bool U>
CtStatus point(SfSurfaceCurve *c, CtDouble t, CtDouble p[3]) {
  CtDouble uv[2];
  uv_at<U>(of(c), t, uv);
  SfEvaluatedSurface *s = of(c)->surface;
  return s->cls->point(s, uv, p);
}
template <bool U>
CtStatus point_deriv(SfSurfaceCurve *c, CtDouble t, CtDouble p[3], CtDouble d[3]) {
  CtDouble uv[2], du[3], dv[3];
  uv_at<U>(of(c), t, uv);
  SfEvaluatedSurface *s = of(c)->surface;
  // Since one parameter stands still, the derivative along the line is a single partial of the
  // surface: dv for fixed u, du for fixed v. The surface computes both and the other is dropped.
  CtStatus status = s->cls->derivs1(s, uv, p, du, dv);
  for (int k = 0; k < 3; k++) d[k] = U ? dv[k] : du[k];
  return status;
}
template <bool U>
CtStatus deriv(SfSurfaceCurve *c, CtDouble t, CtDouble d[3]) {
  CtDouble p[3];
  return point_deriv<U>(c, t, p, d);
}
template <bool U>
CtStatus prop(SfSurfaceCurve *c, CtDouble t, CtPointer a, CtPointer b) {
  CtDouble uv[2];
  uv_at<U>(of(c), t, uv);
  SfEvaluatedSurface *s = of(c)->surface;
  // The surface's prop entry is called only when the surface announces it; otherwise the line
  // answers a plain failure.
  return s->available & SF_HAS_PROP ? s->cls->prop(s, uv, a, b) : CV_STATUS_FAILED;
}
CtStatus debug(SfSurfaceCurve *) { return 0; }

template <bool U>
constexpr SfSurfaceCurveClass table() {
  // The entries are positional and must follow the member order of SfSurfaceCurveClass. A null
  // entry is a call these curves do not offer, so callers must not make it on them.
  return {destroy,
          name<U>,
          kind<U>,
          periodic<U>,
          period<U>,
          range<U>,
          closed<U>,
          linear<U>,
          discontinuities<U>,
          nullptr,
          nullptr,
          surface,
          uv_point<U>,
          uv_deriv<U>,
          point<U>,
          deriv<U>,
          prop<U>,
          point_deriv<U>,
          nullptr,
          sf_curve_arc_length,
          nullptr,
          debug};
}

// Each curve holds the address of one of these two tables, which is how it knows its fixed
// direction; nothing in the curve itself records it.
const SfSurfaceCurveClass kU = table<true>(), kV = table<false>();

} // namespace

CtStatus fa_gencurve_initialise(void) {
  // A second start is refused before g_pool is overwritten, which would lose the first pool.
  if (g_pool) return CV_STATUS_ERROR_ARGUMENT;
  g_pool = CvFreeListCreate(0xd0011, sizeof(FaGeneratorCurve));
  return g_pool ? 0 : CV_STATUS_ERROR_MEMORY;
}

// Purging without a pool counts as success, unlike terminating without one.
CtStatus fa_gencurve_purge(void) { return g_pool ? CvFreeListPurge(g_pool) : 0; }

CtStatus fa_gencurve_terminate(void) {
  if (!g_pool) return CV_STATUS_ERROR_ARGUMENT;
  CtStatus status = CvFreeListDestroy(g_pool);
  // The pointer is cleared whatever the destruction answered, so the unit can be started again and
  // fa_gencurve_make answers null until then.
  g_pool = nullptr;
  return status;
}

FaGeneratorCurve *fa_gencurve_make(SfEvaluatedSurface *surface, CtDouble fixed, CtBoolean u_fixed) {
  auto *g = g_pool ? static_cast<FaGeneratorCurve *>(ss_flist_allocate_own(g_pool)) : nullptr;
  // The assignment fills the whole record, whatever the pool's memory held. The surface is
  // borrowed: destroy does not release it, so it must outlive the curve.
  if (g) *g = FaGeneratorCurve{u_fixed ? &kU : &kV, surface, fixed};
  return g;
}

void fa_gencurve_free(FaGeneratorCurve *curve) {
  if (curve) destroy(reinterpret_cast<SfSurfaceCurve *>(curve));
}
