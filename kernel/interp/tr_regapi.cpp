/* tr_regapi.cpp - the tree primitive as the interpreter sees it: its
 * directory control, creation (the position given as three floats), the
 * species table and a listing of the species names. */
#include "ci_regapi.h"
#include "ci_rows.h"

static void CvPrimitiveCreateSimpleTree_wrapper(CtData *a, CtData *r) {
  const CtPoint at = {a[3].value.floats[0], a[3].value.floats[1], a[3].value.floats[2]};
  CvDataSetGenericPtr(
      r, CvPrimitiveCreateSimpleTree(a[0].value.str, a[1].value.f64, a[2].value.f64, at));
}

/* Writes each species name on a line of its own; stores 0. */
static void CvSimpleTreeGetTypes_wrapper(CtData *, CtData *r) {
  CtNat32 n = 0;
  CtString *names = nullptr;
  CvSimpleTreeGetTypes(&n, &names);
  for (CtNat32 k = 0; names && k < n; k++) {
    CvDriverTextOutput(nullptr, names[k]);
    CvDriverTextOutput(nullptr, "\n");
  }
  CvDataSetStatus(r, 0);
}

static const CiConstRow tr_constants[] = {
    {"CtControl", "CV_CONTROL_TREE_DIRECTORY", 0x2f0001},
};

static const CiRow tr_functions[] = {
    CI_FN_WRAP(CvPrimitiveCreateSimpleTree, 0x2f0001, "CtPrim", "CtString", "CtDouble", "CtDouble",
               "CtPoint"),
    CI_FN(CvSimpleTreeAdd, 0x2f0002, "CtInt32", "CtString", "CtString"),
    CI_FN_NOFN(CvSimpleTreeGetTypes, 0x2f0003, "CtStatus"),
};

CtStatus tr_register_api(void) {
  ci_register_const_rows(tr_constants, CI_COUNT(tr_constants));
  ci_register_rows(tr_functions, CI_COUNT(tr_functions));
  return CV_STATUS_OK;
}
