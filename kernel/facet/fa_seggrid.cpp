/* fa_seggrid.cpp - the uniform grid of segment buckets (see fa_seggrid.h). */
#include "fa_seggrid.h"

#include <algorithm>
#include <cmath>

// Sorts segments and boxes into the buckets of a uniform grid, so that a search near a place can
// read a few buckets instead of all items. The side is the square root of the item count, rounded
// up and held between 1 and 1024: 10 items give 4 by 4 cells. reset fixes the bounds, pad and
// buckets, so it must run before anything is added. Positions outside the bounds fall into the
// border cells.
int fa_seggrid_side(size_t count) {
  const double side = std::ceil(std::sqrt(static_cast<double>(count)));
  return static_cast<int>(std::clamp(side, 1.0, 1024.0));
}

void FaSegGrid::reset(CtDouble x0, CtDouble x1, CtDouble y0, CtDouble y1, size_t count,
                      CtDouble reach) {
  const int side = fa_seggrid_side(count);
  pad = reach;
  lo[0] = x0;
  lo[1] = y0;
  const CtDouble extent[2] = {x1 - x0, y1 - y0};
  for (int a = 0; a < 2; a++) {
    // An axis without positive extent gets one cell of size 1, so cell never divides by zero.
    n[a] = extent[a] > 0 ? side : 1;
    size[a] = extent[a] > 0 ? extent[a] / n[a] : 1;
  }
  cells.assign(static_cast<size_t>(n[0]) * static_cast<size_t>(n[1]), {});
}

int FaSegGrid::cell(int a, CtDouble x) const {
  const CtDouble c = std::floor((x - lo[a]) / size[a]);
  if (!(c > 0)) return 0; /* and NaN */
  // The comparison comes before the cast, since a value too large for int must not be converted.
  // With lo 0, size 2 and 4 cells, 5 gives 2 and 9 gives 3.
  return c >= n[a] - 1 ? n[a] - 1 : static_cast<int>(c);
}

template <typename Fn>
void FaSegGrid::each_cell(CtDouble x0, CtDouble y0, CtDouble x1, CtDouble y1, Fn fn) const {
  const int r0 = cell(1, std::fmin(y0, y1) - pad), r1 = cell(1, std::fmax(y0, y1) + pad);
  for (int r = r0; r <= r1; r++) {
    /* The part of the segment whose y lies in the row (widened by pad). */
    CtDouble a = std::fmin(x0, x1), b = std::fmax(x0, x1);
    if (y1 != y0 && r0 != r1) {
      // Clipping to the row keeps a slanted segment out of most of its bounding box. From (0, 0)
      // to (8, 8) with size 2 and pad 0, row 1 gets t 0.25 to 0.5, x 2 to 4, and so columns 1 and
      // 2.
      const CtDouble ylo = lo[1] + r * size[1] - pad, yhi = lo[1] + (r + 1) * size[1] + pad;
      CtDouble t0 = (ylo - y0) / (y1 - y0), t1 = (yhi - y0) / (y1 - y0);
      if (t0 > t1) std::swap(t0, t1);
      t0 = std::clamp(t0, 0.0, 1.0);
      t1 = std::clamp(t1, 0.0, 1.0);
      const CtDouble xa = x0 + t0 * (x1 - x0), xb = x0 + t1 * (x1 - x0);
      a = std::fmin(xa, xb);
      b = std::fmax(xa, xb);
    }
    const int c0 = cell(0, a - pad), c1 = cell(0, b + pad);
    for (int c = c0; c <= c1; c++) fn(static_cast<size_t>(r) * static_cast<size_t>(n[0]) + c);
  }
}

void FaSegGrid::add_segment(int id, CtDouble x0, CtDouble y0, CtDouble x1, CtDouble y1) {
  each_cell(x0, y0, x1, y1, [&](size_t c) { cells[c].push_back(id); });
}

// Uses the same walk as add_segment, so each bucket gets room for the ids that will follow. Call
// it after reset, which replaces the buckets.
void FaSegGrid::reserve_for(const std::vector<CtDouble> &segments) {
  std::vector<unsigned> count(cells.size(), 0);
  for (size_t i = 0; i + 3 < segments.size(); i += 4)
    each_cell(segments[i], segments[i + 1], segments[i + 2], segments[i + 3],
              [&](size_t c) { count[c]++; });
  for (size_t c = 0; c < cells.size(); c++) cells[c].reserve(count[c]);
}

// The bounds are not sorted here, so each minimum must come before its maximum.
void FaSegGrid::add_box(int id, CtDouble x0, CtDouble x1, CtDouble y0, CtDouble y1) {
  const int c0 = cell(0, x0 - pad), c1 = cell(0, x1 + pad);
  const int r0 = cell(1, y0 - pad), r1 = cell(1, y1 + pad);
  for (int r = r0; r <= r1; r++)
    for (int c = c0; c <= c1; c++)
      cells[static_cast<size_t>(r) * static_cast<size_t>(n[0]) + c].push_back(id);
}

void FaBoxIndex::build(const std::vector<CtDouble> &b, CtDouble pad) {
  boxes = b;
  const size_t n = boxes.size() / 4;
  CtDouble lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
  for (size_t i = 0; i < n; i++)
    for (int a = 0; a < 2; a++) {
      lo[a] = std::fmin(lo[a], boxes[4 * i + 2 * a]);
      hi[a] = std::fmax(hi[a], boxes[4 * i + 2 * a + 1]);
    }
  // Without finite bounds no cell size can be worked out, so a single bucket takes every id.
  if (!n || !std::isfinite(hi[0] - lo[0]) || !std::isfinite(hi[1] - lo[1])) {
    grid.reset(0, 0, 0, 0, 1, pad);
    for (size_t i = 0; i < n; i++) grid.cells[0].push_back(static_cast<int>(i));
    return;
  }
  grid.reset(lo[0], hi[0], lo[1], hi[1], n, pad);
  for (size_t i = 0; i < n; i++)
    grid.add_box(static_cast<int>(i), boxes[4 * i], boxes[4 * i + 1], boxes[4 * i + 2],
                 boxes[4 * i + 3]);
}
