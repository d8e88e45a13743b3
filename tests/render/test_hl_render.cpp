// The hidden-line renderer "cvrenhid" through a capturing driver: which
// lines reach the driver's line slot, with which edge flags. Expectations
// are worked by hand. Unless a test moves it, the camera looks down -z
// from (0, 0, 10) at 90 degrees on a square image, so a world point
// (x, y, z) lies at screen (0.5 + x / (2 d), 0.5 - y / (2 d)), d = 10 - z.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "cv.h"
#include "core/mm_alloc.h"
#include "image/id_driver.h"
#include "render/hl_vars.h"
#include "line_render_fixture.h"

namespace {

using linetest::kCorners;

struct Line {
  double x0, y0, x1, y1; // screen, divided by w
  CtEdgeFlag flags;
  double length() const { return std::hypot(x1 - x0, y1 - y0); }
};

struct Capture {
  std::vector<Line> lines;
  std::vector<CtEdgeFlag> flag_calls;
  CtEdgeFlag flags = 0;
  int begins = 0, ends = 0, strips = 0, strip_ends = 0, prims = 0, checks = 0;
  int interrupt_at = -1;
} g_cap;

CtStatus cap_view_data(CtNat32 kind, CtInt32 count, const CtViewData *data) {
  EXPECT_EQ(kind, 0x404u);
  EXPECT_EQ(count, 2);
  const CtHPoint &a = *data->screen_points[0], &b = *data->screen_points[1];
  g_cap.lines.push_back({a.x / a.w, a.y / a.w, b.x / b.w, b.y / b.w, g_cap.flags});
  return 0;
}
CtStatus cap_flag(CtEdgeFlag f) {
  g_cap.flags = f;
  g_cap.flag_calls.push_back(f);
  return 0;
}
CtStatus cap_begin(CtInt32, CtInt32, CtInt32, CtInt32) {
  g_cap.begins++;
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
CtStatus cap_prim(void *) {
  g_cap.prims++;
  return 0;
}
CtStatus cap_check() {
  g_cap.checks++;
  return g_cap.interrupt_at > 0 && g_cap.checks >= g_cap.interrupt_at ? 1 : 0;
}

class HiddenLineTest : public linetest::LineRenderTest {
 protected:
  void SetUp() override {
    ss_system_close();
    g_cap = Capture();
    start({mm_module_query, id_module_query, vc_module_query, pg_module_query, xf_module_query,
           pi_module_query, hl_module_query});
    put(ID_FUNC_VIEW_DATA, (CtFunction)cap_view_data);
    put(ID_FUNC_EDGE_FLAG, (CtFunction)cap_flag);
    put(ID_FUNC_IMAGE_BEGIN, (CtFunction)cap_begin);
    put(ID_FUNC_IMAGE_END, (CtFunction)cap_end);
    put(ID_FUNC_STRIP_BEGIN, (CtFunction)cap_strip);
    put(ID_FUNC_STRIP_END, (CtFunction)cap_strip_end);
    put(ID_FUNC_PRIMITIVE, (CtFunction)cap_prim);
    put(ID_FUNC_CHECK_INTERRUPT, (CtFunction)cap_check);
    look_from({0, 0, 10});
  }
  static void bits(CtControl id, CtBitfield value) {
    CtData v;
    CvDataSetBitfield(&v, value);
    ASSERT_EQ(CvControlSet(id, &v), 0u);
  }
  CtPrim keep(CtPrim p) {
    EXPECT_NE(p, nullptr);
    prims_.push_back(p);
    return p;
  }
  CtPrim cube() { return keep(cube_mesh()); }
  CtPrim mesh(CtNat32 npolys, CtNat32 *nverts, CtNat32 *indices, const CtPoint *points) {
    CtProp props[1] = {CV_PROP_VERT_WORLD};
    CtData values[1];
    CvDataSetGenericPtr(&values[0], (void *)points);
    return keep(CvPrimitiveCreateMeshOld(npolys, nverts, indices, 1, props, values));
  }
  CtPrim polygon(std::vector<CtPoint> points) {
    CtProp props[1] = {CV_PROP_VERT_WORLD};
    CtData values[1];
    CvDataSetGenericPtr(&values[0], points.data());
    return keep(CvPrimitiveCreatePolygon((CtNat32)points.size(), 1, props, values));
  }
  static CtStatus render() {
    g_cap.lines.clear();
    g_cap.flag_calls.clear();
    g_cap.flags = 0;
    return CvExecute(CV_EXECUTE_REN_HIDDEN_LINE);
  }

  static double sx(const CtPoint &p) { return 0.5 + p.x / (2 * (10 - p.z)); }
  static double sy(const CtPoint &p) { return 0.5 - p.y / (2 * (10 - p.z)); }
};

// Which cube edge (corner pair) each line lies on, by the corners' hand
// projection through the current camera; the total length drawn on each.
std::map<std::pair<int, int>, double> cube_edges_drawn(const std::vector<Line> &lines,
                                                       CtEdgeFlag want) {
  CtHPoint c[8];
  for (int k = 0; k < 8; k++) {
    CtPoint p = kCorners[k];
    CvViewProjectWorldToScreen(&p, &c[k]);
    c[k] = {c[k].x / c[k].w, c[k].y / c[k].w, 0, 1};
  }
  auto on = [&](double x, double y, int a, int b) {
    double dx = c[b].x - c[a].x, dy = c[b].y - c[a].y, len = std::hypot(dx, dy);
    double t = ((x - c[a].x) * dx + (y - c[a].y) * dy) / (len * len);
    double dist = std::fabs((x - c[a].x) * dy - (y - c[a].y) * dx) / len;
    return dist < 1e-4 && t > -1e-4 && t < 1 + 1e-4;
  };
  std::map<std::pair<int, int>, double> drawn;
  for (const Line &l : lines) {
    if (!(l.flags & want)) continue;
    int found = 0;
    for (int a = 0; a < 8; a++)
      for (int bit : {1, 2, 4}) {
        int b = a | bit;
        if (b == a || found) continue;
        if (on(l.x0, l.y0, a, b) && on(l.x1, l.y1, a, b)) {
          drawn[{a, b}] += l.length();
          found = 1;
        }
      }
    EXPECT_TRUE(found) << l.x0 << "," << l.y0 << " - " << l.x1 << "," << l.y1;
  }
  return drawn;
}

double projected_length(int a, int b) {
  CtHPoint h[2];
  for (int k = 0; k < 2; k++) {
    CtPoint p = kCorners[k ? b : a];
    CvViewProjectWorldToScreen(&p, &h[k]);
  }
  return std::hypot(h[1].x / h[1].w - h[0].x / h[0].w, h[1].y / h[1].w - h[0].y / h[0].w);
}

std::set<std::pair<int, int>> keys(const std::map<std::pair<int, int>, double> &m) {
  std::set<std::pair<int, int>> s;
  for (auto &kv : m) s.insert(kv.first);
  return s;
}

// Seen corner-on from (4, 4, 4), the faces +x, +y and +z face the eye;
// corner 0 (-, -, -) is hidden behind corner 7, and so are the three
// edges that meet there.
const std::set<std::pair<int, int>> kSilhouette = {{1, 3}, {1, 5}, {2, 3}, {2, 6}, {4, 5}, {4, 6}};
const std::set<std::pair<int, int>> kFrontInner = {{3, 7}, {5, 7}, {6, 7}};
const std::set<std::pair<int, int>> kBackInner = {{0, 1}, {0, 2}, {0, 4}};

TEST_F(HiddenLineTest, ACubeCornerOnDrawsItsOutlineByDefault) {
  look_from({4, 4, 4});
  scene({cube()});
  ASSERT_EQ(render(), 0u);
  auto drawn = cube_edges_drawn(g_cap.lines, CV_EDGE_FLAG_VISIBLE);
  EXPECT_EQ(keys(drawn), kSilhouette);
  for (auto &kv : drawn)
    EXPECT_NEAR(kv.second, projected_length(kv.first.first, kv.first.second), 1e-4);
  EXPECT_EQ(g_cap.begins, 1);
  EXPECT_EQ(g_cap.ends, 1);
  EXPECT_EQ(g_cap.strips, g_cap.strip_ends);
}

// The output masks over one picture: with the inner edges among the
// inputs, 8 gives the nine visible edges, 1 the three hidden ones only, 9
// both, each tagged with its class.
TEST_F(HiddenLineTest, OutputMasksPickVisibleHiddenOrBoth) {
  look_from({4, 4, 4});
  scene({cube()});
  bits(CV_CONTROL_HIDDEN_INPUT_MASK,
       CV_EDGE_FLAG_BOUNDARY | CV_EDGE_FLAG_SILHOUETTE | CV_EDGE_FLAG_INTERNAL);
  std::set<std::pair<int, int>> visible = kSilhouette;
  visible.insert(kFrontInner.begin(), kFrontInner.end());

  ASSERT_EQ(render(), 0u);
  auto drawn = cube_edges_drawn(g_cap.lines, CV_EDGE_FLAG_VISIBLE);
  EXPECT_EQ(keys(drawn), visible);
  for (auto &kv : drawn)
    EXPECT_NEAR(kv.second, projected_length(kv.first.first, kv.first.second), 1e-4);
  for (const Line &l : g_cap.lines) EXPECT_FALSE(l.flags & CV_EDGE_FLAG_HIDDEN);

  bits(CV_CONTROL_HIDDEN_OUTPUT_MASK, CV_EDGE_FLAG_HIDDEN);
  ASSERT_EQ(render(), 0u);
  EXPECT_EQ(keys(cube_edges_drawn(g_cap.lines, CV_EDGE_FLAG_HIDDEN)), kBackInner);
  for (const Line &l : g_cap.lines) EXPECT_FALSE(l.flags & CV_EDGE_FLAG_VISIBLE);

  bits(CV_CONTROL_HIDDEN_OUTPUT_MASK, CV_EDGE_FLAG_HIDDEN | CV_EDGE_FLAG_VISIBLE);
  ASSERT_EQ(render(), 0u);
  EXPECT_EQ(keys(cube_edges_drawn(g_cap.lines, CV_EDGE_FLAG_VISIBLE)), visible);
  EXPECT_EQ(keys(cube_edges_drawn(g_cap.lines, CV_EDGE_FLAG_HIDDEN)), kBackInner);
  // The flag slot is called only when the flags change between lines.
  CtEdgeFlag last = 0;
  size_t changes = 0;
  for (const Line &l : g_cap.lines) changes += l.flags != last, last = l.flags;
  EXPECT_EQ(g_cap.flag_calls.size(), changes);
}

// Whether every per-frame field of a primitive is empty again.
bool frame_fields_empty(CtPrim prim) {
  CtData d;
  bool empty = true;
  auto field = [&](CtStatus st) { empty = empty && (st != 0 || *(void **)d.value.ptr == nullptr); };
  if (CvPrimitiveGetProperty(prim, CV_PROP_PRIM_EDGES, &d) == 0 && *(CtEdge *)d.value.ptr) {
    CtEdge first = *(CtEdge *)d.value.ptr;
    for (CtEdge e = first;;) {
      field(CvEdgeGetProperty(prim, e, CV_PROP_EDGE_HL_DATA, &d));
      field(CvEdgeGetProperty(prim, e, CV_PROP_EDGE_VREFSCLIP, &d));
      CvEdgeGetProperty(prim, e, CV_PROP_EDGE_NEXT, &d);
      CtEdge next = *(CtEdge *)d.value.ptr;
      if (!next || next == first) break;
      e = next;
    }
  }
  CvPrimitiveGetProperty(prim, CV_PROP_PRIM_POLYS, &d);
  CtPoly head = *(CtPoly *)d.value.ptr;
  for (CtPoly p = head; p;) {
    field(CvPolygonGetProperty(prim, p, CV_PROP_POLY_HL_DATA, &d));
    field(CvPolygonGetProperty(prim, p, CV_PROP_POLY_VREFSCLIP, &d));
    CvPolygonGetProperty(prim, p, CV_PROP_POLY_NEXT, &d);
    CtPoly next = *(CtPoly *)d.value.ptr;
    if (next == head) break;
    p = next;
  }
  return empty;
}

// The pools of the module that still hold blocks, as the kernel's memory
// report names them (a pool gives its blocks back on a purge only when
// none of its elements is in use).
int g_pools_reported = 0;
CtStatus count_pool_reports(CtStatus, CtInt32 number, CtInt32, CtInt32, CtData *) {
  g_pools_reported += number == 293;
  return 0;
}
int hidden_pools_holding_blocks() {
  CtFunction old = CvCallBackGet(CV_CALL_DIAGNOSTIC);
  CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)count_pool_reports);
  g_pools_reported = 0;
  CvMemoryDiagnostic(CV_MODULE_HIDDEN << 16);
  CvCallBackSet(CV_CALL_DIAGNOSTIC, old);
  return g_pools_reported;
}

