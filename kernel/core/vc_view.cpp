/* vc_view.cpp - creating, copying, destroying and switching views, the
 * view stack, and the image and clipping setters.
 *
 * Binding: while a view is current its handle's data pointer names the
 * working record. Any operation that must see the current view's latest
 * values in its own record (copy, push) writes the working record back
 * but leaves the view bound, so that later edits through its handle still
 * reach the renderers. The template record (the defaults) is never the
 * target of a write-back, so views created later keep the defaults even
 * after the template has stood in as the current view. */
#include <math.h>
#include <string.h>

#include "mm_alloc.h"
#include "ss_handle.h"
#include "ss_diagn.h"
#include "vc_msgs.h"
#include "ss_data.h"
#include "vc_vars.h"
#include "interp/ss_journ.h"

struct VcView *vc_data(CtView view) {
  if (!vc_state) return nullptr;
  if (!view) return &vc_state->working;
  return view->data ? view->data : view;
}

CtStatus vc_check(CtView view, CtString who) {
  if (!vc_state || !view || view == &vc_state->templ || view == &vc_state->working)
    return CV_STATUS_OK;
  return ss_handle_check(view, SS_KIND_VIEW, who);
}

CtStatus vc_check_change(CtView view, CtString who) {
  if (CtStatus s = vc_check(view, who)) return s;
  if (!vc_state || !ss_frame_running()) return CV_STATUS_OK;
  const struct VcView *data = vc_data(view);
  if (data == &vc_state->working || data == vc_data(vc_state->current)) return ss_frame_refuse(who);
  return CV_STATUS_OK;
}

void vc_mark_dirty(CtView view) {
  struct VcView *r = vc_data(view);
  if (r) r->dirty = 1;
}

void vc_record_copy(struct VcView *dst, const struct VcView *src) {
  if (dst == src) return;
  struct VcView *keep_next = dst->all_next, *keep_previous = dst->all_previous;
  const CtNat32 keep_standings = dst->standings;
  memcpy(dst, src, sizeof *dst);
  dst->current = 0;
  dst->data = dst;
  dst->all_next = keep_next;
  dst->all_previous = keep_previous;
  dst->standings = keep_standings;
}

void vc_write_back(void) {
  CtView cur = vc_state->current;
  if (!cur || cur == &vc_state->working || cur->data == cur) return;
  if (cur == &vc_state->templ) return;
  struct VcView *data = cur->data;
  CtInt32 current = cur->current;
  vc_record_copy(cur, &vc_state->working);
  cur->data = data;
  cur->current = current;
}

/* Unbinds the current view: its own record takes the working values. */
static void vc_unbind_current(void) {
  CtView cur = vc_state->current;
  if (!cur || cur == &vc_state->working || cur->data == cur) return;
  vc_write_back();
  cur->data = cur;
  cur->current = 0;
}

static CtView vc_new_record(void) {
  CtView v = (CtView)mm_alloc(sizeof *v);
  if (!v) return nullptr;
  memset(v, 0, sizeof *v);
  ss_handle_born(v, SS_KIND_VIEW);
  v->all_next = vc_state->all;
  v->all_previous = nullptr;
  if (vc_state->all) vc_state->all->all_previous = v;
  vc_state->all = v;
  return v;
}

/* Takes every standing of a view off the stack, the others keeping their
 * order. */
static void vc_stack_remove(CtView v) {
  if (!v->standings) return;
  v->standings = 0;
  CtNat32 kept = 0;
  for (CtNat32 k = 0; k < vc_state->stack_count; k++)
    if (vc_state->stack[k] != v) vc_state->stack[kept++] = vc_state->stack[k];
  vc_state->stack_count = kept;
}

/* A view record goes: off the stack, out of the list of views, freed. */
static void vc_free_record(CtView v) {
  vc_stack_remove(v);
  if (vc_state->initial == v) vc_state->initial = nullptr;
  if (v->all_previous)
    v->all_previous->all_next = v->all_next;
  else
    vc_state->all = v->all_next;
  if (v->all_next) v->all_next->all_previous = v->all_previous;
  ss_handle_died(v);
  mm_free(v);
}

/* Room for one more standing on the stack; false when memory has none. */
static bool vc_stack_room(void) {
  if (vc_state->stack_count < vc_state->stack_room) return true;
  const CtNat32 room = vc_state->stack_room ? vc_state->stack_room * 2 : 16;
  if (room <= vc_state->stack_room) return false;
  CtView *grown = (CtView *)mm_realloc(vc_state->stack, (size_t)room * sizeof *grown);
  if (!grown) return false;
  vc_state->stack = grown;
  vc_state->stack_room = room;
  return true;
}

