/* re_paint.cpp: the real-time renderer's painters: lines, polygon outlines
 * stepped into the span table, flat fills with one palette index or an
 * ordered dither, and the shaded dithered fill of triangle fans.
 *
 * All stepping is the one integer DDA below: `total` spread over `steps`
 * steps, each step moving by total / steps and one more whenever the error
 * (started at 2 (total mod steps) - steps) is not negative. The same DDA
 * walks lines (the minor axis over the major), edges (x over rows) and
 * intensities. Its closed form lets a painter jump over the part of a line,
 * edge or span that lies outside the frame buffer, so that vertices far
 * outside cost nothing: every pixel written is inside the buffer. */
#include "re_vars.h"

#include "core/mm_alloc.h"

#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

typedef __int128 Wide;

struct Dda {
  int64_t q = 0, r = 0, n = 1, e = 0;
  int sign = 1;
  Dda(int64_t total, int64_t steps) {
    n = steps > 0 ? steps : 1;
    sign = total < 0 ? -1 : 1;
    const int64_t a = total < 0 ? -total : total;
    q = a / n;
    r = a % n;
    e = 2 * r - n;
  }
  int64_t step() {
    int64_t d = q;
    if (e >= 0) {
      d++;
      e += 2 * r - 2 * n;
    } else {
      e += 2 * r;
    }
    return sign * d;
  }
  /* Moves the state k steps on (k at most the steps); answers the sum of
   * those steps. The products reach 2^65 for coordinates near +-2^31:
   * they are taken in 128 bits, and the results fit 64 again. */
  int64_t skip(int64_t k) {
    if (k <= 0) return 0;
    const Wide done = (2 * Wide(r) * k + n) / (2 * Wide(n));
    e = int64_t(2 * Wide(r) * (k + 1) - n - 2 * Wide(n) * done);
    return sign * (q * k + int64_t(done));
  }
};

inline bool inside(const ReState *s, int64_t x, int64_t y) {
  return x >= 0 && y >= 0 && x <= s->last_column && y <= s->last_row;
}

inline CtNat8 *at(const ReState *s, int64_t x, int64_t y) {
  return s->pixels + size_t(y) * size_t(s->stride) + size_t(x);
}

/* The byte a dither-row entry gives at (x, y). */
inline CtNat8 dithered(CtNat32 entry, int64_t x, int64_t y) {
  const CtNat32 level = (entry >> 4) & 0xfu;
  return re_dither[level][y & 3][x & 3] ? CtNat8(entry >> 16) : CtNat8(entry >> 8);
}

/* How many major steps of a line from `from` moving by `dir` come before
 * coordinate 0 .. last is reached, and how many stay up to its end. */
void visible_steps(int64_t from, int dir, int64_t steps, int64_t last, int64_t *first,
                   int64_t *end) {
  int64_t a, b; /* steps at which the coordinate is 0 and last */
  if (dir > 0) {
    a = -from;
    b = last - from;
  } else {
    a = from - last;
    b = from;
  }
  *first = a < 0 ? 0 : a;
  *end = b > steps ? steps : b;
}

/* Walks a line's pixels, both ends included; plot(x, y, k) gets the step k.
 * Steps outside the frame buffer's major range are skipped. */
template <class Plot>
void walk_line(const ReState *s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Plot plot) {
  const int64_t dx = llabs(x1 - x0), dy = llabs(y1 - y0);
  const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  const bool x_major = dy < dx;
  const int64_t steps = x_major ? dx : dy;
  Dda minor(x_major ? dy : dx, steps);
  int64_t first, end;
  if (x_major)
    visible_steps(x0, sx, steps, s->last_column, &first, &end);
  else
    visible_steps(y0, sy, steps, s->last_row, &first, &end);
  if (first > end) return;
  int64_t x = x0, y = y0;
  if (first > 0) {
    const int64_t moved = minor.skip(first);
    if (x_major)
      x += sx * first, y += sy * moved;
    else
      y += sy * first, x += sx * moved;
  }
  plot(x, y, first);
  for (int64_t k = first + 1; k <= end; k++) {
    if (x_major)
      x += sx, y += sy * minor.step();
    else
      y += sy, x += sx * minor.step();
    plot(x, y, k);
  }
}

