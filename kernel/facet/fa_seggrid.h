/* fa_seggrid.h - a uniform grid of buckets over a box of the parameter
 * plane, each holding the ids of the segments (or boxes) that pass
 * through it, so that what lies near a point, a ray or another segment is
 * found among a few instead of all: built once for a set of trim loops,
 * it keeps their tests n log n or better in the loops' vertices. An id
 * may stand in a bucket more than once or after its segment has moved;
 * whoever asks tests what the id stands for now. */
#ifndef FA_SEGGRID_H
#define FA_SEGGRID_H

#include <vector>

#include "cv_geops.h"

struct FaSegGrid {
  CtDouble lo[2] = {0, 0}, size[2] = {1, 1}; /* the box's corner and a cell's sides */
  int n[2] = {1, 1};                         /* cells along x and y */
  CtDouble pad = 0;                          /* how far past its extent a segment reaches */
  std::vector<std::vector<int>> cells;       /* row y, column x: cells[y * n[0] + x] */

  /* A grid over [x0, x1] x [y0, y1] for about `count` segments, each
   * reaching pad past its ends. */
  void reset(CtDouble x0, CtDouble x1, CtDouble y0, CtDouble y1, size_t count, CtDouble pad);
  /* The cell along axis a holding coordinate x, clamped into the grid. */
  int cell(int a, CtDouble x) const;
  /* Puts id in every cell the segment (x0, y0) - (x1, y1), widened by pad,
   * passes through. */
  void add_segment(int id, CtDouble x0, CtDouble y0, CtDouble x1, CtDouble y1);
  /* Puts id in every cell the box meets. */
  void add_box(int id, CtDouble x0, CtDouble x1, CtDouble y0, CtDouble y1);
  const std::vector<int> &at(int cx, int cy) const {
    return cells[static_cast<size_t>(cy) * static_cast<size_t>(n[0]) + static_cast<size_t>(cx)];
  }
  /* Calls fn(id) for each id in the cell. */
  template <typename Fn>
  void each_in(int cx, int cy, Fn fn) const {
    for (int id : at(cx, cy)) fn(id);
  }
  /* Calls fn(cell) for each cell (an index into cells) the segment passes
   * through. */
  template <typename Fn>
  void each_cell(CtDouble x0, CtDouble y0, CtDouble x1, CtDouble y1, Fn fn) const;
  /* Makes room in each cell for the segments given (four coordinates
   * each) before they are added, so that a cell grows once. */
  void reserve_for(const std::vector<CtDouble> &segments);
};

/* Boxes (x0, x1, y0, y1 each) by the cells they meet: the boxes that
 * may hold a point are those of its cell, each once. */
struct FaBoxIndex {
  FaSegGrid grid;
  std::vector<CtDouble> boxes;
  /* Indexes boxes, each widened by pad. */
  void build(const std::vector<CtDouble> &boxes, CtDouble pad);
  /* Calls fn(i) for each box i that holds (x, y) within the pad. */
  template <typename Fn>
  void each_holding(CtDouble x, CtDouble y, Fn fn) const {
    if (boxes.empty()) return;
    const CtDouble p = grid.pad;
    grid.each_in(grid.cell(0, x), grid.cell(1, y), [&](int i) {
      const CtDouble *b = &boxes[4 * static_cast<size_t>(i)];
      if (x >= b[0] - p && x <= b[1] + p && y >= b[2] - p && y <= b[3] + p) fn(i);
    });
  }
};

/* The square of the cell count that suits count segments. */
int fa_seggrid_side(size_t count);

#endif
