/* sf_regapi.cpp - the surface module's API as the interpreter sees it.
 *
 * A script cannot give a surface class functions of its own: the callback
 * setters are bound to the replay setters of the surface-callback journal,
 * which read the recorded results of the original program's callbacks.
 * The boolean flag accessors and the singularity accessors have no
 * functions: their wrappers set and read the surface flags under a mask.
 * JournalFaceLoopAddFaceEdge lets a command keep the loop that adding an
 * edge makes. */
#include "ci_rows.h"
#include "surface/sf_replay.h"

// Describes the surface module to the interpreter and adapts the calls that cannot be bound
// directly. A script call reaches its function either straight from its row in sf_functions or
// through a wrapper, which unpacks the arguments from the CtData array a and stores the answer in
// r. The flag wrappers all end in the same two calls, CvPrimitiveSetSurfaceFlags and
// CvPrimitiveGetSurfaceFlags, and differ only in the mask. sf_register_api enters the types, then
// the constants, then the functions, whose rows refer to those types by name.
CtFaceLoop JournalFaceLoopAddFaceEdge(CtFaceLoop loop, CtFaceEdge edge);
// Here loop is a by-value parameter, so the add works on a local copy of the handle and the result
// carries whatever handle it leaves there. The caller's own variable does not change; a command
// has to assign the result, and should use that handle from then on.
CtFaceLoop JournalFaceLoopAddFaceEdge(CtFaceLoop loop, CtFaceEdge edge) {
  CvFaceLoopAddFaceEdge(&loop, edge);
  return loop;
}

/* An empty array passes null whatever the count says; a given one must
 * hold the count. */
static void CvFaceEdgeCreate_wrapper(CtData *a, CtData *r) {
  // The length comes from the array argument itself, while a[6] is the count the script claims;
  // the two are independent and have to be compared.
  const CtNat32 held = a[7].value.array.count;
  // The 8 is the array's place among the arguments counted from one, that is a[7]. With 4 elements
  // held and a count of 6 the check fails; with none held it is skipped.
  if (held && !ci_check_array_count(held, a[6].value.n32, 8)) {
    // On failure the result is still set before leaving, and CvFaceEdgeCreate is not called, so it
    // cannot read past the end of the array.
    ci_fail_handle(r);
    return;
  }
  // The two CtBoolean arguments, a[4] and a[5], travel in the i32 member, the two doubles before
  // them in f64. Reading a different member than the row's type text implies would give a wrong
  // value.
  CvDataSetGenericPtr(
      r, CvFaceEdgeCreate((CtSurfCurvClass)a[0].value.ptr, a[1].value.ptr, a[2].value.f64,
                          a[3].value.f64, a[4].value.i32, a[5].value.i32, a[6].value.n32,
                          held ? (const CtDouble *)a[7].value.array.elements : nullptr));
}