void index_line(const ReState *s, const CtInt32 *a, const CtInt32 *b, CtNat8 index) {
  walk_line(s, a[0], a[1], b[0], b[1], [&](int64_t x, int64_t y, int64_t) {
    if (inside(s, x, y)) *at(s, x, y) = index;
  });
}

void dither_line(const ReState *s, const CtInt32 *a, const CtInt32 *b, CtNat32 entry) {
  walk_line(s, a[0], a[1], b[0], b[1], [&](int64_t x, int64_t y, int64_t) {
    if (inside(s, x, y)) *at(s, x, y) = dithered(entry, x, y);
  });
}

/* A line whose intensity moves from ia to ib in whole dither-row entries. */
void shaded_line(const ReState *s, const CtNat32 *row, const CtInt32 *a, CtInt32 ia,
                 const CtInt32 *b, CtInt32 ib) {
  const int64_t steps = llabs(int64_t(b[0]) - a[0]) > llabs(int64_t(b[1]) - a[1])
                            ? llabs(int64_t(b[0]) - a[0])
                            : llabs(int64_t(b[1]) - a[1]);
  Dda shade(int64_t(ib) - ia, steps);
  int64_t done = -1, position = ia;
  walk_line(s, a[0], a[1], b[0], b[1], [&](int64_t x, int64_t y, int64_t k) {
    if (done < 0) {
      position = ia + shade.skip(k);
    } else {
      position += shade.step();
    }
    done = k;
    const int64_t p = position < 0 ? 0 : position > 255 ? 255 : position;
    if (inside(s, x, y)) *at(s, x, y) = dithered(row[p], x, y);
  });
}

constexpr CtInt32 kUnset = INT_MIN;

/* An x as the span table keeps it: INT_MIN marks an unset side, so an edge
 * at x = INT_MIN is kept one to the right (far outside the buffer, where
 * the pixel does not show). */
inline CtInt32 span_x(int64_t x) { return CtInt32(x > kUnset ? x : kUnset + 1); }

/* Steps one edge into the span table: its x on each row (and the
 * intensity, for the left side of shaded fills). Edges going down the
 * screen write the left side, edges going up the right side, horizontal
 * edges both. Rows outside the frame buffer are skipped. */
void outline_edge(ReState *s, const CtInt32 *a, CtInt32 ia, const CtInt32 *b, CtInt32 ib,
                  bool shaded) {
  ReSpan *spans = s->spans;
  if (a[1] == b[1]) {
    const CtInt32 y = a[1];
    if (y < 0 || y > s->last_row) return;
    const bool a_left = a[0] <= b[0];
    spans[y].left = span_x(a_left ? a[0] : b[0]);
    spans[y].right = span_x(a_left ? b[0] : a[0]);
    if (shaded) spans[y].left_intensity = a_left ? ia : ib;
    return;
  }
  const bool down = b[1] > a[1];
  const CtInt32 *top = down ? a : b, *bottom = down ? b : a;
  const CtInt32 itop = down ? ia : ib, ibottom = down ? ib : ia;
  const int64_t dy = int64_t(bottom[1]) - top[1];
  Dda xs(int64_t(bottom[0]) - top[0], dy), is(int64_t(ibottom) - itop, dy);
  int64_t y = top[1], x = top[0], i = itop;
  if (bottom[1] < 0 || y > s->last_row) return; /* no row in the buffer */
  if (y < 0) {
    x += xs.skip(-y);
    if (shaded) i += is.skip(-y);
    y = 0;
  }
  const int64_t last = bottom[1] < s->last_row ? bottom[1] : s->last_row;
  for (; y <= last; y++) {
    if (down) {
      spans[y].left = span_x(x);
      if (shaded) spans[y].left_intensity = CtInt32(i);
    } else {
      spans[y].right = span_x(x);
    }
    if (y < bottom[1]) {
      x += xs.step();
      if (shaded) i += is.step();
    }
  }
}

/* The span of one row as the edges of a triangle set it, by the same rules
 * as outline_edge but for a row that may lie outside the buffer. */
struct RowSpan {
  int64_t left = kUnset, right = kUnset, left_intensity = 0;
};

