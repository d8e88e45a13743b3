/* rt_entry.cpp - the ray tracer module "cvrenray" (id 7): entry query,
 * state, initialise, terminate, update, controls, executes and the entry
 * points it hands out by callback id.
 *
 * The octree depth is refused above CV_OCTTREE_DEPTH_MAX: the walk keeps
 * cell coordinates and 2^depth in 32-bit integers. The byte budget is
 * refused below what one node takes, and the float controls when they are
 * not finite. Every other control stores
 * what it is given. */
#include <cmath>
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_interrupt.h"
#include "core/ss_diagn.h"
#include "core/ss_query.h"
#include "rt_internal.h"
#include "rt_msgs.h"

// Connects the ray tracer to the kernel through one static table, which rt_module_query passes on
// to answer the kernel's queries. One heap record, rt_state, holds the fetched view pointers,
// driver callbacks and control values; rt_initialise creates it and rt_terminate frees it. Between
// those two calls rt_update refreshes what belongs to other modules, while the control functions
// change settings that later rays and builds read. Entry points reached without the record either
// return quietly or answer a not-initialised warning, but the interrupt functions read it
// unchecked and so need it to exist.
RtState *rt_state = nullptr;

// Keeps pointers to the view parameters, not copies of their values. A parameter whose query fails
// becomes null.
static void rt_fetch_view_params(void) {
  RtState *s = rt_state;
  CtData d;
  // All calls share the one d, which works because each pointer is taken out before the next query
  // overwrites it.
  auto get = [&d](CtNat32 id) -> const void * {
    return CvViewParamGet(id, &d) ? nullptr : (const void *)d.value.ptr;
  };
  s->resolution = (const CtNat32 *)get(CV_VIEW_PARAM_RESOLUTION);
  s->window = (const CtNat32 *)get(CV_VIEW_PARAM_CLIP_IMAGE);
  s->screen_axes_d = (const CtDouble *)get(CV_VIEW_PARAM_SCREEN_AXES_D);
  s->screen_origin_d = (const CtDouble *)get(CV_VIEW_PARAM_SCREEN_ORIGIN_D);
  s->near_view = (const CtFloat *)get(CV_VIEW_PARAM_NEAR);
  s->far_view = (const CtFloat *)get(CV_VIEW_PARAM_FAR);
  s->from = (const CtFloat *)get(CV_VIEW_PARAM_FROM);
  s->view_direction = (const CtFloat *)get(CV_VIEW_PARAM_VIEW_DIRECTION);
  s->projection = (const CtEnum *)get(CV_VIEW_PARAM_PROJECTION);
}

// Fetches the callbacks again on each call, so a driver function replaced since the last update is
// picked up here. Without a state there is nothing to refresh, and that counts as success.
CtStatus rt_update(void) {
  RtState *s = rt_state;
  if (!s) return 0;
  s->image_begin = (SrDriverImageBegin)CvCallBackGet(ID_FUNC_IMAGE_BEGIN);
  s->image_end = (SrDriverVoid)CvCallBackGet(ID_FUNC_IMAGE_END);
  s->write_row = (SrDriverRow)CvCallBackGet(ID_FUNC_WRITE_ROW);
  s->write_row_float = (SrDriverRowFloat)CvCallBackGet(ID_FUNC_WRITE_ROW_FLOAT);
  s->write_row_rgba = (SrDriverRowFloat)CvCallBackGet(ID_FUNC_WRITE_ROW_RGBA);
  s->check_interrupt = (RtDriverCheck)CvCallBackGet(ID_FUNC_CHECK_INTERRUPT);
  s->set_mode = (SrDriverSetMode)CvCallBackGet(ID_FUNC_SET_MODE);
  // The globals are asked for only when the shading module is initialised; otherwise the pointer
  // is null, which rt_link_shade_hit tests before writing through it.
  s->globals =
      CvModuleIsInitialised(CV_MODULE_SHADER, CV_FALSE) == 0 ? CvShaderGetGlobals() : nullptr;
  CtData d;
  // The word inside the state is set first, so status_word is never null even if the control query
  // fails or yields no pointer. The interrupt functions dereference it without a test.
  s->status_word = &s->status_stand_in;
  if (!CvControlGet(CV_CONTROL_STATUS, &d) && d.value.ptr) s->status_word = (CtStatus *)d.value.ptr;
  // A null resolution marks the view parameters as not yet obtained, so they are queried again;
  // once it is set, the stored pointers are kept.
  if (!s->resolution) rt_fetch_view_params();
  return 0;
}

CtStatus rt_check_interrupt(void) {
  RtState *s = rt_state;
  if (!s->check_interrupt) return 0;
  /* What a program calls from its check answers its own statuses: the
   * frame's word keeps its own, the interrupt apart. */
  const CtStatus word = *s->status_word;
  // The callback may run program code that changes the status word, hence the copy before and the
  // restore after. Only the returned answer carries the interrupt.
  const CtStatus answer = s->check_interrupt();
  *s->status_word = word;
  return answer;
}

