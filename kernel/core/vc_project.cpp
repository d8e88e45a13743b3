/* vc_project.cpp - conversions between world points, homogeneous screen
 * points, pixels and bounding boxes through the current view.
 *
 * Every public conversion evaluates the current view first (a no-op
 * unless something changed) and reads the working record. Degenerate
 * input never fails: tiny w leaves coordinates undivided, corners behind
 * the eye are skipped, and a box that reaches behind the eye covers the
 * whole window. */
#include <math.h>

#include "vc_vars.h"

// Extends the point with w = 1 and leaves the result undivided. It neither evaluates the view nor
// tests vc_state, so callers do both first where they need them.
void vc_world_to_screen(const CtFloat p[3], CtHPoint *out) {
  const CtHPoint h = {p[0], p[1], p[2], 1.0f};
  vc_mx_hpoint_float(out, &h, vc_state->working.matrices);
}

CtStatus CvViewProjectWorldToScreen(CtPoint *point, CtHPoint *out) {
  if (!vc_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!point || !out) return CV_STATUS_WARNING_ARGUMENT;
  CvViewEvaluate(nullptr);
  const CtFloat p[3] = {point->x, point->y, point->z};
  vc_world_to_screen(p, out);
  return 0;
}

CtStatus CvViewProjectScreenToWorld(CtHPoint *point, CtPoint *out) {
  if (!vc_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!point || !out) return CV_STATUS_WARNING_ARGUMENT;
  CvViewEvaluate(nullptr);
  CtHPoint r;
  // The second half of matrices, from element 16 on, holds the screen-to-world matrix.
  vc_mx_hpoint_float(&r, point, vc_state->working.matrices + 16);
  // The size of w is tested, not its sign, so a negative w still divides. A result of (2, 4, 6, 2)
  // gives the world point (1, 2, 3).
  if (fabsf(r.w) < 0.00001f) {
    *out = {r.x, r.y, r.z};
  } else {
    *out = {r.x / r.w, r.y / r.w, r.z / r.w};
  }
  return 0;
}

/* Pixel of one coordinate: below the box's low edge the window's first
 * pixel, at or above its high edge the last, else truncated. */
static CtInt32 vc_pixel(CtFloat v, CtFloat lo, CtFloat hi, CtNat32 first, CtNat32 last, CtNat32 res) {
  if (!(v >= lo)) return (CtInt32)first; /* NaN too */
  // Testing >= keeps the high edge itself in range: with hi = 1 and res = 640, v = 1 would
  // otherwise truncate to column 640.
  if (v >= hi) return (CtInt32)last;
  // Screen coordinates are fractions of the full resolution, not of the window, so v = 0.25 at res
  // = 640 gives pixel 160 whatever the window is.
  return (CtInt32)(v * (CtFloat)res);
}

static void vc_screen_to_image(const CtHPoint *h, CtInt32 out[2]) {
  const struct VcView *w = &vc_state->working;
  CtFloat x = h->x, y = h->y;
  // Only a w of exactly 0 is left undivided here; there is no small threshold as in
  // CvViewProjectScreenToWorld.
  if (!(h->w == 1.0f || h->w == 0.0f)) {
    x /= h->w;
    y /= h->w;
  }
  out[0] = vc_pixel(x, w->clip_box[0], w->clip_box[1], w->window[0], w->window[1], w->eff_res[0]);
  out[1] = vc_pixel(y, w->clip_box[2], w->clip_box[3], w->window[2], w->window[3], w->eff_res[1]);
}

CtStatus CvViewProjectScreenToImage(CtHPoint *point, CtInt32 *out) {
  if (!vc_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!point || !out) return CV_STATUS_WARNING_ARGUMENT;
  CvViewEvaluate(nullptr);
  vc_screen_to_image(point, out);
  return 0;
}

CtStatus CvViewProjectWorldToImage(CtPoint *point, CtInt32 *out) {
  if (!vc_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!point || !out) return CV_STATUS_WARNING_ARGUMENT;
  CvViewEvaluate(nullptr);
  const CtFloat p[3] = {point->x, point->y, point->z};
  CtHPoint h;
  vc_world_to_screen(p, &h);
  vc_screen_to_image(&h, out);
  return 0;
}

