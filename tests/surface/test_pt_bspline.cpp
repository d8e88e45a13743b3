// The B-spline toolkit: span search, basis values and knot runs.
#include <cmath>
#include <numeric>

#include "patch_fixture.h"
#include "pt_bspline.h"

namespace {

using cvtest::PatchTest;

TEST(PatchSpanTest, SpansOfClampedAndInteriorKnots) {
  const CtDouble cubic[] = {0, 0, 0, 0, 1, 1, 1, 1};
  const CtDouble quad[] = {0, 0, 0, 1, 2, 3, 3, 3};
  // A span is the index i with knots[i] <= t < knots[i + 1], so t = 1 in the quadratic gives 3.
  // The end of the range belongs to the last span with length: 4 at t = 3. Below the knots the
  // answer is -1, and above them the index of the last knot, 7.
  const struct {
    const CtDouble *knots;
    int n, k;
    double t;
    int span;
  } kCases[] = {
      {cubic, 4, 4, 0, 3}, {cubic, 4, 4, 0.5, 3}, {cubic, 4, 4, 1, 3},  {cubic, 4, 4, -1, -1},
      {cubic, 4, 4, 2, 7}, {quad, 5, 3, 1, 3},    {quad, 5, 3, 2.5, 4}, {quad, 5, 3, 3, 4},
      {quad, 5, 3, 0, 2},  {quad, 5, 3, 0.5, 2},  {quad, 5, 3, 1.5, 3}, {quad, 5, 3, 2, 4},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(pt_find_span(c.n, c.k, c.knots, c.t), c.span) << "t = " << c.t;
}

TEST_F(PatchTest, BasisValuesSumToOneAndOrderOneIsOne) {
  const CtDouble knots[] = {0, 0, 0, 1, 2, 3, 3, 3};
  CtDouble values[3];
  CtInt32 span;
  // The fifth argument is the order to evaluate. At order 1 there is a single function, so just
  // values[0] is looked at.
  pt_basis(5, 3, knots, 1.3, 1, nullptr, &span, values);
  EXPECT_EQ(values[0], 1.0);
  // The list includes both ends and the interior knot 1, where a wrong span would show.
  for (double t : {0.0, 0.4, 1.0, 1.7, 2.5, 3.0}) {
    pt_basis(5, 3, knots, t, 3, nullptr, &span, values);
    EXPECT_NEAR(values[0] + values[1] + values[2], 1.0, 1e-14) << t;
    for (double v : values) EXPECT_GE(v, -1e-15);
  }
  // Uniform quadratic at the middle of span 3 ([1, 2)): 1/8, 3/4, 1/8.
  pt_basis(5, 3, knots, 1.5, 3, nullptr, &span, values);
  EXPECT_EQ(span, 3);
  EXPECT_NEAR(values[0], 0.125, 1e-14);
  EXPECT_NEAR(values[1], 0.75, 1e-14);
  EXPECT_NEAR(values[2], 0.125, 1e-14);
}

TEST_F(PatchTest, ParameterOutsideTheKnotsWarnsAndUsesTheEndSpan) {
  cvtest::install_recorder();
  const CtDouble knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
  CtDouble values[4];
  CtInt32 span;
  pt_basis(4, 4, knots, 2, 4, nullptr, &span, values);
  // pt_find_span answers 7 for this t, but here the span is drawn back to 3, the last one with
  // length.
  EXPECT_EQ(span, 3);
  EXPECT_EQ(cvtest::numbers(), std::vector<CtInt32>{457});
  // The cubic Bernstein polynomials continued to t = 2.
  EXPECT_NEAR(values[0], -1, 1e-12);
  // (1 - 2)^3 = -1 and 2^3 = 8. Clamping t to 1 would have given 0 and 1 instead.
  EXPECT_NEAR(values[3], 8, 1e-12);
}

TEST_F(PatchTest, BreaksInRangeListTheInteriorKnotsOfMultiplicityOrderLessOne) {
  const CtDouble knots[] = {0, 0, 0, 1, 1, 2, 2, 2};
  CtDouble *list;
  ASSERT_EQ(pt_breaks_in_range(5, 3, knots, 0, 2, &list), 1);
  EXPECT_EQ(list[0], 1.0);
  // The list belongs to the caller and goes back through mm_free.
  mm_free(list);
  // The break at 1 is now the start of the range and no longer interior. With nothing found the
  // list is null, so there is nothing to free.
  EXPECT_EQ(pt_breaks_in_range(5, 3, knots, 1, 2, &list), 0);
  EXPECT_EQ(list, nullptr);
  // A single knot is no break of a quadratic.
  const CtDouble single[] = {0, 0, 0, 1, 2, 2, 2};
  EXPECT_EQ(pt_breaks_in_range(4, 3, single, 0, 2, &list), 0);
}

TEST(PatchBreakWalkTest, NextAndPreviousRunsOfAMultiplicity) {
  const CtDouble knots[] = {0, 0, 0, 1, 1, 2, 3, 3, 3};
  CtInt32 index = 0;
  CtDouble value;
  // The index carries the walk from call to call and ends on the last knot of the run found, here
  // 4. The end knot 3 gives a value too, but with result 0.
  EXPECT_EQ(pt_break_next(6, 3, knots, 2, &index, &value), 1);
  EXPECT_EQ(value, 1.0);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(pt_break_next(6, 3, knots, 2, &index, &value), 0);
  EXPECT_EQ(value, 3.0);
  index = 6;
  EXPECT_EQ(pt_break_prev(6, 3, knots, 2, &index, &value), 1);
  EXPECT_EQ(value, 1.0);
  EXPECT_EQ(pt_break_prev(6, 3, knots, 2, &index, &value), 1);
  // Going backwards, the start knot still counts as a found run; the call after it returns 0.
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(pt_break_prev(6, 3, knots, 2, &index, &value), 0);
  index = -1;
  EXPECT_EQ(pt_break_next(6, 3, knots, 1, &index, &value), 0);
  EXPECT_EQ(value, 0.0);
  CtInt32 span;
  // Three points of order 3 have no interior knots, so this is no spline. With six points 2.5 lies
  // between knots[5] = 2 and knots[6] = 3.
  EXPECT_EQ(pt_span_if_spline(3, 3, knots, 0.5, &span), 0);
  EXPECT_EQ(pt_span_if_spline(6, 3, knots, 2.5, &span), 1);
  EXPECT_EQ(span, 5);
}

TEST_F(PatchTest, KnotsPrintInGroupsOfThree) {
  cvtest::install_recorder();
  const CtDouble knots[] = {0, 1, 2, 3, 4, 5, 6};
  pt_knots_debug(7, knots);
  // Seven knots make two full groups and one left over, which is printed under its own number.
  EXPECT_EQ(cvtest::numbers(), (std::vector<CtInt32>{420, 420, 418}));
  EXPECT_EQ(pt_knots_copy(1, knots), nullptr);
}

} // namespace
