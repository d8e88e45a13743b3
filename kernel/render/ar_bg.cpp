/* ar_bg.cpp - background span writers of both A-buffer stages.
 *
 * Without a background shader the row is filled with the frame's
 * background colour in one call; with one, the shader runs per pixel at
 * the pixel's image position, and when it reads the eye direction that
 * direction is set per pixel in a perspective view (once per call in a
 * parallel one, where it is the same everywhere). Background pixels carry
 * alpha 0. */
#include "ar_bg.h"

#include "ar_link.h"

#include <math.h>

void ar_eye_ray_direction(void) {
  ArState *s = ar_state;
  const CtFloat *u = s->screen_axes, *v = s->screen_axes + 3;
  CtFloat xi = *s->xi, yi = *s->yi;
  CtFloat d[3];
  for (int k = 0; k < 3; k++) d[k] = xi * u[k] + yi * v[k] + s->screen_origin[k] - s->from[k];
  CtFloat len = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  CtFloat inv = len > 0.0f ? 1.0f / len : 0.0f;
  *s->unitI = CtVector{d[0] * inv, d[1] * inv, d[2] * inv};
}

static void ar_background_shaded(CtInt32 a, CtInt32 b);
static void ar_background_eye(CtInt32 a, CtInt32 b);

void ar_background_evaluate(void) {
  ArState *s = ar_state;
  if (s->background_writer == ar_background_eye) {
    if (s->perspective) ar_eye_ray_direction();
    else *s->unitI = CtVector{s->view_dir[0], s->view_dir[1], s->view_dir[2]};
  }
  ar_link_evaluate(s->background);
}

static void ar_background_plain(CtInt32 a, CtInt32 b) {
  ArState *s = ar_state;
  CtInt32 count = b - a + 1;
  *s->alpha = 0.0f;
  s->background_fill(ar_pixel_address(a), count);
  *s->xp += (CtNat32)count;
  *s->xi += (CtFloat)count * s->inv_width;
}

static void ar_background_pixels(CtInt32 a, CtInt32 b, bool eye_ray) {
  ArState *s = ar_state;
  *s->xp = (CtNat32)a;
  *s->xi = (CtFloat)(a - s->x0) * s->inv_width + s->first_xi;
  *s->alpha = 0.0f;
  if (eye_ray && !s->perspective)
    *s->unitI = CtVector{s->view_dir[0], s->view_dir[1], s->view_dir[2]};
  void *pixel = ar_pixel_address(a);
  for (CtInt32 x = a; x <= b; x++) {
    if (eye_ray && s->perspective) ar_eye_ray_direction();
    ar_link_evaluate(s->background);
    pixel = s->pixel_store(s->Cb, pixel);
    *s->xp += 1;
    *s->xi += s->inv_width;
  }
}


static void ar_background_shaded(CtInt32 a, CtInt32 b) { ar_background_pixels(a, b, false); }
static void ar_background_eye(CtInt32 a, CtInt32 b) { ar_background_pixels(a, b, true); }

void ar_background_depth(CtInt32 a, CtInt32 b) {
  CtFloat *d = (CtFloat *)ar_pixel_address(a);
  for (CtInt32 x = a; x <= b; x++) *d++ = 1e20f;
}

void ar_background_choose(CtInt32 slot) {
  ArState *s = ar_state;
  s->background = ar_link_background(slot);
  if (!s->background) s->background_writer = ar_background_plain;
  else if (ar_link_uses_unit_i(s->background)) s->background_writer = ar_background_eye;
  else s->background_writer = ar_background_shaded;
}
