/* mp_entry.cpp - the multiprocessing module "cvmultip" (id 50).
 *
 * Three settings and one execute: with the mode at 1 the execute runs the
 * configured render execute in this process and answers its status (a
 * failed render is not reported as success); any other mode does nothing.
 * The server size starts from $CV_MP_SERVER_SIZE, read as a decimal.
 *
 * The method may not be one of this module's own executes: that would run
 * itself without end. The setter refuses one, and an execute entered
 * again while it runs (through a method that comes back to it) answers
 * the same refusal instead of recursing. */
#include <stdlib.h>

#include "core/mm_alloc.h"
#include "core/ss_query.h"

namespace {

struct MpState {
  CtEnum mode;
  CtExecute method;
  CtNat32 server_size;
  bool running; /* an execute is in progress */
};

MpState *mp_state = nullptr;

CtStatus mp_initialise(void) {
  mp_state = (MpState *)mm_alloc(sizeof *mp_state);
  if (!mp_state) return CV_STATUS_WARNING_MEMORY;
  mp_state->mode = 1;
  mp_state->running = false;
  mp_state->method = CV_EXECUTE_REN_PREVIEW;
  const char *size = getenv("CV_MP_SERVER_SIZE");
  mp_state->server_size = size ? (CtNat32)strtoul(size, nullptr, 10) : 0;
  return 0;
}

CtStatus mp_terminate(void) {
  mm_free(mp_state);
  mp_state = nullptr;
  return 0;
}

bool mp_own_execute(CtExecute id) { return id >> 16 == CV_MODULE_MULTIP; }

CtStatus mp_control_set(CtControl id, CtData *value) {
  switch (id) {
  case CV_CONTROL_MP_MODE: mp_state->mode = value->value.n32; return 0;
  case CV_CONTROL_MP_EXECUTE_METHOD:
    if (mp_own_execute(value->value.n32)) return CV_STATUS_WARNING_ARGUMENT;
    mp_state->method = value->value.n32;
    return 0;
  case CV_CONTROL_MP_SERVER_SIZE: mp_state->server_size = value->value.n32; return 0;
  default: return CV_STATUS_UNHANDLED;
  }
}

CtStatus mp_control_get(CtControl id, CtData *out) {
  switch (id) {
  case CV_CONTROL_MP_MODE: CvDataSetEnum(out, mp_state->mode); return 0;
  case CV_CONTROL_MP_EXECUTE_METHOD: CvDataSetEnum(out, mp_state->method); return 0;
  case CV_CONTROL_MP_SERVER_SIZE: CvDataSetNat32(out, mp_state->server_size); return 0;
  default: return CV_STATUS_UNHANDLED;
  }
}

CtStatus mp_execute(CtExecute) {
  if (mp_state->mode != 1) return 0;
  if (mp_state->running || mp_own_execute(mp_state->method)) return CV_STATUS_WARNING_ARGUMENT;
  mp_state->running = true;
  const CtStatus status = CvExecute(mp_state->method);
  /* The method may have stopped the kernel (and this module) meanwhile. */
  if (mp_state) mp_state->running = false;
  return status;
}

const SsModuleEntry mp_entry = {
    CV_MODULE_MULTIP, "cvmultip",     mp_initialise, mp_terminate,
    nullptr,          nullptr,                                /* no update, no purge */
    mp_control_set,   mp_control_get, mp_execute,    nullptr, /* no callbacks */
    nullptr,
};

} // namespace

CtStatus mp_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer(&mp_entry, code, answer);
}
