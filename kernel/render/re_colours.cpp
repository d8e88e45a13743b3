/* re_colours.cpp: the real-time renderer's colour table, materials and
 * palette allocation.
 *
 * A ramp colour (kind 0) of L levels shows black, L - 2 colours of its hue
 * from dark to bright (losing saturation towards white in the top
 * quarter), and white; a three-level colour (kind 1) black, itself and
 * white; a fixed colour (kind 2) only itself. Black and white are the two
 * last palette colours, shared by all. The free cells are shared out among
 * the ramps, the first ones in table order getting one more level. */
#include "re_vars.h"

#include "core/mm_alloc.h"
#include "image/id_driver.h"

#include <limits.h>
#include <math.h>

namespace {

void rgb_to_hsv(CtNat8 r8, CtNat8 g8, CtNat8 b8, ReColour *c) {
  const float r = r8 * 0.003921569f, g = g8 * 0.003921569f, b = b8 * 0.003921569f;
  const float hi = fmaxf(r, fmaxf(g, b)), lo = fminf(r, fminf(g, b));
  const float delta = hi - lo;
  c->value = hi;
  c->saturation = hi > 0 ? delta / hi : 0.0f;
  if (c->saturation == 0) {
    c->hue = 0;
    return;
  }
  float h;
  if (r == hi)
    h = (g - b) / delta;
  else if (g == hi)
    h = (b - r) / delta + 2;
  else
    h = (r - g) / delta + 4;
  if (h < 0) h += 6;
  c->hue = h;
}

CtNat8 channel(float c, float gamma) {
  const float shown = floorf(powf(fmaxf(c, 0.0f), 1.0f / gamma) * 255.0f + 0.5f);
  return CtNat8(shown > 255 ? 255 : shown);
}

} // namespace

void re_hsv_to_rgb(float hue, float saturation, float value, float gamma, CtNat8 rgb[3]) {
  if (hue >= 6) hue = 0;
  float r, g, b;
  if (hue == 0 && saturation == 0) {
    r = g = b = value;
  } else {
    const int sector = int(floorf(hue));
    const float f = hue - float(sector);
    const float p = value * (1 - saturation), q = value * (1 - saturation * f),
                t = value * (1 - saturation * (1 - f));
    switch (sector) {
    case 0: r = value, g = t, b = p; break;
    case 1: r = q, g = value, b = p; break;
    case 2: r = p, g = value, b = t; break;
    case 3: r = p, g = q, b = value; break;
    case 4: r = t, g = p, b = value; break;
    default: r = value, g = p, b = q; break;
    }
  }
  rgb[0] = channel(r, gamma);
  rgb[1] = channel(g, gamma);
  rgb[2] = channel(b, gamma);
}

CtInt32 re_add_colour(CtNat8 red, CtNat8 green, CtNat8 blue, CtInt32 kind) {
  ReState *s = re_state;
  if (!s || !s->colours) return 0;
  if (s->colour_count >= 256 || s->colour_count >= s->palette_cells - 2) return 0;
  if (red == green && green == blue) return 0; /* every grey is the grey ramp */
  ReColour &c = s->colours[s->colour_count];
  rgb_to_hsv(red, green, blue, &c);
  c.red = red;
  c.green = green;
  c.blue = blue;
  c.kind = kind == CV_RT_RAMP || kind == CV_RT_THREE ? kind : CV_RT_FIXED;
  s->kind_count[c.kind]++;
  return s->colour_count++;
}

CtInt32 re_add_colour_float(float red, float green, float blue, CtInt32 kind) {
  auto byte = [](float c) {
    const CtInt32 v = CtInt32(c * 255 + 0.5f);
    return CtNat8(v < 0 ? 0 : v > 255 ? 255 : v);
  };
  return re_add_colour(byte(red), byte(green), byte(blue), kind);
}

