// The wireframe renderer "cvrenwir" through a capturing driver: what it
// sends to the driver's line, strip and image slots. Screen positions are
// worked by hand: the camera looks down -z from (0, 0, 10) at 90 degrees
// on a square image, so a world point (x, y, z) lies at screen
// (0.5 + x / (2 d), 0.5 - y / (2 d)) with d = 10 - z.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "cv.h"
#include "image/id_driver.h"
#include "line_render_fixture.h"

namespace {

using linetest::kCorners;

struct Segment {
  CtHPoint a, b;
};

struct Capture {
  std::vector<Segment> segments;
  std::vector<std::vector<CtInt32>> begins;
  int ends = 0, strips = 0, strip_ends = 0, checks = 0, interrupt_at = -1;
} g_cap;

CtStatus cap_view_data(CtNat32 kind, CtInt32 count, const CtViewData *data) {
  EXPECT_EQ(kind, 0x404u);
  EXPECT_EQ(count, 2);
  g_cap.segments.push_back({*data->screen_points[0], *data->screen_points[1]});
  return 0;
}
CtStatus cap_begin(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1) {
  g_cap.begins.push_back({x0, x1, y0, y1});
  return 0;
}
CtStatus cap_end() {
  g_cap.ends++;
  return 0;
}
CtStatus cap_strip(CtInt32) {
  g_cap.strips++;
  return 0;
}
CtStatus cap_strip_end() {
  g_cap.strip_ends++;
  return 0;
}
CtStatus cap_check() {
  g_cap.checks++;
  return g_cap.interrupt_at > 0 && g_cap.checks >= g_cap.interrupt_at ? 1 : 0;
}

class WireframeTest : public linetest::LineRenderTest {
 protected:
  void SetUp() override {
    start_capturing({mm_module_query, id_module_query, pg_module_query, pi_module_query,
                     xf_module_query, vc_module_query, wf_module_query});
  }
  // Starts the modules with the capturing driver and the eye at (0, 0, 10).
  void start_capturing(std::initializer_list<CtEntryQuery> modules) {
    ss_system_close();
    g_cap = Capture();
    start(modules);
    put(ID_FUNC_VIEW_DATA, (CtFunction)cap_view_data);
    put(ID_FUNC_IMAGE_BEGIN, (CtFunction)cap_begin);
    put(ID_FUNC_IMAGE_END, (CtFunction)cap_end);
    put(ID_FUNC_STRIP_BEGIN, (CtFunction)cap_strip);
    put(ID_FUNC_STRIP_END, (CtFunction)cap_strip_end);
    put(ID_FUNC_CHECK_INTERRUPT, (CtFunction)cap_check);
    look_from({0, 0, 10});
  }
  static void control(CtNat32 id, CtData value) { ASSERT_EQ(CvControlSet(id, &value), 0u); }

  // The unit cube as a mesh of six quads, with its edge list built.
  CtPrim cube() {
    CtPrim p = cube_mesh();
    EXPECT_NE(p, nullptr);
    CtProp edges[] = {CV_PROP_PRIM_EDGES, CV_PROP_EDGE_POLYS, CV_PROP_EDGE_EDGES,
                      CV_PROP_POLY_EDGES};
    EXPECT_EQ(CvPrimitiveSetContents(p, CvContentsUnion(CvPrimitiveGetContents(p), 4, edges)), 0u);
    EXPECT_EQ(CvPrimitiveResetProperty(p, CV_PROP_PRIM_EDGES), 0u);
    return keep(p);
  }
  CtPrim keep(CtPrim p) {
    prims_.push_back(p);
    return p;
  }
  static CtStatus render() { return CvExecute(CV_EXECUTE_REN_WIREFRAME); }

