// 2-D clipping: segments against a box, point-in-loop tests, orientation by
// angles and by nesting, spikes, cutting loops into pieces and seam images.
#include <algorithm>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/mm_alloc.h"
#include "facet_fixture.h"
#include "fa_s2dcl.h"
#include "seg2d_support.h"

namespace {

using cvtest::chain_points;
using cvtest::Pt;

// Bounds run u min, u max, v min, v max; the seam test's {0, 2, 0, 1} below has its images at u =
// 2.
constexpr CtDouble kUnit[4] = {0, 1, 0, 1};

class Clip : public cvtest::SurfaceFacetTest {
 protected:
  // Pieces share segments with the loops they were cut from, so they go first and without their
  // segments; destroying the list then frees each segment once. The failure flag must be clear by
  // now, so a test that provokes a failure has to take it itself.
  void TearDown() override {
    fa_loops_destroy(&pieces, CV_FALSE, nullptr);
    fa_loops_destroy(&list, CV_TRUE, nullptr);
    EXPECT_FALSE(fa_2d_take_failure());
    SurfaceFacetTest::TearDown();
  }
  // Puts the new square at the head of `list`, which TearDown frees, and returns it. Both
  // directions start at (0, 0), and earlier loops stay behind it in the list.
  CtSegmentLoop square(bool ccw, CtSegmentFlag flags = FA_LOOP_CLOSED) {
    std::vector<Pt> p = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (!ccw) p = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    return list = cvtest::loop(p, flags, list);
  }
  CtSegmentLoop list = nullptr, pieces = nullptr;
};

// t_in and t_out are fractions of the way from p0 to p1. They and touch_out are compared only when
// `kept` is true, so their zeros in rejected rows mean nothing.
struct SegCase {
  const char *name;
  Pt p0, p1;
  CtInt32 touch_in;
  bool kept;
  double t_in, t_out;
  CtInt32 touch_out;
};

TEST_F(Clip, SegmentsAgainstTheUnitBox) {
  // A segment along a side is kept only when the box lies to its left, as on a counter-clockwise
  // walk round it: down the left side or rightwards along the bottom. The diagonal meets the box
  // only at (0, 0), halfway, hence t 0.5 twice. The one across covers 4 units from u = -1,
  // entering at 1/4 and leaving at 2/4.
  const SegCase cases[] = {
      {"left side towards smaller v", {0, 1}, {0, 0}, 0, true, 0, 1, 0},
      {"left side towards larger v", {0, 0}, {0, 1}, 0, false, 0, 0, 0},
      {"bottom towards larger u", {0, 0}, {1, 0}, 0, true, 0, 1, 0},
      {"top towards larger u", {0, 1}, {1, 1}, 0, false, 0, 0, 0},
      {"corner from outside, no touch", {-1, 1}, {1, -1}, 0, false, 0, 0, 0},
      {"corner from outside, touch", {-1, 1}, {1, -1}, 1, true, 0.5, 0.5, 1},
      {"across", {-1, 0.5}, {3, 0.5}, 0, true, 0.25, 0.5, 0},
      {"across with touch asked", {-1, 0.5}, {3, 0.5}, 1, true, 0.25, 0.5, 0},
      {"outside", {2, 2}, {3, 3}, 1, false, 0, 0, 0},
  };
  for (const SegCase &c : cases) {
    CtSegmentRecord a{c.p0.u, c.p0.v, nullptr, nullptr}, b{c.p1.u, c.p1.v, nullptr, nullptr};
    CtDouble t_in = -1, t_out = -1;
    // The call both reads and writes this: 1 asks for mere touches to be kept, and afterwards 1
    // says the result is one. The "across" row with touch asked comes back 0, since a real stretch
    // lies inside.
    CtInt32 touch = c.touch_in;
    ASSERT_EQ(bool(fa_clip_segment(&a, &b, kUnit, &t_in, &t_out, &touch)), c.kept) << c.name;
    if (!c.kept) continue;
    EXPECT_NEAR(t_in, c.t_in, 1e-15) << c.name;
    EXPECT_NEAR(t_out, c.t_out, 1e-15) << c.name;
    EXPECT_EQ(touch, c.touch_out) << c.name;
  }
}

TEST_F(Clip, PointsAgainstALoop) {
  CtSegmentLoop sq = square(true);
  // Results are 0 for inside, 1 for on the boundary and 2 for outside. fa_point_inside_loop below
  // is a yes or no instead, and the boundary counts as no.
  EXPECT_EQ(fa_point_in_loop(0, 0, sq), 1) << "a vertex";
  EXPECT_EQ(fa_point_in_loop(1, 0.5, sq), 1) << "an edge";
  EXPECT_EQ(fa_point_in_loop(0.5, 0.5, sq), 0);
  EXPECT_EQ(fa_point_in_loop(1.5, 0.5, sq), 2);
  EXPECT_EQ(fa_point_in_loop(0.5, 1, sq), 1) << "on the line through a vertex, along an edge";
  EXPECT_EQ(fa_point_inside_loop(0.5, 0.5, sq), 1);
  EXPECT_EQ(fa_point_inside_loop(1, 0.5, sq), 0);
  CtSegmentLoop inner = list =
      cvtest::loop({{0.25, 0.25}, {0.75, 0.25}, {0.5, 0.75}}, FA_LOOP_CLOSED, list);
  // Depth is the number of other loops in the list around this one. It is judged from vertices, so
  // a loop whose vertices all lie on another's boundary gets -1 instead of a count.
  EXPECT_EQ(fa_loop_depth(inner, list), 1);
  EXPECT_EQ(fa_loop_depth(sq, list), 0);
  CtSegmentLoop edge = list = cvtest::loop({{0, 0}, {1, 0}, {1, 1}}, FA_LOOP_CLOSED, list);
  EXPECT_EQ(fa_loop_depth(edge, list), -1) << "every vertex on the square";
}

TEST_F(Clip, OrientationByAngles) {
  CtSegmentLoop ccw = square(true);
  CtInt32 n = 0;
  CtDouble sum = 0;
  EXPECT_FALSE(fa_loop_remove_spikes(ccw, nullptr, nullptr, &n, &sum));
  EXPECT_EQ(n, 4);
  // Angles are measured on the left of the walk: four of pi/2 make 2 pi counter-clockwise, four of
  // 3 pi/2 make 6 pi clockwise. The sum therefore tells the direction.
  EXPECT_NEAR(sum, 2 * std::numbers::pi, 1e-12);
  EXPECT_EQ(fa_loop_orient(ccw), FA_LOOP_OUTER_CLOSED);
  EXPECT_EQ(ccw->flags, FA_LOOP_OUTER_CLOSED);
  CtSegmentLoop cw = square(false);
  fa_loop_remove_spikes(cw, nullptr, nullptr, &n, &sum);
  EXPECT_NEAR(sum, 6 * std::numbers::pi, 1e-12);
  EXPECT_EQ(fa_loop_orient(cw), FA_LOOP_HOLE_CLOSED);
  EXPECT_EQ(cw->flags, FA_LOOP_HOLE_CLOSED);

  // A loop doubling back on itself: the spike goes, the ends merge, and
  // what is left is degenerate.
  CtSegmentLoop back = list = cvtest::loop({{0, 0}, {1, 0}, {0, 1e-13}}, FA_LOOP_CLOSED, list);
  EXPECT_TRUE(fa_loop_remove_spikes(back, nullptr, nullptr, &n, &sum));
  EXPECT_TRUE(back->flags & FA_LOOP_DEGENERATE);
  // Only the low twelve bits are compared; flags above them are left open.
  EXPECT_EQ(back->flags & 0xfff, 0x205u);

  // A spike in an otherwise good loop: orientation works on a copy and the
  // loop keeps its segments.
  CtSegmentLoop spiked = list =
      cvtest::loop({{0, 0}, {1, 0}, {2, 0}, {1, 0}, {1, 1}, {0, 1}}, FA_LOOP_CLOSED, list);
  EXPECT_EQ(fa_loop_orient(spiked), FA_LOOP_OUTER_CLOSED);
  EXPECT_TRUE(spiked->flags & FA_LOOP_CHANGED);
  // The walk to (2, 0) and back is still there, although the direction was judged without it.
  EXPECT_EQ(chain_points(spiked).size(), 6u);
}

TEST_F(Clip, OrientationByNesting) {
  // A clockwise loop alone is a hole at depth 0: inverted.
  list = cvtest::loop({{0.2, 0.2}, {0.2, 0.8}, {0.8, 0.8}, {0.8, 0.2}}, FA_LOOP_CHAIN_CLOSED, list);
  // Starts at a value that is neither answer, so the check shows the call wrote it.
  CtInt32 inverted = -1;
  EXPECT_TRUE(fa_loops_orient_by_nesting(list, &inverted));
  EXPECT_EQ(inverted, 1);
  EXPECT_EQ(list->flags, FA_LOOP_HOLE_CLOSED);
  fa_loops_destroy(&list, CV_TRUE, nullptr);
  // Counter-clockwise with a point inside: outer; a point takes bit 0x2
  // when its depth's parity equals the inversion.
  list = cvtest::loop({{0.5, 0.5}}, FA_LOOP_POINT, list);
  list = cvtest::loop({{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}}, FA_LOOP_CHAIN_CLOSED, list);
  EXPECT_TRUE(fa_loops_orient_by_nesting(list, &inverted));
  EXPECT_EQ(inverted, 0);
  EXPECT_EQ(list->flags, FA_LOOP_OUTER_CLOSED);
  // The point lies at depth 1 and the inversion is 0; they differ, so its flags stay as they were.
  EXPECT_EQ(list->next->flags, FA_LOOP_POINT);
  CtSegmentLoop none = nullptr;
  // An empty list succeeds and reports inversion 1.
  EXPECT_TRUE(fa_loops_orient_by_nesting(none, &inverted));
  EXPECT_EQ(inverted, 1);
}

std::vector<std::intptr_t> g_made; // t * 1000 of every point made

// Packs t in thousandths, rounded, with the flag as last digit: t 0.5 and flag 1 give 500 * 10 + 1
// = 5001. The number itself serves as the point's data, so nothing is allocated for it.
CtPointer make_data(CtSegment, CtSegment, CtDouble t, CtInt32 flag) {
  g_made.push_back(std::intptr_t(t * 1000 + 0.5) * 10 + flag);
  return reinterpret_cast<CtPointer>(g_made.back());
}

TEST_F(Clip, CuttingLoopsIntoPieces) {
  // Wholly inside: one piece with the loop's own flags.
  list = cvtest::loop({{0.2, 0.2}, {0.8, 0.2}, {0.5, 0.8}}, FA_LOOP_OUTER_CLOSED, list);
  EXPECT_TRUE(fa_loop_clip_to_box(kUnit, list, make_data, &pieces, CV_TRUE, CV_TRUE));
  ASSERT_EQ(fa_loops_count(pieces), 1);
  EXPECT_EQ(pieces->flags, FA_LOOP_OUTER_CLOSED | FA_LOOP_SHARES);
  // The piece uses the loop's own segments, not copies.
  EXPECT_EQ(pieces->first, list->first);
  fa_loops_destroy(&pieces, CV_FALSE, nullptr);
  fa_loops_destroy(&list, CV_TRUE, nullptr);

  // Crossing the right side twice: one open piece whose ends are new
  // segments on that side, also linked into the loop.
  g_made.clear();
  list = cvtest::loop({{0.5, 0.25}, {1.5, 0.25}, {1.5, 0.75}, {0.5, 0.75}}, FA_LOOP_OUTER_CLOSED,
                      list);
  EXPECT_TRUE(fa_loop_clip_to_box(kUnit, list, make_data, &pieces, CV_TRUE, CV_TRUE));
  ASSERT_EQ(fa_loops_count(pieces), 1);
  EXPECT_EQ(pieces->flags, FA_LOOP_OPEN | FA_LOOP_SHARES);
  std::vector<Pt> piece;
  // The piece's links are the loop's, so `next` runs on past its end into the part outside the
  // box; the walk must stop at `last`.
  for (CtSegment s = pieces->first;; s = s->next) {
    piece.push_back({s->u, s->v});
    if (s == pieces->last) break;
  }
  // The piece begins where the loop enters the box, at (1, 0.75), and runs through the loop's own
  // start to where it leaves at (1, 0.25).
  EXPECT_EQ(piece, (std::vector<Pt>{{1, 0.75}, {0.5, 0.75}, {0.5, 0.25}, {1, 0.25}}));
  EXPECT_EQ(g_made, (std::vector<std::intptr_t>{5001, 5001})) << "t 0.5, shared";
  EXPECT_EQ(
      chain_points(list),
      (std::vector<Pt>{{0.5, 0.25}, {1, 0.25}, {1.5, 0.25}, {1.5, 0.75}, {1, 0.75}, {0.5, 0.75}}));
  EXPECT_EQ(list->last->next, list->first);
  fa_loops_destroy(&pieces, CV_FALSE, nullptr);
  fa_loops_destroy(&list, CV_TRUE, nullptr);

  // A loop passing through the box without a vertex in it.
  list = cvtest::loop({{-1, 0.5}, {2, 0.5}, {2, 3}, {-1, 3}}, FA_LOOP_OUTER_CLOSED, list);
  EXPECT_TRUE(fa_loop_clip_to_box(kUnit, list, make_data, &pieces, CV_TRUE, CV_TRUE));
  ASSERT_EQ(fa_loops_count(pieces), 1);
  // Only the edge from (-1, 0.5) to (2, 0.5) meets the box, at t 1/3 and 2/3. Thirds are inexact,
  // hence the tolerance, and the two new points follow each other directly.
  EXPECT_NEAR(pieces->first->u, 0, 1e-15);
  EXPECT_NEAR(pieces->last->u, 1, 1e-15);
  EXPECT_EQ(pieces->first->next, pieces->last);
  fa_loops_destroy(&pieces, CV_FALSE, nullptr);
  fa_loops_destroy(&list, CV_TRUE, nullptr);

  // Outside: nothing; a point loop on the box with keep_touch: a point piece.
  list = cvtest::loop({{2, 2}, {3, 2}, {3, 3}}, FA_LOOP_OUTER_CLOSED, list);
  EXPECT_FALSE(fa_loop_clip_to_box(kUnit, list, make_data, &pieces, CV_TRUE, CV_TRUE));
  list = cvtest::loop({{1, 0.5}}, FA_LOOP_POINT | FA_LOOP_CLOSED, list);
  EXPECT_TRUE(fa_loop_clip_to_box(kUnit, list, make_data, &pieces, CV_TRUE, CV_TRUE));
  EXPECT_EQ(pieces->flags, FA_LOOP_POINT | FA_LOOP_SHARES);
}

TEST_F(Clip, CuttingRunningDryLeavesNoPieces) {
  list = cvtest::loop({{0.5, 0.25}, {1.5, 0.25}, {1.5, 0.75}, {0.5, 0.75}}, FA_LOOP_OUTER_CLOSED,
                      list);
  bool done = false;
  // Each round lets one more allocation succeed, until the cut gets through. The limit of 200
  // keeps a cut that never succeeds from looping for ever; the last check catches that case.
  for (long n = 0; !done && n < 200; n++) {
    mm_fail_after(n);
    done = fa_loop_clip_to_box(kUnit, list, make_data, &pieces, CV_TRUE, CV_TRUE);
    mm_fail_after(-1);
    // A false result alone could also mean the loop lies outside the box, so the flag must be set
    // exactly when the cut failed. Taking it clears it for the next round.
    CtBoolean failed = fa_2d_take_failure();
    EXPECT_NE(bool(failed), done) << n;
    if (!done) {
      EXPECT_EQ(pieces, nullptr) << n;
    }
    EXPECT_EQ(list->last->next, list->first) << "the loop stays closed";
  }
  EXPECT_TRUE(done);
}

TEST_F(Clip, SeamImagesOfReflexCornersOnly) {
  const CtDouble box[4] = {0, 2, 0, 1};
  // Closed in u: a reflex corner at u min gets an image at u max; a vertex
  // on a run along u min gets none.
  list = cvtest::loop({{0, 0.2}, {0.5, 0.5}, {0, 0.8}, {1, 0.9}, {1, 0.1}}, FA_LOOP_CLOSED, list);
  CtSegmentLoop images = nullptr;
  fa_loops_seam_points(box, CV_TRUE, CV_FALSE, list, nullptr, &images);
  std::vector<Pt> got;
  for (CtSegmentLoop l = images; l; l = l->next) got.push_back({l->first->u, l->first->v});
  // Built outside `list`, so TearDown doesn't free it; it is destroyed by hand below, as are both
  // image lists.
  CtSegmentLoop run =
      cvtest::loop({{0, 0.2}, {0, 0.5}, {0, 0.8}, {1, 0.5}}, FA_LOOP_CLOSED, nullptr);
  CtSegmentLoop none = nullptr;
  fa_loops_seam_points(box, CV_TRUE, CV_FALSE, run, nullptr, &none);
  // The loop runs clockwise, so its corners at (0, 0.2) and (0, 0.8) are reflex on its left. Each
  // moves by the box's width of 2 in u, and the images come in reverse ring order.
  EXPECT_EQ(got, (std::vector<Pt>{{2, 0.8}, {2, 0.2}}));
  std::vector<Pt> run_images;
  for (CtSegmentLoop l = none; l; l = l->next) run_images.push_back({l->first->u, l->first->v});
  // Only the middle vertex is checked, where the run goes straight on; the run's ends are corners
  // and may have images.
  EXPECT_EQ(std::count(run_images.begin(), run_images.end(), Pt{2, 0.5}), 0)
      << "the middle of a run along u min";
  fa_loops_destroy(&images, CV_TRUE, nullptr);
  fa_loops_destroy(&none, CV_TRUE, nullptr);
  fa_loops_destroy(&run, CV_TRUE, nullptr);
}

} // namespace
