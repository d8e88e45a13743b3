/* rp_visible.cpp - visibility rays through the ray tracer, visibility
 * from the eye, and the scene the rays see while a solution runs: the
 * scene primitives of the entities, made current for the ray tracer and
 * the caller's list put back afterwards. */
#include <cmath>

#include "core/ss_handle.h"
#include "rp_internal.h"

CtBoolean rp_visible(const CtFloat from[3], const CtFloat to[3], const CtFloat u[3]) {
  RpState *s = rp_state;
  const CtFloat ax = std::fabs(u[0]), ay = std::fabs(u[1]), az = std::fabs(u[2]);
  int k;
  if (ay >= ax)
    k = ay > az ? 1 : 2;
  else
    k = ax <= az ? 2 : 0;
  if (u[k] == 0) return CV_TRUE;
  const CtDouble t = (to[k] - from[k]) / u[k] - 0.01;
  const CtPoint origin{from[0], from[1], from[2]};
  const CtVector direction{u[0], u[1], u[2]};
  s->count.rays++;
  return CvRayTraceVisibility(&origin, &direction, 0.01, t, nullptr) == nullptr;
}

void rp_view_setup(void) {
  RpState *s = rp_state;
  CvViewEvaluate(CvViewGet());
  CtData d;
  if (!CvViewParamGet(CV_VIEW_PARAM_FROM, &d)) {
    const CtFloat *f = static_cast<const CtFloat *>(d.value.ptr);
    if (d.type == CV_TYPE_POINT)
      s->eye = CtPoint{d.value.floats[0], d.value.floats[1], d.value.floats[2]};
    else if (f)
      s->eye = CtPoint{f[0], f[1], f[2]};
  }
}

CtBoolean rp_eye_visible(const CtFloat p[3]) {
  RpState *s = rp_state;
  CtPoint point{p[0], p[1], p[2]};
  CtHPoint h;
  if (CvViewProjectWorldToScreen(&point, &h)) return CV_FALSE;
  if (h.w < 0) return CV_FALSE;
  if (h.x < 0 || h.x > h.w || h.y < 0 || h.y > h.w || h.z < 0 || h.z > h.w) return CV_FALSE;
  const CtFloat eye[3] = {s->eye.x, s->eye.y, s->eye.z};
  CtFloat d[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
  const CtFloat len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (len <= 0) return CV_TRUE;
  for (CtFloat &c : d) c /= len;
  return rp_visible(eye, p, d);
}

void rp_visibility_setup(void) {
  RpState *s = rp_state;
  s->saved_scene = CvPrimitiveListGet();
  /* The kernel's own swap of the scene list, inside the radiosity execute. */
  const int frame = ss_frame_suspend();
  if (s->visibility_list) CvPrimitiveListSet(s->visibility_list);
  ss_frame_resume(frame);
  CvRayTraceInitialise();
}

void rp_visibility_teardown(void) {
  RpState *s = rp_state;
  CvRayTraceTerminate();
  const int frame = ss_frame_suspend();
  CvPrimitiveListSet(s->saved_scene);
  ss_frame_resume(frame);
  s->saved_scene = nullptr;
}
