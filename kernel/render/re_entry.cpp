/* re_entry.cpp: the module entry of the real-time renderer "cvrt" (id 46):
 * initialise, terminate and the callback handler that hands out the
 * eighteen entry points (0x2e0001 to 0x2e0012). The module has no
 * controls of its own (its control handlers accept and change nothing), no
 * execute and no update. */
#include "re_vars.h"

#include "core/mm_alloc.h"
#include "core/ss_query.h"

// Owns the renderer's shared state block and hands out its functions by id. Initialising allocates
// the block and fills it with defaults; terminating ends direct output that is still running, then
// frees it. Session calls are answered with fixed addresses, while ambient, light and drawing
// calls are read from the slot table in the state, so the function a caller gets depends on how
// far the session has come when it asks.
CtStatus re_open(CtDriver driver);
CtStatus re_configure(CtInt32 options, CtInt32 mode, CtInt32 flag);
CtStatus re_prepare(void);
CtStatus re_clear(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1);
CtStatus re_next_buffer(void);
CtStatus re_show(void);
CtStatus re_close(void);
void re_free_state(void);

namespace {

#define RE_FN(f) reinterpret_cast<CtFunction>(&(f))

CtStatus re_initialise(void) {
  // A repeated call keeps the existing state, so an open session survives it.
  if (re_state) return 0;
  re_state = static_cast<ReState *>(mm_alloc(sizeof(ReState)));
  if (!re_state) return CV_STATUS_ERROR_MEMORY;
  re_reset(re_state);
  return 0;
}

CtStatus re_terminate(void) {
  // re_close reads the driver from the state, so it has to run before the state is freed. The test
  // is on direct_started, not on open, because an open that fails late leaves direct output
  // started too.
  if (re_state && re_state->direct_started) re_close();
  re_free_state();
  return 0;
}

CtStatus re_control(CtNat32, CtData *) { return 0; }

CtStatus re_callback(CtInt32 set, CtNat32 id, CtFunction *function) {
  if (set) return CV_STATUS_FAILED_ARGUMENT;
  if (!function) return CV_STATUS_FAILED_ARGUMENT;
  ReState *s = re_state;
  *function = nullptr;
  switch (id) {
  case CV_CALL_RT_OPEN: *function = RE_FN(re_open); break;
  case CV_CALL_RT_ADD_COLOUR: *function = RE_FN(re_add_colour); break;
  case CV_CALL_RT_ADD_COLOUR_FLOAT: *function = RE_FN(re_add_colour_float); break;
  case CV_CALL_RT_ADD_MATERIAL: *function = RE_FN(re_add_material); break;
  case CV_CALL_RT_CONFIGURE: *function = RE_FN(re_configure); break;
  case CV_CALL_RT_PREPARE: *function = RE_FN(re_prepare); break;
  case CV_CALL_RT_CLEAR: *function = RE_FN(re_clear); break;
  case CV_CALL_RT_NEXT_BUFFER: *function = RE_FN(re_next_buffer); break;
  case CV_CALL_RT_CLOSE: *function = RE_FN(re_close); break;
  case CV_CALL_RT_SHOW: *function = RE_FN(re_show); break;
  case CV_CALL_RT_AMBIENT:
  case CV_CALL_RT_ADD_LIGHT:
  case CV_CALL_RT_SET_LIGHT:
  case CV_CALL_RT_FLAT_POLYGON:
  case CV_CALL_RT_SHADED_POLYGON:
  case CV_CALL_RT_LIT_FLAT_POLYGON:
  case CV_CALL_RT_LIT_SHADED_POLYGON: {
    if (!s) return CV_STATUS_FAILED;
    // Indexed by the id's distance from CV_CALL_RT_AMBIENT: 0x2e000a is 3 on and gives
    // RE_SET_LIGHT. The order must follow the ids; the third element only fills the gap, as no
    // case leads to it.
    static const ReSlot slots[] = {RE_AMBIENT,   RE_ADD_LIGHT, RE_ADD_LIGHT /* 0x2e0009: none */,
                                   RE_SET_LIGHT, RE_FLAT,      RE_SHADED,
                                   RE_LIT_FLAT,  RE_LIT_SHADED};
    *function = s->entries[slots[id - CV_CALL_RT_AMBIENT]].function;
    break;
  }
  default: return CV_STATUS_FAILED_NOT_PROVIDED;
  }
  return 0;
}

const SsModuleEntry re_entry = {
    CV_MODULE_REALTIME,
    "cvrt",
    &re_initialise,
    &re_terminate,
    nullptr,
    nullptr,
    reinterpret_cast<CtControlSetHandler>(&re_control),
    reinterpret_cast<CtControlGetHandler>(&re_control),
    nullptr,
    reinterpret_cast<CtCallBackHandler>(&re_callback),
    nullptr,
};

} // namespace

CtStatus re_module_query(CtNat32 query, CtData *answer) {
  return ss_query_answer(&re_entry, query, answer);
}