void edge_at_row(const CtInt32 *a, CtInt32 ia, const CtInt32 *b, CtInt32 ib, int64_t y,
                 RowSpan *span) {
  if (a[1] == b[1]) {
    if (y != a[1]) return;
    const bool a_left = a[0] <= b[0];
    span->left = span_x(a_left ? a[0] : b[0]);
    span->right = span_x(a_left ? b[0] : a[0]);
    span->left_intensity = a_left ? ia : ib;
    return;
  }
  const bool down = b[1] > a[1];
  const CtInt32 *top = down ? a : b, *bottom = down ? b : a;
  const CtInt32 itop = down ? ia : ib, ibottom = down ? ib : ia;
  if (y < top[1] || y > bottom[1]) return;
  const int64_t dy = int64_t(bottom[1]) - top[1];
  Dda xs(int64_t(bottom[0]) - top[0], dy), is(int64_t(ibottom) - itop, dy);
  const int64_t x = top[0] + xs.skip(y - top[1]);
  if (down) {
    span->left = span_x(x);
    span->left_intensity = itop + is.skip(y - top[1]);
  } else {
    span->right = span_x(x);
  }
}

/* Fills the rows of the span table between y0 and y1 (clipped); fill(y,
 * left, right) gets the clipped ends and the row's unclipped left. */
template <class Fill>
void fill_rows(ReState *s, int64_t y0, int64_t y1, Fill fill) {
  if (y0 < 0) y0 = 0;
  if (y1 > s->last_row) y1 = s->last_row;
  for (int64_t y = y0; y <= y1; y++) {
    ReSpan &span = s->spans[y];
    int64_t l = span.left, r = span.right;
    if (l == kUnset) l = r;
    if (r == kUnset) r = l;
    if (l == kUnset) continue;
    if (r < l) {
      const int64_t t = l;
      l = r;
      r = t;
    }
    const int64_t from = l < 0 ? 0 : l, to = r > s->last_column ? s->last_column : r;
    if (from <= to) fill(y, from, to, l);
  }
}

void clear_rows(ReState *s, int64_t y0, int64_t y1) {
  if (y0 < 0) y0 = 0;
  if (y1 > s->last_row) y1 = s->last_row;
  for (int64_t y = y0; y <= y1; y++) s->spans[y] = ReSpan{kUnset, kUnset, 0};
}

const CtInt32 *vertex(const CtInt32 *v, CtInt32 k) { return v + 2 * k; }

/* Outlines a polygon into the span table and answers its rows. */
void outline_polygon(ReState *s, const CtInt32 *v, CtInt32 n, int64_t *y0, int64_t *y1) {
  int64_t lo = v[1], hi = v[1];
  for (CtInt32 k = 1; k < n; k++) {
    if (v[2 * k + 1] < lo) lo = v[2 * k + 1];
    if (v[2 * k + 1] > hi) hi = v[2 * k + 1];
  }
  clear_rows(s, lo, hi);
  outline_edge(s, vertex(v, n - 1), 0, vertex(v, 0), 0, false);
  for (CtInt32 k = 0; k + 1 < n; k++) outline_edge(s, vertex(v, k), 0, vertex(v, k + 1), 0, false);
  *y0 = lo;
  *y1 = hi;
}

bool shallow(const CtInt32 *a, const CtInt32 *b) {
  return llabs(int64_t(b[0]) - a[0]) >= llabs(int64_t(b[1]) - a[1]);
}

bool valid(ReState *s, CtInt32 count, CtInt32 colour, const CtInt32 *vertices) {
  return re_frame_live(s) && s->pixels && vertices && count >= 2 && colour >= 0 &&
         colour < s->colour_count;
}

CtInt32 clamp_intensity(CtInt32 i) { return i < 0 ? 0 : i > 255 ? 255 : i; }

/* One triangle of a shaded fill, in the winding whose down-going edges are
 * the left side. */