SS_JOURNALLED(CtView, CvViewCreate, (void)) {
  if (!vc_state) return nullptr;
  CtView v = vc_new_record();
  if (!v) return nullptr;
  vc_record_copy(v, &vc_state->templ);
  return v;
}

SS_JOURNALLED(CtView, CvViewCopy, (CtView view), view) {
  if (vc_check(view, "CvViewCopy")) return nullptr;
  if (!vc_state) return nullptr;
  if (!view) {
    ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, VC_MSG_COPY_NULL, CV_MODULE_VIEW);
    ss_diag_arg_pointer(view);
    ss_diag_post();
    return nullptr;
  }
  vc_write_back();
  CtView v = vc_new_record();
  if (!v) return nullptr;
  vc_record_copy(v, vc_data(view));
  return v;
}

/* The view a frame draws is the current one, and the stack's views are
 * what a pop makes current: neither changes from inside a frame (485). The
 * kernel's own switches within its work (the view a frame renders) go
 * through vc_view_set. */
SS_JOURNALLED(CtStatus, CvViewSet, (CtView view), view) {
  if (CtStatus s = vc_check(view, "CvViewSet")) return s;
  if (ss_frame_running()) return ss_frame_refuse("CvViewSet");
  return vc_view_set(view);
}

CtStatus vc_view_set(CtView view) {
  if (!vc_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!view) {
    ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, VC_MSG_SET_NULL, CV_MODULE_VIEW);
    ss_diag_arg_pointer(view);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  vc_unbind_current();
  struct VcView *w = &vc_state->working;
  if (view != w) {
    vc_record_copy(w, view);
    view->current = 1;
    view->data = w;
  }
  vc_state->current = view;
  return 0;
}

CtView CvViewGet(void) { return vc_state ? vc_state->current : nullptr; }

CtStatus CvViewDestroy(CtView view) {
  if (!vc_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!view || view == &vc_state->templ || view == &vc_state->working) {
    ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, VC_MSG_DESTROY_BAD, CV_MODULE_VIEW);
    ss_diag_arg_pointer(view);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  if (CtStatus s = ss_handle_check(view, SS_KIND_VIEW, "CvViewDestroy")) return s;
  if (ss_frame_running() && vc_state->current == view) return ss_frame_refuse("CvViewDestroy");
  if (vc_state->current == view) vc_view_set(&vc_state->templ);
  /* A destroyed view leaves the stack, and the stop must not free it again. */
  vc_free_record(view);
  return 0;
}

CtView CvViewPush(void) {
  if (!vc_state) return nullptr;
  if (ss_frame_running()) {
    ss_frame_refuse("CvViewPush");
    return nullptr;
  }
  CtView old = vc_state->current;
  if (!vc_stack_room()) return nullptr;
  vc_unbind_current();
  CtView copy = vc_new_record();
  if (!copy) {
    if (old) vc_view_set(old);
    return nullptr;
  }
  vc_record_copy(copy, &vc_state->working);
  vc_state->stack[vc_state->stack_count++] = old;
  old->standings++;
  vc_view_set(copy);
  return copy;
}

