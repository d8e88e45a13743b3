// The geometric-operations module: its controls, segments and segment
// loops, and the offset cache.
#include <cmath>

#include "core/mm_alloc.h"
#include "geops_fixture.h"

namespace {

// Adds a set-and-read-back helper to the shared fixture, for controls that hold a CtFloat.
class GeopsTest : public cvtest::GeopsTest {
 protected:
  // Writes the control and reads it back through the same CtData, so the result is what the module
  // stored after any correction and not the value passed in.
  static CtFloat set_float(CtControl id, CtFloat value) {
    CtData d;
    CvDataSetFloat(&d, value);
    EXPECT_EQ(CvControlSet(id, &d), 0u);
    EXPECT_EQ(CvControlGet(id, &d), 0u);
    EXPECT_EQ(d.type, CV_TYPE_FLOAT);
    return CvDataGetFloat(&d);
  }
};

TEST_F(GeopsTest, ControlsCorrectOutOfRangeValuesWithWarnings) {
  struct Case {
    CtControl id;
    CtFloat value, stored;
    size_t warnings;
  } cases[] = {
      {CV_CONTROL_ISECT_MIN_ANGLE, -30.0f, 10.0f, 2},
      {CV_CONTROL_ISECT_MIN_ANGLE, 5.0f, 5.0f, 0},
      {CV_CONTROL_ISECT_GLOBAL_EPSILON, -0.001f, 0.001f, 1},
      {CV_CONTROL_ISECT_GLOBAL_EPSILON, 0.5f, 0.01f, 1},
      {CV_CONTROL_ISECT_EDGE_EPSILON, 0.2f, 0.1f, 1},
  };
  // The log is emptied before each set, so the count belongs to that case alone. An angle of -30
  // ends at 10 and costs two warnings, while 0.5 for the global epsilon is cut to 0.01 with one.
  for (const Case &c : cases) {
    cvtest::clear_log();
    EXPECT_NEAR(set_float(c.id, c.value), c.stored, 1e-5) << c.value;
    ASSERT_EQ(cvtest::log().diagnostics.size(), c.warnings) << c.value;
    for (const auto &p : cvtest::log().diagnostics) {
      EXPECT_EQ(p.number, 546);
      EXPECT_EQ(p.status, CV_SEVERITY_WARNING);
      // The first argument of the warning names the corrected control.
      EXPECT_EQ(CvDataGetNat32(&p.args[0]), c.id);
    }
  }
  // Depends on the table's order: its last case left the edge epsilon at 0.1, and 1 - 0.1 is 0.9.
  // This value and the sine below are kept in go_state and must follow their controls.
  EXPECT_NEAR(go_state->one_minus_edge_epsilon, 0.9f, 1e-6);
  set_float(CV_CONTROL_ISECT_MIN_ANGLE, 10.0f);
  EXPECT_NEAR(go_state->sin_min_angle, std::sin(10.0 * M_PI / 180.0), 1e-6);

  CtData d;
  CvDataSetNat32(&d, 0);
  ASSERT_EQ(CvControlSet(CV_CONTROL_ISECT_POLL_INTERVAL, &d), 0u);
  ASSERT_EQ(CvControlGet(CV_CONTROL_ISECT_POLL_INTERVAL, &d), 0u);
  // An interval of zero comes back as 1, the set itself still answering success.
  EXPECT_EQ(CvDataGetNat32(&d), 1u);
  ASSERT_EQ(CvControlGet(CV_CONTROL_ISECT_QUIT_ON_ERROR, &d), 0u);
  EXPECT_TRUE(CvDataGetBoolean(&d));
}

// A global counter, because the callback receives only a segment's data pointer. Tests reset it
// before the calls they count.
int g_calls = 0;
void count_call(CtPointer) { g_calls++; }

// Builds from the last segment to the first, since each create takes its successor. Only then can
// c be linked back to a, which closes the ring. With a returned, a->next->next is c, the last
// segment.
CtSegment ring_of_three(int data[3]) {
  const CtDouble uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  CtSegment c = CvSegmentCreate(uv[2], &data[2], nullptr);
  CtSegment b = CvSegmentCreate(uv[1], &data[1], c);
  CtSegment a = CvSegmentCreate(uv[0], &data[0], b);
  c->next = a;
  return a;
}

TEST_F(GeopsTest, LoopDestroyVisitsEachSegmentOnceUnlessShared) {
  int data[3] = {};
  CtSegment a = ring_of_three(data);
  // The uv array of ring_of_three is out of scope by now, so the segment must hold its own copy of
  // the coordinates.
  EXPECT_EQ(a->next->u, 1.0);
  CtSegmentLoop loop = CvSegmentLoopCreate(CV_SEGMENT_FLAG_OUTER_LOOP, a, a->next->next, nullptr);
  ASSERT_NE(loop, nullptr);
  g_calls = 0;
  EXPECT_EQ(CvSegmentLoopDestroy(loop, count_call), 0u);
  // The ring has no null next, so the walk has to end after the last segment; going on would reach
  // freed ones.
  EXPECT_EQ(g_calls, 3);

  // A shared loop frees only itself.
  a = ring_of_three(data);
  loop = CvSegmentLoopCreate(CV_SEGMENT_FLAG_SHARED, a, a->next->next, nullptr);
  g_calls = 0;
  EXPECT_EQ(CvSegmentLoopDestroy(loop, count_call), 0u);
  EXPECT_EQ(g_calls, 0);
  // An open chain ends at its null next even when last is not reached.
  a->next->next->next = nullptr;
  // Reuses the ring that the shared loop left alone, now opened after its third segment and given
  // no last.
  loop = CvSegmentLoopCreate(0, a, nullptr, nullptr);
  EXPECT_EQ(CvSegmentLoopDestroy(loop, count_call), 0u);
  // The shared loop left the counter at 0, so these three calls come from the open chain.
  EXPECT_EQ(g_calls, 3);

  // A single segment: the callback only for data.
  const CtDouble uv[2] = {0.5, 0.5};
  g_calls = 0;
  CvSegmentDestroy(CvSegmentCreate(uv, nullptr, nullptr), count_call);
  CvSegmentDestroy(CvSegmentCreate(uv, &data[0], nullptr), count_call);
  EXPECT_EQ(g_calls, 1);
}

TEST_F(GeopsTest, OffsetCacheGrowsByFiveAndFindsEachContentsOnce) {
  CtProp extra[] = {CV_PROP_VERT_NORMAL,           CV_PROP_VERT_COLOUR,
                    CV_PROP_VERT_TEXCOORDS,        CV_PROP_VERT_TRANSPARENCY,
                    CV_PROP_VERT_PARAMETRICCOORDS, CV_PROP_VERT_PARAMETRICCHANGE};
  std::vector<CtPrim> prims;
  // Each primitive adds a different vertex property, which gives six distinct contents and so six
  // cache entries.
  for (int k = 0; k < 6; k++)
    prims.push_back(CvPrimitiveCreate(CvContentsUnion(nullptr, 1, &extra[k]), CV_PRIM_TYPE_POLY));
  // Starts as a failure value, so the check below proves that go_offsets writes its success.
  CtStatus status = 1;
  for (CtPrim p : prims) {
    GoOffsets *entry = go_offsets(p, &status);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(entry->contents, CvPrimitiveGetContents(p));
    EXPECT_EQ(entry->offset[GO_OFF_VERT_WORLD],
              CvContentsFindOffset(CvPrimitiveGetContents(p), CV_PROP_VERT_WORLD));
  }
  EXPECT_EQ(go_state->offsets_count, 6u);
  // Room for five is full at the sixth contents, and one more step of five makes 10.
  EXPECT_EQ(go_state->offsets_capacity, 10u);
  EXPECT_EQ(go_offsets(prims[2], &status)->contents, CvPrimitiveGetContents(prims[2]));
  EXPECT_EQ(go_state->offsets_count, 6u);
  for (CtPrim p : prims) CvPrimitiveDestroy(p);
}

TEST_F(GeopsTest, OffsetCacheThatCannotGrowAnswersOutOfMemory) {
  CtProp extra[] = {CV_PROP_VERT_NORMAL,           CV_PROP_VERT_COLOUR,
                    CV_PROP_VERT_TEXCOORDS,        CV_PROP_VERT_TRANSPARENCY,
                    CV_PROP_VERT_PARAMETRICCOORDS, CV_PROP_VERT_PARAMETRICCHANGE};
  std::vector<CtPrim> prims;
  for (CtProp p : extra)
    prims.push_back(CvPrimitiveCreate(CvContentsUnion(nullptr, 1, &p), CV_PRIM_TYPE_POLY));
  CtStatus status = 0;
  // Five entries fill the first step, so the sixth lookup has to allocate.
  for (int k = 0; k < 5; k++) ASSERT_NE(go_offsets(prims[k], &status), nullptr);
  mm_fail_after(0);
  EXPECT_EQ(go_offsets(prims[5], &status), nullptr);
  // Allocation works again before the checks, and the cleanup below runs normally.
  mm_fail_after(-1);
  EXPECT_EQ(status, CV_STATUS_ERROR_MEMORY);
  // A failed growth leaves count and capacity as they were, with the old entries still readable.
  EXPECT_EQ(go_state->offsets_count, 5u);
  EXPECT_EQ(go_state->offsets_capacity, 5u);
  EXPECT_NE(go_offsets(prims[0], &status), nullptr); // the cache still answers what it holds
  EXPECT_EQ(status, 0u);
  for (CtPrim p : prims) CvPrimitiveDestroy(p);
}

TEST_F(GeopsTest, NewellNormalOfATriangle) {
  const CtPoint tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  CtFloat n[3];
  // The corners run counter-clockwise seen from +z, so the normal points up. Twice the area of 0.5
  // is 1, so z is 1 with or without scaling to unit length.
  go_newell_normal(3, tri, n);
  EXPECT_FLOAT_EQ(n[0], 0.0f);
  EXPECT_FLOAT_EQ(n[1], 0.0f);
  EXPECT_FLOAT_EQ(n[2], 1.0f);
}

} // namespace
