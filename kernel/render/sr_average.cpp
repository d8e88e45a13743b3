/* sr_average.cpp - the row writers of an oversampled frame. The frame
 * renders n x n samples per output pixel; each writer adds the n samples
 * of every output pixel in one enlarged row into the accumulator and, on
 * the last of n rows, writes the averages through the driver row function
 * of the output type.
 *
 * Each output type is averaged in its own representation: bytes into
 * 16-bit sums divided by n x n (the integer mean), floats into float sums
 * scaled by 1 / (n x n), so that the average never reinterprets float
 * bits as bytes or the reverse. The averaging itself works on an
 * SrAverager, so that every renderer that oversamples (the scanline frame
 * loop and the ray tracer's renders) averages the same way. */
#include <cstring>

#include "sr_pixel.h"

/* Output pixels of one averaged row: the enlarged row's columns divided
 * by n, at most the unscaled width the accumulator was sized for. */
static CtInt32 sr_average_columns(const SrAverager *a) {
  CtInt32 c = a->columns / a->scale;
  return c < a->unscaled_width ? c : a->unscaled_width;
}

static CtStatus sr_average_nat8(const SrAverager *a, CtInt32 y, void *row) {
  CtInt32 n = a->scale, w = sr_average_columns(a);
  CtNat16 *acc = (CtNat16 *)a->accumulator;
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
  std::memset(acc, 0, (size_t)a->unscaled_width * 3 * sizeof(CtNat16));
  return a->write ? a->write(y / n, row) : 0;
}

/* Float averages with `channels` floats per pixel; clamp limits each
 * average to at most 1. */
static CtStatus sr_average_floats(const SrAverager *a, CtInt32 y, void *row, CtInt32 channels,
                                  bool clamp) {
  CtInt32 n = a->scale, w = sr_average_columns(a);
  CtFloat *acc = (CtFloat *)a->accumulator;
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
  std::memset(acc, 0, (size_t)a->unscaled_width * channels * sizeof(CtFloat));
  return a->write ? a->write(y / n, row) : 0;
}

CtStatus sr_average_row(const SrAverager *a, CtInt32 y, void *row) {
  switch (a->output) {
  case CV_OUTPUT_RGB_NAT8: return sr_average_nat8(a, y, row);
  case CV_OUTPUT_RGB_FLOAT: return sr_average_floats(a, y, row, 3, false);
  case CV_OUTPUT_RGB_FLOAT_CLAMP: return sr_average_floats(a, y, row, 3, true);
  case CV_OUTPUT_RGBA_FLOAT_CLAMP: return sr_average_floats(a, y, row, 4, true);
  }
  return 0;
}

/* The scanline frame's writer: its averager is the frame's state. */
static CtStatus sr_average_frame_row(CtInt32 y, void *row) {
  SrState *s = sr_state;
  SrAverager a = {s->output,         (CtInt32)s->scale, s->columns,
                  s->unscaled_width, s->accumulator,    sr_driver_row_writer(s->output)};
  return sr_average_row(&a, y, row);
}

SrRowWriter sr_average_row_writer(CtOutput output) {
  return sr_output_pixel_size(output) ? sr_average_frame_row : nullptr;
}

size_t sr_accumulator_size(CtOutput output, CtInt32 width) {
  switch (output) {
  case CV_OUTPUT_RGB_NAT8: return (size_t)width * 3 * sizeof(CtNat16);
  case CV_OUTPUT_RGBA_FLOAT_CLAMP: return (size_t)width * 4 * sizeof(CtFloat);
  default: return (size_t)width * 3 * sizeof(CtFloat);
  }
}