// Combines two sources, the driver's check and interrupts counted since interrupt_mark. The bit is
// only ever added here, so once set, later polls keep answering interrupted even if both sources
// are quiet; other bits in the word survive.
CtStatus rt_poll_interrupt(void) {
  RtState *s = rt_state;
  if (rt_check_interrupt() != 0) *s->status_word |= CV_STATUS_INTERRUPTED;
  if (ss_interrupted_since(s->interrupt_mark)) *s->status_word |= CV_STATUS_INTERRUPTED;
  return (*s->status_word & CV_STATUS_INTERRUPTED) ? CV_STATUS_INTERRUPTED : 0;
}

// The shadow offset is not set here and keeps the 0 it got when the state was cleared.
static void rt_controls_default(void) {
  RtState *s = rt_state;
  s->depth_control = 8;
  s->occupancy = 8;
  s->level_reported = s->level_tested = 16;
  s->min_contrib = 0.05f;
  s->pixel_threshold = 0.1f;
  s->budget = 0x400000u;
  s->enable = CV_TRUE;
}

// A repeated call returns 0 and leaves the existing state and its controls alone. If a later step
// fails, the state stays allocated, so rt_terminate can still release it.
static CtStatus rt_initialise(void) {
  if (rt_state) return 0;
  rt_state = (RtState *)mm_alloc(sizeof(RtState));
  if (!rt_state) return CV_STATUS_WARNING_MEMORY;
  // The clearing matters at once: rt_update tests resolution, and rt_control_set relies on
  // setup_failed starting at 0.
  std::memset(rt_state, 0, sizeof(RtState));
  RtState *s = rt_state;
  CtProp props[15] = {CV_PROP_PRIM_POLYS,     CV_PROP_PRIM_NPOLYS,   CV_PROP_PRIM_VERTS,
                      CV_PROP_PRIM_BOUNDS,    CV_PROP_PRIM_MATERIAL, CV_PROP_PRIM_TEXSPACE,
                      CV_PROP_PRIM_TRANSFORM, CV_PROP_POLY_PRIM,     CV_PROP_POLY_VREFS,
                      CV_PROP_POLY_VREFSCLIP, CV_PROP_POLY_NEXT,     CV_PROP_POLY_PLANE,
                      CV_PROP_VERT_WORLD,     CV_PROP_VERT_SCREEN,   CV_PROP_VERT_NORMAL};
  s->contents = CvContentsMatch(15, props);
  s->weight = 1.0f;
  s->scale = 1;
  rt_fetch_view_params();
  CtStatus status = rt_update();
  rt_controls_default();
  // The statuses are joined with OR, so a warning from the update is not lost when the octree
  // starts well.
  status |= rt_octree_init();
  return status;
}

// The data is released before the record that leads to it. Setting the pointer to null afterwards
// lets a later rt_initialise start afresh.
static CtStatus rt_terminate(void) {
  if (!rt_state) return 0;
  rt_release_data();
  rt_octree_term();
  mm_free(rt_state);
  rt_state = nullptr;
  return 0;
}

/* ---- controls ------------------------------------------------------------ */

/* The least byte budget: what one node takes. */
constexpr CtNat32 RT_BYTES_LEAST = RT_BYTES_NODE;

// Posts a diagnostic naming the control and returns the warning, so a caller can refuse in one
// statement before anything is stored.
static CtStatus rt_refuse_not_finite(const char *control) {
  ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, RT_MSG_NOT_FINITE, CV_MODULE_RAY);
  ss_diag_arg_string(control);
  ss_diag_post();
  return CV_STATUS_WARNING_ARGUMENT;
}

