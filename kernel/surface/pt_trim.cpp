/* pt_trim.cpp - face edges on the patch module's 2-D curves, trimming
 * loops made of them on any surface primitive, and the basis matrices of
 * bi-cubic patches. */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_data.h"
#include "core/ss_handle.h"
#include "interp/ss_journ.h"
#include "pt_bspline.h"
#include "pt_curve.h"
#include "pt_mesh.h"
#include "pt_patch.h"
#include "sf_props.h"
#include "sf_vars.h"

namespace {

/* Gives up a trimming call: the loop being built goes, the primitive is
 * left untrimmed. */
CtStatus abandon(CtPrim prim, CtFaceLoop loop, CtStatus status) {
  // The loop does not belong to the primitive yet, so it is destroyed here; the call with null
  // then drops the loops that were added before it. The error bit is or'ed in so that the caller
  // sees a failure even when each earlier step succeeded.
  if (loop) CvFaceLoopDestroy(loop);
  return status | CvPrimitiveAddFaceLoop(prim, nullptr) | CV_STATUS_ERROR_ARGUMENT;
}

/* The bi-cubic patch or mesh of a surface primitive. */
PtPatch *bicubic_of(CtPrim prim) {
  PtClass c;
  PtPatch *patch = pt_patch_of(prim, &c);
  // A bi-cubic mesh has the kind 0x10 | 2 = 0x12 and passes, while a B-spline patch (8) or a
  // bi-linear mesh (0x11) gives null.
  return patch && (patch->kind & PT_KIND_BICUBIC) ? patch : nullptr;
}

bool all_finite(size_t n, const CtDouble v[]) {
  for (size_t i = 0; i < n; i++)
    if (!std::isfinite(v[i])) return false;
  return true;
}

/* Hands a finished loop to the primitive; a loop it refuses is destroyed. */
CtStatus add_loop(CtPrim prim, CtFaceLoop loop) {
  // A loop without edges was never created, as with a count of 0 or 1 in linear trimming. It adds
  // nothing and is no error.
  if (!loop) return 0;
  CtStatus status = CvPrimitiveAddFaceLoop(prim, loop);
  if (status & CV_STATUS_FAILED) CvFaceLoopDestroy(loop);
  return status;
}

} // namespace

SS_JOURNALLED(CtFaceEdge, CvFaceEdgeCreateLinear,
              (CtNat32 n, const CtDouble parameters[], const CtDouble points[]), n, parameters,
              points) {
  // The count is passed on as a CtInt32, hence the upper limit; two points are the fewest that
  // make a segment.
  if (n < 2 || n > 0x7fffffff || !parameters || !points || !pt_state) return nullptr;
  if (ss_finite_doubles("CvFaceEdgeCreateLinear", parameters, n) ||
      ss_finite_doubles("CvFaceEdgeCreateLinear", points, 2 * (size_t)n))
    return nullptr;
  for (CtNat32 i = 1; i < n; i++)
    if (!(parameters[i] > parameters[i - 1])) return nullptr; /* parameters must increase */
  PtLinearCurve *curve = pt_linear_curve_create((CtInt32)n, parameters, points);
  if (!curve) return nullptr;
  // Points are (u, v) pairs, so with n = 3 the last pair starts at points[4]. The edge counts as
  // closed when both its coordinates match the first pair within the patch tolerance.
  const CtDouble *last = points + 2 * (size_t)(n - 1);
  const CtBoolean closed = pt_equal(points[0], last[0]) && pt_equal(points[1], last[1]);
  /* The face edge owns the curve from the call on, made or not. */
  return CvFaceEdgeCreate(pt_curve_class(PT_LINEAR_CURVE), curve, parameters[0], parameters[n - 1],
                          closed, CV_FALSE, n - 2, parameters + 1);
}

