/* si_view.cpp - what the shading module takes from the view module: the
 * addresses of the current view's values (the view module keeps them in
 * one working record that never moves), and, once per frame, the eye,
 * the kind of projection, the view direction, the centre of projection
 * and the resolution that the pipeline and the filtered texture lookup
 * read. Without the view module the defaults stay: perspective from the
 * origin along +z, and no footprint projection. */
#include "si_internal.h"

template <typename T>
static const T *si_view_param(CtViewParam selector) {
  CtData d;
  CvDataSetNull(&d);
  if (CvViewParamGet(selector, &d) != 0) return nullptr;
  return (const T *)d.value.ptr;
}

void si_view_fetch(void) {
  SiViewRefs &r = si_state->view_refs;
  r = SiViewRefs{};
  if (CvModuleIsInitialised(CV_MODULE_VIEW, CV_FALSE) != 0) return;
  r.resolution = si_view_param<CtNat32>(CV_VIEW_PARAM_RESOLUTION);
  r.from = si_view_param<CtFloat>(CV_VIEW_PARAM_FROM);
  r.to = si_view_param<CtFloat>(CV_VIEW_PARAM_TO);
  r.direction = si_view_param<CtFloat>(CV_VIEW_PARAM_VIEW_DIRECTION);
  const CtDouble *matrices = si_view_param<CtDouble>(CV_VIEW_PARAM_MATRICES);
  r.screen_to_world = matrices ? matrices + 16 : nullptr;
  r.projection = si_view_param<CtEnum>(CV_VIEW_PARAM_PROJECTION);
  r.serial = si_view_param<CtNat32>(CV_VIEW_PARAM_SERIAL);
  r.view_angle = si_view_param<CtFloat>(CV_VIEW_PARAM_VIEW_ANGLE);
  r.tan_pixel_angle = si_view_param<CtFloat>(CV_VIEW_PARAM_TAN_PIXEL_ANGLE);
}

static void si_project_world(const CtPoint *world, CtHPoint *screen) {
  CtPoint p = *world;
  if (CvViewProjectWorldToScreen(&p, screen) != 0) *screen = {0, 0, 0, 0};
}

CtStatus si_shade_begin_view(void) {
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  const SiViewRefs &r = si_state->view_refs;
  if (!r.from || !r.direction || !r.screen_to_world || !r.projection || !r.resolution)
    return CV_STATUS_WARNING_NOT_INITIALISED;
  CtStatus status = CvViewEvaluate(CvViewGet());
  SiViewInfo v = si_state->view;
  v.eye = {r.from[0], r.from[1], r.from[2]};
  v.perspective = *r.projection == CV_PROJ_PERSPECTIVE;
  v.direction = {r.direction[0], r.direction[1], r.direction[2]};
  for (int k = 0; k < 4; k++) v.centre[k] = r.screen_to_world[8 + k];
  v.resolution[0] = (CtFloat)r.resolution[0];
  v.resolution[1] = (CtFloat)r.resolution[1];
  v.project = si_project_world;
  si_shade_set_view(&v);
  return status;
}