// Memory running out at every allocation of a frame in turn: the frame
// answers the failure, begins and ends the image once, and leaves the
// scene as it found it, with nothing held.
TEST_F(HiddenLineTest, RunningOutOfMemoryEndsTheFrameCleanly) {
  look_from({4, 4, 4});
  auto run = [&](long fail_after) {
    CtPrim c = cube();
    CtPrim floor = polygon({{-50, -1, 20}, {50, -1, 20}, {50, -1, -5}, {-50, -1, -5}});
    CvPrimitiveSetSidedness(floor, CV_TRUE);
    scene({c, floor});
    g_cap.begins = g_cap.ends = 0;
    mm_fail_after(fail_after);
    CtStatus status = render();
    mm_fail_after(-1);
    EXPECT_EQ(g_cap.begins, 1) << fail_after;
    EXPECT_EQ(g_cap.ends, 1) << fail_after;
    EXPECT_TRUE(frame_fields_empty(c)) << fail_after;
    EXPECT_TRUE(frame_fields_empty(floor)) << fail_after;
    // Every record of the frame went back to its pool.
    for (CtFreeList pool : hl_state->pools) CvFreeListPurge(pool);
    EXPECT_EQ(hidden_pools_holding_blocks(), 0) << fail_after;
    CvPrimitiveListSet(nullptr);
    for (CtPrim p : prims_) CvPrimitiveDestroy(p);
    prims_.clear();
    return status;
  };
  ASSERT_EQ(run(-1), 0u);
  long n = 0;
  for (; n < 2000; n++) {
    CtStatus status = run(n);
    if (status == 0) break;
    EXPECT_TRUE(status & CV_STATUS_NO_MEMORY) << n << " " << std::hex << status;
  }
  EXPECT_GT(n, 0);
  EXPECT_LT(n, 2000);
  // The report sees a pool that holds an element.
  void *held = CvFreeListAllocate(hl_state->pools[HL_POOL_FACE]);
  EXPECT_EQ(hidden_pools_holding_blocks(), 1);
  CvFreeListDeallocate(hl_state->pools[HL_POOL_FACE], held);
}

