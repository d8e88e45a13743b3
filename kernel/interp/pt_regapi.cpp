/* pt_regapi.cpp - the patch API as the interpreter sees it.
 *
 * Each wrapper checks the lengths of its arrays against the counts that
 * the other arguments imply, in the order below, and reports the first
 * mismatch (490, with the argument's number) without calling the function.
 * Arguments are numbered from 1; a rational patch has 4 doubles a point
 * and a plain one 3, a rational trimming edge 3 and a plain one 2.
 *
 * The registration owns a switch, SetOldWeights, for rational B-spline
 * patches whose control points come in an older form, (x, y, z) not yet
 * multiplied by the weight: with it on, the patch gets a converted copy,
 * and the script's own array is left as it was. */
#include <string.h>

#include "ci_rows.h"
#include "core/mm_alloc.h"

static CtBoolean pt_old_weights = CV_FALSE;

/* Copies the nu x nv control points of four doubles and multiplies each
 * copy's x, y and z by its weight, when the switch is on and the patch is
 * rational; otherwise answers the points themselves. The copy belongs to
 * the caller (free it when it differs from the points); null without
 * memory. */
const CtDouble *pt_convert_old_weights(CtBoolean rational, CtNat32 nu, CtNat32 nv,
                                       const CtDouble *points);
const CtDouble *pt_convert_old_weights(CtBoolean rational, CtNat32 nu, CtNat32 nv,
                                       const CtDouble *points) {
  if (!pt_old_weights || !rational || !points) return points;
  const size_t n = (size_t)nu * nv;
  CtDouble *copy = (CtDouble *)mm_alloc(n * 4 * sizeof(CtDouble) + 1);
  if (!copy) return nullptr;
  for (size_t k = 0; k < n; k++) {
    const CtDouble *p = points + 4 * k;
    CtDouble *q = copy + 4 * k;
    q[0] = p[0] * p[3];
    q[1] = p[1] * p[3];
    q[2] = p[2] * p[3];
    q[3] = p[3];
  }
  return copy;
}

/* Argument k (from 1): its count, its element count, its elements. */
#define ARG(k) (a[(k)-1].value.n32)
#define LEN(k) (a[(k)-1].value.array.count)
#define DOUBLES(k) ((const CtDouble *)a[(k)-1].value.array.elements)
#define NAT32S(k) ((const CtNat32 *)a[(k)-1].value.array.elements)

/* The length of argument k must be `expected`; reports 490 otherwise. */
static bool pt_check(CtData *a, int k, uint64_t expected) {
  return ci_check_derived(LEN(k), expected, (CtNat32)k);
}
static uint64_t pt_point_size(CtData *a) { return ARG(1) ? 4u : 3u; }
static uint64_t pt_edge_size(CtBoolean rational) { return rational ? 3u : 2u; }
/* A product of script counts, in 64 bits. */
static uint64_t pt_mul(uint64_t x, uint64_t y) { return x * y; }

/* The sum of the first n entries of a counts array; false (490 for
 * argument k) when the array holds fewer. */
static bool pt_sum(CtData *a, int k, CtNat32 n, uint64_t *sum) {
  if (LEN(k) < n) {
    ci_report_derived_count((CtNat32)k);
    return false;
  }
  *sum = 0;
  for (CtNat32 j = 0; j < n; j++) *sum += NAT32S(k)[j];
  return true;
}

static void CvFaceEdgeCreateLinear_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!pt_check(a, 2, ARG(1)) || !pt_check(a, 3, pt_mul(2, ARG(1)))) return;
  CvDataSetGenericPtr(r, CvFaceEdgeCreateLinear(ARG(1), DOUBLES(2), DOUBLES(3)));
}

static void CvFaceEdgeCreateBSpline_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!pt_check(a, 4, (uint64_t)ARG(2) + ARG(3)) ||
      !pt_check(a, 7, pt_mul(ARG(2), pt_edge_size(ARG(1)))))
    return;
  CvDataSetGenericPtr(r, CvFaceEdgeCreateBSpline(ARG(1), ARG(2), ARG(3), DOUBLES(4), a[4].value.f64,
                                                 a[5].value.f64, DOUBLES(7)));
}

