// Crossing lists of the facet intersection: sorted insertion with merging,
// reduction of a vertex's codes, the two state tables with their repairs,
// and the merge of inside intervals into segments.
#include <vector>

#include "core/mm_alloc.h"
#include "geops_fixture.h"
#include "go_isect.h"

namespace {

using cvtest::GeopsTest;

// Made-up handles that point to no record and serve only to tell points apart. They lie 16 apart,
// and vertices and edges cannot coincide for k from 0 to 2047.
CtVert vert(int k) { return reinterpret_cast<CtVert>(static_cast<uintptr_t>(0x1000 + 16 * k)); }
CtEdge edge(int k) { return reinterpret_cast<CtEdge>(static_cast<uintptr_t>(0x9000 + 16 * k)); }

class CrossingTest : public GeopsTest {
 protected:
  // The list is released before the base class takes its own setup down.
  void TearDown() override {
    go_crossings_release(list);
    GeopsTest::TearDown();
  }
  // The position's x equals t, so the place and the parameter of a point agree.
  void add(CtNat32 code, CtVert v, CtEdge e, CtFloat t) {
    const CtFloat pos[3] = {t, 0, 0};
    ASSERT_EQ(go_crossing_add(&list, code, v, e, pos, t), 0u);
  }
  // The list's codes (first code of each point) and its t values.
  std::vector<int> codes() const {
    std::vector<int> out;
    for (GoCrossing *c = list; c; c = c->next) out.push_back(c->codes[0]);
    return out;
  }
  std::vector<CtNat32> states() const {
    std::vector<CtNat32> out;
    for (GoCrossing *c = list; c; c = c->next) out.push_back(c->state);
    return out;
  }
  // A list of vertex points with one code each, at t = 0, 1, 2, ...
  void build(std::initializer_list<int> list_codes) {
    int k = 0;
    // Each code gets its own vertex and its own t, so no two points merge.
    for (int code : list_codes) add(code, vert(k), nullptr, (CtFloat)k), k++;
  }
  GoCrossing *list = nullptr;
};

TEST_F(CrossingTest, InsertionSortsByTAndMergesPointsOfOneEdgeOrVertex) {
  add(GO_CODE_UP, nullptr, edge(1), 0.5f);
  add(GO_CODE_DOWN, nullptr, edge(2), 0.2f);
  add(GO_CODE_TOUCH_BELOW, vert(1), nullptr, 0.8f);
  add(GO_CODE_UP, vert(1), nullptr, 0.8f);          // replaces the touching code
  add(GO_CODE_TOUCH_ABOVE, vert(1), nullptr, 0.8f); // a touching code is dropped
  add(GO_CODE_DOWN, nullptr, edge(1), 0.5f);        // same edge, same place: code 4
  add(GO_CODE_BELOW_ON, vert(2), edge(3), 0.5f);    // after the equal t
  add(GO_CODE_ON_ABOVE, vert(2), edge(3), 0.5f);    // appended, edge kept
  // The order is edge 2 at 0.2, edge 1 at 0.5, vertex 2 at 0.5 and vertex 1 at 0.8. Six earlier
  // insertions merged into these four points, or were dropped.
  ASSERT_EQ(codes(), (std::vector<int>{2, 4, 5, 1}));
  GoCrossing *v2 = list->next->next;
  EXPECT_EQ(v2->vert, vert(2));
  // The low byte of the state counts the codes held by a point; the values from 256 up are the
  // states tested further down.
  EXPECT_EQ(v2->state & 0xFF, 2u);
  EXPECT_EQ(v2->codes[1], GO_CODE_ON_ABOVE);
  EXPECT_EQ(v2->edge, edge(3));
  add(GO_CODE_ON, vert(2), nullptr, 0.5f); // a missing edge clears it
  EXPECT_EQ(v2->state & 0xFF, 3u);
  EXPECT_EQ(v2->edge, nullptr);
  // Vertex 1 was given three codes but holds one, because touching codes give way to a crossing.
  EXPECT_EQ(list->next->next->next->state & 0xFF, 1u);
}

TEST_F(CrossingTest, ResolutionReducesEachVertexToOneCode) {
  // A row holds the codes put on one vertex, whether they come with an edge, which of the two
  // facets is resolved, and the code that must remain. The last two inputs can decide the result:
  // 5 and 8 give 7 for the first facet, 8 for the second, and 9 when there is no edge.
  struct Case {
    std::vector<int> codes;
    bool with_edge, second;
    int expected;
  } cases[] = {
      {{1, 2}, true, false, 1},       {{1, 2}, true, true, 2},      {{1, 5}, true, false, 10},
      {{5, 8}, true, false, 7},       {{5, 8}, true, true, 8},      {{6, 7}, true, false, 7},
      {{5, 8}, false, false, 9},      {{5, 6}, true, false, 10},    {{9, 5}, true, false, 9},
      {{5, 6, 7}, true, false, 9},    {{1, 5, 6}, true, false, 10}, {{1, 2, 9}, true, false, 9},
      {{1, 2, 1, 2}, true, false, 9},
  };
  for (const Case &c : cases) {
    go_crossings_release(list);
    // Starting from null makes the next add begin a new list.
    list = nullptr;
    for (int code : c.codes) add(code, vert(0), c.with_edge ? edge(0) : nullptr, 1.0f);
    // Starts out true, so the expectation below holds only if the call writes false.
    CtBoolean touching = CV_TRUE;
    ASSERT_EQ(go_crossings_resolve(list, c.second, &touching), 0u);
    EXPECT_EQ(list->codes[0], c.expected) << c.codes.size() << " codes, first " << c.codes[0];
    EXPECT_EQ(list->state & 0xFF, 1u);
    EXPECT_EQ(list->edge, nullptr);
    EXPECT_FALSE(touching);
  }
}

// Four codes on one vertex still resolve in the test above; the fifth brings the failure and
// diagnostic 541.
TEST_F(CrossingTest, FiveCodesAtOnePointAreAnError) {
  for (int code : {1, 2, 5, 6, 9}) add(code, vert(0), nullptr, 0.0f);
  CtBoolean touching;
  EXPECT_EQ(go_crossings_resolve(list, CV_FALSE, &touching), CV_STATUS_ERROR_FAILED);
  ASSERT_EQ(cvtest::numbers(), std::vector<CtInt32>{541});
  EXPECT_EQ(cvtest::log().diagnostics[0].status, CV_SEVERITY_ERROR);
  EXPECT_EQ(cvtest::log().diagnostics[0].module, 22);
}

TEST_F(CrossingTest, OnlyTouchingVertexPointsTouch) {
  build({GO_CODE_TOUCH_BELOW, GO_CODE_TOUCH_ABOVE});
  CtBoolean touching = CV_FALSE;
  ASSERT_EQ(go_crossings_resolve(list, CV_FALSE, &touching), 0u);
  EXPECT_TRUE(touching);
  // One real crossing among the touching points is enough to clear the flag, which is still true
  // from the first call.
  add(GO_CODE_UP, nullptr, edge(0), 5.0f);
  ASSERT_EQ(go_crossings_resolve(list, CV_FALSE, &touching), 0u);
  EXPECT_FALSE(touching);
}

TEST_F(CrossingTest, StateTablesAndTheirRepairs) {
  // A row holds the codes in order of t, the choice of table, the status, the codes and states
  // left afterwards, and the number of warnings. Codes 1, 2 in the first table and 2, 1 in the
  // second both give states 256, 1024.
  struct Case {
    std::vector<int> codes;
    bool second;
    CtStatus status;
    std::vector<int> codes_after;
    std::vector<CtNat32> states;
    size_t warnings;
  } cases[] = {
      {{1, 2}, false, 0, {1, 2}, {256, 1024}, 0},
      {{2, 1}, true, 0, {2, 1}, {256, 1024}, 0},
      {{5, 9, 8}, false, 0, {5, 9, 8}, {512, 512, 256}, 0},
      {{7, 6}, true, 0, {7, 6}, {512, 256}, 0},
      // A 9 before a 5 from outside loses the 9.
      {{9, 5, 6}, false, 0, {5, 6}, {512, 1024}, 1},
      // A 4 from outside stays outside.
      {{4, 1, 2}, false, 0, {4, 1, 2}, {1024, 256, 1024}, 1},
      // A misfit after a 10 turns the 10 into a boundary 9.
      {{5, 10, 8}, false, 0, {5, 9, 8}, {512, 512, 256}, 1},
      {{9, 6, 8}, true, 0, {6, 8}, {512, 1024}, 1},
  };
  for (const Case &c : cases) {
    go_crossings_release(list);
    list = nullptr;
    cvtest::clear_log();
    int k = 0;
    // Every point has its own edge and its own t, so the codes stay separate and reach the table
    // in the order written.
    for (int code : c.codes) add(code, nullptr, edge(k), (CtFloat)k), k++;
    // The list is passed by address because a repair can remove its first point, as 9, 5, 6
    // becoming 5, 6 shows.
    ASSERT_EQ(go_crossings_state(&list, c.second), c.status) << c.codes[0];
    EXPECT_EQ(codes(), c.codes_after) << c.codes[0];
    EXPECT_EQ(states(), c.states) << c.codes[0];
    // Each repair logs one 542, so a row with no warnings expects an empty log.
    EXPECT_EQ(cvtest::numbers(), std::vector<CtInt32>(c.warnings, 542)) << c.codes[0];
  }
}

TEST_F(CrossingTest, SequencesBeyondRepairAreErrors) {
  for (auto seq : {std::vector<int>{5, 1}, std::vector<int>{9, 1}, std::vector<int>{1, 5, 1}}) {
    go_crossings_release(list);
    list = nullptr;
    cvtest::clear_log();
    int k = 0;
    for (int code : seq) add(code, nullptr, edge(k), (CtFloat)k), k++;
    EXPECT_EQ(go_crossings_state(&list, CV_FALSE), CV_STATUS_ERROR_FAILED);
    // Only the last number is checked, which leaves room for repair warnings before the error.
    EXPECT_EQ(cvtest::numbers().back(), 543);
  }
}

// Crossing lists with given states for the merge.
class MergeTest : public GeopsTest {
 protected:
  void TearDown() override {
    go_crossings_release(p);
    go_crossings_release(q);
    go_seg_points_release(segments);
    GeopsTest::TearDown();
  }
  // Builds a list with chosen states, without going through the state tables. The points must be
  // given in rising t, since the second loop pairs states with points by position. Vertices are
  // numbered from base, which lets a test tell the points of p from those of q.
  static GoCrossing *make(std::initializer_list<std::pair<CtFloat, CtNat32>> points, int base) {
    GoCrossing *list = nullptr;
    int k = base;
    for (auto [t, state] : points) {
      const CtFloat pos[3] = {t, 1, 0};
      EXPECT_EQ(go_crossing_add(&list, 1, vert(k++), nullptr, pos, t), 0u);
    }
    GoCrossing *c = list;
    // Overwrites the whole state, including the count of codes in its low byte.
    for (auto pt : points) c->state = pt.second, c = c->next;
    return list;
  }
  std::vector<std::pair<CtFloat, CtNat32>> merged(CtFloat eps = 1e-5f) {
    // Releases the previous result first, so a test can merge several times.
    go_seg_points_release(segments);
    EXPECT_EQ(go_intervals_merge(p, q, eps, &segments), 0u);
    std::vector<std::pair<CtFloat, CtNat32>> out;
    for (GoSegPoint *s = segments; s; s = s->next) out.push_back({s->t, s->state});
    return out;
  }
  GoCrossing *p = nullptr, *q = nullptr;
  GoSegPoint *segments = nullptr;
};

using Points = std::vector<std::pair<CtFloat, CtNat32>>;

TEST_F(MergeTest, OverlapTakesTheInnerEndsAndBothFacetsWhereTheyMeet) {
  p = make({{0, 256}, {1, 1024}}, 0);
  q = make({{0.5f, 256}, {2, 1024}}, 10);
  // Inside 0 to 1 and inside 0.5 to 2 overlap from 0.5 to 1. The start comes from q alone, so it
  // carries vertex 10 and no vertex of p, while the end carries p's vertex 1.
  EXPECT_EQ(merged(), (Points{{0.5f, 256}, {1, 1024}}));
  EXPECT_EQ(segments->vert_q, vert(10));
  EXPECT_EQ(segments->vert_p, nullptr);
  EXPECT_EQ(segments->next->vert_p, vert(1));
  EXPECT_EQ(segments->y, 1.0f);

  go_crossings_release(q);
  // With equal intervals each end belongs to both lists, so the start names a vertex of each.
  q = make({{0, 256}, {1, 1024}}, 10);
  EXPECT_EQ(merged(), (Points{{0, 256}, {1, 1024}}));
  EXPECT_EQ(segments->vert_p, vert(0));
  EXPECT_EQ(segments->vert_q, vert(10));

  go_crossings_release(q);
  // Inside 0 to 1 and inside 2 to 3 share nothing, which is a success with an empty result.
  q = make({{2, 256}, {3, 1024}}, 10);
  EXPECT_TRUE(merged().empty());
}

TEST_F(MergeTest, AdjacentSegmentsContinueReplaceOrDrop) {
  // Here q covers the whole range, so the differences below come from p's middle point alone.
  q = make({{0, 256}, {2, 1024}}, 10);
  p = make({{0, 256}, {1, 256}, {2, 1024}}, 0);
  // Two adjoining segments share the point at 1, which appears once, with state 256 because the
  // inside goes on.
  EXPECT_EQ(merged(), (Points{{0, 256}, {1, 256}, {2, 1024}}));
  go_crossings_release(p);
  p = make({{0, 256}, {0.001f, 256}, {2, 1024}}, 0);
  // The piece from 0 to 0.001 is too short to keep, and the next one takes its place, so the
  // result starts at 0.001. This happens although 0.001 is larger than the eps of 1e-5.
  EXPECT_EQ(merged(), (Points{{0.001f, 256}, {2, 1024}}));
  go_crossings_release(p);
  p = make({{0, 256}, {1, 256}, {1.001f, 1024}}, 0);
  // A short piece at the end is dropped instead: the point at 1 stays and takes the closing state
  // 1024.
  EXPECT_EQ(merged(), (Points{{0, 256}, {1, 1024}}));
}

TEST_F(MergeTest, OutOfMemoryGivesNoSegments) {
  p = make({{0, 256}, {1, 1024}}, 0);
  q = make({{0, 256}, {1, 1024}}, 10);
  // Emptying the pool first makes the merge ask the heap for its points, where the forced failure
  // is met.
  CvFreeListPurge(go_state->seg_point_pool);
  mm_fail_after(0);
  CtStatus status = go_intervals_merge(p, q, 1e-5f, &segments);
  // Failing is switched off before the checks, so that they and the teardown can allocate again.
  mm_fail_after(-1);
  EXPECT_EQ(status, CV_STATUS_ERROR_MEMORY);
  EXPECT_EQ(segments, nullptr);
  EXPECT_EQ(cvtest::numbers(), std::vector<CtInt32>{102});
}

} // namespace
