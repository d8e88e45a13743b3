/* vc_regapi.cpp - the view module's API as the interpreter sees it.
 *
 * The rows pass values; two wrappers check that a script array holds what
 * the function reads, and the five obsolete names announce themselves and
 * then do what the current names' wrappers do. */
#include <stdio.h>

#include "ci_rows.h"

/* The line that an obsolete name writes before it acts. */
CtStatus vc_report_obsolete(CtString obsolete, CtString current) {
  // The fixed text takes 36 characters, which leaves 219 of the 255 usable ones for both names.
  // CvViewConfigDestroy and CvViewDestroy (19 and 13) give a line of 68. With longer names
  // snprintf cuts the end off, and the newline goes first.
  char line[256];
  snprintf(line, sizeof line, "Function %s is obsolete.  Please use %s\n", obsolete, current);
  // The status is that of the text output. The wrappers made by CI_OBSOLETE drop it, so a failed
  // write does not stop the call that follows.
  return CvDriverTextOutput(nullptr, line);
}

/* An empty array fits the scene's bounds; a given one holds six floats. */
static void CvViewFit_wrapper(CtData *a, CtData *r) {
  const CtNat32 count = a[1].value.array.count;
  // The test on count comes first so that an empty array skips the check and goes on to the call
  // below instead of being refused for not holding six floats. The 2 matches the array's place as
  // second argument, a[1].
  if (count && !ci_check_array_count(count, 6, 2)) {
    ci_fail_status(r);
    return;
  }
  // With a count of 0 the elements pointer is not used at all. CvViewFit gets an explicit null,
  // whatever the empty array holds there.
  CvDataSetStatus(
      r, CvViewFit((CtView)a[0].value.ptr, count ? (CtFloat *)a[1].value.array.elements : nullptr));
}

/* Four floats, a homogeneous point, for each of `count` points. */
static void CvViewClassifyScreenPoints_wrapper(CtData *a, CtData *r) {
  const CtNat32 count = a[0].value.n32;
  // Whole points held, rounded down: 32 floats make 8 points, and 7 floats make 1, the three left
  // over being ignored. Dividing the array's count, rather than multiplying the script's count by
  // 4, keeps a huge count from wrapping round and passing the test.
  const CtNat32 held = a[1].value.array.count / 4;
  // Both numbers are in points, not floats. An array longer than needed is accepted without a
  // check, as is a count of 0 with an empty array. A count of 9 with 32 floats gives 9 > 8 and
  // goes to the check.
  if (count > held && !ci_check_array_count(held, count, 2)) {
    ci_fail_status(r);
    return;
  }
  CvDataSetEnum(r, CvViewClassifyScreenPoints(count, (CtFloat *)a[1].value.array.elements));
}

// Defines Old_wrapper, which writes the notice and then runs the plain wrapper instantiated for
// Current. R and the remaining arguments are the result and argument type strings. They form the
// signature by which the values are unpacked, so they have to agree with Current's own row in
// vc_functions.
#define CI_OBSOLETE(Old, Current, R, ...)                           \
  static void Old##_wrapper(CtData *a, CtData *r) {                 \
    vc_report_obsolete(#Old, #Current);                             \
    ci_plain_wrapper<Current, CiSignature(R, {__VA_ARGS__})>(a, r); \
  }
// This one defines CvViewConfigCreate_wrapper, which prints "Function CvViewConfigCreate is
// obsolete.  Please use CvViewCreate" and then calls CvViewCreate. The wrappers are static
// functions and must stand above vc_functions, whose last five rows take their addresses.
CI_OBSOLETE(CvViewConfigCreate, CvViewCreate, "CtView")
CI_OBSOLETE(CvViewConfigCopy, CvViewCopy, "CtView", "CtView")
CI_OBSOLETE(CvViewConfigDestroy, CvViewDestroy, "CtStatus", "CtView")
CI_OBSOLETE(CvViewConfigSet, CvViewSet, "CtStatus", "CtView")
CI_OBSOLETE(CvViewConfigGet, CvViewGet, "CtView")

