// Segment lists: collection and its ends, growth and running dry, loop-list
// operations and the joining of open chains.
#include <numbers>
#include <string>
#include <vector>

#include "core/mm_alloc.h"
#include "facet_fixture.h"
#include "fa_seg2d.h"
#include "seg2d_support.h"

namespace {

using cvtest::chain_points;
using cvtest::Pt;

// Exercises the collecting of 2-D segments into loops and the operations on the resulting loop
// lists. Segments added after fa_seglist_begin become one loop at fa_seglist_end, which takes the
// current head of a list and returns the new one, so the latest loop comes first. The tests build
// into the shared member list, and TearDown destroys whatever it still holds. A test that splits,
// joins or copies must therefore leave list null or pointing at loops that can still be destroyed.
class SegList : public cvtest::SurfaceFacetTest {
 protected:
  void TearDown() override {
    fa_loops_destroy(&list, CV_TRUE, nullptr);
    // Lifts any allocation failure still armed when a test ends, so that it cannot reach the next
    // one.
    mm_fail_after(-1);
    SurfaceFacetTest::TearDown();
  }
  CtSegmentLoop list = nullptr;
};

TEST_F(SegList, ReverseEndsAsACycleWhenClosedAndAChainOtherwise) {
  for (CtSegmentFlag flags : {FA_LOOP_CLOSED, FA_LOOP_OPEN}) {
    fa_seglist_begin();
    // The answer is the new state. Getting true in the second round as well shows that the
    // reversal does not carry over from one list to the next.
    EXPECT_TRUE(fa_seglist_toggle_reverse());
    std::vector<CtSegment> made;
    for (int i = 0; i < 4; i++) made.push_back(cvtest::add({double(i), double(i * i)}, i));
    list = fa_seglist_end(flags, list);
    ASSERT_NE(list, nullptr);
    std::vector<CtSegment> walk;
    CtSegment s = list->first;
    // Takes exactly four steps instead of running to null, since a closed chain has no end.
    // Afterwards s is whatever follows the fourth segment.
    for (int k = 0; k < 4; k++, s = s->next) walk.push_back(s);
    if (flags == FA_LOOP_CLOSED) {
      // A closed loop keeps its first segment when reversed and only the way round changes, 0 3 2
      // 1. The open chain below starts at the segment made last, 3 2 1 0.
      EXPECT_EQ(walk, (std::vector<CtSegment>{made[0], made[3], made[2], made[1]}));
      EXPECT_EQ(list->last, made[1]);
      EXPECT_EQ(s, made[0]) << "closed: the last leads back to the first";
    } else {
      EXPECT_EQ(walk, (std::vector<CtSegment>{made[3], made[2], made[1], made[0]}));
      EXPECT_EQ(list->last, made[0]);
      EXPECT_EQ(s, nullptr);
    }
  }
}

TEST_F(SegList, RepeatedPointsAddNothingAndTheClosingPointIsDropped) {
  fa_seglist_begin();
  CtSegment a = cvtest::add({0, 0}, 1);
  EXPECT_EQ(cvtest::add({0, 0}, 2), a);
  cvtest::add({1, 0}, 3);
  cvtest::add({1, 1}, 4);
  // The last point added is (1, 1), so this is matched against the first point, and within a
  // tolerance: 1e-12 off still counts as equal.
  EXPECT_EQ(cvtest::add({0, 1e-12}, 5), a) << "closing on the first returns it";
  // Starts at 7 so that the -1 expected below can only have been written by the call, which makes
  // no segment for a point equal to the last.
  CtInt32 index = 7;
  CtDouble same[2] = {1, 1};
  CnNewSegment(same, nullptr, &index);
  EXPECT_EQ(index, -1);
  list = fa_seglist_end(FA_LOOP_CLOSED, list);
  EXPECT_EQ(chain_points(list), (std::vector<Pt>{{0, 0}, {1, 0}, {1, 1}}));
  EXPECT_EQ(list->last->next, list->first);

  // Flags exactly 0x20 keep a last point equal to the first; a single
  // point ends as a point loop.
  fa_seglist_begin();
  CtDouble p[2] = {0, 0}, q[2] = {1, 0};
  CnNewSegment(p, nullptr, nullptr);
  CnNewSegment(q, nullptr, nullptr);
  CnNewSegment(p, nullptr, nullptr);
  list = fa_seglist_end(FA_LOOP_OPEN, list);
  // All of p, q, p are kept, and an open chain counts one less than its segments: 3 - 1 = 2.
  // Dropping the second p would give 1.
  EXPECT_EQ(fa_loop_segment_count(list), 2);
  fa_seglist_begin();
  cvtest::add({5, 5}, 0);
  list = fa_seglist_end(FA_LOOP_CLOSED, list);
  EXPECT_EQ(list->flags, FA_LOOP_POINT);
  EXPECT_EQ(fa_loops_count(list), 3);
}

TEST_F(SegList, GrowsPastTheChunkAndShrinksAtTheEnd) {
  fa_seglist_begin();
  EXPECT_EQ(fa_seglist_capacity(), 256);
  // The 256 points fill the array exactly, so it must not have grown yet; the 257th doubles it to
  // 512.
  for (int i = 0; i < 256; i++) cvtest::add({double(i), 0}, 0);
  EXPECT_EQ(fa_seglist_capacity(), 256);
  cvtest::add({256, 0}, 0);
  EXPECT_EQ(fa_seglist_capacity(), 512);
  list = fa_seglist_end(FA_LOOP_OPEN, list);
  EXPECT_EQ(fa_seglist_capacity(), 256);
  EXPECT_EQ(fa_loop_segment_count(list), 256) << "257 segments, one less for an open chain";
  fa_seglist_begin(); // clears every entry the grown list used
  list = fa_seglist_end(FA_LOOP_CLOSED, list);
  // Ending a list with no segments adds no loop and hands back the list it was given.
  EXPECT_EQ(fa_loops_count(list), 1);
}

TEST_F(SegList, RunningDryAbandonsTheLoopAndSaysSo) {
  for (int cut : {0, 1}) { // 0: the array cannot grow, 1: a segment cannot be made
    fa_seglist_begin();
    // Fills the array to its capacity, so that the next segment needs it to grow while allocation
    // is limited.
    for (int i = 0; i < 256; i++) cvtest::add({double(i), 1}, 0);
    mm_fail_after(cut);
    CtDouble p[2] = {-1, 0};
    CtSegment s = nullptr;
    // Each point differs from the one before, so none is skipped as a repeat. The failure need not
    // fall on the first addition, but 300 tries must reach one: even grown to 512, the array has
    // room for only 256 more.
    for (int i = 0; i < 300 && (s = CnAddSegment(p, nullptr)); i++) p[0] -= 1;
    EXPECT_EQ(s, nullptr);
    EXPECT_TRUE(fa_seglist_failed());
    mm_fail_after(-1);
    // Null comes back although more than 256 segments were collected: after a failure the whole
    // loop is given up, not cut short.
    EXPECT_EQ(fa_seglist_end(FA_LOOP_CLOSED, nullptr), nullptr);
    fa_seglist_begin();
    EXPECT_FALSE(fa_seglist_failed()) << "the next list starts afresh";
    list = fa_seglist_end(FA_LOOP_CLOSED, list);
    ASSERT_EQ(list, nullptr);
  }
}

TEST_F(SegList, BoundsCopiesAndSplitting) {
  CtDouble box[4];
  fa_loops_bounds(nullptr, box);
  // The box is x min, x max, y min, y max. With no loops each minimum exceeds its maximum, which
  // marks it as empty.
  EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{1, 0, 1, 0}));

  list = cvtest::loop({{0, 0}, {2, -1}, {3, 4}}, FA_LOOP_OUTER_CLOSED, list);
  list = cvtest::loop({{-1, 0}, {0, 1}}, FA_LOOP_OPEN | FA_LOOP_DEGENERATE, list);
  list = cvtest::loop({{1, 1}}, FA_LOOP_POINT, list);
  fa_loops_bounds(list, box);
  EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{-1, 3, -1, 4}));

  // Copies the records alone. They point at the original segments and carry FA_LOOP_SHARES, so
  // destroying them must leave the segments in place.
  CtSegmentLoop shared = fa_loops_copy(list, FA_COPY_RECORDS, nullptr);
  ASSERT_EQ(fa_loops_count(shared), 3);
  EXPECT_EQ(shared->next->first, list->next->first);
  EXPECT_TRUE(shared->next->flags & FA_LOOP_SHARES);
  CtSegmentLoop own = fa_loops_copy(list, FA_COPY_RECORDS | FA_COPY_SEGMENTS, nullptr);
  EXPECT_EQ(chain_points(own->next->next), chain_points(list->next->next));
  EXPECT_EQ(own->next->next->last->next, own->next->next->first) << "a closed copy is closed";
  EXPECT_NE(own->next->next->first, list->next->next->first);

  // A loop moves when it has either flag, and the order is kept: the point loop and then the outer
  // one. The degenerate open chain stays behind.
  CtSegmentLoop moved = fa_loops_split_by_flags(&list, FA_LOOP_POINT | FA_LOOP_OUTER);
  EXPECT_EQ(fa_loops_count(moved), 2);
  EXPECT_EQ(moved->flags, FA_LOOP_POINT);
  EXPECT_EQ(fa_loops_count(list), 1);
  EXPECT_TRUE(fa_loops_remove_degenerate(&list, nullptr));
  EXPECT_EQ(list, nullptr);
  // Puts the moved loops back under list, so that TearDown destroys them.
  list = moved;
  EXPECT_FALSE(fa_loops_remove_degenerate(&list, nullptr));
  fa_loops_destroy(&shared, CV_TRUE, nullptr); // shared: records only
  fa_loops_destroy(&own, CV_TRUE, nullptr);
  EXPECT_EQ(chain_points(list->next), (std::vector<Pt>{{0, 0}, {2, -1}, {3, 4}}));
}