SS_JOURNALLED(CtFaceEdge, CvFaceEdgeCreateBSpline,
              (CtBoolean rational, CtNat32 n, CtNat32 k, const CtDouble knots[], CtDouble t0,
               CtDouble t1, const CtDouble points[]),
              rational, n, k, knots, t0, t1, points) {
  // The order k needs at least k points. Both counts are cut to CtNat16 below, and since k is at
  // most n, the one limit on n covers both.
  if (n <= 1 || k <= 1 || n < k || n > 0xffff || !knots || !points || !pt_state) return nullptr;
  /* A point of weight near zero lies at infinity, and weights of both
   * signs let the curve pass through it. */
  const size_t stride = rational ? 3 : 2;
  if (ss_finite_doubles("CvFaceEdgeCreateBSpline", knots, (size_t)n + k) ||
      ss_finite("CvFaceEdgeCreateBSpline", {t0, t1}) ||
      ss_finite_doubles("CvFaceEdgeCreateBSpline", points, stride * n))
    return nullptr;
  if (!pt_knots_valid(n, k, knots) || !std::isfinite(t0) || !std::isfinite(t1) ||
      !all_finite(stride * n, points) || (rational && !pt_weights_one_signed(n, stride, points)))
    return nullptr;
  // An end slightly outside the knots is let through when pt_equal takes it for the end knot, so
  // rounding in the caller's parameters does not lose the edge. With a first knot of 0, t0 =
  // -5e-11 passes, as 5e-11 is less than (5e-11 + 0 + 1) * 1e-10.
  if ((t0 < knots[0] && !pt_equal(t0, knots[0])) ||
      (t1 > knots[n + k - 1] && !pt_equal(t1, knots[n + k - 1])))
    return nullptr;
  PtBSplineCurve *curve = pt_bspline_curve_create(rational, (CtNat16)n, (CtNat16)k, knots, points);
  if (!curve) return nullptr;
  const PtCurveOps *ops = pt_curve_ops(PT_BSPLINE_CURVE);
  CtDouble *breaks;
  // These parameters are only candidates. pt_curve_breaks then shortens the list in place to those
  // where the tangent turns and lowers m to match, so a smooth knot is not reported as a break.
  CtNat32 m = (CtNat32)pt_breaks_in_range((CtInt32)n, (CtInt32)k, knots, t0, t1, &breaks);
  if (m) pt_curve_breaks(curve, ops, t0, t1, &m, breaks);
  CtDouble a[2], b[2];
  // Closure is judged from the curve at t0 and t1, not from the end control points: the range may
  // be only part of the curve, and a B-spline need not pass through its control points.
  ops->point(curve, t0, a);
  ops->point(curve, t1, b);
  const CtBoolean closed = pt_equal(a[0], b[0]) && pt_equal(a[1], b[1]);
  CtFaceEdge edge = CvFaceEdgeCreate(pt_curve_class(PT_BSPLINE_CURVE), curve, t0, t1, closed,
                                     CV_FALSE, m, breaks);
  mm_free(breaks);
  return edge;
}

SS_JOURNALLED(CtStatus, CvPrimitiveLinearTrimming,
              (CtPrim prim, CtNat32 loops, const CtNat32 counts[], const CtDouble points[]), prim,
              loops, counts, points) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveLinearTrimming"))
    return CV_STATUS_ERROR_ARGUMENT;
  // Tested before the arrays, so they may be null when there are no loops; the primitive then
  // stays as it is.
  if (!loops) return 0;
  if (!counts || !points || !sf_is_surface(prim)) return CV_STATUS_ERROR_ARGUMENT;
  CtStatus status = 0;
  const CtDouble *p = points;
  for (CtNat32 l = 0; l < loops; l++) {
    const CtNat32 c = counts[l];
    CtFaceLoop loop = nullptr;
    // Each pair of neighbouring points becomes an edge of its own, with point i at parameter i.
    // Four points give three edges, over 0 to 1, 1 to 2 and 2 to 3. No edge is made from the last
    // point back to the first, so a closed outline has to repeat its first point at the end.
    for (CtNat32 i = 1; i < c; i++) {
      const CtDouble t[2] = {(CtDouble)(i - 1), (CtDouble)i};
      CtFaceEdge edge = CvFaceEdgeCreateLinear(2, t, p + 2 * (i - 1));
      if (!edge) return abandon(prim, loop, status);
      status |= CvFaceLoopAddFaceEdge(&loop, edge);
    }
    status |= add_loop(prim, loop);
    // Steps by the whole count, even for a loop too short to have edges, so the next loop starts
    // at its own points.
    p += 2 * (size_t)c;
  }
  return status;
}