CtStatus CvViewProjectImageToWorld(CtInt32 *pixel, CtPoint *point, CtVector *direction) {
  if (!vc_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!pixel || !point || !direction) return CV_STATUS_WARNING_ARGUMENT;
  CvViewEvaluate(nullptr);
  const struct VcView *w = &vc_state->working;
  /* Pixel centres measured over resolution - 1 steps, so that pixel (0, 0)
   * lies at (0.5 / (width - 1), 0.5 / (height - 1)); a one-pixel axis
   * divides by 1 instead of 0. */
  CtNat32 sx = w->eff_res[0] > 1 ? w->eff_res[0] - 1 : 1;
  CtNat32 sy = w->eff_res[1] > 1 ? w->eff_res[1] - 1 : 1;
  CtFloat u = ((CtFloat)pixel[0] + 0.5f) / (CtFloat)sx;
  CtFloat v = ((CtFloat)pixel[1] + 0.5f) / (CtFloat)sy;
  CtFloat p[3];
  // The first three axes values span the image's x direction and the last three its y direction,
  // so p is the pixel's point on the image plane.
  for (int k = 0; k < 3; k++) p[k] = w->origin[k] + u * w->axes[k] + v * w->axes[3 + k];
  // Perspective rays all start at the eye and differ in direction; otherwise the rays are parallel
  // and differ in their starting point.
  if (w->projection == CV_PROJ_PERSPECTIVE) {
    CtFloat d[3] = {p[0] - w->from[0], p[1] - w->from[1], p[2] - w->from[2]};
    CtFloat len = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A zero length leaves the direction at zero instead of dividing into NaN.
    if (len > 0.0f)
      for (int k = 0; k < 3; k++) d[k] /= len;
    *point = {w->from[0], w->from[1], w->from[2]};
    *direction = {d[0], d[1], d[2]};
  } else {
    *point = {p[0], p[1], p[2]};
    *direction = {w->direction[0], w->direction[1], w->direction[2]};
  }
  return 0;
}

// Indices into the side counters below. Top is the low y edge, as rows count from there.
enum { VC_SIDE_LEFT, VC_SIDE_RIGHT, VC_SIDE_TOP, VC_SIDE_BOTTOM, VC_SIDE_NEAR, VC_SIDE_FAR };

// Projects the box's eight corners, counts the sides they miss and gathers their pixels into out
// as first column, last column, first row, last row. Null input answers outside and leaves out
// untouched, but an outside answer for a real box may already have written clamped pixels there.
CtClip CvViewProjectBoundsToImage(CtBounds *bounds, CtInt32 *out) {
  if (!vc_state || !bounds || !out) return CV_CLIP_OUTSIDE;
  CvViewEvaluate(nullptr);
  const struct VcView *w = &vc_state->working;
  const CtFloat *box = w->clip_box;
  const CtFloat xs[2] = {bounds->xmin, bounds->xmax}, ys[2] = {bounds->ymin, bounds->ymax},
                zs[2] = {bounds->zmin, bounds->zmax};
  int side[6] = {0, 0, 0, 0, 0, 0};
  int outside = 0;
  bool first = true;
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++)
      for (int k = 0; k < 2; k++) {
        const CtFloat p[3] = {xs[i], ys[j], zs[k]};
        CtHPoint h;
        vc_world_to_screen(p, &h);
        // Dividing by such a w would mirror the corner or give infinity, so it adds no pixel and
        // counts as nearer than the near plane.
        if (h.w <= 0.0f) {
          side[VC_SIDE_NEAR]++;
          outside++;
          continue;
        }
        CtFloat x = h.x / h.w, y = h.y / h.w, z = h.z / h.w;
        bool out_here = false;
        CtInt32 col, row;
        /* A NaN coordinate counts as outside, on the low side. */
        if (!(x >= box[0])) {
          col = (CtInt32)w->window[0];
          side[VC_SIDE_LEFT]++;
          out_here = true;
        } else if (x > box[1]) {
          col = (CtInt32)w->window[1];
          side[VC_SIDE_RIGHT]++;
          out_here = true;
        } else {
          col = (CtInt32)(x * (CtFloat)w->eff_res[0]);
        }
        if (!(y >= box[2])) {
          row = (CtInt32)w->window[2];
          side[VC_SIDE_TOP]++;
          out_here = true;
        } else if (y > box[3]) {
          row = (CtInt32)w->window[3];
          side[VC_SIDE_BOTTOM]++;
          out_here = true;
        } else {
          row = (CtInt32)(y * (CtFloat)w->eff_res[1]);
        }
        if (!(z >= box[4])) {
          side[VC_SIDE_NEAR]++;
          out_here = true;
        } else if (z > box[5]) {
          side[VC_SIDE_FAR]++;
          out_here = true;
        }
        // One corner can miss several sides but counts once here, so the side counts may add up to
        // more than outside.
        if (out_here) outside++;
        // The first corner that can be divided seeds both ends of each range, so out needs no
        // starting value.
        if (first) {
          out[0] = out[1] = col;
          out[2] = out[3] = row;
          first = false;
        } else {
          if (col < out[0])
            out[0] = col;
          else if (col > out[1])
            out[1] = col;
          if (row < out[2])
            out[2] = row;
          else if (row > out[3])
            out[3] = row;
        }
      }
  bool whole = false;
  CtClip result;
  // Eight corners beyond one same side mean the box misses the view. Four left and four right may
  // still span it, so that case is partial and takes the whole window.
  if (outside == 8) {
    for (int s = 0; s < 6; s++)
      if (side[s] == 8) return CV_CLIP_OUTSIDE;
    result = CV_CLIP_PARTIAL;
    whole = true;
  } else if (outside == 0) {
    result = CV_CLIP_INSIDE;
  } else {
    result = CV_CLIP_PARTIAL;
    // With no corner on the near side the clamped pixel range stands, for example when two corners
    // fall left and six inside.
    whole = side[VC_SIDE_NEAR] > 0;
  }
  if (whole) {
    for (int k = 0; k < 4; k++) out[k] = (CtInt32)w->window[k];
  }
  return result;
}
