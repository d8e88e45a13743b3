/* co_patch.cpp - the old API's patches, trimming curves and cubic bases:
 * float arrays become doubles for the patch API, meshes of nu x nv points
 * of 4 values (rational) or 3, and the bi-linear and bi-cubic meshes get
 * generator counts of their own. Trim points are remapped in v when the
 * primitive's parameter bounds differ from its surface's. */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "co_vars.h"
#include "core/mm_alloc.h"
#include "core/ss_handle.h"

namespace {

/* An owned copy of n floats as doubles; null when n <= 0 or on failure. */
struct Doubles {
  // Null is the single sign that there is no copy. The callers test it instead of the input, so a
  // null array, a count of zero or less and a failed allocation all end in the same refusal.
  CtDouble *d = nullptr;
  Doubles(const CtFloat *in, long n) {
    if (!in || n <= 0) return;
    d = (CtDouble *)mm_alloc((size_t)n * sizeof(CtDouble));
    if (d) co_doubles(d, in, (CtInt32)n);
  }
  // The copy lasts until the enclosing function returns, so each early return releases it without
  // further code.
  ~Doubles() { mm_free(d); }
  // A copied object would hold the same pointer and free the array twice.
  Doubles(const Doubles &) = delete;
  Doubles &operator=(const Doubles &) = delete;
};

// Number of values in a mesh: 4 x 4 points give 64 when rational and 48 otherwise. A size of zero
// or less gives 0, which leaves Doubles empty and so makes the creators return null. The cast
// comes first so that the product is formed as a long.
long mesh_values(CtInt32 rational, CtInt32 nu, CtInt32 nv) {
  return nu > 0 && nv > 0 ? (long)nu * nv * (rational ? 4 : 3) : 0;
}

// The unnamed namespace keeps this apart from the function of the same name in co_geometry.cpp.
// The status returned is that of the second property.
CtStatus generator_counts(CtPrim prim, CtNat32 nu, CtNat32 nv) {
  CtData d;
  CvDataSetNat32Ptr(&d, &nu);
  CvPrimitiveSetProperty(prim, CV_PROP_PRIM_NU, &d);
  CvDataSetNat32Ptr(&d, &nv);
  return CvPrimitiveSetProperty(prim, CV_PROP_PRIM_NV, &d);
}

// Copies a parameter rectangle of four doubles; trim_remap_v takes entries 2 and 3 as the v range.
// On false r is left unset and must not be read.
bool read_rect(CtPrim prim, CtProp prop, CtDouble r[4]) {
  CtData d;
  if (CvPrimitiveGetProperty(prim, prop, &d) || !d.value.ptr) return false;
  memcpy(r, d.value.ptr, 4 * sizeof(CtDouble));
  return true;
}

// The tolerance grows with the values but does not shrink below 1e-5: 0 against 0 allows 0.00001,
// and 1000 against 1000 allows about 0.02.
bool near(CtDouble a, CtDouble b) { return fabs(a - b) < (fabs(a) + fabs(b) + 1) * 1e-5; }

/* Maps the v values of trim points given against the primitive's
 * parameter bounds onto its surface's v range. */
void trim_remap_v(CtPrim prim, CtInt32 per_point, long count, CtDouble *points) {
  // Points are changed just for a surface primitive that carries parameter bounds of its own. In
  // other cases they are already in the surface's terms and pass through untouched.
  if ((CvPrimitiveGetFlags(prim) & CV_PRIM_TYPE_MASK) != CV_PRIM_TYPE_SURFACE) return;
  if (CvContentsFindOffset(CvPrimitiveGetContents(prim), CV_PROP_PRIM_UV_BOUNDS) < 0) return;
  CtDouble a[4], b[4];
  if (!read_rect(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, a) ||
      !read_rect(prim, CV_PROP_PRIM_UV_BOUNDS, b))
    return;
  // The ranges already agree, and remapping would merely add rounding error.
  if (near(b[2], a[2]) && near(b[3], a[3])) return;
  // An empty v range on the primitive would divide by zero in the scale below.
  if (b[3] == b[2]) return;
  // The line that takes b[2] to a[2] and b[3] to a[3]. With the primitive's v at 0..1 and the
  // surface's at 2..6, s is 4 and o is 2, so v = 0.5 becomes 4.
  const CtDouble s = (a[3] - a[2]) / (b[3] - b[2]), o = a[2] - s * b[2];
  // count is a number of values, not of points, hence the division. v is the second value of each
  // point, whether points have 2 or 3 values.
  for (long k = 0; k < count / per_point; k++)
    points[k * per_point + 1] = points[k * per_point + 1] * s + o;
}

// Negative entries count as zero, so {3, -1, 4} gives 7 and a bad entry cannot shrink the total.
CtInt32 sum(const CtInt32 *v, CtInt32 n) {
  CtInt32 s = 0;
  for (CtInt32 k = 0; k < n; k++) s += v[k] > 0 ? v[k] : 0;
  return s;
}

} // namespace

