/* rp_samples.cpp - the barycentric sample patterns of the sampled form
 * factors: sixteen rows of triangular and grid patterns, and the choice
 * of a row for a wanted sample count. */
#include "core/mm_alloc.h"
#include "rp_internal.h"

namespace {

constexpr CtNat32 kRows = 16;

// The count follows from n: n(n+1)/2 for a triangular row and n*n for a grid, so n = 4 gives 10 or
// 16. rp_patterns_build sizes its block by count while the generators loop by n, so the two must
// agree.
struct Row {
  bool grid;
  CtNat32 n, count;
};
// The rows stand in rising order of count, which the search through kBound depends on.
constexpr Row kPattern[kRows] = {{false, 1, 1},  {false, 2, 3},  {true, 2, 4},    {false, 3, 6},
                                 {true, 3, 9},   {false, 4, 10}, {false, 5, 15},  {true, 4, 16},
                                 {false, 6, 21}, {true, 5, 25},  {false, 7, 28},  {false, 8, 36},
                                 {false, 9, 45}, {true, 7, 49},  {false, 10, 55}, {true, 8, 64}};
/* A wanted count below bound[r] picks row r; at or above the last, row 15. */
constexpr CtFloat kBound[kRows - 1] = {2.5f,  4.0f,  5.5f,  8.0f,  10.0f, 13.0f, 16.0f, 19.0f,
                                       23.5f, 27.0f, 32.5f, 41.0f, 47.5f, 52.5f, 60.0f};

// Filled by rp_patterns_build and shared by all callers of rp_pattern.
CtFloat (*g_points[kRows])[3];

// Each point's coordinates add up to 1, since 3c + (n-1)b = 1. With n = 2, c is about 0.211 and b
// about 0.366, and the first point is (0.211, 0.577, 0.211). With n = 1 it is the centroid.
void triangular(CtFloat (*out)[3], CtNat32 n) {
  const CtFloat c = 1.0f / ((CtFloat)(n - 1) * 1.7320508f + 3.0f);
  const CtFloat b = 1.7320508f * c;
  CtNat32 i = 0;
  for (CtNat32 j = 0; j < n; j++)
    for (CtNat32 g = 0; g <= j; g++, i++) {
      out[i][0] = c + b * (CtFloat)g;
      out[i][1] = c + b * (CtFloat)(n - 1 - j);
      out[i][2] = c + b * (CtFloat)(j - g);
    }
}

// Cuts the triangle into n*n equal ones and takes their centroids; row j holds 2j+1 of them.
void grid(CtFloat (*out)[3], CtNat32 n) {
  const CtFloat fn = (CtFloat)n, third = 1.0f / (3.0f * fn);
  CtNat32 i = 0;
  for (CtNat32 j = 0; j < n; j++)
    for (CtNat32 k = 0; k <= 2 * j; k++, i++) {
      const CtFloat fk = (CtFloat)k, fj = (CtFloat)j;
      // Even k are the upright triangles, odd k the inverted ones between them. With n = 2, j = 1
      // and k = 1 the point is (1/3, 1/3, 1/3), the middle triangle.
      if (k % 2 == 0) {
        out[i][0] = third + fk / (2 * fn);
        out[i][1] = third + (fn - fj - 1) / fn;
        out[i][2] = third + (2 * fj - fk) / (2 * fn);
      } else {
        out[i][0] = (fk + 1) / (2 * fn) - third;
        out[i][1] = (fn - fj) / fn - third;
        out[i][2] = (2 * fj - fk + 1) / (2 * fn) - third;
      }
    }
}

} // namespace

CtStatus rp_patterns_build(void) {
  for (CtNat32 r = 0; r < kRows; r++) {
    g_points[r] = static_cast<CtFloat(*)[3]>(mm_alloc(kPattern[r].count * sizeof(CtFloat[3])));
    // Rows built before a failure stay in g_points, where rp_patterns_free finds them.
    if (!g_points[r]) return CV_STATUS_ERROR_MEMORY;
    if (kPattern[r].grid)
      grid(g_points[r], kPattern[r].n);
    else
      triangular(g_points[r], kPattern[r].n);
  }
  return 0;
}

void rp_patterns_free(void) {
  for (auto &p : g_points) {
    mm_free(p);
    p = nullptr;
  }
}

// A wanted count of 12 is first below 13.0, the bound of row 5, and so gets 10 points. The count
// pointer may be null here, but not in rp_pattern.
CtNat32 rp_pattern_choose(CtFloat wanted, CtNat32 *count) {
  CtNat32 row = kRows - 1;
  for (CtNat32 r = 0; r < kRows - 1; r++)
    if (wanted < kBound[r]) {
      row = r;
      break;
    }
  if (count) *count = kPattern[row].count;
  return row;
}

const CtFloat (*rp_pattern(CtNat32 row, CtNat32 *count))[3] {
  if (row >= kRows) row = kRows - 1;
  *count = kPattern[row].count;
  // The points still belong to g_points and are valid until rp_patterns_free.
  return g_points[row];
}