static const CiTypedefRow vc_typedefs[] = {
    {"CtView", "CtGenericPtr"},
    {"CtViewParam", "CtEnum"},
    {"CtProj", "CtEnum"},
    {"CtClip", "CtEnum"},
};
// The numbers are literals, so the compiler does not compare them with the kernel's own constants,
// and a change there has to be repeated here. The value comes from the third field, not from the
// row's position: CtClip is listed as 0, 2, 1, and CtViewParam has no 0x2 and nothing from 0x16 to
// 0x18.
static const CiConstRow vc_constants[] = {
    {"CtControl", "CV_CONTROL_VIEW_FIXED_ORBIT", 0x90001},
    {"CtViewParam", "CV_VIEW_PARAM_CLIP_SCREEN", 0x1},
    {"CtViewParam", "CV_VIEW_PARAM_FRAME_AR", 0x3},
    {"CtViewParam", "CV_VIEW_PARAM_FROM", 0x4},
    {"CtViewParam", "CV_VIEW_PARAM_INV_FRAME_AR", 0x5},
    {"CtViewParam", "CV_VIEW_PARAM_MATRICES", 0x6},
    {"CtViewParam", "CV_VIEW_PARAM_N_PLANES", 0x7},
    {"CtViewParam", "CV_VIEW_PARAM_PIXEL_AR", 0x8},
    {"CtViewParam", "CV_VIEW_PARAM_CLIP_IMAGE", 0x9},
    {"CtViewParam", "CV_VIEW_PARAM_PLANES", 0xa},
    {"CtViewParam", "CV_VIEW_PARAM_PROJECTION", 0xb},
    {"CtViewParam", "CV_VIEW_PARAM_RESOLUTION", 0xc},
    {"CtViewParam", "CV_VIEW_PARAM_SCREEN_AR", 0xd},
    {"CtViewParam", "CV_VIEW_PARAM_SCREEN_AXES", 0xe},
    {"CtViewParam", "CV_VIEW_PARAM_SCREEN_ORIGIN", 0xf},
    {"CtViewParam", "CV_VIEW_PARAM_SCREEN_UNIT_AXES", 0x10},
    {"CtViewParam", "CV_VIEW_PARAM_TO", 0x11},
    {"CtViewParam", "CV_VIEW_PARAM_UP", 0x12},
    {"CtViewParam", "CV_VIEW_PARAM_VIEW_DIRECTION", 0x13},
    {"CtViewParam", "CV_VIEW_PARAM_NEAR", 0x14},
    {"CtViewParam", "CV_VIEW_PARAM_FAR", 0x15},
    {"CtViewParam", "CV_VIEW_PARAM_PIXEL_ANGLE", 0x19},
    {"CtViewParam", "CV_VIEW_PARAM_TAN_PIXEL_ANGLE", 0x1a},
    {"CtProj", "CV_PROJ_ORTHOGRAPHIC", 0x1},
    {"CtProj", "CV_PROJ_PERSPECTIVE", 0x2},
    {"CtClip", "CV_CLIP_OUTSIDE", 0x0},
    {"CtClip", "CV_CLIP_INSIDE", 0x2},
    {"CtClip", "CV_CLIP_PARTIAL", 0x1},
};
// After the function and its number come the result type and then the argument types in call
// order, with ">" marking an output. Output scalars are written with a star (">CtDouble*"), points
// and vectors without one (">CtPoint"). The CI_FN_WRAP rows rely on the checking wrappers above.
// The last five rows are spelled out by hand because the name and the function differ:
// CvViewConfigCreate carries the address of CvViewCreate, and the notice comes from the wrapper
// alone.
static const CiRow vc_functions[] = {
    CI_FN(CvViewCreate, 0x90001, "CtView"),
    CI_FN(CvViewCopy, 0x90002, "CtView", "CtView"),
    CI_FN(CvViewDestroy, 0x90003, "CtStatus", "CtView"),
    CI_FN(CvViewPush, 0x90016, "CtView"),
    CI_FN(CvViewPop, 0x90017, "CtStatus"),
    CI_FN(CvViewSet, 0x90004, "CtStatus", "CtView"),
    CI_FN(CvViewGet, 0x90005, "CtView"),
    CI_FN(CvViewSetPinhole, 0x90006, "CtStatus", "CtView", "CtPoint", "CtPoint", "CtVector",
          "CtProj", "CtDouble"),
    CI_FN(CvViewGetPinhole, 0x90007, "CtStatus", "CtView", ">CtPoint", ">CtPoint", ">CtVector",
          ">CtProj*", ">CtDouble*"),
    CI_FN(CvViewSetMatrices, 0x9002e, "CtStatus", "CtView", "CtMatrix*", "CtMatrix*"),
    CI_FN(CvViewGetMatrices, 0x9002d, "CtStatus", "CtView", ">CtMatrix*", ">CtMatrix*"),
    CI_FN(CvViewSetResolution, 0x90008, "CtStatus", "CtView", "CtNat32", "CtNat32", "CtDouble"),
    CI_FN(CvViewGetResolution, 0x90009, "CtStatus", "CtView", ">CtNat32*", ">CtNat32*",
          ">CtDouble*"),
    CI_FN(CvViewSetSubImage, 0x9000a, "CtStatus", "CtView", "CtNat32[4]"),
    CI_FN(CvViewGetSubImage, 0x9000b, "CtStatus", "CtView", ">CtNat32[4]"),
    CI_FN(CvViewSetClipping, 0x9000c, "CtStatus", "CtView", "CtDouble", "CtDouble"),
    CI_FN(CvViewGetClipping, 0x9000d, "CtStatus", "CtView", ">CtDouble*", ">CtDouble*"),
    CI_FN(CvViewAutoClipping, 0x9000e, "CtStatus", "CtView"),
    CI_FN(CvPathBegin, 0x9000f, "CtStatus"),
    CI_FN(CvPathEnd, 0x90010, "CtStatus"),
    CI_FN(CvPathPoint3, 0x90011, "CtStatus", "CtPoint"),
    CI_FN(CvPathPoint4, 0x90012, "CtStatus", "CtHPoint"),
    CI_FN(CvViewParamGet, 0x9002c, "CtStatus", "CtViewParam", ">CtData*"),
    CI_FN(CvViewEvaluate, 0x90014, "CtStatus", "CtView"),
    CI_FN(CvViewOrbit, 0x90018, "CtStatus", "CtView", "CtDouble", "CtDouble"),
    CI_FN(CvViewTrack, 0x90019, "CtStatus", "CtView", "CtDouble", "CtDouble", "CtDouble"),
    CI_FN(CvViewPan, 0x9001a, "CtStatus", "CtView", "CtDouble", "CtDouble"),
    CI_FN(CvViewRoll, 0x9001b, "CtStatus", "CtView", "CtDouble"),
    CI_FN(CvViewZoom, 0x9001c, "CtStatus", "CtView", "CtDouble"),
    CI_FN(CvViewMove, 0x9001d, "CtStatus", "CtView", "CtDouble"),
    CI_FN_WRAP(CvViewFit, 0x9001e, "CtStatus", "CtView", "CtFloat[]"),
    CI_FN(CvViewSetProjection, 0x9001f, "CtStatus", "CtView", "CtProj"),
    CI_FN(CvViewProjectWorldToScreen, 0x90020, "CtStatus", "CtPoint", ">CtHPoint"),
    CI_FN(CvViewProjectWorldToImage, 0x90022, "CtStatus", "CtPoint", ">CtInt32[2]"),
    CI_FN(CvViewProjectImageToWorld, 0x90023, "CtStatus", "CtInt32[2]", ">CtPoint", ">CtVector"),
    CI_FN(CvViewProjectScreenToImage, 0x90024, "CtStatus", "CtHPoint", ">CtInt32[2]"),
    CI_FN(CvViewProjectScreenToWorld, 0x90025, "CtStatus", "CtHPoint", ">CtPoint"),
    CI_FN(CvViewProjectBoundsToImage, 0x90021, "CtClip", "CtBounds", ">CtInt32[4]"),
    CI_FN_WRAP(CvViewClassifyScreenPoints, 0x90015, "CtClip", "CtNat32", "CtFloat[32]"),
    {"CvViewConfigCreate", "CtView", (CtFunction)CvViewCreate, CvViewConfigCreate_wrapper, 0, {}},
    {"CvViewConfigCopy", "CtView", (CtFunction)CvViewCopy, CvViewConfigCopy_wrapper, 0, {"CtView"}},
    {"CvViewConfigDestroy",
     "CtStatus",
     (CtFunction)CvViewDestroy,
     CvViewConfigDestroy_wrapper,
     0,
     {"CtView"}},
    {"CvViewConfigSet", "CtStatus", (CtFunction)CvViewSet, CvViewConfigSet_wrapper, 0, {"CtView"}},
    {"CvViewConfigGet", "CtView", (CtFunction)CvViewGet, CvViewConfigGet_wrapper, 0, {}},
};

CtStatus vc_register_api(void) {
  // The type names go in first because the tables after it use them, as the constants do with
  // "CtViewParam" and the functions with "CtView". The tables have static storage, so pointers to
  // their rows stay valid after this function returns.
  ci_register_typedef_rows(vc_typedefs, CI_COUNT(vc_typedefs));
  ci_register_const_rows(vc_constants, CI_COUNT(vc_constants));
  ci_register_rows(vc_functions, CI_COUNT(vc_functions));
  // Returned whatever happens above, since no result of the three registrations is looked at.
  return CV_STATUS_OK;
}
