// Trim covers over the unit rectangle, whose parameter plane is its own
// world: the emitted polygons cover exactly the trimmed area, none lies
// outside the material, and running dry at any allocation fails cleanly.
#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

#include "core/mm_alloc.h"
#include "facet_fixture.h"
#include "fa_tcove.h"
#include "seg2d_support.h"

namespace {

using cvtest::Pt;

// Builds covers from trim loops on the unit square, subdivides them to a fixed depth and checks
// the polygons that come out. TrimCover::run drives one pass: it turns lists of points into
// segment loops, creates the cover, splits its cells, emits and destroys the cover. The library
// calls back into plain functions, which reach the running fixture's containers through two global
// pointers that SetUp fills. make_point adds points while cells are cut, and collect copies each
// emitted polygon for the tests to measure. The trim loops outlive run, so a test can inspect them
// and must destroy them before the next pass.
std::deque<Pt> *g_points;
std::vector<std::vector<Pt>> *g_polygons;

// Interpolates linearly between the two segments, t = 0 giving from and t = 1 giving to. The
// address handed back must stay good while more points arrive, which holds because push_back on a
// deque does not move its elements; a vector would.
CtPointer make_point(CtSegment from, CtSegment to, CtDouble t, CtInt32) {
  g_points->push_back({from->u + t * (to->u - from->u), from->v + t * (to->v - from->v)});
  return &g_points->back();
}

// The data pointers are the ones given with segments and corners or returned by make_point, all of
// them Pt, so the cast holds. Points are copied by value, and the polygon outlives the cover.
void collect(CtInt32 n, CtPointer *data, CtInt32) {
  std::vector<Pt> p;
  for (CtInt32 i = 0; i < n; i++) p.push_back(*static_cast<Pt *>(data[i]));
  g_polygons->push_back(p);
}

// Depends on the level alone, so the grid is uniform: three halvings of the unit square give cells
// 1/8 wide, with grid lines at 0.125, 0.25, 0.375 and so on.
CtNat8 to_level_3(FaQuadCell *cell, FaQuadCell *) {
  return fa_cell_level(cell) < 3 ? FA_SPLIT_BOTH : FA_SPLIT_LEAF;
}

// Shoelace sum, positive for counter-clockwise polygons. A polygon emitted clockwise would lower
// the totals in the tests instead of passing unnoticed.
double area(const std::vector<Pt> &p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); i++) {
    const Pt &q = p[i], &r = p[(i + 1) % p.size()];
    a += q.u * r.v - r.u * q.v;
  }
  return a / 2;
}

// Here a is twice the signed area, so dividing by 3a is the usual 1/(6A) factor. The sign cancels,
// so either orientation works, but a polygon of zero area would divide by zero.
Pt centroid(const std::vector<Pt> &p) {
  double a = 0, u = 0, v = 0;
  for (size_t i = 0; i < p.size(); i++) {
    const Pt &q = p[i], &r = p[(i + 1) % p.size()];
    double c = q.u * r.v - r.u * q.v;
    a += c;
    u += (q.u + r.u) * c;
    v += (q.v + r.v) * c;
  }
  return {u / (3 * a), v / (3 * a)};
}

struct TrimCase {
  const char *name;
  std::vector<std::vector<Pt>> loops; // closed loops (orientation from the points)
  double area;
  bool open = false; // one chain from boundary to boundary
};

class TrimCover : public cvtest::SurfaceFacetTest {
 protected:
  void SetUp() override {
    SurfaceFacetTest::SetUp();
    g_points = &points;
    g_polygons = &polygons;
  }
  void TearDown() override {
    fa_loops_destroy(&trims, CV_TRUE, nullptr);
    SurfaceFacetTest::TearDown();
  }
  // Covers, subdivides and emits; false when no cover was made.
  bool run(const std::vector<std::vector<Pt>> &loops, CtNat32 mode = 3, bool open = false) {
    for (const auto &l : loops) {
      fa_seglist_begin();
      for (Pt p : l) {
        points.push_back(p);
        CtDouble uv[2] = {p.u, p.v};
        // The segment carries the address of its own Pt, which is what collect later reads back.
        CnNewSegment(uv, &points.back(), nullptr);
      }
      trims = fa_seglist_end(open ? FA_LOOP_OPEN : FA_LOOP_CHAIN_CLOSED, trims);
    }
    const CtDouble box[4] = {0, 1, 0, 1};
    CtPointer corners[4];
    int k = 0;
    // Counter-clockwise from (u min, v min), in step with box, which lists u min, u max, v min, v
    // max.
    for (Pt c : {Pt{0, 0}, Pt{1, 0}, Pt{1, 1}, Pt{0, 1}}) {
      points.push_back(c);
      corners[k++] = &points.back();
    }
    // trims goes in by address and its loops are changed by the call: they start as plain closed
    // chains and the tests later find outer or hole flags on them.
    FaQuadCell *root = fa_cover_create(box, corners, &trims, CV_TRUE, make_point);
    if (!root) return false;
    fa_cover_subdivide(root, to_level_3, make_point, nullptr);
    fa_cover_emit(root, mode, make_point, collect);
    fa_cover_destroy(root, nullptr);
    return true;
  }
  std::deque<Pt> points;
  std::vector<std::vector<Pt>> polygons;
  CtSegmentLoop trims = nullptr;
};