void shaded_triangle(ReState *s, const CtNat32 *row, const CtInt32 *p[3], const CtInt32 in[3]) {
  if (p[0][1] == p[1][1] && p[1][1] == p[2][1]) {
    int lo = 0, hi = 0;
    for (int k = 1; k < 3; k++) {
      if (p[k][0] < p[lo][0]) lo = k;
      if (p[k][0] > p[hi][0]) hi = k;
    }
    shaded_line(s, row, p[lo], in[lo], p[hi], in[hi]);
    return;
  }
  int64_t y0 = p[0][1], y1 = p[0][1];
  for (int k = 1; k < 3; k++) {
    if (p[k][1] < y0) y0 = p[k][1];
    if (p[k][1] > y1) y1 = p[k][1];
  }
  clear_rows(s, y0, y1);
  const int order[3][2] = {{2, 0}, {0, 1}, {1, 2}}; /* last to first, then in order */
  for (const auto &e : order) outline_edge(s, p[e[0]], in[e[0]], p[e[1]], in[e[1]], true);

  /* The widest of the spans on the vertex rows sets the horizontal steps. */
  int64_t width = -1, left_i = 0, right_i = 0;
  for (int v = 0; v < 3; v++) {
    RowSpan span;
    for (const auto &e : order) edge_at_row(p[e[0]], in[e[0]], p[e[1]], in[e[1]], p[v][1], &span);
    if (span.left == kUnset) span.left = span.right;
    if (span.right == kUnset) span.right = span.left;
    int64_t l = span.left, r = span.right, li = span.left_intensity;
    if (r < l) {
      const int64_t t = l;
      l = r;
      r = t;
    }
    if (r - l <= width) continue;
    width = r - l;
    left_i = li;
    if (p[v][0] == r) {
      right_i = in[v];
    } else { /* along the opposite edge */
      const int a = (v + 1) % 3, b = (v + 2) % 3;
      const int64_t ya = p[a][1], yb = p[b][1];
      right_i = yb == ya ? in[a] : in[a] + (int64_t(in[b]) - in[a]) * (p[v][1] - ya) / (yb - ya);
    }
  }
  const int64_t n = width > 0 ? width : 1;
  const int64_t change = right_i - left_i;
  fill_rows(s, y0, y1, [&](int64_t y, int64_t from, int64_t to, int64_t left) {
    Dda steps(change, n);
    int64_t position = s->spans[y].left_intensity;
    /* The first pixel takes the row's own intensity; each further pixel a
     * step; a clamped position stays clamped, so a skip is one sum. */
    if (from > left) position += steps.skip(from - left);
    CtNat8 *out = at(s, from, y);
    for (int64_t x = from;; x++) {
      const int64_t p = position < 0 ? 0 : position > 255 ? 255 : position;
      position = p;
      *out++ = dithered(row[p], x, y);
      if (x == to) break;
      position += steps.step();
    }
  });
}

} // namespace

CtStatus re_index_fill(const CtRtFlatRequest *request) {
  ReState *s = re_state;
  if (!request || !valid(s, request->count, request->colour, request->vertices))
    return CV_STATUS_FAILED_ARGUMENT;
  const CtInt32 *v = request->vertices;
  const CtInt32 n = request->count;
  const CtNat8 index = CtNat8(s->rows[256 * request->colour + clamp_intensity(request->intensity)]);
  if (n == 2) {
    index_line(s, vertex(v, 0), vertex(v, 1), index);
    return 0;
  }
  int64_t y0, y1;
  outline_polygon(s, v, n, &y0, &y1);
  fill_rows(s, y0, y1, [&](int64_t y, int64_t from, int64_t to, int64_t) {
    memset(at(s, from, y), index, size_t(to - from + 1));
  });
  for (CtInt32 k = 0; k < n; k++) {
    const CtInt32 *a = vertex(v, k), *b = vertex(v, (k + 1) % n);
    if (shallow(a, b)) index_line(s, a, b, index);
  }
  return 0;
}