  // The corner whose hand projection is at (x, y), or -1.
  static int corner_at(const CtHPoint &h) {
    for (int k = 0; k < 8; k++) {
      const CtPoint &c = kCorners[k];
      double d = 10 - c.z;
      if (std::fabs(h.x / h.w - (0.5 + c.x / (2 * d))) < 1e-5 &&
          std::fabs(h.y / h.w - (0.5 - c.y / (2 * d))) < 1e-5)
        return k;
    }
    return -1;
  }
};

TEST_F(WireframeTest, CubeEdgesLandOnTheHandProjectedCorners) {
  scene({cube()});
  ASSERT_EQ(render(), 0u);
  ASSERT_EQ(g_cap.segments.size(), 12u);
  std::set<std::pair<int, int>> edges;
  for (const Segment &s : g_cap.segments) {
    int a = corner_at(s.a), b = corner_at(s.b);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // A cube edge joins corners that differ in exactly one coordinate.
    int diff = a ^ b;
    EXPECT_TRUE(diff == 1 || diff == 2 || diff == 4) << a << " " << b;
    edges.insert({std::min(a, b), std::max(a, b)});
  }
  EXPECT_EQ(edges.size(), 12u);
  EXPECT_EQ(g_cap.strips, g_cap.strip_ends);
  ASSERT_EQ(g_cap.begins.size(), 1u);
  EXPECT_EQ(g_cap.begins[0], (std::vector<CtInt32>{0, 99, 0, 99}));
  EXPECT_EQ(g_cap.ends, 1);
}

TEST_F(WireframeTest, LevelZeroDrawsNothingButTheImageOrTheSceneBox) {
  scene({cube()});
  CtData v;
  CvDataSetInt32(&v, 0);
  control(CV_CONTROL_WIREFRAME_MAX_LEVEL, v);
  ASSERT_EQ(render(), 0u);
  EXPECT_TRUE(g_cap.segments.empty());
  EXPECT_EQ(g_cap.begins.size(), 1u);
  EXPECT_EQ(g_cap.ends, 1);

  // With bounds on, the scene's box: one path of 16 corners, 15 segments
  // over the box's 12 edges.
  CvDataSetBoolean(&v, 1);
  control(CV_CONTROL_WIREFRAME_BOUNDS, v);
  ASSERT_EQ(render(), 0u);
  ASSERT_EQ(g_cap.segments.size(), 15u);
  std::set<std::pair<int, int>> edges;
  for (const Segment &s : g_cap.segments) {
    int a = corner_at(s.a), b = corner_at(s.b);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    edges.insert({std::min(a, b), std::max(a, b)});
  }
  EXPECT_EQ(edges.size(), 12u);
}

TEST_F(WireframeTest, BridgingEdgesAppearOnlyWithDebug) {
  CtPrim p = cube();
  CtData d;
  ASSERT_EQ(CvPrimitiveGetProperty(p, CV_PROP_PRIM_EDGES, &d), 0u);
  CtEdge first = *(CtEdge *)d.value.ptr;
  CtNat32 bridging = CV_EDGE_FLAG_BRIDGING;
  CvDataSetGenericPtr(&d, &bridging);
  ASSERT_EQ(CvEdgeSetProperty(p, first, CV_PROP_EDGE_FLAGS, &d), 0u);
  scene({p});
  ASSERT_EQ(render(), 0u);
  EXPECT_EQ(g_cap.segments.size(), 11u);
  g_cap.segments.clear();
  CtData on;
  CvDataSetBoolean(&on, 1);
  control(CV_CONTROL_WIREFRAME_DEBUG, on);
  ASSERT_EQ(render(), 0u);
  EXPECT_EQ(g_cap.segments.size(), 12u);
}

TEST_F(WireframeTest, OutlinesCloseExceptOpenPolylines) {
  CtPoint tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)tri);
  CtPrim polygon = keep(CvPrimitiveCreatePolygon(3, 1, props, values));
  CtPrim line = keep(CvPrimitiveCreatePolyLine(3, 1, props, values));
  ASSERT_NE(polygon, nullptr);
  ASSERT_NE(line, nullptr);
  scene({polygon});
  ASSERT_EQ(render(), 0u);
  EXPECT_EQ(g_cap.segments.size(), 3u);
  g_cap.segments.clear();
  scene({line});
  ASSERT_EQ(render(), 0u);
  EXPECT_EQ(g_cap.segments.size(), (CvPrimitiveGetFlags(line) & CV_PRIM_FLAG_OPEN) ? 2u : 3u);
  EXPECT_TRUE(CvPrimitiveGetFlags(line) & CV_PRIM_FLAG_OPEN);
}