TEST_F(TrimCover, PolygonsCoverTheTrimmedAreaExactly) {
  const std::vector<Pt> hole = {{0.3, 0.3}, {0.3, 0.7}, {0.7, 0.7}, {0.7, 0.3}};
  std::vector<Pt> circle;
  for (int k = 0; k < 64; k++) {
    double a = -2 * std::numbers::pi * k / 64; // clockwise: a hole
    circle.push_back({0.5 + 0.3 * std::cos(a), 0.5 + 0.3 * std::sin(a)});
  }
  // The circle is really a 64-gon, so its area is 64 triangles of 0.5 * r * r * sin(2 pi / 64)
  // with r = 0.3, not pi * r * r.
  const double circle_area = 64 * 0.5 * 0.09 * std::sin(2 * std::numbers::pi / 64);
  // Expected areas are worked out by hand. The L is a 0.8 by 0.3 foot plus a 0.3 by 0.5 upright,
  // 0.39; below the open chain lie two trapezoids of width 0.5, 0.2125 + 0.25 = 0.4625.
  const TrimCase cases[] = {
      {"square hole", {hole}, 1 - 0.16},
      {"L-shaped outer loop",
       {{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.4}, {0.4, 0.4}, {0.4, 0.9}, {0.1, 0.9}}},
       0.8 * 0.3 + 0.3 * 0.5},
      {"two holes",
       {{{0.1, 0.1}, {0.1, 0.3}, {0.3, 0.3}, {0.3, 0.1}},
        {{0.6, 0.6}, {0.6, 0.85}, {0.85, 0.85}, {0.85, 0.6}}},
       1 - 0.04 - 0.0625},
      {"a hole touching the boundary", {{{0, 0.2}, {0, 0.6}, {0.4, 0.6}, {0.4, 0.2}}}, 1 - 0.16},
      {"64-segment circle hole", {circle}, 1 - circle_area},
      {"a chain from the right side to the left",
       {{{1, 0.3}, {0.5, 0.55}, {0, 0.45}}},
       0.5 * (0.3 + 0.55) / 2 + 0.5 * (0.55 + 0.45) / 2,
       true},
  };
  // Each case runs in mode 1 and again in mode 3, with the loops rebuilt in between because the
  // first pass has altered them.
  for (const TrimCase &c : cases) {
    polygons.clear();
    ASSERT_TRUE(run(c.loops, 1, c.open)) << c.name;
    double polygon_area = 0;
    for (const auto &p : polygons) polygon_area += area(p);
    EXPECT_NEAR(polygon_area, c.area, 1e-9 * c.area) << c.name << ", polygons";
    fa_loops_destroy(&trims, CV_TRUE, nullptr);
    polygons.clear();
    ASSERT_TRUE(run(c.loops, 3, c.open)) << c.name;
    EXPECT_FALSE(fa_2d_take_failure()) << c.name;
    double total = 0;
    // The total alone could hide a gap offset by an overlap or a stray piece, so each polygon's
    // centroid is tested as well.
    for (const auto &p : polygons) {
      total += area(p);
      Pt m = centroid(p);
      if (c.open) {
        // The chain's height at m.u: 0.45 at u = 0, 0.55 at u = 0.5 and 0.3 at u = 1. Material
        // lies below it.
        EXPECT_LT(m.v, m.u < 0.5 ? 0.45 + 0.2 * m.u : 0.55 - 0.5 * (m.u - 0.5)) << c.name;
        continue;
      }
      int inside = 0; // the centroid lies in the material
      for (CtSegmentLoop l = trims; l; l = l->next) inside += fa_point_inside_loop(m.u, m.v, l);
      bool hole_case = trims->flags & FA_LOOP_HOLE;
      // Counts the loops around the centroid by parity. With holes only, material is inside none
      // of them, so the count is even; with an outer loop it is odd.
      EXPECT_EQ(inside & 1, hole_case ? 0 : 1) << c.name << " centroid " << m;
      for (CtSegmentLoop l = trims; l; l = l->next)
        EXPECT_TRUE(l->flags == FA_LOOP_OUTER_CLOSED || l->flags == FA_LOOP_HOLE_CLOSED) << c.name;
    }
    EXPECT_NEAR(total, c.area, 1e-9 * c.area) << c.name;
    fa_loops_destroy(&trims, CV_TRUE, nullptr);
  }
}

