/* ge_regapi.cpp - geometry output, the multiprocessing module and the nc
 * module as the interpreter sees them: the output file control and execute
 * with the two output functions; the multiprocessing controls and execute;
 * nothing for "cvnc". */
#include "ci_regapi.h"
#include "ci_rows.h"

static const CiConstRow ge_constants[] = {
    {"CtControl", "CV_CONTROL_GEOMETRY_FILE", 0x380001},
    {"CtExecute", "CV_EXECUTE_GEOMETRY_OUTPUT", 0x380001},
};

static const CiRow ge_functions[] = {
    CI_FN(CvPrimitiveOutput, 0x380001, "CtStatus", "CtPrim"),
    CI_FN(CvPolygonOutput, 0x380002, "CtStatus", "CtPrim", "CtPoly"),
};

CtStatus ge_register_api(void) {
  ci_register_const_rows(ge_constants, CI_COUNT(ge_constants));
  ci_register_rows(ge_functions, CI_COUNT(ge_functions));
  return CV_STATUS_OK;
}

static const CiConstRow mp_constants[] = {
    {"CtControl", "CV_CONTROL_MP_MODE", 0x320001},
    {"CtControl", "CV_CONTROL_MP_EXECUTE_METHOD", 0x320002},
    {"CtControl", "CV_CONTROL_MP_SERVER_SIZE", 0x320003},
    {"CtExecute", "CV_EXECUTE_MP", 0x320001},
};

CtStatus mp_register_api(void) {
  ci_register_const_rows(mp_constants, CI_COUNT(mp_constants));
  return CV_STATUS_OK;
}

CtStatus nc_register_api(void) { return CV_STATUS_OK; }
