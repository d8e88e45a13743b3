// Trim preparation: closed loops oriented by their angles and nesting, the
// rectangle asked for when the only loop is a hole, open chains covered
// with regions of the rectangle.
#include <vector>

#include "facet_fixture.h"
#include "fa_tcppl.h"
#include "seg2d_support.h"

namespace {

using cvtest::chain_points;
using cvtest::Pt;
using cvtest::shoelace;

// Runs fa_trim_prepare on small loops in the unit square and checks the orientation flags, the
// request for the rectangle and the two loop lists it produces. The fixture owns the four corner
// segments and all three lists; a test sets trims, calls prepare and reads the results from the
// members. TearDown frees everything and also requires that no failure was recorded.
class TrimPrepare : public cvtest::SurfaceFacetTest {
 protected:
  void SetUp() override {
    SurfaceFacetTest::SetUp();
    const Pt c[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; k++) {
      CtDouble uv[2] = {c[k].u, c[k].v};
      corners[k] = CvSegmentCreate(uv, nullptr, nullptr);
    }
  }
  void TearDown() override {
    for (CtSegment s : corners) CvSegmentDestroy(s, nullptr);
    fa_loops_destroy(&prepared, CV_TRUE, nullptr);
    fa_loops_destroy(&classification, CV_TRUE, nullptr);
    fa_loops_destroy(&trims, CV_TRUE, nullptr);
    EXPECT_FALSE(fa_2d_take_failure());
    SurfaceFacetTest::TearDown();
  }
  // changed works both ways: it carries in whether to simplify and comes back telling whether any
  // loop was in fact simplified.
  bool prepare(bool simplify = true) {
    changed = simplify;
    return fa_trim_prepare(&trims, box, corners, CV_TRUE, CV_TRUE, &changed, &inverted, nullptr,
                           &prepared, &classification);
  }
  CtSegment corners[4];
  CtDouble box[4] = {0, 1, 0, 1};
  CtSegmentLoop trims = nullptr, prepared = nullptr, classification = nullptr;
  CtBoolean changed = CV_FALSE;
  // Neither 0 nor 1, so a test can tell that the call really wrote it.
  CtInt32 inverted = -1;
};

TEST_F(TrimPrepare, ACounterClockwiseLoopIsOuterWithoutTheRectangle) {
  for (bool simplify : {true, false}) {
    trims = cvtest::loop({{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}}, FA_LOOP_CHAIN_CLOSED,
                         nullptr);
    ASSERT_TRUE(prepare(simplify));
    EXPECT_EQ(inverted, 0);
    EXPECT_FALSE(changed);
    EXPECT_EQ(trims->flags, FA_LOOP_OUTER_CLOSED);
    ASSERT_EQ(fa_loops_count(classification), 1);
    // Only the low byte is compared; higher bits of the classification flags are left out of the
    // check.
    EXPECT_EQ(classification->flags & 0xff, FA_LOOP_OUTER_CLOSED);
    ASSERT_EQ(fa_loops_count(prepared), 1);
    EXPECT_EQ(prepared->first, trims->first) << "prepared loops share the trims' segments";
    // All three lists are emptied here because the next round assigns the same members again.
    fa_loops_destroy(&prepared, CV_TRUE, nullptr);
    fa_loops_destroy(&classification, CV_TRUE, nullptr);
    fa_loops_destroy(&trims, CV_TRUE, nullptr);
  }
}

TEST_F(TrimPrepare, AClockwiseLoopAloneIsAHoleAndAsksForTheRectangle) {
  trims =
      cvtest::loop({{0.2, 0.2}, {0.2, 0.8}, {0.8, 0.8}, {0.8, 0.2}}, FA_LOOP_CHAIN_CLOSED, nullptr);
  ASSERT_TRUE(prepare());
  EXPECT_EQ(inverted, 1);
  EXPECT_EQ(trims->flags, FA_LOOP_HOLE_CLOSED);
}

TEST_F(TrimPrepare, AChainAcrossTheRectangleIsCoveredOnItsLeft) {
  // Running towards smaller u, its left is below it.
  trims = cvtest::loop({{1, 0.2}, {0, 0.4}}, FA_LOOP_OPEN, nullptr);
  ASSERT_TRUE(prepare());
  EXPECT_EQ(inverted, 0);
  ASSERT_EQ(fa_loops_count(classification), 1);
  // The region is closed along the rectangle's sides: a trapezoid of width 1 and heights 0.2 and
  // 0.4, area (0.2 + 0.4) / 2 = 0.3.
  EXPECT_NEAR(shoelace(classification), 0.3, 1e-12) << "the part below the chain";
  EXPECT_EQ(trims->flags, FA_LOOP_OPEN) << "the chain is kept";
  ASSERT_EQ(fa_loops_count(prepared), 1);
  EXPECT_EQ(prepared->first, trims->first);
}

// The third point runs out to u = 0.9 and the fourth returns to (0.8, 0.2). Dropping that detour
// leaves the square's 4 corners in the classification, while trims keeps all 6 points.
TEST_F(TrimPrepare, SpikesAreSimplifiedAway) {
  trims = cvtest::loop({{0.2, 0.2}, {0.8, 0.2}, {0.9, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}},
                       FA_LOOP_CHAIN_CLOSED, nullptr);
  ASSERT_TRUE(prepare());
  EXPECT_TRUE(changed);
  EXPECT_TRUE(trims->flags & FA_LOOP_OUTER);
  EXPECT_EQ(chain_points(classification).size(), 4u);
  EXPECT_EQ(chain_points(trims).size(), 6u) << "the caller's loop keeps its points";
}

// With trims null, prepare returns false, and TearDown still expects no recorded failure: having
// nothing to trim is not an error.
TEST_F(TrimPrepare, NoTrimsAnswersFalse) { EXPECT_FALSE(prepare()); }

} // namespace
