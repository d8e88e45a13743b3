/* ge_entry.cpp - the geometry-output module "cvgeoout" (id 56): entry
 * query, state, the output-file control and the scene execute. */
#include "core/mm_alloc.h"
#include "core/ss_handle.h"
#include "core/ss_query.h"
#include "ge_vars.h"

// Keeps the one state block the geometry writer works from and answers the kernel's calls through
// a table of functions. Initialise allocates the block and ends in update, which fetches the
// interrupt callback and the status word; the control stores the output file and the execute
// writes the scene. The update, control and execute functions use ge_state untested, so they may
// only run between a successful initialise and terminate.
GeState *ge_state = nullptr;

namespace {

CtStatus ge_update(void) {
  GeState *s = ge_state;
  s->check_interrupt = (CtDriverVoidFunc)CvCallBackGet(ID_FUNC_CHECK_INTERRUPT);
  CtData d;
  // A nonzero answer from CvControlGet leaves the pointer null, and its users test for that before
  // they write a status.
  s->status_word = !CvControlGet(CV_CONTROL_STATUS, &d) ? (CtStatus *)d.value.ptr : nullptr;
  return 0;
}

CtStatus ge_initialise(void) {
  ge_state = (GeState *)mm_alloc_zeroed(sizeof *ge_state);
  if (!ge_state) return CV_STATUS_FAILED_MEMORY;
  ge_state->offsets.contents = nullptr;
  ss_handle_place((void **)&ge_state->file, SS_KIND_FILE, nullptr);
  return ge_update();
}

CtStatus ge_terminate(void) {
  // The place lies inside the block, so it is withdrawn before the block is freed.
  if (ge_state) ss_handle_unplace((void **)&ge_state->file);
  mm_free(ge_state);
  ge_state = nullptr;
  return 0;
}

CtStatus ge_control_set(CtControl id, CtData *value) {
  if (id != CV_CONTROL_GEOMETRY_FILE) return CV_STATUS_UNHANDLED;
  ss_handle_place_set((void **)&ge_state->file, value->value.ptr);
  return 0;
}

CtStatus ge_control_get(CtControl id, CtData *out) {
  if (id != CV_CONTROL_GEOMETRY_FILE) return CV_STATUS_UNHANDLED;
  CvDataSetGenericPtr(out, ge_state->file);
  return 0;
}

CtStatus ge_execute(CtExecute id) {
  if (ge_state->status_word) *ge_state->status_word = 0;
  if (id != CV_EXECUTE_GEOMETRY_OUTPUT) return CV_STATUS_ERROR;
  return ge_write_scene();
}

const SsModuleEntry ge_entry = {
    CV_MODULE_GEOOUT, "cvgeoout",     ge_initialise, ge_terminate,
    ge_update,        nullptr,                                /* no purge */
    ge_control_set,   ge_control_get, ge_execute,    nullptr, /* no callbacks */
    nullptr,
};

} // namespace

CtStatus ge_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer(&ge_entry, code, answer);
}
