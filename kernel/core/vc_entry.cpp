/* vc_entry.cpp - the view module "cvview" (id 9): its state, start, stop
 * and reset, and its one control.
 *
 * The start builds the template record (the defaults every new view
 * copies) and the working record, then creates the initial view and makes
 * it current. The stop frees every view still alive, so a client that
 * destroyed the initial view early does not see it freed twice. */
#include <string.h>

#include "mm_alloc.h"
#include "ss_query.h"
#include "vc_vars.h"


void vc_record_defaults(struct VcView *r) {
  memset(r, 0, sizeof *r);
  r->camera_type = CV_CAMERA_PINHOLE;
  VcPinhole *c = &r->camera.pinhole;
  c->projection = CV_PROJ_PERSPECTIVE;
  c->from[0] = 1.0f;
  c->up[2] = 1.0f;
  c->angle = 90.0f;
  c->radians = (CtFloat)(90.0 * 0.017453292519943295);
  r->near_set = 1.0;
  r->far_set = 1000.0;
  r->xres = 768;
  r->yres = 576;
  r->sub[1] = 767;
  r->sub[3] = 575;
  r->pixel_ar = 1.0;
  r->dirty = 1;
  r->data = r;
  vc_planes_default(r);
}

static void vc_fetch_driver(void) {
  vc_state->strip_end = (VcStripEnd)CvCallBackGet(ID_FUNC_STRIP_END);
}

static CtStatus vc_initialise(void) {
  if (vc_state) return 0;
  VcState *s = (VcState *)mm_alloc(sizeof *s);
  if (!s) return CV_STATUS_WARNING_MEMORY;
  memset(s, 0, sizeof *s);
  vc_state = s;
  s->counter = 0;
  vc_fetch_driver();
  vc_record_defaults(&s->templ);
  s->templ.serial = s->counter;
  s->templ.data = &s->working;
  s->templ.current = 1;
  vc_record_defaults(&s->working);
  s->working.serial = s->counter;
  s->current = &s->working;
  s->initial = CvViewCreate();
  if (!s->initial) {
    mm_free(s);
    vc_state = nullptr;
    return CV_STATUS_WARNING_MEMORY;
  }
  CvViewSet(s->initial);
  s->path.points[0] = &s->path.buffer[0];
  s->path.points[1] = &s->path.buffer[1];
  vc_planes_default(&s->working);
  s->manip_flags = VC_MANIP_FIXED_ORBIT;
  return 0;
}

static CtStatus vc_terminate(void) {
  if (!vc_state) return 0;
  CtView v = vc_state->all;
  while (v) {
    CtView next = v->all_next;
    mm_free(v);
    v = next;
  }
  mm_free(vc_state->stack);
  mm_free(vc_state);
  vc_state = nullptr;
  return 0;
}

static CtStatus vc_update(void) {
  if (vc_state) vc_fetch_driver();
  return 0;
}

static CtStatus vc_control_set(CtControl id, CtData *value) {
  if (!vc_state || id != CV_CONTROL_VIEW_FIXED_ORBIT || !value || value->type != CV_TYPE_BOOLEAN)
    return CV_STATUS_WARNING_ARGUMENT;
  if (CvDataGetBoolean(value))
    vc_state->manip_flags |= VC_MANIP_FIXED_ORBIT;
  else
    vc_state->manip_flags &= ~VC_MANIP_FIXED_ORBIT;
  return 0;
}

static CtStatus vc_control_get(CtControl id, CtData *out) {
  if (!vc_state || id != CV_CONTROL_VIEW_FIXED_ORBIT || !out) return CV_STATUS_WARNING_ARGUMENT;
  CvDataSetBoolean(out, (CtBoolean)(vc_state->manip_flags & VC_MANIP_FIXED_ORBIT));
  return 0;
}

CtStatus vc_module_query(CtNat32 code, CtData *answer) {
  static const SsModuleEntry entry = {
      CV_MODULE_VIEW, "cvview",
      vc_initialise,  vc_terminate,
      vc_update,      nullptr, /* the update handler is the reset: it fetches the driver again */
      vc_control_set, vc_control_get,
      nullptr,        nullptr, /* no execute, no callbacks */
      nullptr,
  };
  return ss_query_answer(&entry, code, answer);
}