SS_JOURNALLED(CtStatus, CvPrimitiveBSplineTrimming,
              (CtPrim prim, CtBoolean rational, CtNat32 loops, const CtNat32 curves[],
               const CtNat32 n[], const CtNat32 k[], const CtDouble knots[], const CtDouble t0[],
               const CtDouble t1[], const CtDouble points[]),
              prim, rational, loops, curves, n, k, knots, t0, t1, points) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveBSplineTrimming"))
    return CV_STATUS_ERROR_ARGUMENT;
  if (!loops) return 0;
  if (!curves || !n || !k || !knots || !t0 || !t1 || !points || !sf_is_surface(prim))
    return CV_STATUS_ERROR_ARGUMENT;
  CtStatus status = 0;
  const CtDouble *kp = knots, *pp = points;
  // Counts curves across all loops and is not reset: with curves = {2, 1}, the second loop's only
  // curve reads n[2], k[2], t0[2] and t1[2].
  CtNat32 j = 0;
  for (CtNat32 l = 0; l < loops; l++) {
    CtFaceLoop loop = nullptr;
    for (CtNat32 e = 0; e < curves[l]; e++, j++) {
      CtFaceEdge edge = CvFaceEdgeCreateBSpline(rational, n[j], k[j], kp, t0[j], t1[j], pp);
      if (!edge) return abandon(prim, loop, status);
      status |= CvFaceLoopAddFaceEdge(&loop, edge);
      // Knots and points of all curves lie end to end. A rational curve with n = 4 and k = 3 takes
      // 7 knots and 4 * 3 = 12 doubles of points.
      kp += n[j] + k[j];
      pp += (size_t)n[j] * (rational ? 3 : 2);
    }
    status |= add_loop(prim, loop);
  }
  return status;
}

SS_JOURNALLED(CtStatus, CvPrimitiveSetBases,
              (CtPrim prim, const CtMatrix u_basis, const CtMatrix v_basis), prim, u_basis,
              v_basis) {
  PtPatch *patch = u_basis && v_basis ? bicubic_of(prim) : nullptr;
  if (!patch) return CV_STATUS_ERROR_ARGUMENT;
  // Both matrices are tested before a patch is changed, so a refused call leaves the old bases in
  // place.
  if (CtStatus s = ss_finite_doubles("CvPrimitiveSetBases", u_basis, 16)) return s;
  if (CtStatus s = ss_finite_doubles("CvPrimitiveSetBases", v_basis, 16)) return s;
  const bool mesh = (patch->kind & PT_KIND_MESH) != 0;
  const size_t count = mesh ? (size_t)patch->nu * patch->nv : 1;
  // A single patch is treated as a list of one, through the address of the local pointer, so the
  // same loop serves both cases.
  PtPatch *const *subs = mesh ? reinterpret_cast<const PtMesh *>(patch)->subs : &patch;
  /* The box follows the bases: other bases reach beyond the points. */
  SfBox box;
  bool boxed = true;
  for (size_t i = 0; i < count; i++) {
    auto *sub = reinterpret_cast<PtBiCubicPatch *>(subs[i]);
    pt_bicubic_set_bases(sub, u_basis, v_basis);
    SfBox part;
    // Once a sub-patch has no box, boxed stays false and no more boxes are computed, but the loop
    // runs on so that the remaining sub-patches still get the new bases. The bounds property is
    // then not written.
    boxed = boxed && pt_bicubic_box(sub, part.b);
    for (int k = 0; boxed && k < 3; k++) {
      // The first box is taken as it is, because box holds nothing yet; later ones widen it.
      // Entries come in pairs of minimum and maximum, so k = 1 handles entries 2 and 3, the y
      // range.
      box.b[2 * k] = i ? std::min(box.b[2 * k], part.b[2 * k]) : part.b[2 * k];
      box.b[2 * k + 1] = i ? std::max(box.b[2 * k + 1], part.b[2 * k + 1]) : part.b[2 * k + 1];
    }
  }
  return boxed ? sf_write(prim, CV_PROP_PRIM_BOUNDS, box) : 0;
}

CtStatus CvPrimitiveGetBases(CtPrim prim, CtMatrix u_basis, CtMatrix v_basis) {
  PtPatch *patch = u_basis && v_basis ? bicubic_of(prim) : nullptr;
  if (!patch) return CV_STATUS_ERROR_ARGUMENT;
  // CvPrimitiveSetBases gives the same two matrices to each sub-patch, so the first can answer for
  // the mesh.
  if (patch->kind & PT_KIND_MESH) patch = reinterpret_cast<const PtMesh *>(patch)->subs[0];
  const auto *b = reinterpret_cast<const PtBiCubicPatch *>(patch);
  memcpy(u_basis, b->mu, sizeof b->mu);
  memcpy(v_basis, b->mv, sizeof b->mv);
  return 0;
}

CtStatus CvGetStandardCubicBasis(CtCubicBasisType type, CtMatrix out) {
  const CtDouble *m = pt_standard_basis(type);
  if (!m || !out) return CV_STATUS_ERROR_ARGUMENT;
  memcpy(out, m, 16 * sizeof(CtDouble));
  return 0;
}