/* One bit of the surface flags as a boolean. */
template <CtSurfFlag Bit>
static void sf_set_flag_wrapper(CtData *a, CtData *r) {
  // Any nonzero argument counts as true. For Bit 0x20, a script's 5 becomes value 0x20 under mask
  // 0x20, and 0 becomes value 0 under the same mask, so the mask names the bit even when it is
  // being cleared.
  CvDataSetStatus(
      r, CvPrimitiveSetSurfaceFlags((CtPrim)a[0].value.ptr, a[1].value.i32 ? Bit : 0, Bit));
}
// The reading half of the pair; Bit serves both as the mask and as the value to compare with.
template <CtSurfFlag Bit>
static void sf_get_flag_wrapper(CtData *a, CtData *r) {
  // Comparing with Bit turns the masked flags into a plain truth value: for 0x400 a set flag reads
  // back as 0x400 and gives 1, where passing it on unchanged would give 1024.
  CvDataSetBoolean(r, CvPrimitiveGetSurfaceFlags((CtPrim)a[0].value.ptr, Bit) == Bit);
}
// These names follow the same pattern as the hand-written wrappers, function name plus _wrapper,
// so the rows can refer to template instances in the same way. The set and get lines of a pair
// must carry the same bit, and the bits must agree with the CtSurfFlag rows in sf_constants: 0x10
// is CV_SURF_FLAG_U_CLOSED there.
#define CvPrimitiveSetUClosed_wrapper sf_set_flag_wrapper<0x10u>
#define CvPrimitiveGetUClosed_wrapper sf_get_flag_wrapper<0x10u>
#define CvPrimitiveSetVClosed_wrapper sf_set_flag_wrapper<0x20u>
#define CvPrimitiveGetVClosed_wrapper sf_get_flag_wrapper<0x20u>
#define CvPrimitiveSetULinear_wrapper sf_set_flag_wrapper<0x40u>
#define CvPrimitiveGetULinear_wrapper sf_get_flag_wrapper<0x40u>
#define CvPrimitiveSetVLinear_wrapper sf_set_flag_wrapper<0x80u>
#define CvPrimitiveGetVLinear_wrapper sf_get_flag_wrapper<0x80u>
#define CvPrimitiveSetPlanar_wrapper sf_set_flag_wrapper<0x100u>
#define CvPrimitiveGetPlanar_wrapper sf_get_flag_wrapper<0x100u>
#define CvPrimitiveSetUVPlanar_wrapper sf_set_flag_wrapper<0x200u>
#define CvPrimitiveGetUVPlanar_wrapper sf_get_flag_wrapper<0x200u>
// Bit 0x400 has no CtSurfFlag row in sf_constants, so this pair is how a script reaches it by
// name.
#define CvPrimitiveSetReversed_wrapper sf_set_flag_wrapper<0x400u>
#define CvPrimitiveGetReversed_wrapper sf_get_flag_wrapper<0x400u>

/* The four singularity bits. */
static const CtSurfFlag SF_SINGULARITIES = 0xfu;
// Unlike the boolean setters, this one passes the script's bits as they are and always names all
// four in the mask. A value of 0x9 therefore asks for U_MIN (0x8) and V_MIN (0x1) on and for the
// two MAX bits off; to add one bit, a script has to pass the others too.
static void CvPrimitiveSetSingularities_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(
      r, CvPrimitiveSetSurfaceFlags((CtPrim)a[0].value.ptr, a[1].value.n32, SF_SINGULARITIES));
}
// Returns the bits themselves, since four flags do not fit one truth value: 0x6 means both MAX
// singularities.
static void CvPrimitiveGetSingularities_wrapper(CtData *a, CtData *r) {
  CvDataSetBitfield(r, CvPrimitiveGetSurfaceFlags((CtPrim)a[0].value.ptr, SF_SINGULARITIES));
}

// Gives the replay setters' journal its open file. The argument is a FILE pointer taken from the
// script's value, not a file name.
static void CvSurfaceSetCallBackJournalFile_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(r, sf_set_callback_journal_file((FILE *)a[0].value.ptr));
}

