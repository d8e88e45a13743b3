/* sr_pixel.cpp - the per-pixel conversions of the four output types: the
 * pixel store (one shaded colour into one output pixel) and the
 * background fill (a run of pixels in the background colour). The
 * A-buffer renderer borrows both through the module's callbacks. */

#include "sr_pixel.h"

CtNat8 sr_float_to_byte(CtFloat c) {
  if (!(c > 0.0f)) return 0; /* zero, negatives and every NaN */
  if (c < 1.0f) return (CtNat8)(CtInt32)(c * 255.0f + 0.5f);
  return 255; /* the brightest byte */
}

CtFloat sr_clamp_unit(CtFloat c) {
  if (!(c > 0.0f)) return 0.0f; /* zero, negatives and every NaN */
  return c > 1.0f ? 1.0f : c;
}

CtInt32 sr_output_pixel_size(CtOutput output) {
  switch (output) {
  case CV_OUTPUT_RGB_NAT8: return 3;
  case CV_OUTPUT_RGB_FLOAT:
  case CV_OUTPUT_RGB_FLOAT_CLAMP: return 12;  /* bytes: three floats */
  case CV_OUTPUT_RGBA_FLOAT_CLAMP: return 16; /* bytes: four floats */
  }
  return 0;
}

static void *sr_store_nat8(const CtColour *c, void *pixel) {
  CtNat8 *p = (CtNat8 *)pixel;
  p[0] = sr_float_to_byte(c->red);
  p[1] = sr_float_to_byte(c->green);
  p[2] = sr_float_to_byte(c->blue);
  return p + 3;
}

static void *sr_store_float(const CtColour *c, void *pixel) {
  CtFloat *p = (CtFloat *)pixel;
  p[0] = c->red, p[1] = c->green, p[2] = c->blue;
  return p + 3;
}

static void *sr_store_float_clamp(const CtColour *c, void *pixel) {
  CtFloat *p = (CtFloat *)pixel;
  p[0] = sr_clamp_unit(c->red);
  p[1] = sr_clamp_unit(c->green);
  p[2] = sr_clamp_unit(c->blue);
  return p + 3;
}

static void *sr_store_rgba_clamp(const CtColour *c, void *pixel) {
  CtFloat *p = (CtFloat *)pixel;
  p[0] = sr_clamp_unit(c->red);
  p[1] = sr_clamp_unit(c->green);
  p[2] = sr_clamp_unit(c->blue);
  p[3] = sr_clamp_unit(*sr_state->alpha);
  return p + 4;
}

static void sr_fill_nat8(void *pixel, CtInt32 count) {
  CtNat8 *p = (CtNat8 *)pixel;
  const CtNat8 *b = sr_state->background;
  for (CtInt32 i = 0; i < count; i++, p += 3) p[0] = b[0], p[1] = b[1], p[2] = b[2];
}

static void sr_fill_float(void *pixel, CtInt32 count) {
  CtFloat *p = (CtFloat *)pixel;
  const CtColour b = *sr_state->Cb;
  for (CtInt32 i = 0; i < count; i++, p += 3) p[0] = b.red, p[1] = b.green, p[2] = b.blue;
}

static void sr_fill_rgba(void *pixel, CtInt32 count) {
  CtFloat *p = (CtFloat *)pixel;
  const CtColour b = *sr_state->Cb;
  for (CtInt32 i = 0; i < count; i++, p += 4)
    p[0] = b.red, p[1] = b.green, p[2] = b.blue, p[3] = 0.0f;
}

void sr_choose_pixel_functions(void) {
  SrState *s = sr_state;
  switch (s->output) {
  case CV_OUTPUT_RGB_FLOAT:
    s->pixel_store = sr_store_float, s->background_fill = sr_fill_float;
    break;
  case CV_OUTPUT_RGB_FLOAT_CLAMP:
    s->pixel_store = sr_store_float_clamp, s->background_fill = sr_fill_float;
    break;
  case CV_OUTPUT_RGBA_FLOAT_CLAMP:
    s->pixel_store = sr_store_rgba_clamp, s->background_fill = sr_fill_rgba;
    break;
  default:
    s->pixel_store = sr_store_nat8, s->background_fill = sr_fill_nat8;
    break;
  }
  s->pixel_size = sr_output_pixel_size(s->output);
  if (!s->pixel_size) s->pixel_size = 3;
}

/* The frame hands rows on untyped; the driver's slots are called through
 * their own types. */
static CtStatus sr_driver_row_nat8(CtInt32 y, void *row) {
  return sr_state->write_row ? sr_state->write_row(y, (const CtNat8 *)row) : 0;
}
static CtStatus sr_driver_row_float(CtInt32 y, void *row) {
  return sr_state->write_row_float ? sr_state->write_row_float(y, (const CtFloat *)row) : 0;
}
static CtStatus sr_driver_row_rgba(CtInt32 y, void *row) {
  return sr_state->write_row_rgba ? sr_state->write_row_rgba(y, (const CtFloat *)row) : 0;
}

SrRowWriter sr_driver_row_writer(CtOutput output) {
  switch (output) {
  case CV_OUTPUT_RGB_NAT8: return sr_state->write_row ? sr_driver_row_nat8 : nullptr;
  case CV_OUTPUT_RGB_FLOAT:
  case CV_OUTPUT_RGB_FLOAT_CLAMP: return sr_state->write_row_float ? sr_driver_row_float : nullptr;
  case CV_OUTPUT_RGBA_FLOAT_CLAMP: return sr_state->write_row_rgba ? sr_driver_row_rgba : nullptr;
  }
  return nullptr;
}