TEST_F(SegList, AnOpenCycleIsCopiedOnceAroundWithItsStartTwice) {
  list = cvtest::loop({{0, 0}, {1, 0}, {1, 1}}, FA_LOOP_CLOSED, list);
  // Makes a chain that is flagged open though its last segment is its first and the links still
  // run in a circle. A copy that walked until null would never finish.
  list->flags = FA_LOOP_OPEN;
  list->last = list->first;
  CtSegmentLoop copy = fa_loops_copy(list, FA_COPY_RECORDS | FA_COPY_SEGMENTS, nullptr);
  EXPECT_EQ(chain_points(copy), (std::vector<Pt>{{0, 0}, {1, 0}, {1, 1}, {0, 0}}));
  fa_loops_destroy(&copy, CV_TRUE, nullptr);
  // Restores the closed form, with the third segment as the last, before TearDown destroys the
  // loop.
  list->flags = FA_LOOP_CLOSED;
  list->last = list->first->next->next;
}

// Chains meeting at (1, 0): which continuation a join takes.
struct JoinCase {
  const char *name;
  std::vector<std::vector<Pt>> others; // in list order, after the chain
  Pt expected_second;                  // the joined chain's point after (1, 0)
};

TEST_F(SegList, JoiningChoosesByClockwiseAngle) {
  // In the equal cases the second points coincide, so only the points after them tell which chain
  // was taken. In the unequal case, turning clockwise at (1, 0) from the way back to (0, 0), (1,
  // 1) lies at 90 degrees and (1, -1) at 270.
  const JoinCase cases[] = {
      {"two equal: the earlier", {{{1, 0}, {2, 1}, {3, 1}}, {{1, 0}, {2, 1}, {4, 4}}}, {2, 1}},
      {"two: the smaller clockwise turn", {{{1, 0}, {1, -1}}, {{1, 0}, {1, 1}}}, {1, 1}},
      {"three equal: the last",
       {{{1, 0}, {2, 0}, {5, 5}}, {{1, 0}, {2, 0}, {6, 6}}, {{1, 0}, {2, 0}, {7, 7}}},
       {2, 0}},
  };
  for (const JoinCase &c : cases) {
    std::vector<CtSegmentLoop> in_order;
    // Goes backwards because each new loop lands at the head; the list then has the order of
    // c.others, with the chain added last in front of them.
    for (auto it = c.others.rbegin(); it != c.others.rend(); ++it) {
      list = cvtest::loop(*it, FA_LOOP_OPEN, list);
      in_order.insert(in_order.begin(), list);
    }
    list = cvtest::loop({{0, 0}, {1, 0}}, FA_LOOP_OPEN, list);
    CtSegmentLoop chain = list;
    fa_chains_join(&list, nullptr);
    std::vector<Pt> joined = chain_points(chain);
    ASSERT_GE(joined.size(), 3u) << c.name;
    // Index 0 is (0, 0) and index 1 the meeting point (1, 0), which appears once in the joined
    // chain, so index 2 is the continuation chosen.
    EXPECT_EQ(joined[2], c.expected_second) << c.name;
    EXPECT_EQ(fa_loops_count(list), int(c.others.size())) << c.name;
    if (std::string(c.name).rfind("three", 0) == 0) {
      EXPECT_EQ(joined.back(), (Pt{7, 7})) << "the last of the list was joined";
    } else if (std::string(c.name).rfind("two equal", 0) == 0) {
      EXPECT_EQ(joined.back(), (Pt{3, 1})) << "the earlier of the list was joined";
    }
    fa_loops_destroy(&list, CV_TRUE, nullptr);
  }
}

