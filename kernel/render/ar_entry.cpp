/* ar_entry.cpp - the A-buffer renderer module "cvrenadv" (id 32): entry
 * query, initialise, terminate, update and the execute.
 *
 * The module has no controls (both handlers accept every id and change
 * nothing) and no callbacks. Its executes pick one of its two stages and
 * run the scanline module's frame loop with it, so the scanline module
 * must be initialised first. */
#include "ar_aa.h"
#include "ar_bg.h"
#include "ar_frame.h"
#include "ar_link.h"
#include "ar_masks.h"
#include "ar_zbuf.h"
#include "core/ss_query.h"

static void ar_fetch_view_params(void) {
  ArState *s = ar_state;
  CtData d;
  auto get = [&d](CtNat32 id) -> const void * {
    return CvViewParamGet(id, &d) ? nullptr : (const void *)d.value.ptr;
  };
  s->near_distance = (const CtFloat *)get(CV_VIEW_PARAM_NEAR);
  s->far_distance = (const CtFloat *)get(CV_VIEW_PARAM_FAR);
  s->screen_axes = (const CtFloat *)get(CV_VIEW_PARAM_SCREEN_AXES);
  s->from = (const CtFloat *)get(CV_VIEW_PARAM_FROM);
  s->screen_origin = (const CtFloat *)get(CV_VIEW_PARAM_SCREEN_ORIGIN);
  s->view_dir = (const CtFloat *)get(CV_VIEW_PARAM_VIEW_DIRECTION);
  s->resolution = (const CtNat32 *)get(CV_VIEW_PARAM_RESOLUTION);
  s->window = (const CtNat32 *)get(CV_VIEW_PARAM_CLIP_IMAGE);
  s->projection = (const CtEnum *)get(CV_VIEW_PARAM_PROJECTION);
}

static CtStatus ar_update(void) {
  ArState *s = ar_state;
  if (!s) return 0;
  ar_link_fetch_globals();
  CtData d;
  s->status_word = &s->status_stand_in;
  if (!CvControlGet(CV_CONTROL_STATUS, &d) && d.value.ptr) s->status_word = (CtStatus *)d.value.ptr;
  ar_link_fetch_none_transparency();
  if (!s->resolution) ar_fetch_view_params();
  return 0;
}

static CtStatus ar_terminate(void) {
  if (!ar_state) return 0;
  ar_masks_free();
  ar_aa_destroy();
  ar_zbuf_destroy();
  ar_frame_scratch_free();
  ar_state_free();
  return 0;
}

static CtStatus ar_initialise(void) {
  if (!ar_state_alloc()) return CV_STATUS_WARNING_MEMORY;
  CtStatus status = 0;
  ar_fetch_view_params();
  status |= ar_update();
  status |= ar_aa_build();
  status |= ar_zbuf_build();
  status |= ar_masks_build(8, 4, 8, 4);
  if (status) ar_terminate();
  return status;
}

static CtStatus ar_control_set(CtControl, CtData *) { return 0; }
static CtStatus ar_control_get(CtControl, CtData *) { return 0; }

static CtStatus ar_execute(CtExecute id) {
  ArState *s = ar_state;
  if (!s) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!s->resolution || !s->window || !s->projection) {
    ar_fetch_view_params();
    if (!s->resolution || !s->window || !s->projection) return CV_STATUS_WARNING_NOT_INITIALISED;
  }
  *s->status_word = 0;
  s->execute = id;
  bool full = id == CV_EXECUTE_REN_FULL;
  s->stage_index = full ? 1 : 0;
  s->background = ar_link_background(full ? CV_SHADER_SLOT_EVALUATE_FULL : CV_SHADER_SLOT_EVALUATE);
  return sr_render_frame(full ? s->astage : s->zstage);
}

static const SsModuleEntry ar_entry = {
    CV_MODULE_ABUFFER, "cvrenadv",
    ar_initialise,     ar_terminate,
    ar_update,         nullptr, /* no purge */
    ar_control_set,    ar_control_get,
    ar_execute,        nullptr, /* no callbacks */
    nullptr,
};

CtStatus ar_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer_built(&ar_entry, 0x31ed5d66u, code, answer);
}
