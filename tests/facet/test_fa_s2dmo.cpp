// Monotone decomposition along v: convex loops stay, holes are joined to
// their outer loop by rays along v, outer loops never join each other.
#include <cmath>
#include <cstdint>
#include <vector>

#include "facet_fixture.h"
#include "fa_s2dmo.h"
#include "seg2d_support.h"

namespace {

using cvtest::chain_points;
using cvtest::Pt;
using cvtest::shoelace;

CtPointer make_data(CtSegment, CtSegment, CtDouble, CtInt32) {
  return reinterpret_cast<CtPointer>(std::intptr_t(99));
}

// Monotone in v: walking the ring, v changes direction at most twice.
bool monotone_in_v(CtSegmentLoop loop) {
  std::vector<Pt> p = chain_points(loop);
  int turns = 0, last = 0;
  for (size_t i = 0; i < p.size(); i++) {
    double dv = p[(i + 1) % p.size()].v - p[i].v;
    int dir = dv > 0 ? 1 : dv < 0 ? -1 : 0;
    if (dir && last && dir != last) turns++;
    if (dir) last = dir;
  }
  double dv = 0;
  for (size_t i = 0; i < p.size() && !dv; i++) dv = p[(i + 1) % p.size()].v - p[i].v;
  if (last && dv && (dv > 0 ? 1 : -1) != last) turns++;
  return turns <= 2;
}

class Monotone : public cvtest::SurfaceFacetTest {
 protected:
  void TearDown() override {
    fa_loops_destroy(&list, CV_TRUE, nullptr);
    EXPECT_FALSE(fa_2d_take_failure());
    SurfaceFacetTest::TearDown();
  }
  CtSegmentLoop list = nullptr;
};

TEST_F(Monotone, AConvexLoopComesBackUnchanged) {
  list = cvtest::loop({{0, 0}, {2, 0.5}, {3, 2}, {1, 3}, {-0.5, 1}}, FA_LOOP_OUTER_CLOSED, list);
  std::vector<Pt> before = chain_points(list);
  list = fa_loops_monotone(list, 1, 0, make_data);
  ASSERT_EQ(fa_loops_count(list), 1);
  EXPECT_EQ(chain_points(list), before);
  EXPECT_EQ(list->last->next, list->first);
}

TEST_F(Monotone, ASquareWithASquareHoleSplitsIntoMonotoneLoops) {
  list = cvtest::loop({{1, 1}, {1, 2}, {2, 2}, {2, 1}}, FA_LOOP_HOLE_CLOSED, list);
  list = cvtest::loop({{0, 0}, {3, 0}, {3, 3}, {0, 3}}, FA_LOOP_OUTER_CLOSED, list);
  list = fa_loops_monotone(list, 1, 0, make_data);
  ASSERT_GE(fa_loops_count(list), 2);
  double area = 0;
  for (CtSegmentLoop l = list; l; l = l->next) {
    EXPECT_TRUE(monotone_in_v(l)) << ::testing::PrintToString(chain_points(l));
    EXPECT_EQ(l->last->next, l->first);
    EXPECT_FALSE(l->flags & FA_LOOP_HOLE);
    area += shoelace(l);
  }
  EXPECT_NEAR(area, 9 - 1, 1e-12);
}

TEST_F(Monotone, TwoOuterLoopsNeverJoin) {
  // A U-shape above a separate square: the U's reflex bottom of the notch
  // would see the square along v, but outer loops stay apart.
  list = cvtest::loop({{0, -3}, {3, -3}, {3, -1}, {0, -1}}, FA_LOOP_OUTER_CLOSED, list);
  CtSegmentLoop square = list;
  list = cvtest::loop({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {1.5, 1}, {1, 3}, {0, 3}},
                      FA_LOOP_OUTER_CLOSED, list);
  list = fa_loops_monotone(list, 1, 0, make_data);
  double area = 0;
  for (CtSegmentLoop l = list; l; l = l->next) {
    EXPECT_TRUE(monotone_in_v(l)) << ::testing::PrintToString(chain_points(l));
    area += shoelace(l);
  }
  EXPECT_NEAR(area, 6 + 9 - 1, 1e-12);
  EXPECT_EQ(fa_loops_count(list), 3) << "the U splits at its notch";
  EXPECT_EQ(chain_points(square), (std::vector<Pt>{{0, -3}, {3, -3}, {3, -1}, {0, -1}}));
}

} // namespace
