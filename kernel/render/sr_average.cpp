/* sr_average.cpp - the row writers of an oversampled frame. The frame
 * renders n x n samples per output pixel; each writer adds the n samples
 * of every output pixel in one enlarged row into the accumulator and, on
 * the last of n rows, writes the averages through the driver row function
 * of the output type.
 *
 * Each output type is averaged in its own representation: bytes into
 * 16-bit sums divided by n x n (the integer mean), floats into float sums
 * scaled by 1 / (n x n), so that the average never reinterprets float
 * bits as bytes or the reverse. */
#include <cstring>

#include "sr_pixel.h"

/* Output pixels of one averaged row: the window's columns divided by n,
 * at most the unscaled width the accumulator was sized for. */
static CtInt32 sr_average_columns(void) {
  CtInt32 n = (CtInt32)sr_state->scale;
  CtInt32 c = sr_state->columns / n;
  return c < sr_state->unscaled_width ? c : sr_state->unscaled_width;
}

static CtStatus sr_average_nat8(CtInt32 y, void *row) {
  SrState *s = sr_state;
  CtInt32 n = (CtInt32)s->scale, w = sr_average_columns();
  CtNat16 *acc = (CtNat16 *)s->accumulator;
  const CtNat8 *in = (const CtNat8 *)row;
  for (CtInt32 j = 0; j < w; j++)
    for (CtInt32 k = 0; k < n; k++) {
      const CtNat8 *p = in + (size_t)(j * n + k) * 3;
      acc[j * 3] += p[0], acc[j * 3 + 1] += p[1], acc[j * 3 + 2] += p[2];
    }
  if (y % n != n - 1) return 0;
  CtNat8 *out = (CtNat8 *)row;
  CtInt32 nn = n * n;
  for (CtInt32 i = 0; i < w * 3; i++) out[i] = (CtNat8)(acc[i] / nn);
  std::memset(acc, 0, (size_t)s->unscaled_width * 3 * sizeof(CtNat16));
  return s->write_row ? s->write_row(y / n, out) : 0;
}

/* Float averages with `channels` floats per pixel; clamp limits each
 * average to at most 1. */
static CtStatus sr_average_floats(CtInt32 y, void *row, CtInt32 channels, bool clamp,
                                  SrDriverRowFloat write) {
  SrState *s = sr_state;
  CtInt32 n = (CtInt32)s->scale, w = sr_average_columns();
  CtFloat *acc = (CtFloat *)s->accumulator;
  const CtFloat *in = (const CtFloat *)row;
  for (CtInt32 j = 0; j < w; j++)
    for (CtInt32 k = 0; k < n; k++) {
      const CtFloat *p = in + (size_t)(j * n + k) * channels;
      for (CtInt32 c = 0; c < channels; c++) acc[j * channels + c] += p[c];
    }
  if (y % n != n - 1) return 0;
  CtFloat *out = (CtFloat *)row;
  CtFloat inv = 1.0f / (CtFloat)(n * n);
  for (CtInt32 i = 0; i < w * channels; i++) {
    CtFloat v = acc[i] * inv;
    out[i] = clamp && v > 1.0f ? 1.0f : v;
  }
  std::memset(acc, 0, (size_t)s->unscaled_width * channels * sizeof(CtFloat));
  return write ? write(y / n, out) : 0;
}

static CtStatus sr_average_float(CtInt32 y, void *row) {
  return sr_average_floats(y, row, 3, false, sr_state->write_row_float);
}
static CtStatus sr_average_float_clamp(CtInt32 y, void *row) {
  return sr_average_floats(y, row, 3, true, sr_state->write_row_float);
}
static CtStatus sr_average_rgba_clamp(CtInt32 y, void *row) {
  return sr_average_floats(y, row, 4, true, sr_state->write_row_rgba);
}

SrRowWriter sr_average_row_writer(CtOutput output) {
  switch (output) {
  case CV_OUTPUT_RGB_NAT8: return sr_average_nat8;
  case CV_OUTPUT_RGB_FLOAT: return sr_average_float;
  case CV_OUTPUT_RGB_FLOAT_CLAMP: return sr_average_float_clamp;
  case CV_OUTPUT_RGBA_FLOAT_CLAMP: return sr_average_rgba_clamp;
  }
  return nullptr;
}

size_t sr_accumulator_size(CtOutput output, CtInt32 width) {
  switch (output) {
  case CV_OUTPUT_RGB_NAT8: return (size_t)width * 3 * sizeof(CtNat16);
  case CV_OUTPUT_RGBA_FLOAT_CLAMP: return (size_t)width * 4 * sizeof(CtFloat);
  default: return (size_t)width * 3 * sizeof(CtFloat);
  }
}
