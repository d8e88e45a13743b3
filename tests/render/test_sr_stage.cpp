// The render stage: method and value ids, the defaults of a fresh stage,
// and the standard first-row step of an edge, worked by hand.
#include "render/sr_stage.h"

#include "render_fixture.h"

namespace {

using rtest::RenderTest;

static CtStatus marker_frame(void) { return 0; }
static void marker_row_update(CtInt32, SrPoly **) {}

TEST_F(RenderTest, MethodAndValueIdsAddressTheirOwnSlots) {
  SrStage *st = sr_stage_create();
  ASSERT_NE(st, nullptr);
  // 0xc000b is the row update and 0xc000c the frame begin: they never alias.
  EXPECT_EQ(sr_stage_set_method(st, SR_METHOD_ROW_UPDATE, (CtFunction)marker_row_update), 0u);
  EXPECT_EQ(sr_stage_set_method(st, SR_METHOD_FRAME_BEGIN, (CtFunction)marker_frame), 0u);
  EXPECT_EQ(st->row_update, &marker_row_update);
  EXPECT_EQ(st->frame_begin, &marker_frame);
  EXPECT_NE((void *)st->frame_end, (void *)&marker_frame);

  // Unknown ids in either name space are refused; a null stage stores nothing.
  CtData v;
  CvDataSetNat32(&v, 0);
  for (CtNat32 id : {0xc0004u, 0xc000eu, 0xc000fu, 0xc0006u})
    EXPECT_EQ(sr_stage_set_value(st, id, &v), 0x20000012u) << std::hex << id;
  for (CtNat32 id : {0xc0003u, 0xc0010u})
    EXPECT_EQ(sr_stage_set_method(st, id, (CtFunction)marker_frame), 0x20000012u) << std::hex << id;
  EXPECT_EQ(sr_stage_set_method(nullptr, SR_METHOD_ROW_RENDER, (CtFunction)marker_frame), 0u);
  EXPECT_EQ(sr_stage_set_value(nullptr, SR_VALUE_NORMALS, &v), 0u);

  // The value ids that share numbers with methods set values, not methods.
  EXPECT_EQ(sr_stage_set_value(st, SR_VALUE_DROP_FLAT_EDGES, &v), 0u);
  EXPECT_EQ(sr_stage_set_value(st, SR_VALUE_NORMALS, &v), 0u);
  EXPECT_EQ(st->drop_flat_edges, 0u);
  EXPECT_EQ(st->want_normals, 0u);
  EXPECT_EQ(sr_stage_destroy(st), 0u);
  EXPECT_EQ(sr_stage_destroy(nullptr), 2u);
}

// Each row: edge start (x0, y0, z0), depth step per row, deltas, the
// x-per-y quotient and remainder; then the row, x, remainder, y and depth
// after the step, worked out by hand.
struct FirstRowCase {
  CtInt32 x0, y0, z0, zstep, dx, dy;
  CtInt32 row, x, x_rem, y, z;
};

TEST_F(RenderTest, StandardFirstRowStepFindsTheFirstCentreBelowTheStart) {
  const FirstRowCase cases[] = {
      // y0 = 778 lies 118 above the centre of row 3 (896): x = 1000 + 35.4.
      {1000, 778, 1000, 512, 300, 1000, 3, 1035, 400, 896, 1236},
      // y0 exactly on row 3's centre: the edge starts on row 4, 256 further.
      {1000, 896, 1000, 512, 300, 1000, 4, 1076, 800, 1152, 1512},
      // Leftward edge: x = 1000 - 35.4 floors to 964, remainder 0.6 * 1000.
      {1000, 778, 1000, 512, -300, 1000, 3, 964, 600, 896, 1236},
      // Depth past the largest value is replaced by the largest less a step.
      {1000, 778, 0x7fffff00, 0x1000, 300, 1000, 3, 1035, 400, 896, 0x7fffffff - 0x1000},
  };
  for (const FirstRowCase &c : cases) {
    SrEdge e{};
    e.x0 = c.x0, e.y0 = c.y0, e.z0 = c.z0, e.zstep = c.zstep;
    CtInt32 q = c.dx >= 0 ? c.dx / c.dy : -((-c.dx + c.dy - 1) / c.dy);
    CtInt32 r = c.dx - q * c.dy;
    CtInt32 row = c.y0 / 256;
    const CtInt32 d[3] = {c.dx, c.dy, 0};
    sr_edge_start_standard(&e, &row, d, q, r);
    EXPECT_EQ(row, c.row) << c.y0;
    EXPECT_EQ(e.x, c.x) << c.y0 << " " << c.dx;
    EXPECT_EQ(e.x_rem, c.x_rem) << c.y0 << " " << c.dx;
    EXPECT_EQ(e.y, c.y) << c.y0;
    EXPECT_EQ(e.z, c.z) << c.y0 << " " << c.z0;
  }
}

// A stage with only its pools, render mode and row buffer runs a whole
// frame over a scene and writes every row untouched (all zero).
TEST_F(RenderTest, BareStageRunsTheFrameAndDrawsNothing) {
  set_view(16, 8);
  const rtest::V3 p[3] = {{2, 1, 0}, {14, 2, 0}, {7, 7, 0}};
  set_scene({triangle(p, CtColour{1, 1, 1})});
  SrStage *st = sr_stage_create();
  ASSERT_NE(st, nullptr);
  CtFreeList polys = CvFreeListCreate(0xc0010u, sizeof(SrPoly));
  CtFreeList edges = CvFreeListCreate(0xc0011u, sizeof(SrEdge));
  static void *row_buffer;
  CtData v;
  CvDataSetGenericPtr(&v, polys);
  sr_stage_set_value(st, SR_VALUE_POLY_POOL, &v);
  CvDataSetGenericPtr(&v, edges);
  sr_stage_set_value(st, SR_VALUE_EDGE_POOL, &v);
  CvDataSetGenericPtr(&v, &row_buffer);
  sr_stage_set_value(st, SR_VALUE_ROW_BUFFER, &v);
  CvDataSetInt32(&v, 1);
  sr_stage_set_value(st, SR_VALUE_RENDER_MODE, &v);

  EXPECT_EQ(sr_render_frame(st), 0u);
  auto &rec = rtest::recorded();
  ASSERT_EQ(rec.begins.size(), 1u);
  EXPECT_EQ(rec.begins[0], (std::vector<CtInt32>{0, 15, 0, 7}));
  EXPECT_EQ(rec.ends, 1);
  ASSERT_EQ(rec.rows8.size(), 8u);
  for (auto &row : rec.rows8)
    for (CtNat8 b : row.second) ASSERT_EQ(b, 0) << "row " << row.first;
  sr_stage_destroy(st);
  CvFreeListDestroy(polys);
  CvFreeListDestroy(edges);
}

}  // namespace
