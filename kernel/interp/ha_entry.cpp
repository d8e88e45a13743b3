/* ha_entry.cpp - the render test harness "cvharn" (id 20): entry query,
 * state, start and stop. */
#include <string.h>

#include "core/mm_alloc.h"
#include "core/ss_query.h"
#include "ha_vars.h"

// Set by ha_start before anything that reads it and cleared last in ha_stop, so a null value means
// the harness is not running.
HaState *ha_state = nullptr;

namespace {

// The module id sits above the low 16 bits and the pool number below: id 20 gives 20 * 65536 + 1 =
// 0x140001.
constexpr CtNat32 kNodePool = CV_MODULE_HARNESS << 16 | 1;

/* The harness accepts every control and keeps none. */
CtStatus ha_control_set(CtControl, CtData *) { return 0; }
CtStatus ha_control_get(CtControl, CtData *) { return 0; }

CtStatus ha_stop(void);

CtStatus ha_start(void) {
  HaState *s = (HaState *)mm_alloc_zeroed(sizeof *s);
  if (!s) return CV_STATUS_ERROR_MEMORY;
  // Published before the pool is made, because ha_stop and the register functions reach the state
  // through ha_state.
  ha_state = s;
  s->pool = CvFreeListCreate(kNodePool, sizeof(HaCommand));
  if (!s->pool) {
    ha_stop();
    return CV_STATUS_ERROR_MEMORY;
  }
  // The remaining fields start at zero from the zeroed allocation.
  s->trimming = 1;
  s->render_enabled = 1;
  ha_register_render_commands();
  ha_register_geometry_commands();
  ha_register_extra_commands();
  ha_handles_reset();
  return 0;
}

CtStatus ha_stop(void) {
  HaState *s = ha_state;
  if (!s) return 0;
  // These steps still use the state, so they come before mm_free; the command nodes likewise go
  // before their pool.
  ha_close_files();
  ha_handles_free();
  ha_render_arrays_free();
  ha_geometry_arrays_free();
  CtStatus status = 0;
  if (s->pool) {
    ha_free_commands(s->root);
    s->root = nullptr;
    status = CvFreeListDestroy(s->pool);
  }
  mm_free(s);
  ha_state = nullptr;
  return status;
}

const SsModuleEntry ha_entry = {
    CV_MODULE_HARNESS, "cvharn",       ha_start, ha_stop,
    nullptr,           nullptr,                           /* no update, no purge */
    ha_control_set,    ha_control_get, nullptr,  nullptr, /* no execute, no callbacks */
    nullptr,
};

} // namespace

CtStatus ha_module_query(CtNat32 code, CtData *answer) {
  if (code == CV_QUERY_BUILD_TIME) {
    CvDataSetNat32(answer, 0x31ed5cb2u);
    return 0;
  }
  return ss_query_answer(&ha_entry, code, answer);
}