// A small square in front of a long bar: the bar's left end lies wholly
// behind the square, its top and bottom edges pass behind the square's
// right edge and are cut there.
TEST_F(HiddenLineTest, ABoxInFrontHidesTheEdgesBehindIt) {
  CtPrim front = polygon({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
  CtPrim bar = polygon({{0, -1, -10}, {8, -1, -10}, {8, 1, -10}, {0, 1, -10}});
  scene({front, bar});
  bits(CV_CONTROL_HIDDEN_OUTPUT_MASK, CV_EDGE_FLAG_HIDDEN | CV_EDGE_FLAG_VISIBLE);
  ASSERT_EQ(render(), 0u);
  // Square: x and y 0.45 to 0.55. Bar: x 0.5 to 0.7, y 0.475 to 0.525.
  struct Want {
    double x0, y0, x1, y1;
    bool visible;
  };
  const Want want[] = {
      {0.45, 0.45, 0.55, 0.45, true},  {0.55, 0.45, 0.55, 0.55, true},
      {0.55, 0.55, 0.45, 0.55, true},  {0.45, 0.55, 0.45, 0.45, true},
      {0.55, 0.525, 0.7, 0.525, true}, {0.5, 0.525, 0.55, 0.525, false},
      {0.55, 0.475, 0.7, 0.475, true}, {0.5, 0.475, 0.55, 0.475, false},
      {0.7, 0.475, 0.7, 0.525, true},  {0.5, 0.475, 0.5, 0.525, false},
  };
  ASSERT_EQ(g_cap.lines.size(), sizeof want / sizeof want[0]);
  for (const Want &w : want) {
    int found = 0;
    for (const Line &l : g_cap.lines) {
      auto near = [](double a, double b) { return std::fabs(a - b) < 1e-5; };
      bool same = (near(l.x0, w.x0) && near(l.y0, w.y0) && near(l.x1, w.x1) && near(l.y1, w.y1)) ||
                  (near(l.x0, w.x1) && near(l.y0, w.y1) && near(l.x1, w.x0) && near(l.y1, w.y0));
      if (!same) continue;
      found++;
      EXPECT_EQ((l.flags & CV_EDGE_FLAG_VISIBLE) != 0, w.visible);
      EXPECT_EQ((l.flags & CV_EDGE_FLAG_HIDDEN) != 0, !w.visible);
      EXPECT_TRUE(l.flags & CV_EDGE_FLAG_SILHOUETTE);
    }
    EXPECT_EQ(found, 1) << w.x0 << "," << w.y0 << " - " << w.x1 << "," << w.y1;
  }
}

// A triangle in front crosses the top edge of one behind it twice (its
// upright edge at x 0.5, its slope at x 0.55): the edge behind is cut at
// parameters 0.5 and 0.75 into visible, hidden and visible pieces.
TEST_F(HiddenLineTest, AnEdgeIsSplitWhereATriangleCrossesInFront) {
  CtPrim front = polygon({{0, -1, 0}, {2, -1, 0}, {0, 1, 0}});
  CtPrim back = polygon({{-4, 0, -10}, {0, -4, -10}, {4, 0, -10}});
  scene({front, back});
  bits(CV_CONTROL_HIDDEN_OUTPUT_MASK, CV_EDGE_FLAG_HIDDEN | CV_EDGE_FLAG_VISIBLE);
  ASSERT_EQ(render(), 0u);
  std::vector<std::pair<double, bool>> pieces; // start x of each piece on y = 0.5
  for (const Line &l : g_cap.lines)
    if (std::fabs(l.y0 - 0.5) < 1e-6 && std::fabs(l.y1 - 0.5) < 1e-6)
      pieces.push_back({std::min(l.x0, l.x1), (l.flags & CV_EDGE_FLAG_VISIBLE) != 0});
  std::sort(pieces.begin(), pieces.end());
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_NEAR(pieces[0].first, 0.4, 1e-6);
  EXPECT_TRUE(pieces[0].second);
  EXPECT_NEAR(pieces[1].first, 0.5, 1e-5);
  EXPECT_FALSE(pieces[1].second);
  EXPECT_NEAR(pieces[2].first, 0.55, 1e-5);
  EXPECT_TRUE(pieces[2].second);
  // Two edges of one triangle never split each other: the front
  // triangle's three edges come out whole.
  const double whole[3][4] = {
      {0.5, 0.55, 0.6, 0.55}, {0.6, 0.55, 0.5, 0.45}, {0.5, 0.45, 0.5, 0.55}};
  for (const auto &f : whole) {
    int found = 0;
    for (const Line &l : g_cap.lines) {
      auto near = [](double a, double b) { return std::fabs(a - b) < 1e-5; };
      found += (near(l.x0, f[0]) && near(l.y0, f[1]) && near(l.x1, f[2]) && near(l.y1, f[3])) ||
               (near(l.x0, f[2]) && near(l.y0, f[3]) && near(l.x1, f[0]) && near(l.y1, f[1]));
    }
    EXPECT_EQ(found, 1);
  }
}

// A faceted sphere seen from the side draws only its outline: every line
// lies on the rim (sin a = r / d, screen radius tan a / 2), and together
// they go all the way round.
TEST_F(HiddenLineTest, AFacetedSphereDrawsItsSilhouette) {
  const int nu = 32, nv = 16;
  std::vector<CtPoint> points;
  for (int j = 0; j <= nv; j++)
    for (int i = 0; i < nu; i++) {
      double v = M_PI * j / nv, u = 2 * M_PI * i / nu;
      points.push_back({(CtFloat)(std::sin(v) * std::cos(u)), (CtFloat)std::cos(v),
                        (CtFloat)(std::sin(v) * std::sin(u))});
    }
  std::vector<CtNat32> nverts, indices;
  for (int j = 0; j < nv; j++)
    for (int i = 0; i < nu; i++) {
      int a = j * nu + i, b = j * nu + (i + 1) % nu;
      nverts.push_back(4);
      for (int k : {a, b, b + nu, a + nu}) indices.push_back((CtNat32)k);
    }
  CtPrim sphere = mesh((CtNat32)nverts.size(), nverts.data(), indices.data(), points.data());
  CvPrimitiveSetSidedness(sphere, CV_TRUE); // the winding does not matter for a silhouette
  scene({sphere});
  ASSERT_EQ(render(), 0u);
  ASSERT_FALSE(g_cap.lines.empty());
  const double rim = std::tan(std::asin(0.1)) / 2;
  std::set<int> sectors;
  for (const Line &l : g_cap.lines) {
    EXPECT_TRUE(l.flags & CV_EDGE_FLAG_SILHOUETTE);
    for (double t = 0; t <= 1; t += 0.5) {
      double x = l.x0 + t * (l.x1 - l.x0) - 0.5, y = l.y0 + t * (l.y1 - l.y0) - 0.5;
      EXPECT_NEAR(std::hypot(x, y), rim, 0.0025);
      sectors.insert((int)std::floor((std::atan2(y, x) + M_PI) / (2 * M_PI) * 24) % 24);
    }
  }
  EXPECT_EQ(sectors.size(), 24u);
}

TEST_F(HiddenLineTest, ASceneOutsideTheViewDrawsNothingAndLeavesNothingBehind) {
  CtPrim away = polygon({{-1, -1, 20}, {1, -1, 20}, {0, 1, 20}}); // behind the eye
  CtContents before = CvPrimitiveGetContents(away);
  scene({away});
  ASSERT_EQ(render(), 0u);
  EXPECT_TRUE(g_cap.lines.empty());
  EXPECT_EQ(g_cap.begins, 1);
  EXPECT_EQ(g_cap.ends, 1);
  EXPECT_EQ(CvPrimitiveGetContents(away), before);
  EXPECT_FALSE(CvPrimitiveGetFlags(away) & CV_PRIM_FLAG_EDGES_BUILT);
}

// After a frame every per-frame field is empty again and the silhouette
// bits are gone; the edge list and the wider contents stay.
TEST_F(HiddenLineTest, AFrameLeavesNoPropertyValuesBehind) {
  look_from({4, 4, 4});
  CtPrim c = cube();
  scene({c});
  ASSERT_EQ(render(), 0u);
  ASSERT_TRUE(CvPrimitiveGetFlags(c) & CV_PRIM_FLAG_EDGES_BUILT);
  CtData d;
  ASSERT_EQ(CvPrimitiveGetProperty(c, CV_PROP_PRIM_EDGES, &d), 0u);
  CtEdge first = *(CtEdge *)d.value.ptr;
  int edges = 0;
  for (CtEdge e = first;;) {
    edges++;
    ASSERT_EQ(CvEdgeGetProperty(c, e, CV_PROP_EDGE_HL_DATA, &d), 0u);
    EXPECT_EQ(*(void **)d.value.ptr, nullptr);
    ASSERT_EQ(CvEdgeGetProperty(c, e, CV_PROP_EDGE_VREFSCLIP, &d), 0u);
    EXPECT_EQ(*(void **)d.value.ptr, nullptr);
    ASSERT_EQ(CvEdgeGetProperty(c, e, CV_PROP_EDGE_FLAGS, &d), 0u);
    EXPECT_FALSE(*(CtEdgeFlag *)d.value.ptr & CV_EDGE_FLAG_SILHOUETTE);
    ASSERT_EQ(CvEdgeGetProperty(c, e, CV_PROP_EDGE_NEXT, &d), 0u);
    CtEdge next = *(CtEdge *)d.value.ptr;
    if (next == first) break;
    e = next;
  }
  EXPECT_EQ(edges, 12);
  ASSERT_EQ(CvPrimitiveGetProperty(c, CV_PROP_PRIM_POLYS, &d), 0u);
  CtPoly head = *(CtPoly *)d.value.ptr;
  for (CtPoly p = head;;) {
    ASSERT_EQ(CvPolygonGetProperty(c, p, CV_PROP_POLY_HL_DATA, &d), 0u);
    EXPECT_EQ(*(void **)d.value.ptr, nullptr);
    ASSERT_EQ(CvPolygonGetProperty(c, p, CV_PROP_POLY_VREFSCLIP, &d), 0u);
    EXPECT_EQ(*(void **)d.value.ptr, nullptr);
    ASSERT_EQ(CvPolygonGetProperty(c, p, CV_PROP_POLY_NEXT, &d), 0u);
    CtPoly next = *(CtPoly *)d.value.ptr;
    if (next == head) break;
    p = next;
  }
  // A second frame draws the same picture.
  const size_t n = g_cap.lines.size();
  ASSERT_EQ(render(), 0u);
  EXPECT_EQ(g_cap.lines.size(), n);
}

// A square larger than the view is cut at the picture's border: its lines
// end on the screen clip box, and the edges wholly outside are gone.
TEST_F(HiddenLineTest, LinesReachingOutsideAreClippedToTheView) {
  // Screen x = 0.5 + x / 20: x from -5 to 20 gives 0.25 to 1.5.
  scene({polygon({{-5, -5, 0}, {20, -5, 0}, {20, 5, 0}, {-5, 5, 0}})});
  ASSERT_EQ(render(), 0u);
  ASSERT_EQ(g_cap.lines.size(), 3u); // the right edge lies beyond x = 1
  for (const Line &l : g_cap.lines) {
    for (double x : {l.x0, l.x1}) EXPECT_LE(x, 1 + 1e-6);
    if (std::fabs(l.y0 - l.y1) < 1e-9) { // top or bottom, cut at the border
      EXPECT_NEAR(std::min(l.x0, l.x1), 0.25, 1e-6);
      EXPECT_NEAR(std::max(l.x0, l.x1), 1.0, 1e-6);
    }
  }
}

// A polygon reaching behind the eye is clipped before it hides anything:
// a floor running from behind the camera to z = -5 hides the lower part
// of a square standing further away, below the floor's far edge.
TEST_F(HiddenLineTest, APolygonReachingBehindTheEyeStillHides) {
  CtPrim floor = polygon({{-50, -1, 20}, {50, -1, 20}, {50, -1, -5}, {-50, -1, -5}});
  CtPrim square = polygon({{-1, -3, -10}, {1, -3, -10}, {1, 1, -10}, {-1, 1, -10}});
  CvPrimitiveSetSidedness(floor, CV_TRUE);
  scene({floor, square});
  bits(CV_CONTROL_HIDDEN_OUTPUT_MASK, CV_EDGE_FLAG_HIDDEN | CV_EDGE_FLAG_VISIBLE);
  ASSERT_EQ(render(), 0u);
  // The square's sides (x = 0.475 and 0.525 at d = 20) run from y 0.475
  // to 0.575; the floor's far edge (d = 15) lies at y = 0.5 + 1 / 30 and
  // cuts them: below it they are hidden.
  const double cut = 0.5 + 1.0 / 30;
  int hidden = 0, visible = 0;
  for (const Line &l : g_cap.lines) {
    if (std::fabs(l.x0 - l.x1) > 1e-6 || std::fabs(std::fabs(l.x0 - 0.5) - 0.025) > 1e-6) continue;
    double lo = std::min(l.y0, l.y1), hi = std::max(l.y0, l.y1);
    if (l.flags & CV_EDGE_FLAG_HIDDEN) {
      hidden++;
      EXPECT_NEAR(lo, cut, 1e-5);
      EXPECT_NEAR(hi, 0.575, 1e-5);
    } else {
      visible++;
      EXPECT_NEAR(lo, 0.475, 1e-5);
      EXPECT_NEAR(hi, cut, 1e-5);
    }
  }
  EXPECT_EQ(hidden, 2);
  EXPECT_EQ(visible, 2);
}

// A line drawn on a square's own plane is in front of it by the depth
// tolerance; with no tolerance at all the square hides it.
TEST_F(HiddenLineTest, ALineOnAFacesPlaneIsVisibleWithinTheDepthTolerance) {
  CtPrim square = polygon({{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}});
  CtPoint ends[2] = {{-1, 0.5f, 0}, {1, 0.5f, 0}};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], ends);
  CtPrim line = keep(CvPrimitiveCreatePolyLine(2, 1, props, values));
  scene({square, line});
  bits(CV_CONTROL_HIDDEN_OUTPUT_MASK, CV_EDGE_FLAG_HIDDEN | CV_EDGE_FLAG_VISIBLE);
  auto line_flags = [] {
    std::vector<CtEdgeFlag> flags;
    for (const Line &l : g_cap.lines)
      if (std::fabs(l.y0 - 0.475) < 1e-6 && std::fabs(l.y1 - 0.475) < 1e-6)
        flags.push_back(l.flags);
    return flags;
  };
  ASSERT_EQ(render(), 0u);
  auto flags = line_flags();
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_TRUE(flags[0] & CV_EDGE_FLAG_VISIBLE);
  CtData zero;
  CvDataSetDouble(&zero, -0.001); // behind the plane by a little
  ASSERT_EQ(CvControlSet(CV_CONTROL_HIDDEN_DEPTH_TOL, &zero), 0u);
  ASSERT_EQ(render(), 0u);
  flags = line_flags();
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_TRUE(flags[0] & CV_EDGE_FLAG_HIDDEN);
}

