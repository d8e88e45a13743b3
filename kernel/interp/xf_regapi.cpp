/* xf_regapi.cpp - the transform module's API as the interpreter sees it.
 * Every row passes values; the first argument of a function that works on
 * a given transform or writes a result is an output, so a command may
 * leave it off. */
#include "ci_rows.h"

// CtTransform is an opaque pointer to scripts, while CtMatrix is a flat run of 16 doubles. The
// view module's rows for CvViewSetMatrices and CvViewGetMatrices name CtMatrix too, but its own
// typedef table does not define it.
static const CiTypedefRow xf_typedefs[] = {
    {"CtTransform", "CtGenericPtr"},
    {"CtTransformType", "CtEnum"},
    {"CtMatrix", "CtDouble[16]"},
};
// Apart from UNKNOWN, the transform types are single bits and can be combined: RIGID with
// REFLECTIVE is 0x4 | 0x10 = 0x14. UNKNOWN is 0, so it has to be compared for equality, as masking
// with it gives 0 for any value. A new type needs a free bit, not the next number.
static const CiConstRow xf_constants[] = {
    {"CtProp", "CV_PROP_PRIM_TRANSFORM", 0x123},
    {"CtTransformType", "CV_TRANSFORM_TYPE_UNKNOWN", 0x0},
    {"CtTransformType", "CV_TRANSFORM_TYPE_IDENTITY", 0x1},
    {"CtTransformType", "CV_TRANSFORM_TYPE_SHIFT", 0x2},
    {"CtTransformType", "CV_TRANSFORM_TYPE_RIGID", 0x4},
    {"CtTransformType", "CV_TRANSFORM_TYPE_NON_RIGID", 0x8},
    {"CtTransformType", "CV_TRANSFORM_TYPE_PERSPECTIVE", 0x20},
    {"CtTransformType", "CV_TRANSFORM_TYPE_NONINVERTABLE", 0x40},
    {"CtTransformType", "CV_TRANSFORM_TYPE_REFLECTIVE", 0x10},
};
// CvTransformGetType is tagged as a bit field because its result may hold several of the bits
// above. The ">" on a transform does not by itself mean that it is changed, since the type queries
// carry it too. Functions that compute a value list the result first, then the sources, then the
// transform. A plane result has four numbers: CtHPoint in the float rows, CtDouble[4] in the
// double ones.
static const CiRow xf_functions[] = {
    CI_FN(CvTransformCreate, 0xf0001, "CtTransform"),
    CI_FN(CvTransformDefine, 0xf0002, "CtTransform", "CtMatrix"),
    CI_FN(CvTransformCopy, 0xf0003, "CtTransform", "CtTransform"),
    CI_FN(CvTransformDestroy, 0xf0004, "CtStatus", "CtTransform"),
    CI_FN_TAGGED(CvTransformGetType, 0xf0024, "CtTransformType", CV_TYPE_BITFIELD, ">CtTransform"),
    CI_FN(CvTransformIsReflective, 0xf0032, "CtBoolean", ">CtTransform"),
    CI_FN(CvTransformIsRigid, 0xf0033, "CtBoolean", ">CtTransform"),
    CI_FN(CvTransformGetMatrix, 0xf0025, "CtStatus", ">CtTransform", ">CtMatrix*"),
    CI_FN(CvTransformReset, 0xf0005, "CtStatus", ">CtTransform"),
    CI_FN(CvTransformInvert, 0xf0006, "CtStatus", ">CtTransform"),
    CI_FN(CvTransformConcatenate, 0xf0007, "CtStatus", ">CtTransform", "CtTransform"),
    CI_FN(CvTransformPoint, 0xf0008, "CtStatus", ">CtPoint", "CtPoint", "CtTransform"),
    CI_FN(CvTransformNormal, 0xf0009, "CtStatus", ">CtVector", "CtPoint", "CtVector",
          "CtTransform"),
    CI_FN(CvTransformVector, 0xf000a, "CtStatus", ">CtVector", "CtVector", "CtTransform"),
    CI_FN(CvTransformHPoint, 0xf000b, "CtStatus", ">CtHPoint", "CtHPoint", "CtTransform"),
    CI_FN(CvTransformPlane, 0xf000c, "CtStatus", ">CtHPoint", "CtPoint", "CtVector", "CtTransform"),
    CI_FN(CvTransformPlaneEquation, 0xf000d, "CtStatus", ">CtHPoint", "CtHPoint", "CtTransform"),
    CI_FN(CvTransformBounds, 0xf000e, "CtStatus", ">CtBounds", "CtBounds", "CtTransform"),
    CI_FN(CvTransformDoublePoint, 0xf000f, "CtStatus", ">CtDoublePoint", "CtDoublePoint",
          "CtTransform"),
    CI_FN(CvTransformDoubleNormal, 0xf0010, "CtStatus", ">CtDoubleVector", "CtDoublePoint",
          "CtDoubleVector", "CtTransform"),
    CI_FN(CvTransformDoubleVector, 0xf0011, "CtStatus", ">CtDoubleVector", "CtDoubleVector",
          "CtTransform"),
    CI_FN(CvTransformDoublePlane, 0xf0012, "CtStatus", ">CtDouble[4]", "CtDoublePoint",
          "CtDoubleVector", "CtTransform"),
    CI_FN(CvTransformDoublePlaneEquation, 0xf0013, "CtStatus", ">CtDouble[4]", "CtDouble[4]",
          "CtTransform"),
    CI_FN(CvTransformInversePoint, 0xf0014, "CtStatus", ">CtPoint", "CtPoint", "CtTransform"),
    CI_FN(CvTransformTranslate, 0xf001e, "CtStatus", ">CtTransform", "CtDoubleVector"),
    CI_FN(CvTransformRotateAxis, 0xf001f, "CtStatus", ">CtTransform", "CtDoublePoint",
          "CtDoubleVector", "CtDouble"),
    CI_FN(CvTransformScale, 0xf0020, "CtStatus", ">CtTransform", "CtDouble", "CtDouble",
          "CtDouble"),
    CI_FN(CvTransformSkew, 0xf0021, "CtStatus", ">CtTransform", "CtDoubleVector", "CtDoubleVector",
          "CtDouble"),
    CI_FN(CvTransformMirror, 0xf0022, "CtStatus", ">CtTransform", "CtDoublePoint",
          "CtDoubleVector"),
    CI_FN(CvTransformRotateMatrix, 0xf0023, "CtStatus", ">CtTransform", "CtDoubleVector",
          "CtDoubleVector", "CtDoubleVector"),
    CI_FN(CvTransformDebug, 0xf0026, "CtStatus", "CtTransform"),
    CI_FN(CvPrimitiveSetTransform, 0xf0027, "CtStatus", "CtPrim", "CtTransform"),
    CI_FN(CvPrimitiveGetTransform, 0xf0028, "CtTransform", "CtPrim"),
};
// The target is given as a string, so the compiler does not notice when it stops matching the name
// of a row in xf_functions. Renaming that function means changing this row as well.
static const CiAliasRow xf_aliases[] = {
    {"transform create", "CvTransformCreate"},
};

CtStatus xf_register_api(void) {
  // Types go in ahead of the constants and functions that name them.
  ci_register_typedef_rows(xf_typedefs, CI_COUNT(xf_typedefs));
  ci_register_const_rows(xf_constants, CI_COUNT(xf_constants));
  ci_register_rows(xf_functions, CI_COUNT(xf_functions));
  // Aliases come last, when the function they refer to by name has already been passed to the
  // registry.
  ci_register_alias_rows(xf_aliases, CI_COUNT(xf_aliases));
  // The status does not reflect the four registrations, whose results are not examined.
  return CV_STATUS_OK;
}
