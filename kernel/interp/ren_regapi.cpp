/* ren_regapi.cpp - the renderers' names for the interpreter: the controls,
 * executes and properties of the ray tracer, wireframe, scanline,
 * anti-aliasing, hidden-line and real-time renderers, and three ray-tracer
 * functions. The visibility test answers the blocking polygon, so its
 * result is a pointer whatever type it is registered with. */
#include "ci_rows.h"

// Ties the renderers' script-visible names to numbers through static tables, which one
// registration function per renderer hands to the interpreter's row registrars. A constant row
// gives a type name, a constant name and a value; a function row gives the function, a number, its
// result type and its argument types. The tables hold all the data and the functions hold no logic
// beyond the order of the calls, so a new name normally means a new row. Each registration answers
// CV_STATUS_OK.
static const CiConstRow rt_constants[] = {
    {"CtControl", "CV_CONTROL_OCTTREE_DEPTH", 0x70001},
    {"CtControl", "CV_CONTROL_OCTTREE_OCCUPANCY", 0x70002},
    {"CtControl", "CV_CONTROL_RAYTRACE_LEVEL", 0x70003},
    {"CtControl", "CV_CONTROL_MIN_PIXEL_CONTRIB", 0x70004},
    {"CtControl", "CV_CONTROL_PIXEL_THRESHOLD", 0x70005},
    {"CtControl", "CV_CONTROL_RAY_SHADOW_OFFSET", 0x70006},
    {"CtControl", "CV_CONTROL_OCTTREE_BYTES", 0x70007},
    {"CtControl", "CV_CONTROL_RAYTRACE_ENABLE", 0x70008},
    {"CtExecute", "CV_EXECUTE_REN_RTPREVIEW", 0x70001},
    {"CtExecute", "CV_EXECUTE_REN_RTFULL", 0x70002},
};
// The visibility row carries an explicit CV_TYPE_POINTER tag beside its CtStatus result name;
// turning it into a plain CI_FN row would drop that tag.
static const CiRow rt_functions[] = {
    CI_FN(CvRayTraceInitialise, 0x70001, "CtStatus"),
    CI_FN(CvRayTraceTerminate, 0x70002, "CtStatus"),
    CI_FN_TAGGED(CvRayTraceVisibility, 0x70003, "CtStatus", CV_TYPE_POINTER, "CtPoint", "CtVector",
                 "CtDouble", "CtDouble", "CtPoly"),
};

// Values repeat across types: 0xa0001 is both an execute and a control here, so a number
// identifies a constant only together with its type name.
static const CiConstRow wf_constants[] = {
    {"CtExecute", "CV_EXECUTE_REN_WIREFRAME", 0xa0001},
    {"CtControl", "CV_CONTROL_WIREFRAME_BOUNDS", 0xa0001},
    {"CtControl", "CV_CONTROL_WIREFRAME_MAX_LEVEL", 0xa0002},
    {"CtControl", "CV_CONTROL_WIREFRAME_DEBUG", 0xa0003},
};

static const CiTypedefRow sr_typedefs[] = {
    {"CtOutput", "CtEnum"},
};
// The control values jump from 0xc0006 to 0xc000e, so a value can't be worked out from a row's
// position.
static const CiConstRow sr_constants[] = {
    {"CtOutput", "CV_OUTPUT_RGB_NAT8", 0xc0001},
    {"CtOutput", "CV_OUTPUT_RGB_FLOAT", 0xc0002},
    {"CtOutput", "CV_OUTPUT_RGB_FLOAT_CLAMP", 0xc0003},
    {"CtOutput", "CV_OUTPUT_RGBA_FLOAT_CLAMP", 0xc0004},
    {"CtControl", "CV_CONTROL_FLAT_INT_INIT", 0xc0001},
    {"CtControl", "CV_CONTROL_FLAT_INT_INC", 0xc0002},
    {"CtControl", "CV_CONTROL_GOURAUD_INT_INIT", 0xc0003},
    {"CtControl", "CV_CONTROL_GOURAUD_INT_INC", 0xc0004},
    {"CtControl", "CV_CONTROL_PHONG_INT_INIT", 0xc0005},
    {"CtControl", "CV_CONTROL_PHONG_INT_INC", 0xc0006},
    {"CtControl", "CV_CONTROL_SCAN_IMAGE_SCALE", 0xc000e},
    {"CtControl", "CV_CONTROL_SCAN_OUTPUT", 0xc000f},
    {"CtExecute", "CV_EXECUTE_REN_FLAT", 0xc0001},
    {"CtExecute", "CV_EXECUTE_REN_GOURAUD", 0xc0002},
    {"CtExecute", "CV_EXECUTE_REN_PHONG", 0xc0003},
};

static const CiConstRow ar_constants[] = {
    {"CtExecute", "CV_EXECUTE_REN_PREVIEW", 0x200001},
    {"CtExecute", "CV_EXECUTE_REN_FULL", 0x200002},
    {"CtExecute", "CV_EXECUTE_REN_SHADOW_MAP", 0x200003},
};

// Rows are not in numeric order: 0x190069 stands before 0x190004. The two CtProp values are small
// numbers, without the 0x19 prefix that the controls and the execute share.
static const CiConstRow hl_constants[] = {
    {"CtProp", "CV_PROP_POLY_HL_DATA", 0x212},
    {"CtProp", "CV_PROP_EDGE_HL_DATA", 0x309},
    {"CtControl", "CV_CONTROL_HIDDEN_INPUT_MASK", 0x190001},
    {"CtControl", "CV_CONTROL_HIDDEN_OUTPUT_MASK", 0x190002},
    {"CtControl", "CV_CONTROL_HIDDEN_DEPTH_TOL", 0x190003},
    {"CtControl", "CV_CONTROL_HIDDEN_DEBUG", 0x190069},
    {"CtControl", "CV_CONTROL_HIDDEN_PRIM_GEOMETRY", 0x190004},
    {"CtControl", "CV_CONTROL_HIDDEN_EDGE_GEOMETRY", 0x190005},
    {"CtExecute", "CV_EXECUTE_REN_HIDDEN_LINE", 0x190001},
};

CtStatus rt_register_api(void) {
  ci_register_const_rows(rt_constants, CI_COUNT(rt_constants));
  ci_register_rows(rt_functions, CI_COUNT(rt_functions));
  return CV_STATUS_OK;
}

CtStatus wf_register_api(void) {
  ci_register_const_rows(wf_constants, CI_COUNT(wf_constants));
  return CV_STATUS_OK;
}

// The typedef goes in first because four rows of sr_constants name CtOutput as their type.
CtStatus sr_register_api(void) {
  ci_register_typedef_rows(sr_typedefs, CI_COUNT(sr_typedefs));
  ci_register_const_rows(sr_constants, CI_COUNT(sr_constants));
  return CV_STATUS_OK;
}

CtStatus ar_register_api(void) {
  ci_register_const_rows(ar_constants, CI_COUNT(ar_constants));
  return CV_STATUS_OK;
}

// Properties, controls and the execute go in with one call, since each row names its own type.
CtStatus hl_register_api(void) {
  ci_register_const_rows(hl_constants, CI_COUNT(hl_constants));
  return CV_STATUS_OK;
}

/* The real-time renderer has nothing a command names. */
CtStatus re_register_api(void) { return CV_STATUS_OK; }
