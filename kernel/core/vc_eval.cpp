/* vc_eval.cpp - lazy evaluation of a view and the pointers that renderers
 * read its derived values through.
 *
 * Evaluation does work only when the record is dirty; each evaluation
 * takes the next value of the module's counter as the record's serial, so
 * a consumer can tell whether anything was recomputed. */
#include <math.h>

#include "vc_vars.h"

CtStatus CvViewEvaluate(CtView view) {
  if (CtStatus s = vc_check(view, "CvViewEvaluate")) return s;
  struct VcView *r = vc_data(view);
  if (!r) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!r->dirty) return 0;
  r->serial = ++vc_state->counter;
  CtStatus status = 0;

  /* Image: effective resolution, pixel window and screen clip box. */
  r->eff_res[0] = r->xres ? r->xres : 1;
  r->eff_res[1] = r->yres ? r->yres : 1;
  if (!r->subimage) {
    r->window[0] = 0;
    r->window[1] = r->eff_res[0] - 1;
    r->window[2] = 0;
    r->window[3] = r->eff_res[1] - 1;
    r->clip_box[0] = 0.0f;
    r->clip_box[1] = 1.0f;
    r->clip_box[2] = 0.0f;
    r->clip_box[3] = 1.0f;
  } else {
    /* Both bounds are kept inside the picture (they are unsigned, so a
     * negative number cast to one lies past the last pixel). A window
     * wholly past the last pixel of an axis is empty: its first pixel is
     * one past its last, so that every renderer finds nothing to draw and
     * no renderer addresses a pixel outside the picture. */
    for (int axis = 0; axis < 2; axis++) {
      CtNat32 a = r->sub[2 * axis], b = r->sub[2 * axis + 1];
      CtNat32 lo = a < b ? a : b, hi = a < b ? b : a;
      const CtNat32 last = r->eff_res[axis] - 1;
      if (hi > last) hi = last;
      if (lo > last) lo = last + 1;
      r->window[2 * axis] = lo;
      r->window[2 * axis + 1] = hi;
      CtFloat inv = 1.0f / (CtFloat)r->eff_res[axis];
      r->clip_box[2 * axis] = inv * (CtFloat)lo;
      r->clip_box[2 * axis + 1] = inv * (CtFloat)(hi + 1);
    }
  }
  r->clip_box[4] = 0.0f;
  r->clip_box[5] = 1.0f;
  r->frame_ar = (CtFloat)((CtDouble)r->eff_res[0] / (CtDouble)r->eff_res[1] * r->pixel_ar);
  r->inv_frame_ar = 1.0f / r->frame_ar;

  /* Clipping distances in order, and the clip-plane functions. */
  CtFloat a = (CtFloat)r->near_set, b = (CtFloat)r->far_set;
  r->near_distance = a < b ? a : b;
  r->far_distance = a < b ? b : a;
  vc_planes_choose(r);

  /* Camera. */
  switch (r->camera_type) {
    case CV_CAMERA_PINHOLE:
    case CV_CAMERA_MATRIX: status |= vc_camera_evaluate(r); break;
    case CV_CAMERA_PHIGS: status |= CV_STATUS_FAILED; break;
    default: break;
  }

  /* Angle of one pixel, for perspective views only. */
  CtNat32 larger = r->eff_res[0] > r->eff_res[1] ? r->eff_res[0] : r->eff_res[1];
  if (r->projection == CV_PROJ_PERSPECTIVE && r->view_angle > 0.0f) {
    r->pixel_angle = r->view_angle / (CtFloat)larger;
    r->tan_pixel_angle = tanf(r->pixel_angle);
  } else {
    r->pixel_angle = 0.0f;
    r->tan_pixel_angle = 0.0f;
  }
  r->dirty = 0;
  return status;
}

CtStatus CvViewParamGet(CtViewParam selector, CtData *out) {
  if (!out) return CV_STATUS_WARNING_ARGUMENT;
  if (!vc_state) {
    CvDataSetNull(out);
    return CV_STATUS_FAILED;
  }
  struct VcView *w = &vc_state->working;
  switch (selector) {
    case CV_VIEW_PARAM_CLIP_SCREEN: CvDataSetFloatPtr(out, w->clip_box); break;
    case CV_VIEW_PARAM_FRAME_AR: CvDataSetFloatPtr(out, &w->frame_ar); break;
    case CV_VIEW_PARAM_FROM: CvDataSetFloatPtr(out, w->from); break;
    /* Tagged as float pointers as they always were; the values are doubles. */
    case CV_VIEW_PARAM_MATRICES: CvDataSetFloatPtr(out, (CtFloat *)(void *)w->matrices); break;
    case CV_VIEW_PARAM_CLIP_IMAGE: CvDataSetNat32Ptr(out, w->window); break;
    case CV_VIEW_PARAM_PROJECTION: CvDataSetEnumPtr(out, &w->projection); break;
    case CV_VIEW_PARAM_RESOLUTION: CvDataSetNat32Ptr(out, w->eff_res); break;
    case CV_VIEW_PARAM_SCREEN_AXES: CvDataSetFloatPtr(out, w->axes); break;
    case CV_VIEW_PARAM_SCREEN_ORIGIN: CvDataSetFloatPtr(out, w->origin); break;
    case CV_VIEW_PARAM_SCREEN_UNIT_AXES: CvDataSetFloatPtr(out, w->unit_axes); break;
    case CV_VIEW_PARAM_TO: CvDataSetFloatPtr(out, w->to); break;
    case CV_VIEW_PARAM_UP: CvDataSetFloatPtr(out, w->up); break;
    case CV_VIEW_PARAM_VIEW_DIRECTION: CvDataSetFloatPtr(out, w->direction); break;
    case CV_VIEW_PARAM_NEAR: CvDataSetEnumPtr(out, (CtEnum *)(void *)&w->near_distance); break;
    case CV_VIEW_PARAM_FAR: CvDataSetEnumPtr(out, (CtEnum *)(void *)&w->far_distance); break;
    case CV_VIEW_PARAM_SERIAL: CvDataSetNat32Ptr(out, &w->serial); break;
    case CV_VIEW_PARAM_VIEW_DIRECTION_COPY: CvDataSetFloatPtr(out, w->direction_copy); break;
    case CV_VIEW_PARAM_VIEW_ANGLE: CvDataSetFloatPtr(out, &w->view_angle); break;
    case CV_VIEW_PARAM_PIXEL_ANGLE: CvDataSetFloatPtr(out, &w->pixel_angle); break;
    case CV_VIEW_PARAM_TAN_PIXEL_ANGLE: CvDataSetFloatPtr(out, &w->tan_pixel_angle); break;
    case CV_VIEW_PARAM_SCREEN_ORIGIN_D: CvDataSetDoublePtr(out, w->origin_d); break;
    case CV_VIEW_PARAM_SCREEN_AXES_D: CvDataSetDoublePtr(out, w->axes_d); break;
    case CV_VIEW_PARAM_SCREEN_UNIT_AXES_D: CvDataSetDoublePtr(out, w->unit_axes_d); break;
    default: CvDataSetNull(out); return CV_STATUS_FAILED;
  }
  return 0;
}