static void CvPrimitiveCreateBiLinearPatch_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!pt_check(a, 2, 4 * pt_point_size(a))) return;
  CvDataSetGenericPtr(r, CvPrimitiveCreateBiLinearPatch(ARG(1), DOUBLES(2)));
}

static void CvPrimitiveCreateBiLinearMesh_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!pt_check(a, 6, pt_mul(pt_mul(ARG(2), ARG(4)), pt_point_size(a)))) return;
  CvDataSetGenericPtr(
      r, CvPrimitiveCreateBiLinearMesh(ARG(1), ARG(2), ARG(3), ARG(4), ARG(5), DOUBLES(6)));
}

static void CvPrimitiveCreateBiCubicPatch_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!pt_check(a, 2, 16 * pt_point_size(a))) return;
  CvDataSetGenericPtr(r, CvPrimitiveCreateBiCubicPatch(ARG(1), DOUBLES(2)));
}

static void CvPrimitiveCreateBiCubicMesh_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!pt_check(a, 8, pt_mul(pt_mul(ARG(2), ARG(5)), pt_point_size(a)))) return;
  CvDataSetGenericPtr(r, CvPrimitiveCreateBiCubicMesh(ARG(1), ARG(2), ARG(3), ARG(4), ARG(5),
                                                      ARG(6), ARG(7), DOUBLES(8)));
}

static void CvPrimitiveCreateBezierPatch_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!pt_check(a, 4, pt_mul(pt_mul(ARG(2), ARG(3)), pt_point_size(a)))) return;
  CvDataSetGenericPtr(r, CvPrimitiveCreateBezierPatch(ARG(1), ARG(2), ARG(3), DOUBLES(4)));
}

static void CvPrimitiveCreateBSplinePatch_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!pt_check(a, 4, (uint64_t)ARG(2) + ARG(3)) || !pt_check(a, 9, (uint64_t)ARG(7) + ARG(8)) ||
      !pt_check(a, 12, pt_mul(pt_mul(ARG(2), ARG(7)), pt_point_size(a))))
    return;
  const CtDouble *points = pt_convert_old_weights(ARG(1), ARG(2), ARG(7), DOUBLES(12));
  if (!points) return;
  CvDataSetGenericPtr(r, CvPrimitiveCreateBSplinePatch(
                             ARG(1), ARG(2), ARG(3), DOUBLES(4), a[4].value.f64, a[5].value.f64,
                             ARG(7), ARG(8), DOUBLES(9), a[9].value.f64, a[10].value.f64, points));
  if (points != DOUBLES(12)) mm_free((void *)points);
}

static void CvPrimitiveLinearTrimming_wrapper(CtData *a, CtData *r) {
  ci_fail_status(r);
  uint64_t points = 0;
  if (!pt_check(a, 3, ARG(2)) || !pt_sum(a, 3, ARG(2), &points) || !pt_check(a, 4, 2 * points))
    return;
  CvDataSetStatus(r,
                  CvPrimitiveLinearTrimming((CtPrim)a[0].value.ptr, ARG(2), NAT32S(3), DOUBLES(4)));
}

static void CvPrimitiveBSplineTrimming_wrapper(CtData *a, CtData *r) {
  ci_fail_status(r);
  uint64_t c64 = 0, points = 0, orders = 0;
  if (!pt_check(a, 4, ARG(3)) || !pt_sum(a, 4, ARG(3), &c64) || !pt_check(a, 5, c64) ||
      !pt_check(a, 6, c64) || !pt_check(a, 8, c64) || !pt_check(a, 9, c64) ||
      !pt_sum(a, 5, (CtNat32)c64, &points) || !pt_sum(a, 6, (CtNat32)c64, &orders) ||
      !pt_check(a, 7, points + orders) || !pt_check(a, 10, pt_mul(points, pt_edge_size(ARG(2)))))
    return;
  CvDataSetStatus(
      r, CvPrimitiveBSplineTrimming((CtPrim)a[0].value.ptr, ARG(2), ARG(3), NAT32S(4), NAT32S(5),
                                    NAT32S(6), DOUBLES(7), DOUBLES(8), DOUBLES(9), DOUBLES(10)));
}

