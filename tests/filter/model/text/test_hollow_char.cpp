// Hollow characters: open polylines of every contour point at depth 0 (and
// below), edge-drawn two-sided ribbons otherwise.
#include "filter/framework/Q3FrameworkTest.h"
#include "filter/model/paths/path_test_support.h"
#include "filter/model/text/text_test_support.h"
#include "model/text/VHollowChar.h"

namespace {

using texttest::Members;
using texttest::Outlines;

class HollowChar : public Q3FrameworkTest {
 protected:
  Outlines outlines;
};

TEST_F(HollowChar, DepthZeroOrBelowGivesOneOpenPolylinePerContour) {
  for (float depth : {0.0f, -5.0f}) {
    SCOPED_TRACE(depth);
    OutlineContour* square = outlines.Outline(texttest::Square());
    // The hole starts at (0.25, 0.25) with side 0.5, so its far corner is (0.75, 0.75).
    outlines.AddHole(square, texttest::HoleSquare(0.25f, 0.25f, 0.5f));
    VHollowChar hollow(*square, depth);
    EXPECT_LE(hollow.GetThickness(), 0.0f);
    Members m(hollow.GetQ3Object());
    ASSERT_EQ(m.Types(),
              (std::vector<TQ3ObjectType>{kQ3GeometryTypePolyLine, kQ3GeometryTypePolyLine}));
    for (std::size_t k = 0; k < 2; ++k) {
      TQ3PolyLineData line{};
      ASSERT_EQ(Q3PolyLine_GetData(m[k], &line), kQ3Success);
      ASSERT_EQ(line.numVertices, 5u); // open: the repeated point closes it
      // Vertex 2 is the corner opposite the start: (1, 1) on the outer square, member 0, and
      // (0.75, 0.75) on the hole, member 1. The zero tolerance demands exact coordinates.
      EXPECT_XYZ(line.vertices[2].point, k == 0 ? 1.0f : 0.75f, k == 0 ? 1.0f : 0.75f, 0.0f, 0.0f);
      EXPECT_XYZ(line.vertices[4].point, line.vertices[0].point.x, line.vertices[0].point.y, 0.0f,
                 0.0f);
      // GetData allocated the vertex copy, so each pass must release it before line goes out of
      // scope.
      Q3PolyLine_EmptyData(&line);
    }
  }
}

TEST_F(HollowChar, APolylineTakesEveryPointOfALongContour) {
  texttest::Points p = texttest::Circle(0, 0, 3.0f, 999); // 1000 with the repeat
  VHollowChar hollow(*outlines.Outline(p, true), 0.0f);
  Members m(hollow.GetQ3Object());
  ASSERT_EQ(m.size(), 1u);
  TQ3PolyLineData line{};
  ASSERT_EQ(Q3PolyLine_GetData(m[0], &line), kQ3Success);
  ASSERT_EQ(line.numVertices, 1000u);
  // Steps of 111 sample ten vertices and end exactly on the last one, since 9 x 111 = 999.
  for (TQ3Uns32 i = 0; i < 1000; i += 111)
    EXPECT_XYZ(line.vertices[i].point, p[i].x, p[i].y, 0.0f, 0.0f);
  EXPECT_XYZ(line.vertices[999].point, p[0].x, p[0].y, 0.0f, 0.0f);
  Q3PolyLine_EmptyData(&line);
}

TEST_F(HollowChar, PositiveDepthGivesEdgeDrawnTwoSidedRibbons) {
  OutlineContour* square = outlines.Outline(texttest::Square());
  outlines.AddHole(square, texttest::HoleSquare(0.25f, 0.25f, 0.5f));
  VHollowChar hollow(*square, 10.0f);
  // Depth 10 gives thickness 1, and the rows checked below lie at z = 1 and z = -1, so a ribbon
  // spans twice the thickness.
  EXPECT_FLOAT_EQ(hollow.GetThickness(), 1.0f);
  Members m(hollow.GetQ3Object());
  // Order matters here: a style in a group affects only what is submitted after it, so both styles
  // must precede the grids.
  ASSERT_EQ(m.Types(),
            (std::vector<TQ3ObjectType>{kQ3StyleTypeFill, kQ3StyleTypeBackfacing,
                                        kQ3GeometryTypeTriGrid, kQ3GeometryTypeTriGrid}));
  TQ3FillStyle fill;
  ASSERT_EQ(Q3FillStyle_Get(m[0], &fill), kQ3Success);
  EXPECT_EQ(fill, kQ3FillStyleEdges);
  TQ3BackfacingStyle backfacing;
  ASSERT_EQ(Q3BackfacingStyle_Get(m[1], &backfacing), kQ3Success);
  // With back faces kept, a ribbon's edges show from either side.
  EXPECT_EQ(backfacing, kQ3BackfacingStyleBoth);
  for (std::size_t k : {2u, 3u}) {
    TQ3TriGridData grid{};
    ASSERT_EQ(Q3TriGrid_GetData(m[k], &grid), kQ3Success);
    ASSERT_EQ(grid.numRows, 2u);
    ASSERT_EQ(grid.numColumns, 5u);
    for (TQ3Uns32 i = 0; i < 5; ++i) {
      EXPECT_EQ(grid.vertices[i].point.z, 1.0f);
      // Grid vertices are stored row by row, so with 5 columns index 5 + i is the point of the
      // second row in the same column as i.
      EXPECT_EQ(grid.vertices[5 + i].point.z, -1.0f);
      EXPECT_EQ(grid.vertices[i].attributeSet, nullptr);
    }
    Q3TriGrid_EmptyData(&grid);
  }
}

} // namespace
