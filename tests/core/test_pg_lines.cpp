// Line expansion: each segment of a polyline becomes a quad half a pixel
// (0.50005 / resolution) to either side in screen space.
#include <vector>

#include "geom_fixture.h"
#include "pg_internal.h"
#include "xv_fixture.h"

namespace {

using geomtest::GeomTest;
using xvtest::KernelFixture;

class PgLines : public KernelFixture {
 protected:
  void SetUp() override {
    KernelFixture::SetUp();
    // The default camera on a square 100 x 100 image: a world point
    // (-1, y, z), two units from the eye, lies at screen
    // (0.5 + y / 4, 0.5 - z / 4).
    ASSERT_EQ(CvViewSetResolution(nullptr, 100, 100, 1.0), 0u);
  }
  static std::vector<CtHPoint> quad_on_screen(CtPrim mesh, CtPoly poly) {
    std::vector<CtHPoint> out;
    for (CtVert v : GeomTest::poly_verts(mesh, poly)) {
      geomtest::P3 w = GeomTest::world(mesh, v);
      CtPoint p = {w[0], w[1], w[2]};
      CtHPoint h;
      CvViewProjectWorldToScreen(&p, &h);
      out.push_back({h.x / h.w, h.y / h.w, h.z / h.w, 1});
    }
    return out;
  }
};

TEST_F(PgLines, SegmentsBecomeHalfPixelQuads) {
  const float h = 0.50005f / 100;
  struct Case {
    const char *name;
    std::vector<geomtest::P3> line;
    // Screen corners in ring order: B - o, A - o, A + o, B + o, where A is
    // the lower end on screen (or the right one on a level segment).
    std::vector<std::vector<float>> corners;
  };
  const Case cases[] = {
      {"level", {{-1, -0.6f, 0}, {-1, 0.6f, 0}},
       {{0.35f, 0.5f + h}, {0.65f, 0.5f + h}, {0.65f, 0.5f - h}, {0.35f, 0.5f - h}}},
      {"upright", {{-1, 0, 0.6f}, {-1, 0, -0.6f}},
       {{0.5f - h, 0.35f}, {0.5f - h, 0.65f}, {0.5f + h, 0.65f}, {0.5f + h, 0.35f}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CtPrim line = GeomTest::polyline(c.line);
    ASSERT_NE(line, nullptr);
    CtPref list = CvPrimitiveExpand(line, nullptr, CV_EXPAND_POLYGONS);
    ASSERT_NE(list, nullptr);
    CtPrim mesh = (CtPrim)list->item;
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(CvPrimitiveGetFlags(mesh) & CV_PRIM_FLAG_TEMPORARY);
    std::vector<CtPoly> polys = GeomTest::polys(mesh);
    ASSERT_EQ(polys.size(), 1u);  // an open line of one segment
    std::vector<CtHPoint> got = quad_on_screen(mesh, polys[0]);
    ASSERT_EQ(got.size(), 4u);
    for (int k = 0; k < 4; k++) {
      EXPECT_NEAR(got[k].x, c.corners[k][0], 2e-6) << k;
      EXPECT_NEAR(got[k].y, c.corners[k][1], 2e-6) << k;
    }
    CvPrimitiveReferenceRelease(list);
  }
}

// Without CV_EXPAND_POLYGONS lines stay lines; a line whose segments all
// project to a point gives a list naming no primitive; a closed set of
// segments gets its closing quad.
TEST_F(PgLines, DegenerateAndClosedLines) {
  CtPrim line = GeomTest::polyline({{-1, 0, 0}, {-3, 0, 0}});  // along the view ray
  EXPECT_EQ(CvPrimitiveExpand(line, nullptr, CV_EXPAND_LINES), nullptr);
  CtPref list = CvPrimitiveExpand(line, nullptr, CV_EXPAND_POLYGONS);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->next, list);
  EXPECT_EQ(list->item, nullptr);
  CvPrimitiveReferenceRelease(list);

  // Three points: two quads while open, three once the line is closed.
  CtPrim tri = GeomTest::polyline({{-1, 0, 0}, {-1, 0.4f, 0}, {-1, 0, 0.4f}});
  ASSERT_NE(tri, nullptr);
  ASSERT_TRUE(CvPrimitiveGetFlags(tri) & CV_PRIM_FLAG_OPEN);
  for (CtNat32 expected : {2u, 3u}) {
    list = CvPrimitiveExpand(tri, nullptr, CV_EXPAND_POLYGONS);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->item, nullptr);
    EXPECT_EQ(GeomTest::polys((CtPrim)list->item).size(), expected);
    CvPrimitiveReferenceRelease(list);
    pg_set_flags(tri, CvPrimitiveGetFlags(tri) & ~CV_PRIM_FLAG_OPEN);
  }
}

// The half widths follow whichever view is current when the line expands,
// with no module update in between: a 200 x 50 view makes a level segment
// through the middle of the screen 2 x 0.50005 / 50 high.
TEST_F(PgLines, QuadsFollowTheCurrentViewsResolution) {
  CtView wide = CvViewCreate();
  ASSERT_NE(wide, nullptr);
  ASSERT_EQ(CvViewSetResolution(wide, 200, 50, 1.0), 0u);
  ASSERT_EQ(CvViewSet(wide), 0u);
  CtPrim line = GeomTest::polyline({{-1, -0.6f, 0}, {-1, 0.6f, 0}});
  CtPref list = CvPrimitiveExpand(line, nullptr, CV_EXPAND_POLYGONS);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->item, nullptr);
  CtPrim mesh = (CtPrim)list->item;
  ASSERT_NE(pg_state->view_xres, nullptr);
  EXPECT_EQ(*pg_state->view_xres, 200u);
  EXPECT_EQ(*pg_state->view_yres, 50u);
  std::vector<float> ys;
  for (const CtHPoint &h : quad_on_screen(mesh, GeomTest::polys(mesh)[0])) ys.push_back(h.y);
  const float hy = 0.50005f / 50;
  ASSERT_EQ(ys.size(), 4u);
  EXPECT_NEAR(ys[0], 0.5f + hy, 2e-6);
  EXPECT_NEAR(ys[1], 0.5f + hy, 2e-6);
  EXPECT_NEAR(ys[2], 0.5f - hy, 2e-6);
  EXPECT_NEAR(ys[3], 0.5f - hy, 2e-6);
  CvPrimitiveReferenceRelease(list);
}

}  // namespace