// Serves both directions: non-zero set stores from value, zero writes the current setting into it.
// A refused set leaves the old setting in force.
static CtStatus rt_control(CtInt32 set, CtControl id, CtData *value) {
  RtState *s = rt_state;
  if (!s) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!value) return CV_STATUS_WARNING_ARGUMENT;
  switch (id) {
  case CV_CONTROL_OCTTREE_DEPTH:
    if (!set) {
      CvDataSetNat32(value, s->depth_control);
    } else if (value->value.n32 > CV_OCTTREE_DEPTH_MAX) {
      ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, RT_MSG_BAD_DEPTH, CV_MODULE_RAY);
      ss_diag_arg_nat(value->value.n32);
      ss_diag_arg_nat(CV_OCTTREE_DEPTH_MAX);
      ss_diag_post();
      return CV_STATUS_WARNING_ARGUMENT;
    } else {
      s->depth_control = value->value.n32;
    }
    return 0;
  case CV_CONTROL_OCTTREE_OCCUPANCY:
    if (set)
      s->occupancy = value->value.n32;
    else
      CvDataSetNat32(value, s->occupancy);
    return 0;
  case CV_CONTROL_RAYTRACE_LEVEL:
    // A set writes both level fields together, while a get answers level_reported alone.
    if (set)
      s->level_reported = s->level_tested = value->value.n32;
    else
      CvDataSetNat32(value, s->level_reported);
    return 0;
  case CV_CONTROL_MIN_PIXEL_CONTRIB:
    // Only a set is checked. NaN and the infinities are refused, but zero and negative numbers
    // pass.
    if (set && !std::isfinite(value->value.f32))
      return rt_refuse_not_finite("CV_CONTROL_MIN_PIXEL_CONTRIB");
    if (set)
      s->min_contrib = value->value.f32;
    else
      CvDataSetFloat(value, s->min_contrib);
    return 0;
  case CV_CONTROL_PIXEL_THRESHOLD:
    if (set && !std::isfinite(value->value.f32))
      return rt_refuse_not_finite("CV_CONTROL_PIXEL_THRESHOLD");
    if (set)
      s->pixel_threshold = value->value.f32;
    else
      CvDataSetFloat(value, s->pixel_threshold);
    return 0;
  case CV_CONTROL_RAY_SHADOW_OFFSET:
    if (set && !std::isfinite(value->value.f32))
      return rt_refuse_not_finite("CV_CONTROL_RAY_SHADOW_OFFSET");
    if (set)
      s->shadow_offset = value->value.f32;
    else
      CvDataSetFloat(value, s->shadow_offset);
    return 0;
  case CV_CONTROL_OCTTREE_BYTES:
    // A budget of exactly RT_BYTES_LEAST is accepted, one byte less is refused.
    if (set && value->value.n32 < RT_BYTES_LEAST) {
      ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, RT_MSG_BAD_BUDGET, CV_MODULE_RAY);
      ss_diag_arg_nat(value->value.n32);
      ss_diag_arg_nat(RT_BYTES_LEAST);
      ss_diag_post();
      return CV_STATUS_WARNING_ARGUMENT;
    }
    if (set)
      s->budget = value->value.n32;
    else
      CvDataSetNat32(value, s->budget);
    return 0;
  case CV_CONTROL_RAYTRACE_ENABLE:
    if (set)
      s->enable = value->value.i32;
    else
      CvDataSetBoolean(value, s->enable);
    return 0;
  // A distinct status tells an id this module does not know from a known control given a bad
  // value.
  default: return CV_STATUS_UNHANDLED;
  }
}

/* A control set may let a set-up that failed succeed (a larger budget):
 * the next ray tries it again. */
static CtStatus rt_control_set(CtControl id, CtData *value) {
  // Any stored control clears the failure mark, not just the budget; a refused one leaves it.
  const CtStatus status = rt_control(1, id, value);
  if (!status && rt_state) rt_state->setup_failed = 0;
  return status;
}
static CtStatus rt_control_get(CtControl id, CtData *out) { return rt_control(0, id, out); }

/* ---- executes and entry points ------------------------------------------- */

static CtStatus rt_execute(CtExecute id) {
  if (!rt_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  switch (id) {
  case CV_EXECUTE_REN_RTPREVIEW: return rt_render_preview();
  case CV_EXECUTE_REN_RTFULL: return rt_render_full();
  default: return CV_STATUS_WARNING_ARGUMENT;
  }
}

// Read-only: a request to replace an entry is refused, and fn is left untouched for an unknown id.
// The functions have different signatures, so the receiver must cast back to the right one before
// calling.
static CtStatus rt_callback(CtInt32 set, CtCallBack id, CtFunction *fn) {
  if (set || !fn) return CV_STATUS_WARNING_ARGUMENT;
  switch (id) {
  case CV_CALL_RT_INITIALISE: *fn = (CtFunction)CvRayTraceInitialise; return 0;
  // This hands out the release without the frame's refusal, unlike the public terminate call.
  case CV_CALL_RT_TERMINATE: *fn = (CtFunction)rt_release_data; return 0;
  case CV_CALL_RT_VISIBILITY: *fn = (CtFunction)CvRayTraceVisibility; return 0;
  case CV_CALL_RT_TRACE: *fn = (CtFunction)rt_trace_callback; return 0;
  case CV_CALL_RT_SHADOW: *fn = (CtFunction)rt_shadow_ray; return 0;
  case CV_CALL_RT_HIT_POINT: *fn = (CtFunction)rt_get_hit_point; return 0;
  case CV_CALL_RT_HIT_POLYGON: *fn = (CtFunction)rt_get_hit_polygon; return 0;
  default: return CV_STATUS_WARNING_ARGUMENT;
  }
}

// The initialisers are positional, so their order must follow the fields of SsModuleEntry.
static const SsModuleEntry rt_entry = {
    CV_MODULE_RAY,  "cvrenray",     rt_initialise, rt_terminate, rt_update, nullptr, /* no purge */
    rt_control_set, rt_control_get, rt_execute,    rt_callback,  nullptr,
};

CtStatus rt_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer(&rt_entry, code, answer);
}