TEST_F(TrimCover, RunningDryAtAnyStepFailsCleanly) {
  const std::vector<Pt> hole = {{0.3, 0.3}, {0.3, 0.7}, {0.7, 0.7}, {0.7, 0.3}};
  bool done = false;
  // Each round lets the allocation failure strike later, until one run completes without any. A
  // cover may be made and a later step still fail, so done needs both conditions. The bound of
  // 4000 keeps the loop finite, and the last check fails if it is reached.
  for (long n = 0; n < 4000 && !done; n++) {
    polygons.clear();
    mm_fail_after(n);
    bool made = run({hole});
    // Switched off before the cleanup, so that the injected failure is confined to run.
    mm_fail_after(-1);
    CtBoolean failed = fa_2d_take_failure();
    done = made && !failed;
    if (!made) {
      EXPECT_TRUE(failed) << n;
    }
    fa_loops_destroy(&trims, CV_TRUE, nullptr);
  }
  EXPECT_TRUE(done);
}

TEST_F(TrimCover, SimplifiedTrimLoopsGetBackThePointsCuttingAdded) {
  // A square hole with a spike into the hole: the prepared copy loses the
  // spike, so it has segments of its own, and cutting adds its points to
  // the copy only.
  const std::vector<Pt> spiked = {{0.3, 0.3}, {0.3, 0.7}, {0.5, 0.7}, {0.5, 0.5},
                                  {0.5, 0.7}, {0.7, 0.7}, {0.7, 0.3}};
  ASSERT_TRUE(run({spiked}, 1));
  ASSERT_EQ(fa_loops_count(trims), 1);
  EXPECT_EQ(trims->last->next, trims->first);
  std::vector<Pt> got = cvtest::chain_points(trims);
  const auto start = std::find(got.begin(), got.end(), Pt{0.3, 0.3});
  ASSERT_NE(start, got.end());
  // The ring may begin at any segment, so it is turned to start at (0.3, 0.3) before comparing.
  std::rotate(got.begin(), start, got.end());
  // Seven original points plus eleven where the sides cross grid lines. The spike crosses v =
  // 0.625 yet gains no point there.
  const std::vector<Pt> expected = {
      {0.3, 0.3}, {0.3, 0.375}, {0.3, 0.5}, {0.3, 0.625}, {0.3, 0.7}, {0.375, 0.7},
      {0.5, 0.7}, {0.5, 0.5},   {0.5, 0.7}, {0.625, 0.7}, {0.7, 0.7}, {0.7, 0.625},
      {0.7, 0.5}, {0.7, 0.375}, {0.7, 0.3}, {0.625, 0.3}, {0.5, 0.3}, {0.375, 0.3}};
  EXPECT_EQ(got, expected);
  // Points on the segment from a up to (not at) b.
  auto seg = [](Pt p) {
    CtDouble uv[2] = {p.u, p.v};
    return CvSegmentCreate(uv, nullptr, nullptr);
  };
  CtSegment a = seg({0, 0}), b = seg({1, 0.5}), at_a = seg({0, 0}), mid = seg({0.5, 0.25}),
            off = seg({0.5, 0.3}), beyond = seg({2, 1});
  EXPECT_TRUE(fa_point_between(at_a, a, b));
  EXPECT_TRUE(fa_point_between(mid, a, b));
  EXPECT_FALSE(fa_point_between(b, a, b));
  EXPECT_FALSE(fa_point_between(off, a, b));
  EXPECT_FALSE(fa_point_between(beyond, a, b));
  // These segments belong to no loop, so they are freed one by one.
  for (CtSegment s : {a, b, at_a, mid, off, beyond}) CvSegmentDestroy(s, nullptr);
}

} // namespace