CtPrim CvCreateBilinearPatch(CtInt32 rational, const CtFloat corners[]) {
  // Four corners of 4 values or of 3.
  Doubles d(corners, rational ? 16 : 12);
  return d.d ? CvPrimitiveCreateBiLinearPatch(rational ? CV_TRUE : CV_FALSE, d.d) : nullptr;
}

CtPrim CvCreateBilinearPatchMesh(CtInt32 rational, CtInt32 nu, CtInt32 u_periodic, CtInt32 nv,
                                 CtInt32 v_periodic, const CtFloat mesh[]) {
  Doubles d(mesh, mesh_values(rational, nu, nv));
  if (!d.d) return nullptr;
  CtPrim prim = CvPrimitiveCreateBiLinearMesh(rational ? CV_TRUE : CV_FALSE, (CtNat32)nu,
                                              u_periodic ? CV_TRUE : CV_FALSE, (CtNat32)nv,
                                              v_periodic ? CV_TRUE : CV_FALSE, d.d);
  // A periodic direction gets as many generators as points, an open one gets one more: nu = 5
  // gives 5 or 6.
  if (prim)
    generator_counts(prim, (CtNat32)(u_periodic ? nu : nu + 1),
                     (CtNat32)(v_periodic ? nv : nv + 1));
  return prim;
}

CtPrim CvCreateBicubicPatch(CtInt32 rational, const CtFloat mesh[]) {
  // A bicubic patch has 4 x 4 points, so 64 values when rational and 48 otherwise.
  Doubles d(mesh, rational ? 64 : 48);
  return d.d ? CvPrimitiveCreateBiCubicPatch(rational ? CV_TRUE : CV_FALSE, d.d) : nullptr;
}

CtPrim CvCreateBicubicPatchMesh(CtInt32 rational, CtInt32 nu, CtInt32 u_step, CtInt32 u_periodic,
                                CtInt32 nv, CtInt32 v_step, CtInt32 v_periodic,
                                const CtFloat mesh[]) {
  Doubles d(mesh, mesh_values(rational, nu, nv));
  if (!d.d || u_step <= 0 || v_step <= 0) return nullptr;
  CtPrim prim = CvPrimitiveCreateBiCubicMesh(
      rational ? CV_TRUE : CV_FALSE, (CtNat32)nu, (CtNat32)u_step, u_periodic ? CV_TRUE : CV_FALSE,
      (CtNat32)nv, (CtNat32)v_step, v_periodic ? CV_TRUE : CV_FALSE, d.d);
  if (prim)
    generator_counts(prim, (CtNat32)(u_periodic ? nu : nu + 1),
                     (CtNat32)(v_periodic ? nv : nv + 1));
  return prim;
}

CtPrim CvCreateBezierPatch(CtInt32 rational, CtInt32 nu, CtInt32 nv, const CtFloat mesh[]) {
  Doubles d(mesh, mesh_values(rational, nu, nv));
  if (!d.d) return nullptr;
  return CvPrimitiveCreateBezierPatch(rational ? CV_TRUE : CV_FALSE, (CtNat32)nu, (CtNat32)nv, d.d);
}

CtPrim CvCreateBsplinePatch(CtInt32 rational, CtInt32 nu, CtInt32 u_order, const CtFloat u_knots[],
                            CtDouble u_min, CtDouble u_max, CtInt32 nv, CtInt32 v_order,
                            const CtFloat v_knots[], CtDouble v_min, CtDouble v_max,
                            const CtFloat mesh[]) {
  // Tested before the knot lengths are formed, since a negative order could still leave a positive
  // but too short length.
  if (nu <= 0 || nv <= 0 || u_order <= 0 || v_order <= 0) return nullptr;
  // Each direction has as many knots as points plus order: 4 points of order 4 need 8 knots.
  Doubles ku(u_knots, nu + u_order), kv(v_knots, nv + v_order),
      d(mesh, mesh_values(rational, nu, nv));
  if (!ku.d || !kv.d || !d.d) return nullptr;
  return CvPrimitiveCreateBSplinePatch(rational ? CV_TRUE : CV_FALSE, (CtNat32)nu, (CtNat32)u_order,
                                       ku.d, u_min, u_max, (CtNat32)nv, (CtNat32)v_order, kv.d,
                                       v_min, v_max, d.d);
}