TEST_F(SegList, ChainsJoinIntoAClosedLoop) {
  std::vector<std::pair<CtSegment, CtSegment>> seen;
  // Being static, it can be used by a lambda without a capture, which converts to a plain function
  // pointer. It is assigned separately because a static initialiser would run only once and keep
  // the address of an earlier run's vector.
  static std::vector<std::pair<CtSegment, CtSegment>> *g_seen;
  g_seen = &seen;
  list = cvtest::loop({{1, 1}, {0, 1}, {0, 0}}, FA_LOOP_OPEN, list);
  list = cvtest::loop({{1, 0}, {1, 1}}, FA_LOOP_OPEN, list);
  list = cvtest::loop({{0, 0}, {1, 0}}, FA_LOOP_OPEN, list);
  fa_chains_join(&list, [](CtSegment a, CtSegment b) { g_seen->push_back({a, b}); });
  ASSERT_EQ(fa_loops_count(list), 1);
  EXPECT_EQ(list->flags, FA_LOOP_CHAIN_CLOSED);
  // The chains hold 2 + 2 + 3 = 7 points, and the two joins and the closing each merge a pair,
  // leaving 4. The closing keeps the (0, 0) at the end, so the loop starts at (1, 0).
  EXPECT_EQ(chain_points(list), (std::vector<Pt>{{1, 0}, {1, 1}, {0, 1}, {0, 0}}));
  EXPECT_EQ(list->last->next, list->first);
  EXPECT_EQ(seen.size(), 3u) << "two joins and the closing";
}

