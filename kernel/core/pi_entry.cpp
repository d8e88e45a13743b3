/* pi_entry.cpp - the polygon-constructor module "cvpoly" (id 3): entry
 * query, state and its one control, the point-merge tolerance. */
#include "mm_alloc.h"
#include "pi_internal.h"
#include "ss_query.h"


// Sets up and tears down the polygon constructors' state, and reads or writes the point-merge
// tolerance kept in it. The entry table hands these functions to the kernel through
// pi_module_query. Both control calls fail until initialisation has made the state, and a second
// initialisation leaves the existing state alone.
static CtStatus pi_initialise(void) {
  if (pi_state) return CV_STATUS_WARNING_ARGUMENT;
  pi_state = (PiGlobals *)mm_alloc(sizeof(PiGlobals));
  if (!pi_state) return CV_STATUS_WARNING_MEMORY;
  // The null cached_default left by this makes the first pi_contents_for build its bases.
  memset(pi_state, 0, sizeof *pi_state);
  pi_state->tol = 1e-8f;
  return 0;
}

static CtStatus pi_terminate(void) {
  if (!pi_state) return 0;
  // The table pointer lives inside the state, so it has to be freed first.
  mm_free(pi_state->table);
  mm_free(pi_state);
  pi_state = nullptr;
  return 0;
}

static CtStatus pi_control_set(CtControl id, CtData *value) {
  if (id != CV_CONTROL_POLY_POINT_TOL || !pi_state || !value) return CV_STATUS_FAILED;
  pi_state->tol = value->value.f32;
  return 0;
}

static CtStatus pi_control_get(CtControl id, CtData *out) {
  if (id != CV_CONTROL_POLY_POINT_TOL || !pi_state || !out) return CV_STATUS_FAILED;
  CvDataSetFloat(out, pi_state->tol);
  return 0;
}

static const SsModuleEntry pi_entry = {
    CV_MODULE_POLYGON, "cvpoly",
    pi_initialise,     pi_terminate,
    nullptr,           nullptr, /* no update, no purge */
    pi_control_set,    pi_control_get,
    nullptr,           nullptr, /* no execute, no callbacks */
    nullptr,
};

CtStatus pi_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer_built(&pi_entry, 0x31ed5d1fu, code, answer);
}