CtStatus re_dither_fill(const CtRtFlatRequest *request) {
  ReState *s = re_state;
  if (!request || !valid(s, request->count, request->colour, request->vertices))
    return CV_STATUS_FAILED_ARGUMENT;
  const CtInt32 *v = request->vertices;
  const CtInt32 n = request->count;
  const CtNat32 entry = s->rows[256 * request->colour + clamp_intensity(request->intensity)];
  if (n == 2) {
    dither_line(s, vertex(v, 0), vertex(v, 1), entry);
    return 0;
  }
  int64_t y0, y1;
  outline_polygon(s, v, n, &y0, &y1);
  fill_rows(s, y0, y1, [&](int64_t y, int64_t from, int64_t to, int64_t) {
    CtNat8 pattern[4];
    for (int k = 0; k < 4; k++) pattern[k] = dithered(entry, k, y);
    CtNat8 *out = at(s, from, y);
    for (int64_t x = from; x <= to; x++) *out++ = pattern[x & 3];
  });
  for (CtInt32 k = 0; k < n; k++) {
    const CtInt32 *a = vertex(v, k), *b = vertex(v, (k + 1) % n);
    if (shallow(a, b)) dither_line(s, a, b, entry);
  }
  return 0;
}

CtStatus re_shaded_fill(const CtRtShadedRequest *request) {
  ReState *s = re_state;
  if (!request || !valid(s, request->count, request->colour, request->vertices) ||
      !request->intensities)
    return CV_STATUS_FAILED_ARGUMENT;
  const CtInt32 *v = request->vertices, *in = request->intensities;
  const CtInt32 n = request->count;
  const CtNat32 *row = s->rows + 256 * request->colour;
  if (n == 2) {
    shaded_line(s, row, vertex(v, 0), clamp_intensity(in[0]), vertex(v, 1), clamp_intensity(in[1]));
    return 0;
  }
  for (CtInt32 k = 1; k + 1 < n; k++) {
    const CtInt32 *p[3] = {vertex(v, 0), vertex(v, k), vertex(v, k + 1)};
    CtInt32 i[3] = {clamp_intensity(in[0]), clamp_intensity(in[k]), clamp_intensity(in[k + 1])};
    /* Differences reach 2^32, their products 2^64: taken in 128 bits. */
    const Wide cross = Wide(int64_t(p[1][0]) - p[0][0]) * (int64_t(p[2][1]) - p[1][1]) -
                       Wide(int64_t(p[1][1]) - p[0][1]) * (int64_t(p[2][0]) - p[1][0]);
    if (cross >= 0) {
      const CtInt32 *t = p[1];
      p[1] = p[2];
      p[2] = t;
      const CtInt32 ti = i[1];
      i[1] = i[2];
      i[2] = ti;
    }
    shaded_triangle(s, row, p, i);
  }
  for (CtInt32 k = 0; k < n; k++) {
    const CtInt32 k1 = (k + 1) % n;
    if (shallow(vertex(v, k), vertex(v, k1)))
      shaded_line(s, row, vertex(v, k), clamp_intensity(in[k]), vertex(v, k1),
                  clamp_intensity(in[k1]));
  }
  return 0;
}

CtStatus re_flat_as_shaded(const CtRtFlatRequest *request) {
  ReState *s = re_state;
  if (!s || !request || request->count < 2) return CV_STATUS_FAILED_ARGUMENT;
  const CtInt32 n = request->count;
  CtInt32 *in = n <= RE_INTENSITY_BUFFER
                    ? s->flat_intensities
                    : static_cast<CtInt32 *>(mm_alloc(sizeof(CtInt32) * size_t(n)));
  if (!in) return CV_STATUS_FAILED_MEMORY;
  for (CtInt32 k = 0; k < n; k++) in[k] = request->intensity;
  const CtRtShadedRequest shaded = {n, request->colour, in, request->word, request->vertices};
  const CtStatus status = re_shaded_fill(&shaded);
  if (in != s->flat_intensities) mm_free(in);
  return status;
}

CtStatus re_shaded_as_flat(const CtRtShadedRequest *request) {
  if (!request || request->count < 1 || !request->intensities) return CV_STATUS_FAILED_ARGUMENT;
  int64_t sum = 0;
  for (CtInt32 k = 0; k < request->count; k++) sum += request->intensities[k];
  const CtRtFlatRequest flat = {request->count, request->colour, CtInt32(sum / request->count),
                                request->word, request->vertices};
  const ReState *s = re_state;
  return s && s->mode != 0 && s->mode != 2 ? re_dither_fill(&flat) : re_index_fill(&flat);
}