TEST_F(SegList, PredicatesAndListQueries) {
  CtSegmentRecord a{1, 0, nullptr, nullptr}, b{0, 0, nullptr, nullptr}, c{0, 1, nullptr, nullptr},
      d{-1, 0, nullptr, nullptr};
  EXPECT_NEAR(fa_angle_at(&a, &b, &c), std::numbers::pi / 2, 1e-15);
  // Clockwise from a to c is three quarters of a turn and from c to a one quarter, so swapping the
  // outer points gives the rest of the full circle.
  EXPECT_NEAR(fa_clockwise_angle(&a, &b, &c), 3 * std::numbers::pi / 2, 1e-15);
  EXPECT_NEAR(fa_clockwise_angle(&c, &b, &a), std::numbers::pi / 2, 1e-15);
  EXPECT_EQ(fa_angle_at(&a, &b, &d), std::numbers::pi);
  // Going from a to b heads towards negative x, with c on the right; from d to b heads the other
  // way, with c on the left.
  EXPECT_TRUE(fa_right_of(&a, &b, &c));
  EXPECT_FALSE(fa_right_of(&d, &b, &c));
  // An empty list satisfies each of these queries.
  EXPECT_TRUE(fa_loops_all_marked(nullptr) && fa_loops_all_outer(nullptr) &&
              fa_loops_all_holes(nullptr));
  list = cvtest::loop({{0, 0}, {1, 0}, {0, 1}}, FA_LOOP_HOLE_CLOSED, list);
  EXPECT_TRUE(fa_loops_all_holes(list));
  EXPECT_FALSE(fa_loops_all_outer(list));
  CtDouble p[2] = {3, 3};
  EXPECT_EQ(fa_seglist_find_end(p), nullptr);
}

} // namespace
