/* rp_regapi.cpp - the radiosity module's constants (element properties,
 * controls under their two sets of names, executes under two names each)
 * and its solution function, as the interpreter sees them. */
#include "ci_regapi.h"
#include "ci_rows.h"

// Makes the radiosity constants and the one solution call known to the interpreter. Two static
// tables hold everything: rows of type, name and value for the constants, and one row that ties
// CvRadiosityGetSolution to its id and result type. rp_register_api passes both tables to the
// shared registration calls, constants first, and reports success. The tables are const and the
// code keeps no other state, so a further constant or function is added as a row.
static const CiConstRow rp_constants[] = {
    {"CtProp", "CV_PROP_POLY_RAD_EDGES", 0x20c},
    {"CtProp", "CV_PROP_POLY_MAX_EDGE_LEN", 0x20d},
    {"CtProp", "CV_PROP_POLY_ASPECT", 0x20e},
    {"CtProp", "CV_PROP_POLY_RADIUS", 0x20f},
    {"CtProp", "CV_PROP_POLY_RAD_PATCH", 0x210},
    {"CtProp", "CV_PROP_VERT_RAD_SHADOWED", 0x40d},
    {"CtProp", "CV_PROP_VERT_DELTA_RADIANCE", 0x40e},
    {"CtProp", "CV_PROP_VERT_RAD_EDGE", 0x40f},
    {"CtControl", "CV_CONTROL_RAD_AMBIENT", 0x6000c},
    {"CtControl", "CV_CONTROL_RADIOS_REFINE_EVERY", 0x60027},
    {"CtControl", "CV_CONTROL_RAD_ITERATIONS", 0x60001},
    {"CtControl", "CV_CONTROL_RAD_SHADOWS", 0x60002},
    {"CtControl", "CV_CONTROL_RAD_QUALITY", 0x60003},
    {"CtControl", "CV_CONTROL_RAD_PATCH_DEPTH", 0x60004},
    {"CtControl", "CV_CONTROL_RAD_START_DEPTH", 0x60005},
    {"CtControl", "CV_CONTROL_RAD_SOURCE_DEPTH", 0x60006},
    {"CtControl", "CV_CONTROL_RAD_ELEMENT_DEPTH", 0x60007},
    {"CtControl", "CV_CONTROL_RAD_FF_DEPTH", 0x60008},
    {"CtControl", "CV_CONTROL_RAD_FF_DELTA", 0x60009},
    {"CtControl", "CV_CONTROL_RAD_SENSITIVITY", 0x6000a},
    {"CtControl", "CV_CONTROL_RAD_VIEW_DEPENDENCE", 0x6000b},
    {"CtControl", "CV_CONTROL_RAD_RADIANCE_LIMIT", 0x60066},
    {"CtControl", "CV_CONTROL_RAD_DELTA", 0x60067},
    {"CtControl", "CV_CONTROL_RAD_VISIBILITY", 0x60065},
    {"CtControl", "CV_CONTROL_RAD_ASPECT_RATIO", 0x60068},
    {"CtControl", "CV_CONTROL_RAD_DEBUG", 0x60069},
    {"CtControl", "CV_CONTROL_RAD_MAX_MESH_DEPTH", 0x6006a},
    {"CtControl", "CV_CONTROL_RAD_STEP_COMPLETED", 0x6000d},
    {"CtControl", "CV_CONTROL_RAD_AMBIENT_RADIANCE", 0x6000e},
    {"CtControl", "CV_CONTROL_RAD_AVERAGE_RADIANCE", 0x6000f},
    {"CtControl", "CV_CONTROL_RAD_MAX_RADIANCE", 0x60010},
    {"CtControl", "CV_CONTROL_RAD_MIN_RADIANCE", 0x60011},
    {"CtControl", "CV_CONTROL_RADIOS_ITERATIONS", 0x60012},
    {"CtControl", "CV_CONTROL_RADIOS_SHADOWS", 0x60013},
    {"CtControl", "CV_CONTROL_RADIOS_QUALITY", 0x60014},
    {"CtControl", "CV_CONTROL_RADIOS_VIEW_DEPEND", 0x60015},
    {"CtControl", "CV_CONTROL_RADIOS_AMBIENT", 0x60016},
    {"CtControl", "CV_CONTROL_RADIOS_STEPS_DONE", 0x60017},
    {"CtControl", "CV_CONTROL_RADIOS_AMBIENT_RAD", 0x60018},
    {"CtControl", "CV_CONTROL_RADIOS_AVERAGE_RAD", 0x60019},
    {"CtControl", "CV_CONTROL_RADIOS_MIN_RADIOSITY", 0x6001b},
    {"CtControl", "CV_CONTROL_RADIOS_MAX_RADIOSITY", 0x6001a},
    {"CtControl", "CV_CONTROL_RADIOS_NUM_SOURCES", 0x6001c},
    {"CtControl", "CV_CONTROL_RADIOS_NUM_PATCHES", 0x6001d},
    {"CtControl", "CV_CONTROL_RADIOS_INIT_ELEMENTS", 0x6001e},
    {"CtControl", "CV_CONTROL_RADIOS_MESH_CUTOFF", 0x6001f},
    {"CtControl", "CV_CONTROL_RADIOS_MESH_ACCURACY", 0x60020},
    {"CtControl", "CV_CONTROL_RADIOS_FF_ACCURACY", 0x60021},
    {"CtControl", "CV_CONTROL_RADIOS_MIN_SAMPLES", 0x60022},
    {"CtControl", "CV_CONTROL_RADIOS_MAX_SAMPLES", 0x60023},
    {"CtControl", "CV_CONTROL_RADIOS_MIN_AREA", 0x60024},
    {"CtControl", "CV_CONTROL_RADIOS_MAX_ELEMENTS", 0x60025},
    {"CtControl", "CV_CONTROL_RADIOS_CONVERGE", 0x60026},
    {"CtExecute", "CV_EXECUTE_RAD_SIMULATE_ITERATE", 0x60001},
    {"CtExecute", "CV_EXECUTE_RAD_SIMULATE_PRIMARY", 0x60002},
    {"CtExecute", "CV_EXECUTE_RAD_RESET_RADIANCE", 0x60004},
    {"CtExecute", "CV_EXECUTE_RAD_RESET_ALL", 0x60003},
    {"CtExecute", "CV_EXECUTE_RAD_TRIANGULATE", 0x60005},
    {"CtExecute", "CV_EXECUTE_RAD_RESET_MODULE", 0x60006},
    {"CtExecute", "CV_EXECUTE_RADIOS_ITERATE", 0x60001},
    {"CtExecute", "CV_EXECUTE_RADIOS_PRIMARY", 0x60002},
    {"CtExecute", "CV_EXECUTE_RADIOS_ZERO_RADIOSITY", 0x60004},
    {"CtExecute", "CV_EXECUTE_RADIOS_DELETE_SOLUTION", 0x60003},
    {"CtExecute", "CV_EXECUTE_RADIOS_TRIANGULATE", 0x60005},
    {"CtExecute", "CV_EXECUTE_RADIOS_NEW", 0x60006},
    {"CtExecute", "CV_EXECUTE_RADIOS_CONVERGE", 0x60007},
};

// The only type text is the result's, CtPref, because the call takes no arguments. Its id 0x60001
// numbers a function and is unrelated to the control and executes with that value.
static const CiRow rp_functions[] = {
    CI_FN(CvRadiosityGetSolution, 0x60001, "CtPref"),
};

// Both row counts are taken from the arrays by CI_COUNT, so adding or removing a row needs no
// change here.
CtStatus rp_register_api(void) {
  ci_register_const_rows(rp_constants, CI_COUNT(rp_constants));
  ci_register_rows(rp_functions, CI_COUNT(rp_functions));
  return CV_STATUS_OK;
}
