/* wf_entry.cpp - the wireframe renderer "cvrenwir" (id 10): entry query,
 * state, controls and the execute. */
#include "core/mm_alloc.h"
#include "core/ss_interrupt.h"
#include "core/ss_modules.h"
#include "core/ss_query.h"
#include "wf_vars.h"

// Holds the wireframe renderer's single state record and ties it to the kernel through a table of
// entry functions, which the module query answers from. Initialising allocates the record and
// fills its driver slots and view pointers; updates and renders refresh the slots. Controls only
// store switches that the scene walk reads while drawing. Before initialisation and after
// termination the record is null, and controls and execute answer a warning.
WfState *wf_state = nullptr;

static const void *wf_view_param(CtViewParam id) {
  CtData d;
  return CvViewParamGet(id, &d) ? nullptr : (const void *)d.value.ptr;
}

// Needs a non-null wf_state. wf_render calls this first, so a frame uses the callbacks registered
// at that moment.
void wf_fetch_driver(void) {
  WfState *s = wf_state;
  s->check_interrupt = (CtDriverVoidFunc)CvCallBackGet(ID_FUNC_CHECK_INTERRUPT);
  s->image_begin = (CtDriverImageBeginFunc)CvCallBackGet(ID_FUNC_IMAGE_BEGIN);
  s->image_end = (CtDriverVoidFunc)CvCallBackGet(ID_FUNC_IMAGE_END);
  s->strip_begin = (CtDriverStripBeginFunc)CvCallBackGet(ID_FUNC_STRIP_BEGIN);
  s->strip_end = (CtDriverVoidFunc)CvCallBackGet(ID_FUNC_STRIP_END);
  s->set_mode = (CtDriverSetModeFunc)CvCallBackGet(ID_FUNC_SET_MODE);
  s->view_data = (CtDriverViewDataFunc)CvCallBackGet(ID_FUNC_VIEW_DATA);
  s->primitive = (CtDriverPrimitiveBeginFunc)CvCallBackGet(ID_FUNC_PRIMITIVE);
  s->status_word = ss_status_word(&s->status_stand_in);
  // The view pointers are kept once resolution is non-null; until then each call tries all three
  // again.
  if (!s->resolution) {
    s->resolution = (const CtNat32 *)wf_view_param(CV_VIEW_PARAM_RESOLUTION);
    s->window = (const CtNat32 *)wf_view_param(CV_VIEW_PARAM_CLIP_IMAGE);
    s->clip_box = (const CtFloat *)wf_view_param(CV_VIEW_PARAM_CLIP_SCREEN);
  }
}

static CtStatus wf_initialise(void) {
  if (wf_state) return 0;
  WfState *s = (WfState *)mm_alloc(sizeof(WfState));
  if (!s) return CV_STATUS_WARNING_MEMORY;
  *s = WfState{};
  // Levels count down to 0, where expansion stops. From -1 the walk starts at -2 and never meets
  // 0, so depth is unlimited; a maximum of 1 starts at 0 and draws only what needs no expansion.
  s->max_level = -1;
  // Must precede the fetch, which reaches the record through wf_state.
  wf_state = s;
  wf_fetch_driver();
  return 0;
}

static CtStatus wf_terminate(void) {
  if (wf_state) mm_free(wf_state);
  wf_state = nullptr;
  return 0;
}

static CtStatus wf_update(void) {
  if (wf_state) wf_fetch_driver();
  return 0;
}

static CtStatus wf_control_set(CtControl id, CtData *value) {
  WfState *s = wf_state;
  if (!s || !value) return CV_STATUS_WARNING_ARGUMENT;
  switch (id) {
  case CV_CONTROL_WIREFRAME_BOUNDS: s->bounds = value->value.i32; return 0;
  case CV_CONTROL_WIREFRAME_MAX_LEVEL: s->max_level = value->value.i32; return 0;
  case CV_CONTROL_WIREFRAME_DEBUG: s->debug = value->value.i32; return 0;
  default: return CV_STATUS_WARNING_ARGUMENT;
  }
}

static CtStatus wf_control_get(CtControl id, CtData *out) {
  WfState *s = wf_state;
  if (!s || !out) return CV_STATUS_WARNING_ARGUMENT;
  switch (id) {
  case CV_CONTROL_WIREFRAME_BOUNDS: CvDataSetBoolean(out, s->bounds); return 0;
  case CV_CONTROL_WIREFRAME_MAX_LEVEL: CvDataSetInt32(out, s->max_level); return 0;
  case CV_CONTROL_WIREFRAME_DEBUG: CvDataSetBoolean(out, s->debug); return 0;
  default: return CV_STATUS_WARNING_ARGUMENT;
  }
}

static CtStatus wf_execute(CtExecute id) {
  if (!wf_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (id != CV_EXECUTE_REN_WIREFRAME) return CV_STATUS_WARNING_ARGUMENT;
  /* Interrupted wherever a poll was answered (an expansion's faceting too). */
  const CtNat32 mark = ss_interrupt_count();
  // The mark is taken before rendering starts, so polls answered during the frame come after it.
  return ss_interrupt_status(mark, wf_render());
}

static const SsModuleEntry wf_entry = {
    CV_MODULE_WIREFRAME, "cvrenwir",     wf_initialise, wf_terminate, wf_update, nullptr,
    wf_control_set,      wf_control_get, wf_execute,    nullptr,      nullptr,
};

CtStatus wf_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer(&wf_entry, code, answer);
}