/* Answers the switch's previous value, then sets it. */
static void SetOldWeights_wrapper(CtData *a, CtData *r) {
  CvDataSetBoolean(r, pt_old_weights);
  pt_old_weights = a[0].value.i32 ? CV_TRUE : CV_FALSE;
}

static const CiTypedefRow pt_typedefs[] = {
    {"CtCubicBasisType", "CtEnum"},
};
static const CiConstRow pt_constants[] = {
    {"CtCubicBasisType", "CV_PATCH_BASIS_BEZIER", 0x0},
    {"CtCubicBasisType", "CV_PATCH_BASIS_BSPLINE", 0x1},
    {"CtCubicBasisType", "CV_PATCH_BASIS_CATMULL_ROM", 0x2},
    {"CtCubicBasisType", "CV_PATCH_BASIS_HERMITE", 0x3},
};
static const CiRow pt_functions[] = {
    CI_FN_WRAP(CvFaceEdgeCreateLinear, 0x180001, "CtFaceEdge", "CtNat32", "CtDouble[]",
               "CtDouble[]"),
    CI_FN_WRAP(CvFaceEdgeCreateBSpline, 0x180002, "CtFaceEdge", "CtBoolean", "CtNat32", "CtNat32",
               "CtDouble[]", "CtDouble", "CtDouble", "CtDouble[]"),
    CI_FN_WRAP(CvPrimitiveCreateBiLinearPatch, 0x180003, "CtPrim", "CtBoolean", "CtDouble[]"),
    CI_FN_WRAP(CvPrimitiveCreateBiLinearMesh, 0x180004, "CtPrim", "CtBoolean", "CtNat32",
               "CtBoolean", "CtNat32", "CtBoolean", "CtDouble[]"),
    CI_FN_WRAP(CvPrimitiveCreateBiCubicPatch, 0x180005, "CtPrim", "CtBoolean", "CtDouble[]"),
    CI_FN_WRAP(CvPrimitiveCreateBiCubicMesh, 0x180006, "CtPrim", "CtBoolean", "CtNat32", "CtNat32",
               "CtBoolean", "CtNat32", "CtNat32", "CtBoolean", "CtDouble[]"),
    CI_FN_WRAP(CvPrimitiveCreateBezierPatch, 0x180007, "CtPrim", "CtBoolean", "CtNat32", "CtNat32",
               "CtDouble[]"),
    CI_FN_WRAP(CvPrimitiveCreateBSplinePatch, 0x180008, "CtPrim", "CtBoolean", "CtNat32", "CtNat32",
               "CtDouble[]", "CtDouble", "CtDouble", "CtNat32", "CtNat32", "CtDouble[]", "CtDouble",
               "CtDouble", "CtDouble[]"),
    CI_FN_WRAP(CvPrimitiveLinearTrimming, 0x180009, "CtStatus", "CtPrim", "CtNat32", "CtNat32[]",
               "CtDouble[]"),
    CI_FN_WRAP(CvPrimitiveBSplineTrimming, 0x18000a, "CtStatus", "CtPrim", "CtBoolean", "CtNat32",
               "CtNat32[]", "CtNat32[]", "CtNat32[]", "CtDouble[]", "CtDouble[]", "CtDouble[]",
               "CtDouble[]"),
    CI_FN(CvPrimitiveSetBases, 0x18000b, "CtStatus", "CtPrim", "CtMatrix*", "CtMatrix*"),
    CI_FN(CvPrimitiveGetBases, 0x18000c, "CtStatus", "CtPrim", ">CtMatrix**", ">CtMatrix**"),
    CI_FN(CvGetStandardCubicBasis, 0x18000d, "CtStatus", "CtCubicBasisType", ">CtMatrix**"),
    CI_FN_NOFN(SetOldWeights, 0x180063, "CtBoolean", "CtBoolean"),
};

CtStatus pt_register_api(void) {
  ci_register_typedef_rows(pt_typedefs, CI_COUNT(pt_typedefs));
  ci_register_const_rows(pt_constants, CI_COUNT(pt_constants));
  ci_register_rows(pt_functions, CI_COUNT(pt_functions));
  return CV_STATUS_OK;
}
