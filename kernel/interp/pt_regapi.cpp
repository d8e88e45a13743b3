/* pt_regapi.cpp - the patch API as the interpreter sees it.
 *
 * Each wrapper checks the lengths of its arrays against the counts that
 * the other arguments imply, in the order of the function's length rules,
 * and reports the first mismatch (490, with the argument's number) without
 * calling the function. Arguments are numbered from 1; a rational patch
 * has 4 doubles a point and a plain one 3, a rational trimming edge 3 and
 * a plain one 2. The same rules tell the journal how many elements of a C
 * caller's arrays to write (ci_lengths.h).
 *
 * The registration owns a switch, SetOldWeights, for rational B-spline
 * patches whose control points come in an older form, (x, y, z) not yet
 * multiplied by the weight: with it on, the patch gets a converted copy,
 * and the script's own array is left as it was. */
#include "ci_lengths.h"
#include "ci_rows.h"
#include "core/mm_alloc.h"
#include "interp/ss_journ.h"
#include "surface/pt_patch.h"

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

/* ---- Length rules ---- */

static uint64_t pt_arg(const CiCallArgs &c, CtNat32 k) { return c.value(k); }
/* Products and sums of counts stop at the largest length, which no array
 * has, rather than wrap round to the length of a short one. */
static uint64_t pt_mul(uint64_t x, uint64_t y) {
  return y && x > UINT64_MAX / y ? UINT64_MAX : x * y;
}
static uint64_t pt_add(uint64_t x, uint64_t y) { return x > UINT64_MAX - y ? UINT64_MAX : x + y; }
/* Doubles a control point (argument 1 the rational flag). */
static uint64_t pt_r(const CiCallArgs &c) { return c.value(1) ? 4 : 3; }
/* Doubles a trimming-curve point, argument `flag` the rational flag. */
static uint64_t pt_e(const CiCallArgs &c, CtNat32 flag) { return c.value(flag) ? 3 : 2; }
/* The curves of a B-spline trimming: the first arg-3 entries of array 4. */
static uint64_t pt_curves(const CiCallArgs &c) { return c.sum(4, c.value(3)); }

/* A constructor read its arrays whole when it made its handle. */
static bool pt_made(const CiCallArgs &, const CtData *result) {
  return result && result->value.ptr;
}
/* A trimming call read its arrays whole unless it refused them or gave
 * up, both answered with the bits of CV_STATUS_ERROR_ARGUMENT. */
static bool pt_trimmed(const CiCallArgs &, const CtData *result) {
  return result && (result->value.n32 & CV_STATUS_ERROR_ARGUMENT) != CV_STATUS_ERROR_ARGUMENT;
}

/* A trimming call that took its arguments (loops on a patch, no array
 * missing) and then gave up left the patch untrimmed: the replay takes its
 * face loops away. */
static void pt_untrim(const CiCallArgs &c, CtNat32 loops, CtNat32 first, CtNat32 last) {
  if (!c.value(loops) || !pt_patch_of((CtPrim)c.handle(1), nullptr)) return;
  for (CtNat32 k = first; k <= last; k++)
    if (!c.handle(k)) return;
  ss_journal_write_name("CvPrimitiveAddFaceLoop");
  ss_journal_write_pointer(c.handle(1));
  ss_journal_write_pointer(nullptr);
  ss_journal_flush_line();
}

/* The points of a linear trimming: a loop of fewer than two points adds
 * nothing and its point is never read, so it is written as zeros. */
static void pt_write_trimming_points(const CiCallArgs &c) {
  const CtNat32 *counts = (const CtNat32 *)c.handle(3);
  const CtDouble *p = (const CtDouble *)c.handle(4);
  static const CtDouble unread[2] = {0, 0};
  ss_journal_write_word("[");
  for (CtNat32 l = 0; l < c.value(2); l++) {
    if (counts[l] >= 2) {
      ss_journal_write_doubles(2 * counts[l], p);
    } else if (counts[l] == 1) {
      ss_journal_write_doubles(2, unread);
    }
    p += 2 * (size_t)counts[l];
  }
  ss_journal_write_word("]");
}

static const CiLengths pt_linear_edge_lengths = {
    2,
    {{2, [](const CiCallArgs &c) { return pt_arg(c, 1); }, nullptr},
     {3, [](const CiCallArgs &c) { return pt_mul(2, pt_arg(c, 1)); }, nullptr}},
    pt_made,
    nullptr};