CtInt32 re_add_material(CtInt32 colour, float ambient, float diffuse) {
  ReState *s = re_state;
  if (!s) return INT_MAX;
  if (s->material_count == s->material_capacity) {
    ReMaterial *grown =
        static_cast<ReMaterial *>(mm_alloc(sizeof(ReMaterial) * size_t(s->material_capacity + 5)));
    if (!grown) return INT_MAX;
    for (CtInt32 i = 0; i < s->material_count; i++) grown[i] = s->materials[i];
    mm_free(s->materials);
    s->materials = grown;
    s->material_capacity += 5;
  }
  s->materials[s->material_count] = ReMaterial{colour, ambient, diffuse};
  return s->material_count++;
}

/* Shares the palette cells out and hands the colours to the driver. With
 * fewer cells than the colours need (the free count below zero) prepare is
 * refused: no ramp could have a level of its own. */
CtStatus re_allocate_palette(void) {
  ReState *s = re_state;
  const CtInt32 ramps = s->kind_count[CV_RT_RAMP], three = s->kind_count[CV_RT_THREE],
                fixed = s->kind_count[CV_RT_FIXED];
  const CtInt32 free = s->palette_cells - fixed - three - 2;
  if (free < 0 || ramps < 1) return CV_STATUS_FAILED_ARGUMENT;
  CtNat8 *list = static_cast<CtNat8 *>(mm_alloc(3 * size_t(s->palette_cells)));
  if (!list) return CV_STATUS_FAILED_MEMORY;
  CtInt32 slot = 0, ramp = 0;
  auto put = [&](const CtNat8 rgb[3]) {
    list[3 * slot] = rgb[0];
    list[3 * slot + 1] = rgb[1];
    list[3 * slot + 2] = rgb[2];
    slot++;
  };
  for (CtInt32 i = 0; i < s->colour_count; i++) {
    ReColour &c = s->colours[i];
    if (c.kind != CV_RT_RAMP) continue;
    const CtInt32 l = free / ramps + 2 + (ramp++ < free % ramps ? 1 : 0);
    const CtInt32 quarter = 3 * l / 4;
    c.levels = l;
    c.first = slot;
    c.last = slot + l - 3;
    for (CtInt32 k = 1; k <= l - 2; k++) {
      float sat = c.saturation;
      if (k >= quarter) sat -= c.saturation * float(k - quarter + 1) / float(l - quarter);
      CtNat8 rgb[3];
      re_hsv_to_rgb(c.hue, sat > 0 ? sat : 0, float(k) / float(l - 1), s->gamma, rgb);
      put(rgb);
    }
  }
  for (CtInt32 i = 0; i < 2 * s->colour_count; i++) { /* the three-level ones, then the fixed */
    ReColour &c = s->colours[i % s->colour_count];
    if (c.kind != (i < s->colour_count ? CV_RT_THREE : CV_RT_FIXED)) continue;
    CtNat8 rgb[3] = {c.red, c.green, c.blue};
    c.levels = 1;
    if (c.kind == CV_RT_THREE && s->mode != 0) {
      re_hsv_to_rgb(c.hue, c.saturation, 0.5f, s->gamma, rgb);
      c.levels = 3;
    }
    c.first = c.last = slot;
    put(rgb);
  }
  const CtNat8 black[3] = {0, 0, 0}, white[3] = {255, 255, 255};
  put(black);
  put(white);
  mm_free(s->indices);
  s->indices = static_cast<CtInt32 *>(mm_alloc(sizeof(CtInt32) * size_t(slot)));
  if (!s->indices) {
    mm_free(list);
    return CV_STATUS_FAILED_MEMORY;
  }
  for (CtInt32 i = 0; i < slot; i++) s->indices[i] = i;
  const CtStatus status = id_driver_rt_set_palette(s->driver, list, s->indices, slot);
  mm_free(list);
  s->black = s->indices[slot - 2];
  s->white = s->indices[slot - 1];
  return status;
}