TEST_F(WireframeTest, AnInterruptStopsTheWalkAndStillEndsTheImage) {
  scene({cube(), cube()});
  g_cap.interrupt_at = 2; // the check after the first primitive
  EXPECT_EQ(render(), 64u);
  EXPECT_EQ(g_cap.segments.size(), 12u);
  EXPECT_EQ(g_cap.ends, 1);
}

// A sphere is drawn as its curves, not as the triangles of its facets.
// Seen down its axis (z) from (0, 0, 10), a parallel (constant z) is a
// circle about the image centre and a meridian a ray from it, so every
// segment of a curve keeps its distance from the centre or points along
// the ray through it; a facet's diagonal does neither.
class WireframeSurfaceTest : public WireframeTest {
 protected:
  void SetUp() override {
    start_capturing({mm_module_query, id_module_query, pg_module_query, pi_module_query,
                     xf_module_query, vc_module_query, go_module_query, fa_module_query,
                     sf_module_query, im_module_query, pt_module_query, wf_module_query});
  }
};

TEST_F(WireframeSurfaceTest, ASphereIsDrawnAsParallelsAndMeridians) {
  const CtDouble centre[3] = {0, 0, 0};
  CtPrim sphere = keep(CvPrimitiveCreateSphere(centre, 1.0));
  ASSERT_NE(sphere, nullptr);
  scene({sphere});
  ASSERT_EQ(render(), 0u);
  ASSERT_GE(g_cap.segments.size(), 16u);
  int parallels = 0, meridians = 0;
  for (const Segment &s : g_cap.segments) {
    // Screen positions relative to the image centre.
    double ax = s.a.x / s.a.w - 0.5, ay = s.a.y / s.a.w - 0.5;
    double bx = s.b.x / s.b.w - 0.5, by = s.b.y / s.b.w - 0.5;
    double ra = std::hypot(ax, ay), rb = std::hypot(bx, by);
    // Every point lies on the sphere's outline or inside it: at most
    // 1 / (2 sqrt(99)) from the centre (the tangent cone from the eye).
    EXPECT_LE(std::max(ra, rb), 0.5 / std::sqrt(99.0) + 1e-5);
    bool same_radius = std::fabs(ra - rb) < 1e-5;
    bool radial = std::fabs(ax * by - ay * bx) < 1e-6;
    EXPECT_TRUE(same_radius || radial)
        << "(" << ax << ", " << ay << ") to (" << bx << ", " << by << ")";
    parallels += same_radius && !radial;
    meridians += radial && !same_radius;
  }
  // Both families are drawn.
  EXPECT_GT(parallels, 0);
  EXPECT_GT(meridians, 0);
  EXPECT_EQ(g_cap.strips, g_cap.strip_ends);
  EXPECT_EQ(g_cap.ends, 1);
}

TEST_F(WireframeTest, ControlsAndExecuteIds) {
  CtData v;
  ASSERT_EQ(CvControlGet(CV_CONTROL_WIREFRAME_MAX_LEVEL, &v), 0u);
  EXPECT_EQ(v.value.i32, -1);
  ASSERT_EQ(CvControlGet(CV_CONTROL_WIREFRAME_BOUNDS, &v), 0u);
  EXPECT_EQ(v.type, CV_TYPE_BOOLEAN);
  EXPECT_EQ(v.value.i32, 0);
  EXPECT_NE(CvExecute(0xa0002u), 0u);
}

} // namespace