CtStatus CvLinearTrimCurve(CtPrim prim, CtInt32 loops, const CtInt32 counts[], CtFloat points[]) {
  // The check runs before trim_remap_v reads the primitive. Its own status is not passed on; a bad
  // handle gives CV_STATUS_ERROR_ARGUMENT.
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvLinearTrimCurve")) return CV_STATUS_ERROR_ARGUMENT;
  if (!prim || loops <= 0 || !counts || !points) return CV_STATUS_ERROR_ARGUMENT;
  // Two values per point over all the loops: counts {4, 3} give 14.
  const long n = 2L * sum(counts, loops);
  Doubles d(points, n);
  if (!d.d) return CV_STATUS_ERROR_ARGUMENT;
  // The remapping works on the copy, so the caller's points keep their values.
  trim_remap_v(prim, 2, n, d.d);
  return CvPrimitiveLinearTrimming(prim, (CtNat32)loops, (const CtNat32 *)counts, d.d);
}

CtStatus CvBsplineTrimCurve(CtPrim prim, CtInt32 rational, CtInt32 loops, const CtInt32 curves[],
                            const CtInt32 counts[], const CtInt32 orders[], const CtFloat knots[],
                            const CtFloat t_min[], const CtFloat t_max[], CtFloat points[]) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvBsplineTrimCurve")) return CV_STATUS_ERROR_ARGUMENT;
  if (!prim || loops <= 0 || !curves || !counts || !orders || !knots || !t_min || !t_max || !points)
    return CV_STATUS_ERROR_ARGUMENT;
  // curves has one entry per loop; counts, orders, t_min and t_max have one per curve. Their
  // length c must be known before they can be read: curves {2, 1} gives 3.
  const CtInt32 c = sum(curves, loops);
  const CtInt32 per = rational ? 3 : 2;
  // Knots are points plus order for each curve, summed: counts {4, 4, 3} and orders {3, 3, 2} give
  // 11 points and 19 knots, with 22 point values, or 33 when rational.
  const long n = (long)per * sum(counts, c), nk = (long)sum(counts, c) + sum(orders, c);
  Doubles d(points, n), k(knots, nk), t0(t_min, c), t1(t_max, c);
  if (!d.d || !k.d || !t0.d || !t1.d) return CV_STATUS_ERROR_ARGUMENT;
  trim_remap_v(prim, per, n, d.d);
  return CvPrimitiveBSplineTrimming(prim, rational ? CV_TRUE : CV_FALSE, (CtNat32)loops,
                                    (const CtNat32 *)curves, (const CtNat32 *)counts,
                                    (const CtNat32 *)orders, k.d, t0.d, t1.d, d.d);
}

CtStatus CvGeneralTrimCurve(void) {
  co_unsupported("CvGeneralTrimCurve");
  return 0;
}

CtStatus CvSetBicubicPatchBases(CtPrim patch, const CtFloat u_basis[16],
                                const CtFloat v_basis[16]) {
  if (!u_basis || !v_basis) return CV_STATUS_ERROR_ARGUMENT;
  CtMatrix u, v;
  co_doubles(u, u_basis, 16);
  co_doubles(v, v_basis, 16);
  return CvPrimitiveSetBases(patch, u, v);
}

// Hands out new arrays of 16 floats that the caller owns. They come from malloc and not from
// mm_alloc, so they must be released with free.
CtStatus CvGetBicubicPatchBases(CtPrim patch, CtFloat **u_basis, CtFloat **v_basis) {
  if (u_basis) *u_basis = nullptr;
  if (v_basis) *v_basis = nullptr;
  CtMatrix u, v;
  CtStatus status = CvPrimitiveGetBases(patch, u, v);
  // Tests the failure bits and not for zero, so another non-zero status still delivers the bases
  // and is returned with them.
  if (status & CV_STATUS_FAILED) return status;
  CtFloat *fu = (CtFloat *)malloc(16 * sizeof(CtFloat)),
          *fv = (CtFloat *)malloc(16 * sizeof(CtFloat));
  // Either allocation may have succeeded alone; free accepts null, so both can be released without
  // asking which.
  if (!fu || !fv) {
    free(fu);
    free(fv);
    return CV_STATUS_ERROR_MEMORY;
  }
  for (int k = 0; k < 16; k++) fu[k] = (CtFloat)u[k], fv[k] = (CtFloat)v[k];
  // An array the caller did not ask for has no other owner and is freed here.
  if (u_basis)
    *u_basis = fu;
  else
    free(fu);
  if (v_basis)
    *v_basis = fv;
  else
    free(fv);
  return status;
}