CtStatus CvViewPop(void) {
  if (!vc_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (ss_frame_running()) return ss_frame_refuse("CvViewPop");
  if (!vc_state->stack_count) return CV_STATUS_WARNING_ARGUMENT;
  CtView top = vc_state->stack[--vc_state->stack_count];
  top->standings--;
  CtView was = vc_state->current;
  vc_view_set(top);
  if (was && was != top && was != &vc_state->templ && was != &vc_state->working)
    vc_free_record(was);
  return 0;
}

void vc_stack_clear(void) {
  if (!vc_state) return;
  for (CtNat32 k = 0; k < vc_state->stack_count; k++) vc_state->stack[k]->standings = 0;
  vc_state->stack_count = 0;
}

CtView CvViewConfigCreate(void) { return CvViewCreate(); }
CtView CvViewConfigCopy(CtView view) { return CvViewCopy(view); }
CtStatus CvViewConfigDestroy(CtView view) { return CvViewDestroy(view); }
CtStatus CvViewConfigSet(CtView view) { return CvViewSet(view); }
CtView CvViewConfigGet(void) { return CvViewGet(); }

/* ---- image geometry and clipping distances ---- */

/* The renderers keep buffers per row and column and address pixels in
 * 1/256 steps in 32 bits, offset by the window: a side longer than 2^21
 * pixels cannot be rendered. */
#define VC_RESOLUTION_MAX 0x200000u

SS_JOURNALLED(CtStatus, CvViewSetResolution,
              (CtView view, CtNat32 x, CtNat32 y, CtDouble pixel_aspect), view, x, y,
              pixel_aspect) {
  if (CtStatus s = vc_check_change(view, "CvViewSetResolution")) return s;
  struct VcView *r = vc_data(view);
  if (!r) return CV_STATUS_WARNING_NOT_INITIALISED;
  CtStatus status = 0;
  const CtNat32 res[2] = {x, y};
  for (CtNat32 value : res)
    if (value == 0) {
      ss_diag_begin(CV_STATUS_UNHANDLED, VC_MSG_RESOLUTION, CV_MODULE_VIEW);
      ss_diag_arg_int((CtInt32)value);
      ss_diag_post();
      status |= CV_STATUS_UNHANDLED;
    } else if (value > VC_RESOLUTION_MAX) {
      ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, VC_MSG_RESOLUTION, CV_MODULE_VIEW);
      ss_diag_arg_int((CtInt32)value);
      ss_diag_post();
      status |= CV_STATUS_WARNING_ARGUMENT;
    }
  if (!(pixel_aspect > 0.00001) || isinf(pixel_aspect)) {
    ss_diag_begin(CV_STATUS_UNHANDLED, VC_MSG_PIXEL_ASPECT, CV_MODULE_VIEW);
    ss_diag_arg_double(pixel_aspect);
    ss_diag_post();
    status |= CV_STATUS_UNHANDLED;
  }
  if (status) return status;
  r->xres = x;
  r->yres = y;
  r->pixel_ar = pixel_aspect;
  r->subimage = 0;
  r->sub[0] = 0;
  r->sub[1] = x - 1;
  r->sub[2] = 0;
  r->sub[3] = y - 1;
  r->dirty = 1;
  return 0;
}

CtStatus CvViewGetResolution(CtView view, CtNat32 *x, CtNat32 *y, CtDouble *pixel_aspect) {
  if (CtStatus s = vc_check(view, "CvViewGetResolution")) return s;
  struct VcView *r = vc_data(view);
  if (!r) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (x) *x = r->xres;
  if (y) *y = r->yres;
  if (pixel_aspect) *pixel_aspect = r->pixel_ar;
  return 0;
}

SS_JOURNALLED(CtStatus, CvViewSetSubImage, (CtView view, CtNat32 window[4]), view, window) {
  if (CtStatus s = vc_check_change(view, "CvViewSetSubImage")) return s;
  struct VcView *r = vc_data(view);
  if (!r) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!window) return CV_STATUS_WARNING_ARGUMENT;
  memcpy(r->sub, window, sizeof r->sub);
  r->subimage = 1;
  r->dirty = 1;
  return 0;
}

CtStatus CvViewGetSubImage(CtView view, CtNat32 window[4]) {
  if (CtStatus s = vc_check(view, "CvViewGetSubImage")) return s;
  struct VcView *r = vc_data(view);
  if (!r) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!window) return CV_STATUS_WARNING_ARGUMENT;
  memcpy(window, r->sub, sizeof r->sub);
  return 0;
}

SS_JOURNALLED(CtStatus, CvViewSetClipping,
              (CtView view, CtDouble near_distance, CtDouble far_distance), view, near_distance,
              far_distance) {
  if (CtStatus s = vc_check_change(view, "CvViewSetClipping")) return s;
  struct VcView *r = vc_data(view);
  if (!r) return CV_STATUS_WARNING_NOT_INITIALISED;
  /* Evaluation works in floats: distances equal as floats leave no depth
   * range and would divide the depth terms by zero. */
  if (CtStatus s = ss_finite("CvViewSetClipping", {near_distance, far_distance})) return s;
  if ((CtFloat)near_distance == (CtFloat)far_distance) {
    ss_diag_begin(CV_STATUS_UNHANDLED, VC_MSG_CLIP_EQUAL, CV_MODULE_VIEW);
    ss_diag_arg_double(near_distance);
    ss_diag_arg_double(far_distance);
    ss_diag_post();
    return CV_STATUS_UNHANDLED;
  }
  r->near_set = near_distance;
  r->far_set = far_distance;
  r->dirty = 1;
  return 0;
}

CtStatus CvViewGetClipping(CtView view, CtDouble *near_distance, CtDouble *far_distance) {
  if (CtStatus s = vc_check(view, "CvViewGetClipping")) return s;
  struct VcView *r = vc_data(view);
  if (!r) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (near_distance) *near_distance = r->near_set;
  if (far_distance) *far_distance = r->far_set;
  return 0;
}