static const CiLengths pt_bspline_edge_lengths = {
    2,
    {{4, [](const CiCallArgs &c) { return pt_arg(c, 2) + pt_arg(c, 3); }, nullptr},
     {7, [](const CiCallArgs &c) { return pt_mul(pt_arg(c, 2), pt_e(c, 1)); }, nullptr}},
    pt_made,
    nullptr};

static const CiLengths pt_bilinear_patch_lengths = {
    1, {{2, [](const CiCallArgs &c) { return 4 * pt_r(c); }, nullptr}}, pt_made, nullptr};

static const CiLengths pt_bilinear_mesh_lengths = {
    1,
    {{6, [](const CiCallArgs &c) { return pt_mul(pt_mul(pt_arg(c, 2), pt_arg(c, 4)), pt_r(c)); },
      nullptr}},
    pt_made,
    nullptr};

static const CiLengths pt_bicubic_patch_lengths = {
    1, {{2, [](const CiCallArgs &c) { return 16 * pt_r(c); }, nullptr}}, pt_made, nullptr};

static const CiLengths pt_bicubic_mesh_lengths = {
    1,
    {{8, [](const CiCallArgs &c) { return pt_mul(pt_mul(pt_arg(c, 2), pt_arg(c, 5)), pt_r(c)); },
      nullptr}},
    pt_made,
    nullptr};

static const CiLengths pt_bezier_patch_lengths = {
    1,
    {{4, [](const CiCallArgs &c) { return pt_mul(pt_mul(pt_arg(c, 2), pt_arg(c, 3)), pt_r(c)); },
      nullptr}},
    pt_made,
    nullptr};

static const CiLengths pt_bspline_patch_lengths = {
    3,
    {{4, [](const CiCallArgs &c) { return pt_arg(c, 2) + pt_arg(c, 3); }, nullptr},
     {9, [](const CiCallArgs &c) { return pt_arg(c, 7) + pt_arg(c, 8); }, nullptr},
     {12, [](const CiCallArgs &c) { return pt_mul(pt_mul(pt_arg(c, 2), pt_arg(c, 7)), pt_r(c)); },
      nullptr}},
    pt_made,
    nullptr};

static const CiLengths pt_linear_trimming_lengths = {
    2,
    {{3, [](const CiCallArgs &c) { return pt_arg(c, 2); }, nullptr},
     {4, [](const CiCallArgs &c) { return pt_mul(2, c.sum(3, c.value(2))); },
      pt_write_trimming_points}},
    pt_trimmed,
    [](const CiCallArgs &c) { pt_untrim(c, 2, 3, 4); }};

static const CiLengths pt_bspline_trimming_lengths = {
    7,
    {{4, [](const CiCallArgs &c) { return pt_arg(c, 3); }, nullptr},
     {5, pt_curves, nullptr},
     {6, pt_curves, nullptr},
     {8, pt_curves, nullptr},
     {9, pt_curves, nullptr},
     {7, [](const CiCallArgs &c) { return pt_add(c.sum(5, pt_curves(c)), c.sum(6, pt_curves(c))); },
      nullptr},
     {10, [](const CiCallArgs &c) { return pt_mul(c.sum(5, pt_curves(c)), pt_e(c, 2)); }, nullptr}},
    pt_trimmed,
    [](const CiCallArgs &c) { pt_untrim(c, 3, 4, 10); }};

/* ---- Wrappers ---- */

/* Argument k (from 1) as a count, and its elements. */
#define ARG(k) (a[(k)-1].value.n32)
#define DOUBLES(k) ((const CtDouble *)a[(k)-1].value.array.elements)
#define NAT32S(k) ((const CtNat32 *)a[(k)-1].value.array.elements)

static void CvFaceEdgeCreateLinear_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!ci_check_lengths(pt_linear_edge_lengths, a)) return;
  CvDataSetGenericPtr(r, CvFaceEdgeCreateLinear(ARG(1), DOUBLES(2), DOUBLES(3)));
}

static void CvFaceEdgeCreateBSpline_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!ci_check_lengths(pt_bspline_edge_lengths, a)) return;
  CvDataSetGenericPtr(r, CvFaceEdgeCreateBSpline(ARG(1), ARG(2), ARG(3), DOUBLES(4), a[4].value.f64,
                                                 a[5].value.f64, DOUBLES(7)));
}

