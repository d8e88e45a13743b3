/* fa_regapi.cpp - the faceting API as the interpreter sees it. The facet
 * mode and sharing live in the primitive's surface flags, so their
 * wrappers set and read the flags under the fields' masks directly. */
#include "ci_rows.h"

// Makes the faceting API known to the interpreter through static tables of typedefs, constants,
// functions and aliases, which fa_register_api hands over in that order. Most functions are bound
// directly; facet mode and share go through wrappers that take the arguments in a, leave the
// result in r and differ only in the mask they pass on. The mode mask covers bits 12 to 14 and the
// share mask bits 16 to 21, so the two fields do not overlap.
static const CtSurfFlag FA_MODE_MASK = 0x7000u, FA_SHARE_MASK = 0x3f0000u;

// a[0] is the primitive and a[1] the new value, as the setter rows of fa_functions declare them.
// The value is not shifted, because the constants already stand at the field's place:
// CV_FACET_MODE_RECTANGLES is 0x2000, within 0x7000, while a plain 2 has no bit under the mask.
static void fa_set_flags(CtData *a, CtData *r, CtSurfFlag mask) {
  CvDataSetStatus(r, CvPrimitiveSetSurfaceFlags((CtPrim)a[0].value.ptr, a[1].value.n32, mask));
}
// The bits stay in place, so a result compares directly with the constants. Compare the whole
// value: CV_FACET_MODE_POLYGONS, 0x3000, contains the bits of both TRIANGLES and RECTANGLES, so
// testing one bit cannot tell them apart.
static void fa_get_flags(CtData *a, CtData *r, CtSurfFlag mask) {
  CvDataSetEnum(r, CvPrimitiveGetSurfaceFlags((CtPrim)a[0].value.ptr, mask));
}
static void CvPrimitiveSetFacetMode_wrapper(CtData *a, CtData *r) {
  fa_set_flags(a, r, FA_MODE_MASK);
}
static void CvPrimitiveGetFacetMode_wrapper(CtData *a, CtData *r) {
  fa_get_flags(a, r, FA_MODE_MASK);
}
static void CvPrimitiveSetFacetShare_wrapper(CtData *a, CtData *r) {
  fa_set_flags(a, r, FA_SHARE_MASK);
}
static void CvPrimitiveGetFacetShare_wrapper(CtData *a, CtData *r) {
  fa_get_flags(a, r, FA_SHARE_MASK);
}

