// The letters of a text read back from a picture the emberline command
// wrote over a photograph: the pixels the text changed, split into letters by
// the empty columns between them and into lines by the empty rows between
// them.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/png_io.h"

namespace picture_letters {

// Where the rendered text changed the photograph.
struct Mask {
  int width = 0, height = 0;
  std::vector<bool> on;
  bool At(int x, int y) const { return on[size_t(y) * width + x]; }
};

// A box of the mask, ends included.
struct Box {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  int Width() const { return x1 - x0 + 1; }
  int Height() const { return y1 - y0 + 1; }
  bool operator==(const Box&) const = default;
};

// The pixels of `after` that differ from `before` in some channel by more
// than 24.
inline Mask Changed(const host::Image& before, const host::Image& after) {
  Mask m;
  m.width = after.width;
  m.height = after.height;
  m.on.assign(size_t(m.width) * m.height, false);
  if (before.width != after.width || before.height != after.height) return m;
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x)
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(after.Pixel(x, y)[c]) - int(before.Pixel(x, y)[c])) > 24)
          m.on[size_t(y) * m.width + x] = true;
  return m;
}

// The box of the mask's pixels within a box.
inline Box Bounds(const Mask& m, Box within) {
  Box b{within.x1 + 1, within.y1 + 1, within.x0 - 1, within.y0 - 1};
  for (int y = within.y0; y <= within.y1; ++y)
    for (int x = within.x0; x <= within.x1; ++x)
      if (m.At(x, y)) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
      }
  return b;
}

inline Box Whole(const Mask& m) { return Bounds(m, {0, 0, m.width - 1, m.height - 1}); }

// The runs of columns (letters) or rows (lines) with changed pixels.
inline std::vector<Box> Runs(const Mask& m, bool columns) {
  std::vector<Box> runs;
  const Box all = Whole(m);
  const int from = columns ? all.x0 : all.y0, to = columns ? all.x1 : all.y1;
  int start = -1;
  for (int i = from; i <= to + 1; ++i) {
    bool any = false;
    for (int j = columns ? all.y0 : all.x0; i <= to && j <= (columns ? all.y1 : all.x1) && !any;
         ++j)
      any = columns ? m.At(i, j) : m.At(j, i);
    if (any && start < 0) start = i;
    if (!any && start >= 0) {
      runs.push_back(Bounds(
          m, columns ? Box{start, all.y0, i - 1, all.y1} : Box{all.x0, start, all.x1, i - 1}));
      start = -1;
    }
  }
  return runs;
}

inline int Count(const Mask& m, Box b) {
  int n = 0;
  for (int y = b.y0; y <= b.y1; ++y)
    for (int x = b.x0; x <= b.x1; ++x) n += m.At(x, y);
  return n;
}

} // namespace picture_letters