static void CvPrimitiveCreateBiLinearPatch_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!ci_check_lengths(pt_bilinear_patch_lengths, a)) return;
  CvDataSetGenericPtr(r, CvPrimitiveCreateBiLinearPatch(ARG(1), DOUBLES(2)));
}

static void CvPrimitiveCreateBiLinearMesh_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!ci_check_lengths(pt_bilinear_mesh_lengths, a)) return;
  CvDataSetGenericPtr(
      r, CvPrimitiveCreateBiLinearMesh(ARG(1), ARG(2), ARG(3), ARG(4), ARG(5), DOUBLES(6)));
}

static void CvPrimitiveCreateBiCubicPatch_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!ci_check_lengths(pt_bicubic_patch_lengths, a)) return;
  CvDataSetGenericPtr(r, CvPrimitiveCreateBiCubicPatch(ARG(1), DOUBLES(2)));
}

static void CvPrimitiveCreateBiCubicMesh_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!ci_check_lengths(pt_bicubic_mesh_lengths, a)) return;
  CvDataSetGenericPtr(r, CvPrimitiveCreateBiCubicMesh(ARG(1), ARG(2), ARG(3), ARG(4), ARG(5),
                                                      ARG(6), ARG(7), DOUBLES(8)));
}

static void CvPrimitiveCreateBezierPatch_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!ci_check_lengths(pt_bezier_patch_lengths, a)) return;
  CvDataSetGenericPtr(r, CvPrimitiveCreateBezierPatch(ARG(1), ARG(2), ARG(3), DOUBLES(4)));
}

static void CvPrimitiveCreateBSplinePatch_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!ci_check_lengths(pt_bspline_patch_lengths, a)) return;
  const CtDouble *points = pt_convert_old_weights(ARG(1), ARG(2), ARG(7), DOUBLES(12));
  if (!points) return;
  CvDataSetGenericPtr(r, CvPrimitiveCreateBSplinePatch(
                             ARG(1), ARG(2), ARG(3), DOUBLES(4), a[4].value.f64, a[5].value.f64,
                             ARG(7), ARG(8), DOUBLES(9), a[9].value.f64, a[10].value.f64, points));
  if (points != DOUBLES(12)) mm_free((void *)points);
}

static void CvPrimitiveLinearTrimming_wrapper(CtData *a, CtData *r) {
  ci_fail_status(r);
  if (!ci_check_lengths(pt_linear_trimming_lengths, a)) return;
  CvDataSetStatus(r,
                  CvPrimitiveLinearTrimming((CtPrim)a[0].value.ptr, ARG(2), NAT32S(3), DOUBLES(4)));
}

static void CvPrimitiveBSplineTrimming_wrapper(CtData *a, CtData *r) {
  ci_fail_status(r);
  if (!ci_check_lengths(pt_bspline_trimming_lengths, a)) return;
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

/* The functions whose array lengths follow from their other arguments. */
static const struct {
  CtString name;
  const CiLengths *lengths;
} pt_length_rows[] = {
    {"CvFaceEdgeCreateLinear", &pt_linear_edge_lengths},
    {"CvFaceEdgeCreateBSpline", &pt_bspline_edge_lengths},
    {"CvPrimitiveCreateBiLinearPatch", &pt_bilinear_patch_lengths},
    {"CvPrimitiveCreateBiLinearMesh", &pt_bilinear_mesh_lengths},
    {"CvPrimitiveCreateBiCubicPatch", &pt_bicubic_patch_lengths},
    {"CvPrimitiveCreateBiCubicMesh", &pt_bicubic_mesh_lengths},
    {"CvPrimitiveCreateBezierPatch", &pt_bezier_patch_lengths},
    {"CvPrimitiveCreateBSplinePatch", &pt_bspline_patch_lengths},
    {"CvPrimitiveLinearTrimming", &pt_linear_trimming_lengths},
    {"CvPrimitiveBSplineTrimming", &pt_bspline_trimming_lengths},
};

CtStatus pt_register_api(void) {
  ci_register_typedef_rows(pt_typedefs, CI_COUNT(pt_typedefs));
  ci_register_const_rows(pt_constants, CI_COUNT(pt_constants));
  ci_register_rows(pt_functions, CI_COUNT(pt_functions));
  for (const auto &row : pt_length_rows) ci_set_lengths(row.name, row.lengths);
  return CV_STATUS_OK;
}