// A polygon seen edge-on covers no area on the screen and hides nothing,
// though its own edges still cut the lines they cross.
TEST_F(HiddenLineTest, APolygonSeenEdgeOnHidesNothing) {
  CtPrim fin = polygon({{0, -1, 0}, {0, -1, 5}, {0, 1, 5}, {0, 1, 0}}); // in the plane x = 0
  CtPrim back = polygon({{-4, -4, -10}, {4, -4, -10}, {4, 4, -10}, {-4, 4, -10}});
  CvPrimitiveSetSidedness(fin, CV_TRUE); // kept whichever way it turns
  scene({fin, back});
  bits(CV_CONTROL_HIDDEN_OUTPUT_MASK, CV_EDGE_FLAG_HIDDEN | CV_EDGE_FLAG_VISIBLE);
  ASSERT_EQ(render(), 0u);
  ASSERT_GT(g_cap.lines.size(), 8u); // four and four, and the back square cut by the fin
  for (const Line &l : g_cap.lines) EXPECT_FALSE(l.flags & CV_EDGE_FLAG_HIDDEN);
}

// A transformed square inside a group is drawn through their expansions,
// where the transform puts it; the square itself is left as it was.
TEST_F(HiddenLineTest, GroupsAndTransformsAreDrawnThroughTheirExpansions) {
  CtPrim square = polygon({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
  CtTransform t = CvTransformCreate();
  const CtDoubleVector offset = {2, 0, 0};
  ASSERT_EQ(CvTransformTranslate(t, &offset), 0u);
  ASSERT_EQ(CvPrimitiveSetTransform(square, t), 0u);
  CtContents before = CvPrimitiveGetContents(square);
  CtPref members = CvPrimitiveListCreate(1, &square);
  CtPrim group = CvPrimitiveCreateGroup(members);
  ASSERT_NE(group, nullptr);
  prims_.insert(prims_.begin(), group);
  scene({group});
  ASSERT_EQ(render(), 0u);
  ASSERT_EQ(g_cap.lines.size(), 4u);
  for (const Line &l : g_cap.lines) // x from 1 to 3: screen 0.55 to 0.65
    for (double x : {l.x0, l.x1})
      EXPECT_TRUE(std::fabs(x - 0.55) < 1e-6 || std::fabs(x - 0.65) < 1e-6) << x;
  EXPECT_EQ(CvPrimitiveGetContents(square), before);
  EXPECT_FALSE(CvPrimitiveGetFlags(square) & CV_PRIM_FLAG_EDGES_BUILT);
  CvPrimitiveListSet(nullptr);
  for (CtPrim p : prims_) CvPrimitiveDestroy(p); // the group, then the square
  prims_.clear();
  CvTransformDestroy(t);
}

TEST_F(HiddenLineTest, PrimitiveGeometryAnnouncesThePrimitiveBeforeEveryLine) {
  look_from({4, 4, 4});
  scene({cube()});
  CtData on;
  CvDataSetBoolean(&on, 1);
  ASSERT_EQ(CvControlSet(CV_CONTROL_HIDDEN_PRIM_GEOMETRY, &on), 0u);
  ASSERT_EQ(render(), 0u);
  EXPECT_EQ((size_t)g_cap.prims, g_cap.lines.size());
}

TEST_F(HiddenLineTest, AnInterruptStopsTheFrameAndStillEndsTheImage) {
  look_from({4, 4, 4});
  scene({cube()});
  g_cap.interrupt_at = 1;
  EXPECT_EQ(render(), 64u);
  EXPECT_EQ(g_cap.begins, 1);
  EXPECT_EQ(g_cap.ends, 1);
  EXPECT_TRUE(g_cap.lines.empty());
  g_cap.interrupt_at = -1;
  ASSERT_EQ(render(), 0u); // the next frame starts afresh
  EXPECT_FALSE(g_cap.lines.empty());
}

TEST_F(HiddenLineTest, ControlsAnswerTheirDefaultsAndTypes) {
  struct Row {
    CtControl id;
    CtDataType type;
    CtNat32 value;
  };
  const Row rows[] = {
      {CV_CONTROL_HIDDEN_INPUT_MASK, CV_TYPE_BITFIELD, 6},
      {CV_CONTROL_HIDDEN_OUTPUT_MASK, CV_TYPE_BITFIELD, 8},
      {CV_CONTROL_HIDDEN_PRIM_GEOMETRY, CV_TYPE_BOOLEAN, 0},
      {CV_CONTROL_HIDDEN_EDGE_GEOMETRY, CV_TYPE_BOOLEAN, 0},
      {CV_CONTROL_HIDDEN_MAX_DEPTH, CV_TYPE_NAT32, 14},
      {CV_CONTROL_HIDDEN_MAX_EDGES, CV_TYPE_NAT32, 4},
      {CV_CONTROL_HIDDEN_MAX_SEGMENTS, CV_TYPE_NAT32, 4},
      {CV_CONTROL_HIDDEN_MAX_FACES, CV_TYPE_NAT32, 2},
      {CV_CONTROL_HIDDEN_DEBUG, CV_TYPE_BITFIELD, 0},
  };
  for (const Row &r : rows) {
    CtData v;
    ASSERT_EQ(CvControlGet(r.id, &v), 0u) << std::hex << r.id;
    EXPECT_EQ(v.type, r.type) << std::hex << r.id;
    EXPECT_EQ(v.value.n32, r.value) << std::hex << r.id;
  }
  CtData v;
  ASSERT_EQ(CvControlGet(CV_CONTROL_HIDDEN_DEPTH_TOL, &v), 0u);
  EXPECT_EQ(v.type, CV_TYPE_DOUBLE);
  EXPECT_DOUBLE_EQ(v.value.f64, 0.00001);
  EXPECT_NE(CvExecute(0x190002u), 0u);
}

// Seeded random triangles facing the eye, each in its own plane across the
// view at its own depth, and each put in the scene one to five times in
// the same place: every piece drawn lies on a triangle's side, is hidden
// exactly when a nearer triangle covers its midpoint (worked by hand), and
// each side is drawn, visible and hidden, as long for every copy as the
// scene with one copy each draws it.
TEST_F(HiddenLineTest, TrianglesStackedInOnePlaceDrawWhatOneOfThemDraws) {
  struct Triangle {
    CtPoint p[3];
    int copies;
  };
  auto screen = [](const CtPoint &p) { return std::make_pair(sx(p), sy(p)); };
  // Where (x, y) lies against a side: its distance, and its parameter.
  auto along = [](double x, double y, std::pair<double, double> a, std::pair<double, double> b,
                  double *t) {
    const double dx = b.first - a.first, dy = b.second - a.second, len = std::hypot(dx, dy);
    *t = ((x - a.first) * dx + (y - a.second) * dy) / (len * len);
    return std::fabs((x - a.first) * dy - (y - a.second) * dx) / len;
  };
  bits(CV_CONTROL_HIDDEN_OUTPUT_MASK, CV_EDGE_FLAG_HIDDEN | CV_EDGE_FLAG_VISIBLE);
  std::mt19937 random(961);
  std::uniform_real_distribution<double> coord(-4, 4);
  std::uniform_int_distribution<int> copies(1, 5);
  for (int round = 0; round < 4; round++) {
    std::vector<Triangle> triangles(10);
    for (size_t i = 0; i < triangles.size(); i++) {
      const float z = (float)(-4 + 0.7 * (double)i); // one depth each
      for (CtPoint &p : triangles[i].p) p = {(float)coord(random), (float)coord(random), z};
      triangles[i].copies = copies(random);
    }
    // Which side of which triangle each drawn piece lies on, and its
    // length there by class: [triangle][side][hidden].
    using Lengths = std::vector<std::array<std::array<double, 2>, 3>>;
    auto draw = [&](bool stacked) {
      CvPrimitiveListSet(nullptr);
      for (CtPrim p : prims_) CvPrimitiveDestroy(p);
      prims_.clear();
      std::vector<CtPrim> scene_prims;
      for (const Triangle &t : triangles)
        for (int c = 0; c < (stacked ? t.copies : 1); c++) {
          CtPrim p = polygon({t.p[0], t.p[1], t.p[2]});
          CvPrimitiveSetSidedness(p, CV_TRUE); // either winding faces the eye
          scene_prims.push_back(p);
        }
      scene(scene_prims);
      EXPECT_EQ(render(), 0u);
      Lengths lengths(triangles.size(), {{{0, 0}, {0, 0}, {0, 0}}});
      for (const Line &l : g_cap.lines) {
        int found = -1, side = -1;
        for (size_t i = 0; i < triangles.size() && found < 0; i++)
          for (int k = 0; k < 3 && found < 0; k++) {
            const auto a = screen(triangles[i].p[k]), b = screen(triangles[i].p[(k + 1) % 3]);
            double t0, t1;
            if (along(l.x0, l.y0, a, b, &t0) < 1e-5 && along(l.x1, l.y1, a, b, &t1) < 1e-5 &&
                t0 > -1e-4 && t0 < 1 + 1e-4 && t1 > -1e-4 && t1 < 1 + 1e-4)
              found = (int)i, side = k;
          }
        EXPECT_GE(found, 0) << l.x0 << "," << l.y0 << " - " << l.x1 << "," << l.y1;
        if (found < 0) continue;
        const bool hidden = l.flags & CV_EDGE_FLAG_HIDDEN;
        lengths[found][side][hidden] += l.length();
        // Hidden exactly when a nearer triangle covers the midpoint, where
        // the midpoint is clear of every nearer triangle's sides.
        const double mx = (l.x0 + l.x1) / 2, my = (l.y0 + l.y1) / 2;
        bool covered = false, clear = l.length() > 1e-3;
        for (size_t j = found + 1; j < triangles.size(); j++) {
          int inside_sides = 0;
          for (int k = 0; k < 3; k++) {
            const auto a = screen(triangles[j].p[k]), b = screen(triangles[j].p[(k + 1) % 3]);
            const auto c = screen(triangles[j].p[(k + 2) % 3]);
            const double cross_m =
                (b.first - a.first) * (my - a.second) - (b.second - a.second) * (mx - a.first);
            const double cross_c = (b.first - a.first) * (c.second - a.second) -
                                   (b.second - a.second) * (c.first - a.first);
            double t;
            if (along(mx, my, a, b, &t) < 1e-4) clear = false;
            inside_sides += cross_m * cross_c > 0;
          }
          covered = covered || inside_sides == 3;
        }
        if (clear) {
          EXPECT_EQ(hidden, covered) << "triangle " << found << " side " << side;
        }
      }
      return lengths;
    };
    const Lengths once = draw(false), stacked = draw(true);
    for (size_t i = 0; i < triangles.size(); i++)
      for (int k = 0; k < 3; k++)
        for (int h = 0; h < 2; h++)
          EXPECT_NEAR(stacked[i][k][h], triangles[i].copies * once[i][k][h], 1e-4)
              << "round " << round << " triangle " << i << " side " << k << " hidden " << h;
  }
}

// With no cell limits the subdivisions go down to the full depth; the
// picture is the same.
TEST_F(HiddenLineTest, CellLimitsOfZeroGiveTheSamePicture) {
  look_from({4, 4, 4});
  scene({cube()});
  ASSERT_EQ(render(), 0u);
  auto expected = cube_edges_drawn(g_cap.lines, CV_EDGE_FLAG_VISIBLE);
  CtData zero;
  CvDataSetNat32(&zero, 0);
  for (CtControl id :
       {CV_CONTROL_HIDDEN_MAX_EDGES, CV_CONTROL_HIDDEN_MAX_SEGMENTS, CV_CONTROL_HIDDEN_MAX_FACES})
    ASSERT_EQ(CvControlSet(id, &zero), 0u);
  ASSERT_EQ(render(), 0u);
  auto drawn = cube_edges_drawn(g_cap.lines, CV_EDGE_FLAG_VISIBLE);
  ASSERT_EQ(keys(drawn), keys(expected));
  for (auto &kv : drawn) EXPECT_NEAR(kv.second, expected[kv.first], 1e-5);
}

} // namespace
