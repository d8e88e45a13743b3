/* go_regapi.cpp - the geometric operations and picking as the interpreter
 * sees them, with one small function of the registration's own that links
 * segments. A command triangulates a segment loop without collecting
 * triangles, and a segment made without data carries itself as its data. */
#include "ci_rows.h"

// Registers the segment, triangulation and picking functions with the interpreter as tables of
// types, constants, functions and aliases. Most function rows name their function directly; two go
// through wrappers that take the arguments from a and leave the result in r. segment_set_next
// stores the link and fails on a null segment, while a null next is stored as given.
CtStatus segment_set_next(CtSegment segment, CtSegment next);
CtStatus segment_set_next(CtSegment segment, CtSegment next) {
  if (!segment) return CV_STATUS_FAILED;
  segment->next = next;
  return CV_STATUS_OK;
}

static CtStatus go_ignore_triangle(CtPointer, CtPointer, CtPointer) { return CV_STATUS_OK; }

static void CvSegmentCreate_wrapper(CtData *a, CtData *r) {
  // The count is checked before the elements are read as two doubles; a failed check answers
  // through ci_fail_handle and creates no segment.
  if (!ci_check_array_count(a[0].value.array.count, 2, 1)) {
    ci_fail_handle(r);
    return;
  }
  CtPointer data = a[1].value.ptr;
  CtSegment s =
      CvSegmentCreate((const CtDouble *)a[0].value.array.elements, data, (CtSegment)a[2].value.ptr);
  // This has to follow the creation, since the segment's address is not known earlier; a failed
  // creation is skipped and its null is returned.
  if (s && !data) s->data = s;
  CvDataSetGenericPtr(r, s);
}

// The row declares a second argument, but a[1] is not read: go_ignore_triangle takes its place,
// and the command yields only the status.
static void CvSegmentLoopTriangulate_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(r, CvSegmentLoopTriangulate((CtSegmentLoop)a[0].value.ptr, go_ignore_triangle));
}

static const CiTypedefRow go_typedefs[] = {
    {"CtSegmentLoop", "CtGenericPtr"},
    {"CtSegment", "CtGenericPtr"},
    {"CtSegmentFlag", "CtEnum"},
    {"CtTriangulate", "CtEnum"},
};
// Values repeat between controls and executes: 0x160002 is both CV_CONTROL_ISECT_SELF_TEST and
// CV_EXECUTE_INTERPENETRATE, so a number alone does not tell which is meant.
static const CiConstRow go_constants[] = {
    {"CtSegmentFlag", "CV_SEGMENT_FLAG_OUTER_LOOP", 0x8},
    {"CtSegmentFlag", "CV_SEGMENT_FLAG_HOLE_LOOP", 0x10},
    {"CtSegmentFlag", "CV_TRIANGULATE_SIMPLE", 0x0},
    {"CtSegmentFlag", "CV_CONTROL_ISECT_SELF_TEST", 0x160002},
    {"CtSegmentFlag", "CV_CONTROL_ISECT_UPDATE_BOTH", 0x160003},
    {"CtSegmentFlag", "CV_CONTROL_ISECT_QUIT_ON_ERROR", 0x160004},
    {"CtSegmentFlag", "CV_CONTROL_ISECT_GLOBAL_EPSILON", 0x160005},
    {"CtSegmentFlag", "CV_CONTROL_ISECT_EDGE_EPSILON", 0x160006},
    {"CtSegmentFlag", "CV_CONTROL_ISECT_MIN_ANGLE", 0x160007},
    {"CtSegmentFlag", "CV_EXECUTE_TRIANGULATE", 0x160001},
    {"CtSegmentFlag", "CV_EXECUTE_INTERPENETRATE", 0x160002},
};
// After the number come the result type and then the parameter types. The wrappers index a in that
// parameter order, so a[2] of CvSegmentCreate is its last "CtSegment"; change a wrapped row and
// its wrapper together.
static const CiRow go_functions[] = {
    CI_FN(CvPrimitiveReferenceIntersect, 0x160008, "CtStatus", "CtPref", "CtPref"),
    CI_FN(CvPrimitiveTriangulate, 0x160006, "CtStatus", "CtPrim", "CtTriangulate"),
    CI_FN(CvSegmentLoopCreate, 0x160001, "CtSegmentLoop", "CtSegmentFlag", "CtSegment", "CtSegment",
          "CtSegmentLoop"),
    CI_FN_WRAP(CvSegmentCreate, 0x160002, "CtSegment", "CtDouble[2]", "CtGenericPtr", "CtSegment"),
    CI_FN(CvSegmentLoopDestroy, 0x160003, "CtStatus", "CtSegmentLoop", "CtGenericPtr"),
    CI_FN(CvSegmentDestroy, 0x160004, "CtStatus", "CtSegment", "CtGenericPtr"),
    CI_FN_WRAP(CvSegmentLoopTriangulate, 0x160005, "CtStatus", "CtSegmentLoop", "CtGenericPtr"),
    CI_FN(segment_set_next, 0x160014, "CtStatus", "CtSegment", "CtSegment"),
};
// The right-hand names must match function names in go_functions.
static const CiAliasRow go_aliases[] = {
    {"segment loop create", "CvSegmentLoopCreate"},
    {"segment create", "CvSegmentCreate"},
    {"segment loop destroy", "CvSegmentLoopDestroy"},
    {"segment destroy", "CvSegmentDestroy"},
    {"segment loop triangulate", "CvSegmentLoopTriangulate"},
};


static const CiRow gs_functions[] = {
    CI_FN(CvPrimitivePick, 0x100001, "CtPref", "CtNat32", "CtNat32"),
};

// Constants and functions use type names from the first table, and aliases name functions from the
// third, so each table follows what it refers to.
CtStatus go_register_api(void) {
  ci_register_typedef_rows(go_typedefs, CI_COUNT(go_typedefs));
  ci_register_const_rows(go_constants, CI_COUNT(go_constants));
  ci_register_rows(go_functions, CI_COUNT(go_functions));
  ci_register_alias_rows(go_aliases, CI_COUNT(go_aliases));
  return CV_STATUS_OK;
}

CtStatus gs_register_api(void) {
  ci_register_rows(gs_functions, CI_COUNT(gs_functions));
  return CV_STATUS_OK;
}
