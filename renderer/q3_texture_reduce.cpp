/* q3_texture_reduce.cpp - pixmaps larger than a kernel texture takes,
 * reduced to fit before they become textures.
 *
 * The reduced picture keeps the pixmap's aspect (its longer side becomes
 * the largest the kernel takes) and each of its pixels is the average of
 * the area of the pixmap it covers: whole source pixels count fully, those
 * cut by the pixel's edges by the part inside. Pixels are the front end's
 * 32-bit native words A|X<<24 | R<<16 | G<<8 | B; the reduced ones are
 * opaque. */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "q3_front.h"

/* One output pixel's span along an axis: the source pixels first..last,
 * the first and last counted by their part inside the span (the others
 * whole). */
typedef struct Q3ReduceSpan {
  CtNat32 first, last;
  double first_weight, last_weight;
} Q3ReduceSpan;

static void q3_reduce_spans(Q3ReduceSpan *spans, CtNat32 out, CtNat32 in) {
  const double step = (double)in / out;
  for (CtNat32 i = 0; i < out; i++) {
    const double from = i * step;
    const double to = i + 1 == out ? (double)in : (i + 1) * step;
    CtNat32 first = (CtNat32)from, last = (CtNat32)std::ceil(to) - 1;
    if (last >= in) last = in - 1;
    if (last < first) last = first;
    spans[i].first = first;
    spans[i].last = last;
    if (first == last) {
      spans[i].first_weight = spans[i].last_weight = to - from;
    } else {
      spans[i].first_weight = (first + 1) - from;
      spans[i].last_weight = to - last;
    }
  }
}

static double q3_span_weight(const Q3ReduceSpan &span, CtNat32 k) {
  return k == span.first ? span.first_weight : k == span.last ? span.last_weight : 1.0;
}

void q3_texture_fit(CtNat32 width, CtNat32 height, CtNat32 most, CtNat32 *fit_width,
                    CtNat32 *fit_height) {
  const CtNat32 largest = width > height ? width : height;
  if (largest <= most) {
    *fit_width = width;
    *fit_height = height;
    return;
  }
  const double scale = (double)most / largest;
  CtNat32 w = width == largest ? most : (CtNat32)std::lround(width * scale);
  CtNat32 h = height == largest ? most : (CtNat32)std::lround(height * scale);
  *fit_width = w ? w : 1;
  *fit_height = h ? h : 1;
}

CtNat32 *q3_texture_reduce(const unsigned char *pixels, CtNat32 width, CtNat32 height,
                           CtNat32 row_bytes, CtNat32 fit_width, CtNat32 fit_height) {
  if (!pixels || !width || !height || !fit_width || !fit_height || fit_width > width ||
      fit_height > height)
    return nullptr;
  CtNat32 *out = (CtNat32 *)malloc((size_t)fit_width * fit_height * sizeof(CtNat32));
  Q3ReduceSpan *columns = (Q3ReduceSpan *)malloc(fit_width * sizeof(Q3ReduceSpan));
  Q3ReduceSpan *rows = (Q3ReduceSpan *)malloc(fit_height * sizeof(Q3ReduceSpan));
  double *sums = (double *)malloc((size_t)fit_width * 3 * sizeof(double));
  if (!out || !columns || !rows || !sums) {
    free(out);
    free(columns);
    free(rows);
    free(sums);
    return nullptr;
  }
  q3_reduce_spans(columns, fit_width, width);
  q3_reduce_spans(rows, fit_height, height);
  const double area = ((double)width / fit_width) * ((double)height / fit_height);
  for (CtNat32 j = 0; j < fit_height; j++) {
    memset(sums, 0, (size_t)fit_width * 3 * sizeof(double));
    for (CtNat32 y = rows[j].first; y <= rows[j].last; y++) {
      const double wy = q3_span_weight(rows[j], y);
      const unsigned char *row = pixels + (size_t)y * row_bytes;
      for (CtNat32 i = 0; i < fit_width; i++) {
        double r = 0, g = 0, b = 0;
        for (CtNat32 x = columns[i].first; x <= columns[i].last; x++) {
          CtNat32 word;
          memcpy(&word, row + (size_t)x * 4, 4);
          const double wx = q3_span_weight(columns[i], x);
          r += wx * ((word >> 16) & 0xFF);
          g += wx * ((word >> 8) & 0xFF);
          b += wx * (word & 0xFF);
        }
        sums[i * 3] += wy * r;
        sums[i * 3 + 1] += wy * g;
        sums[i * 3 + 2] += wy * b;
      }
    }
    CtNat32 *line = out + (size_t)j * fit_width;
    for (CtNat32 i = 0; i < fit_width; i++) {
      CtNat32 channel[3];
      for (int c = 0; c < 3; c++) {
        const long v = std::lround(sums[i * 3 + c] / area);
        channel[c] = (CtNat32)(v < 0 ? 0 : v > 255 ? 255 : v);
      }
      line[i] = 0xFF000000u | channel[0] << 16 | channel[1] << 8 | channel[2];
    }
  }
  free(columns);
  free(rows);
  free(sums);
  return out;
}