// Mode and share are enums here, which matches the CvDataSetEnum that fa_get_flags uses for its
// result.
static const CiTypedefRow fa_typedefs[] = {
    {"CtFacetRefinement", "CtGenericPtr"},
    {"CtFacetCriterion", "CtEnum"},
    {"CtFacetMode", "CtEnum"},
    {"CtFacetShare", "CtEnum"},
};
// Mode and share values have to agree with the masks above. CV_FACET_SHARE_POLES, 0xf0000, joins
// the four U and V minimum and maximum bits, SEAMS, 0x300000, the two seam bits, and ALL is the
// union of both, equal to FA_SHARE_MASK.
static const CiConstRow fa_constants[] = {
    {"CtControl", "CV_CONTROL_FACET_REFINEMENT", 0xd0001},
    {"CtControl", "CV_CONTROL_FACET_VIEW_DEPEND", 0xd0002},
    {"CtControl", "CV_CONTROL_FACET_RETAIN_SHARE", 0xd0003},
    {"CtControl", "CV_CONTROL_FACET_SHARE", 0xd0004},
    {"CtControl", "CV_CONTROL_FACET_POINT_TOL", 0xd0005},
    {"CtControl", "CV_CONTROL_FACET_SURF_TOL", 0xd0006},
    {"CtControl", "CV_CONTROL_FACET_BUDGET", 0xd0020},
    {"CtProp", "CV_PROP_PRIM_FACET_REFINEMENT", 0x11d},
    {"CtProp", "CV_PROP_PRIM_FACETS", 0x11e},
    {"CtProp", "CV_PROP_PRIM_GENERATORS", 0x11f},
    {"CtProp", "CV_PROP_PRIM_NU", 0x120},
    {"CtProp", "CV_PROP_PRIM_NV", 0x121},
    {"CtProp", "CV_PROP_PRIM_UV_BOUNDS", 0x122},
    {"CtFacetCriterion", "CV_FACET_CRIT_IMAGE_FLATNESS", 0x0},
    {"CtFacetCriterion", "CV_FACET_CRIT_SILHO_FLATNESS", 0x1},
    {"CtFacetCriterion", "CV_FACET_CRIT_MIN_PIXEL_AREA", 0x2},
    {"CtFacetCriterion", "CV_FACET_CRIT_WORLD_FLATNESS", 0x3},
    {"CtFacetCriterion", "CV_FACET_CRIT_MAX_ANGLE", 0x4},
    {"CtFacetCriterion", "CV_FACET_CRIT_MIN_SIZE", 0x5},
    {"CtFacetCriterion", "CV_FACET_CRIT_ASPECT_RATIO", 0x6},
    {"CtFacetCriterion", "CV_FACET_CRIT_MIN_LEVEL", 0x7},
    {"CtFacetCriterion", "CV_FACET_CRIT_MAX_LEVEL", 0x8},
    {"CtFacetMode", "CV_FACET_MODE_DEFAULT", 0x0},
    {"CtFacetMode", "CV_FACET_MODE_TRIANGLES", 0x1000},
    {"CtFacetMode", "CV_FACET_MODE_RECTANGLES", 0x2000},
    {"CtFacetMode", "CV_FACET_MODE_POLYGONS", 0x3000},
    {"CtFacetMode", "CV_FACET_MODE_IGNORE_REFINEMENT", 0x4000},
    {"CtFacetShare", "CV_FACET_SHARE_NONE", 0x0},
    {"CtFacetShare", "CV_FACET_SHARE_U_MIN", 0x80000},
    {"CtFacetShare", "CV_FACET_SHARE_U_MAX", 0x20000},
    {"CtFacetShare", "CV_FACET_SHARE_V_MIN", 0x10000},
    {"CtFacetShare", "CV_FACET_SHARE_V_MAX", 0x40000},
    {"CtFacetShare", "CV_FACET_SHARE_U_SEAM", 0x100000},
    {"CtFacetShare", "CV_FACET_SHARE_V_SEAM", 0x200000},
    {"CtFacetShare", "CV_FACET_SHARE_TEST", 0x400000},
    {"CtFacetShare", "CV_FACET_SHARE_SEAMS", 0x300000},
    {"CtFacetShare", "CV_FACET_SHARE_POLES", 0xf0000},
    {"CtFacetShare", "CV_FACET_SHARE_ALL", 0x3f0000},
};
// After the id comes the result type, then the argument types in the order a wrapper finds them in
// a. Function ids are separate from control ids: 0xd0001 is CvPrimitiveCreateFacets here and
// CV_CONTROL_FACET_REFINEMENT in fa_constants.
static const CiRow fa_functions[] = {
    CI_FN(CvPrimitiveCreateFacets, 0xd0001, "CtStatus", "CtPrim", "CtContents"),
    CI_FN(CvPrimitiveDestroyFacets, 0xd0002, "CtStatus", "CtPrim"),
    CI_FN(CvPrimitiveCreateGenerators, 0xd0003, "CtStatus", "CtPrim", "CtContents"),
    CI_FN(CvPrimitiveDestroyGenerators, 0xd0004, "CtStatus", "CtPrim"),
    CI_FN(CvFacetRefinementCreate, 0xd0005, "CtFacetRefinement"),
    CI_FN(CvFacetRefinementCopy, 0xd0006, "CtFacetRefinement", "CtFacetRefinement"),
    CI_FN(CvFacetRefinementDestroy, 0xd0007, "CtStatus", "CtFacetRefinement"),
    CI_FN(CvFacetRefinementDebug, 0xd0008, "CtStatus", "CtFacetRefinement"),
    CI_FN(CvFacetRefinementSetCriterion, 0xd0009, "CtStatus", "CtFacetRefinement",
          "CtFacetCriterion", "CtData*"),
    CI_FN(CvFacetRefinementGetCriterion, 0xd000a, "CtStatus", "CtFacetRefinement",
          "CtFacetCriterion", ">CtData*"),
    CI_FN(CvPrimitiveMergeFacets, 0xd000b, "CtPrim", "CtPref"),
    CI_FN(CvFaceEdgeGetVertices, 0xd000c, "CtPrim", "CtPrim", "CtBoolean"),
    CI_FN(CvPrimitiveSetFacetRefinement, 0xd000d, "CtStatus", "CtPrim", "CtFacetRefinement"),
    CI_FN(CvPrimitiveGetFacetRefinement, 0xd000e, "CtFacetRefinement", "CtPrim"),
    CI_FN_WRAP(CvPrimitiveSetFacetMode, 0xd000f, "CtStatus", "CtPrim", "CtFacetMode"),
    CI_FN_WRAP(CvPrimitiveGetFacetMode, 0xd0010, "CtFacetMode", "CtPrim"),
    CI_FN_WRAP(CvPrimitiveSetFacetShare, 0xd0011, "CtStatus", "CtPrim", "CtFacetShare"),
    CI_FN_WRAP(CvPrimitiveGetFacetShare, 0xd0012, "CtFacetShare", "CtPrim"),
};
// The second string has to match a function name in fa_functions.
static const CiAliasRow fa_aliases[] = {
    {"primitive create facets", "CvPrimitiveCreateFacets"},
};

// Later tables refer to names in earlier ones: constants and functions use the facet typedefs, and
// the alias names a function. Keep that order when adding a table.
CtStatus fa_register_api(void) {
  ci_register_typedef_rows(fa_typedefs, CI_COUNT(fa_typedefs));
  ci_register_const_rows(fa_constants, CI_COUNT(fa_constants));
  ci_register_rows(fa_functions, CI_COUNT(fa_functions));
  ci_register_alias_rows(fa_aliases, CI_COUNT(fa_aliases));
  return CV_STATUS_OK;
}
