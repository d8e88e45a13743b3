/* vc_path.cpp - clipped path drawing through the current image driver.
 *
 * A path is a run of homogeneous screen points; each segment is clipped
 * against the six planes of the current view before the division by w
 * and handed to the driver's line-data function as a two-point outline
 * of screen points. The strip end goes to the driver only when the last
 * segment ended inside the view, since a clipped end already broke the
 * strip. Segments wholly outside draw nothing and leave the flags. */
#include <math.h>

#include "vc_path.h"

#include "image/id_driver.h"
#include "ss_data.h"
#include "ss_handle.h"
#include "vc_vars.h"

static void vc_lerp(CtHPoint *out, const CtHPoint *from, const CtHPoint *to, CtFloat t) {
  out->x = from->x + t * (to->x - from->x);
  out->y = from->y + t * (to->y - from->y);
  out->z = from->z + t * (to->z - from->z);
  out->w = from->w + t * (to->w - from->w);
}

CtStatus vc_path_begin(void) {
  if (!vc_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  vc_state->path.begin = 1;
  return 0;
}

CtStatus vc_path_point4(CtHPoint *point) {
  if (!vc_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!point) return CV_STATUS_WARNING_ARGUMENT;
  VcPath *path = &vc_state->path;
  /* A point with a NaN or infinite coordinate is left out with the
   * segments that reach it: the strip ends there (as at the path's end)
   * and the next point starts the path again. */
  if (!isfinite(point->x) || !isfinite(point->y) || !isfinite(point->z) || !isfinite(point->w)) {
    if (!path->begin && !path->end_clipped && vc_state->strip_end) vc_state->strip_end();
    path->begin = 1;
    path->end_clipped = 1;
    return 0;
  }
  if (path->begin) {
    path->previous = *point;
    path->begin = 0;
    path->end_clipped = 1;
    return 0;
  }
  CtHPoint a = path->previous, b = *point;
  path->previous = *point;
  bool end_moved = false;
  const struct VcView *w = &vc_state->working;
  for (int p = 0; p < 6; p++) {
    CtFloat fa = w->planes[p](&a), fb = w->planes[p](&b);
    if (fa > 0.0f && fb > 0.0f) continue;
    if (fa <= 0.0f && fb <= 0.0f) return 0;
    if (fa > 0.0f) {
      CtHPoint moved;
      vc_lerp(&moved, &a, &b, fa / (fa - fb));
      b = moved;
      end_moved = true;
    } else {
      CtHPoint moved;
      vc_lerp(&moved, &b, &a, fb / (fb - fa));
      a = moved;
    }
  }
  CtHPoint *buffer_a = (CtHPoint *)path->points[0], *buffer_b = (CtHPoint *)path->points[1];
  *buffer_a = a;
  *buffer_b = b;
  const CtViewData data = {nullptr, path->points};
  id_driver_set_view_data(nullptr, CV_VIEW_DATA_OUTLINE | CV_VIEW_DATA_SCREEN_POINTS, 2, &data);
  const CtHPoint *swap = path->points[0];
  path->points[0] = path->points[1];
  path->points[1] = swap;
  path->end_clipped = end_moved ? 1 : 0;
  return 0;
}

CtStatus vc_path_point3(CtPoint *point) {
  if (!vc_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!point) return CV_STATUS_WARNING_ARGUMENT;
  const CtFloat p[3] = {point->x, point->y, point->z};
  CtHPoint h;
  vc_world_to_screen(p, &h);
  return vc_path_point4(&h);
}

CtStatus vc_path_end(void) {
  if (!vc_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!vc_state->path.end_clipped && vc_state->strip_end) vc_state->strip_end();
  return 0;
}

/* A program's path: a frame draws its own through the same state and into
 * the same picture, so none is drawn while a frame is (485). */
CtStatus CvPathBegin(void) {
  return ss_frame_running() ? ss_frame_refuse("CvPathBegin") : vc_path_begin();
}

CtStatus CvPathPoint4(CtHPoint *point) {
  if (ss_frame_running()) return ss_frame_refuse("CvPathPoint4");
  if (point)
    if (CtStatus s = ss_finite("CvPathPoint4", {point->x, point->y, point->z, point->w})) return s;
  return vc_path_point4(point);
}

CtStatus CvPathPoint3(CtPoint *point) {
  if (ss_frame_running()) return ss_frame_refuse("CvPathPoint3");
  if (point)
    if (CtStatus s = ss_finite("CvPathPoint3", {point->x, point->y, point->z})) return s;
  return vc_path_point3(point);
}

CtStatus CvPathEnd(void) {
  return ss_frame_running() ? ss_frame_refuse("CvPathEnd") : vc_path_end();
}