// Class, loop and edge handles are generic pointers; the flag, callback and topology types are
// enums.
static const CiTypedefRow sf_typedefs[] = {
    {"CtSurfClass", "CtGenericPtr"},  {"CtSurfCurvClass", "CtGenericPtr"},
    {"CtFaceLoop", "CtGenericPtr"},   {"CtFaceEdge", "CtGenericPtr"},
    {"CtSurfFlag", "CtEnum"},         {"CtSurfCallBack", "CtEnum"},
    {"CtSurfCurvCallBack", "CtEnum"}, {"CtTopologyType", "CtEnum"},
};
// The singularity bits do not run in name order: V_MIN 0x1, U_MAX 0x2, V_MAX 0x4, U_MIN 0x8.
// Callback numbers depend on the kind of class: 0x2 is the normal for a surface but the derivative
// for a curve. CV_SURF_PRIM_DATA and CV_SURF_FACE_DATA are two names for 0x1.
static const CiConstRow sf_constants[] = {
    {"CtProp", "CV_PROP_PRIM_SURF_CLASS", 0x115},
    {"CtProp", "CV_PROP_PRIM_SURF_DATA", 0x116},
    {"CtProp", "CV_PROP_PRIM_SURF_BOUNDS", 0x114},
    {"CtProp", "CV_PROP_PRIM_SURF_UV_BOUNDS", 0x118},
    {"CtProp", "CV_PROP_PRIM_FACE_LOOP", 0x111},
    {"CtProp", "CV_PROP_PRIM_SURF_FLAGS", 0x117},
    {"CtProp", "CV_PROP_PRIM_U_PERIOD", 0x11a},
    {"CtProp", "CV_PROP_PRIM_NUM_U_DISC", 0x112},
    {"CtProp", "CV_PROP_PRIM_U_DISC", 0x119},
    {"CtProp", "CV_PROP_PRIM_V_PERIOD", 0x11c},
    {"CtProp", "CV_PROP_PRIM_NUM_V_DISC", 0x113},
    {"CtProp", "CV_PROP_PRIM_V_DISC", 0x11b},
    {"CtProp", "CV_PROP_PRIM_TOPOLOGY_DATA", 0x12a},
    {"CtProp", "CV_PROP_POLY_TOPOLOGY_DATA", 0x214},
    {"CtProp", "CV_PROP_VERT_TOPOLOGY_DATA", 0x410},
    {"CtSurfFlag", "CV_SURF_FLAG_U_CLOSED", 0x10},
    {"CtSurfFlag", "CV_SURF_FLAG_V_CLOSED", 0x20},
    {"CtSurfFlag", "CV_SURF_FLAG_U_LINEAR", 0x40},
    {"CtSurfFlag", "CV_SURF_FLAG_V_LINEAR", 0x80},
    {"CtSurfFlag", "CV_SURF_FLAG_PLANAR", 0x100},
    {"CtSurfFlag", "CV_SURF_FLAG_UV_PLANAR", 0x200},
    {"CtSurfFlag", "CV_SURF_FLAG_U_MIN_SINGULARITY", 0x8},
    {"CtSurfFlag", "CV_SURF_FLAG_U_MAX_SINGULARITY", 0x2},
    {"CtSurfFlag", "CV_SURF_FLAG_V_MIN_SINGULARITY", 0x1},
    {"CtSurfFlag", "CV_SURF_FLAG_V_MAX_SINGULARITY", 0x4},
    {"CtTopologyType", "CV_SURF_PRIM_DATA", 0x1},
    {"CtTopologyType", "CV_SURF_FACE_DATA", 0x1},
    {"CtTopologyType", "CV_SURF_FACE_LOOP_DATA", 0x2},
    {"CtTopologyType", "CV_SURF_FACE_EDGE_DATA", 0x4},
    {"CtTopologyType", "CV_SURF_EDGE_DATA", 0x8},
    {"CtTopologyType", "CV_SURF_START_VERTEX_DATA", 0x10},
    {"CtTopologyType", "CV_SURF_FINISH_VERTEX_DATA", 0x20},
    {"CtCallBack", "CV_CALL_PRIM_EXPAND_SURFACE", 0xe0001},
    {"CtExecute", "CV_EXECUTE_CREATE_FACETS", 0xe0001},
    {"CtExecute", "CV_EXECUTE_DESTROY_FACETS", 0xe0002},
    {"CtExecute", "CV_EXECUTE_CREATE_GENERATORS", 0xe0003},
    {"CtExecute", "CV_EXECUTE_DESTROY_GENERATORS", 0xe0004},
    {"CtSurfCallBack", "CV_SURF_CLASS_FUNC_DESTROY", 0x0},
    {"CtSurfCallBack", "CV_SURF_CLASS_FUNC_POINT", 0x1},
    {"CtSurfCallBack", "CV_SURF_CLASS_FUNC_NORMAL", 0x2},
    {"CtSurfCallBack", "CV_SURF_CLASS_FUNC_DERIVS1", 0x3},
    {"CtSurfCallBack", "CV_SURF_CLASS_FUNC_BOUNDS", 0x4},
    {"CtSurfCallBack", "CV_SURF_CLASS_FUNC_PROP", 0x5},
    {"CtSurfCallBack", "CV_SURF_CLASS_FUNC_COPY", 0x6},
    {"CtSurfCallBack", "CV_SURF_CLASS_FUNC_DEBUG", 0x7},
    {"CtSurfCurvCallBack", "CV_SURF_CURV_CLASS_FUNC_DESTROY", 0x0},
    {"CtSurfCurvCallBack", "CV_SURF_CURV_CLASS_FUNC_POINT", 0x1},
    {"CtSurfCurvCallBack", "CV_SURF_CURV_CLASS_FUNC_DERIV", 0x2},
    {"CtSurfCurvCallBack", "CV_SURF_CURV_CLASS_FUNC_COPY", 0x3},
    {"CtSurfCurvCallBack", "CV_SURF_CURV_CLASS_FUNC_DEBUG", 0x4},
    {"CtSurfCurvCallBack", "CV_PROP_PRIM_SURF_BOUND", 0x114},
    {"CtSurfCurvCallBack", "CV_PROP_PRIM_SURF_UV_BOUND", 0x118},
    {"CtSurfCurvCallBack", "CV_SURF_CLASS_FUNC_BOUND", 0x4},
};
// A leading > marks an argument the call writes to, such as the loop of CvFaceLoopAddFaceEdge. Ids
// are not in row order (0xe0027 follows 0xe000c), and none occurs twice.
// CvPrimitiveGetSurfaceFlags carries an explicit bitfield tag because its type, CtSurfFlag, is
// registered as an enum.
static const CiRow sf_functions[] = {
    CI_FN(CvSurfaceClassCreate, 0xe0001, "CtSurfClass"),
    CI_FN(CvSurfaceClassDestroy, 0xe0002, "CtStatus", "CtSurfClass"),
    CI_FN_AS("CvSurfaceClassSetCallBack", sf_replay_set_surface_callback, 0xe0003, "CtStatus",
             "CtSurfClass", "CtSurfCallBack", "CtGenericPtr"),
    CI_FN(CvPrimitiveCreateSurface, 0xe0004, "CtPrim", "CtSurfClass", "CtGenericPtr"),
    CI_FN(CvSurfaceCurveClassCreate, 0xe0008, "CtSurfCurvClass"),
    CI_FN(CvSurfaceCurveClassDestroy, 0xe0009, "CtStatus", "CtSurfCurvClass"),
    CI_FN_AS("CvSurfaceCurveClassSetCallBack", sf_replay_set_curve_callback, 0xe000a, "CtStatus",
             "CtSurfCurvClass", "CtSurfCurvCallBack", "CtGenericPtr"),
    CI_FN_WRAP(CvFaceEdgeCreate, 0xe000b, "CtFaceEdge", "CtSurfCurvClass", "CtGenericPtr",
               "CtDouble", "CtDouble", "CtBoolean", "CtBoolean", "CtNat32", "CtDouble[]"),
    CI_FN(CvFaceLoopAddFaceEdge, 0xe000c, "CtStatus", ">CtFaceLoop*", "CtFaceEdge"),
    CI_FN(JournalFaceLoopAddFaceEdge, 0xe0027, "CtFaceLoop", "CtFaceLoop", "CtFaceEdge"),
    CI_FN(CvFaceLoopDestroy, 0xe000d, "CtStatus", "CtFaceLoop"),
    CI_FN(CvPrimitiveAddFaceLoop, 0xe000e, "CtStatus", "CtPrim", "CtFaceLoop"),
    CI_FN(CvFaceLoopConcatenate, 0xe0011, "CtFaceLoop", "CtFaceLoop", "CtFaceLoop"),
    CI_FN(CvPrimitiveSetTopologyData, 0xe0012, "CtStatus", "CtPrim", "CtTopologyType",
          "CtGenericPtr"),
    CI_FN(CvFaceLoopSetTopologyData, 0xe0013, "CtStatus", "CtFaceLoop", "CtTopologyType",
          "CtGenericPtr"),
    CI_FN(CvFaceEdgeSetTopologyData, 0xe0014, "CtStatus", "CtFaceEdge", "CtTopologyType",
          "CtGenericPtr"),
    CI_FN(CvFaceEdgeLink, 0xe000f, "CtStatus", "CtFaceEdge", "CtFaceEdge", "CtBoolean"),
    CI_FN(CvFaceEdgeLinkEnds, 0xe0010, "CtStatus", "CtFaceEdge", "CtBoolean", "CtFaceEdge",
          "CtBoolean"),
    CI_FN(CvPrimitiveSetSurfaceFlags, 0xe0006, "CtStatus", "CtPrim", "CtSurfFlag", "CtSurfFlag"),
    CI_FN_TAGGED(CvPrimitiveGetSurfaceFlags, 0xe0007, "CtSurfFlag", CV_TYPE_BITFIELD, "CtPrim",
                 "CtSurfFlag"),
    CI_FN_NOFN(CvPrimitiveSetUClosed, 0xe0015, "CtStatus", "CtPrim", "CtBoolean"),
    CI_FN_NOFN(CvPrimitiveGetUClosed, 0xe0016, "CtBoolean", "CtPrim"),
    CI_FN_NOFN(CvPrimitiveSetVClosed, 0xe0017, "CtStatus", "CtPrim", "CtBoolean"),
    CI_FN_NOFN(CvPrimitiveGetVClosed, 0xe0018, "CtBoolean", "CtPrim"),
    CI_FN_NOFN(CvPrimitiveSetULinear, 0xe0019, "CtStatus", "CtPrim", "CtBoolean"),
    CI_FN_NOFN(CvPrimitiveGetULinear, 0xe001a, "CtBoolean", "CtPrim"),
    CI_FN_NOFN(CvPrimitiveSetVLinear, 0xe001b, "CtStatus", "CtPrim", "CtBoolean"),
    CI_FN_NOFN(CvPrimitiveGetVLinear, 0xe001c, "CtBoolean", "CtPrim"),
    CI_FN_NOFN(CvPrimitiveSetPlanar, 0xe001d, "CtStatus", "CtPrim", "CtBoolean"),
    CI_FN_NOFN(CvPrimitiveGetPlanar, 0xe001e, "CtBoolean", "CtPrim"),
    CI_FN_NOFN(CvPrimitiveSetUVPlanar, 0xe001f, "CtStatus", "CtPrim", "CtBoolean"),
    CI_FN_NOFN(CvPrimitiveGetUVPlanar, 0xe0020, "CtBoolean", "CtPrim"),
    CI_FN_NOFN(CvPrimitiveSetReversed, 0xe0021, "CtStatus", "CtPrim", "CtBoolean"),
    CI_FN_NOFN(CvPrimitiveGetReversed, 0xe0022, "CtBoolean", "CtPrim"),
    CI_FN_NOFN(CvPrimitiveSetSingularities, 0xe0023, "CtStatus", "CtPrim", "CtSurfFlag"),
    CI_FN_NOFN(CvPrimitiveGetSingularities, 0xe0024, "CtSurfFlag", "CtPrim"),
    CI_FN_NOFN(CvSurfaceSetCallBackJournalFile, 0xe0028, "CtStatus", "FILE*"),
};

// A type used by a new constant or function row belongs in sf_typedefs, unless it is registered
// elsewhere, and so goes in ahead of the rows that name it.
CtStatus sf_register_api(void) {
  ci_register_typedef_rows(sf_typedefs, CI_COUNT(sf_typedefs));
  ci_register_const_rows(sf_constants, CI_COUNT(sf_constants));
  ci_register_rows(sf_functions, CI_COUNT(sf_functions));
  return CV_STATUS_OK;
}
