// Ear clipping of segment rings and of polygon primitives.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/mm_alloc.h"
#include "geops_fixture.h"
#include "mesh_reader.h"

namespace {

using Pt = std::array<double, 2>;
using Tri = std::array<int, 3>;

// The triangle callback has no context argument, so the results are gathered here. The fixture's
// triangulate clears them before each run.
std::vector<Tri> g_triangles;

// Each pointer is the data of a segment, here the address of an int holding the point's index, so
// a triangle is recorded as three indices.
CtStatus collect(CtPointer a, CtPointer b, CtPointer c) {
  g_triangles.push_back({*static_cast<int *>(a), *static_cast<int *>(b), *static_cast<int *>(c)});
  return 0;
}

// Twice the signed area of a, b, c, positive when they turn counter-clockwise: (0,0), (1,0), (0,1)
// give 1 * 1 - 0 * 0 = 1.
double cross(const Pt &a, const Pt &b, const Pt &c) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Signed area of a closed ring: it sums the crosses of each edge with the origin, and the modulo
// joins the last point to the first. The unit square gives 0 + 1 + 1 + 0 = 2, halved to 1.
double shoelace(const std::vector<Pt> &p) {
  double s = 0;
  for (size_t k = 0; k < p.size(); k++) s += cross({0, 0}, p[k], p[(k + 1) % p.size()]);
  return s / 2;
}

class TriangulateTest : public cvtest::GeopsTest {
 protected:
  // The segments point into this vector, so it must not be resized while a loop built on it is in
  // use.
  std::vector<int> ids_;

  // Triangulates the ring of the points; the triangles name points by index.
  CtStatus triangulate(const std::vector<Pt> &points) {
    // Takes at least one point, since the closing link below goes through last. The ids get their
    // full size first, because growing the vector later would move the ints that segments point
    // to.
    g_triangles.clear();
    ids_.resize(points.size());
    CtSegment first = nullptr, last = nullptr;
    // Runs backwards because a segment is created with its successor. Testing before the decrement
    // lets the unsigned k stop at 0 without wrapping.
    for (size_t k = points.size(); k-- > 0;) {
      ids_[k] = (int)k;
      first = CvSegmentCreate(points[k].data(), &ids_[k], first);
      // The first segment made belongs to the last point, so it is the ring's tail.
      if (!last) last = first;
    }
    last->next = first;
    CtSegmentLoop loop = CvSegmentLoopCreate(CV_SEGMENT_FLAG_OUTER_LOOP, first, last, nullptr);
    CtStatus status = CvSegmentLoopTriangulate(loop, collect);
    // No data callback is passed, as the ids belong to the fixture. The loop is destroyed whatever
    // the status was.
    CvSegmentLoopDestroy(loop, nullptr);
    return status;
  }
};

TEST_F(TriangulateTest, UnitSquareKeepsTheFirstOfEqualEars) {
  ASSERT_EQ(triangulate({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 0u);
  // All four corners are ears of the same shape. Cutting the one at point 1 gives 0, 1, 2 and
  // leaves the ring 0, 2, 3 as the second triangle.
  EXPECT_EQ(g_triangles, (std::vector<Tri>{{0, 1, 2}, {0, 2, 3}}));
}

TEST_F(TriangulateTest, LShapeIsCoveredWithoutTheNotch) {
  // Point 3 at (1,1) is the reflex corner: the turn from (2,1) through it to (1,2) has a cross of
  // -1. Six points make 6 - 2 = 4 triangles.
  const std::vector<Pt> l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  ASSERT_EQ(triangulate(l), 0u);
  ASSERT_EQ(g_triangles.size(), 4u);
  double area = 0;
  for (const Tri &t : g_triangles) {
    const double a = cross(l[t[0]], l[t[1]], l[t[2]]) / 2;
    EXPECT_GT(a, 0);
    area += a;
    // The centroid must lie in the 2 by 2 box but outside its upper right unit square, which is
    // the notch. The area alone would not tell where the triangles lie.
    const double cx = (l[t[0]][0] + l[t[1]][0] + l[t[2]][0]) / 3;
    const double cy = (l[t[0]][1] + l[t[1]][1] + l[t[2]][1]) / 3;
    EXPECT_TRUE(cx > 0 && cy > 0 && cx < 2 && cy < 2 && (cx < 1 || cy < 1)) << cx << ", " << cy;
  }
  // The box of 4 less the notch of 1.
  EXPECT_NEAR(area, 3.0, 1e-12);
}

TEST_F(TriangulateTest, RingsWithoutAConvexCornerGiveNoTriangle) {
  // Nothing to cut is a success with no triangles, not an error. The crosses at the corners of the
  // clockwise square are all -1, and those of the collinear points are 0. The counter-clockwise
  // triangle shows that three points are enough.
  struct Case {
    std::vector<Pt> ring;
    size_t triangles;
  } cases[] = {
      {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 0}, // clockwise square
      {{{0, 0}, {1, 0}, {2, 0}}, 0},         // collinear
      {{{0, 0}, {1, 0}, {0, 1}}, 1},
      {{{0, 0}, {1, 0}}, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(triangulate(c.ring), 0u);
    EXPECT_EQ(g_triangles.size(), c.triangles) << c.ring.size();
  }
}

TEST_F(TriangulateTest, RandomSimplePolygonsAreCutIntoCounterClockwiseTriangles) {
  // The fixed seed repeats the same sequence of numbers, so a round that fails can be run again.
  std::mt19937 random(4321);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 100; round++) {
    // Gives 3 to 42 corners.
    const int n = 3 + (int)(unit(random) * 40);
    // A polygon star-shaped about the origin: angles less than a half turn
    // apart, random radii.
    std::vector<Pt> p(n);
    for (int k = 0; k < n; k++) {
      // Corner k stays within the first nine tenths of its own slot of 2 * pi / n, so the angles
      // rise with k and neighbours are at least a tenth of a slot apart. The radius starts at 0.2
      // to keep corners away from the origin.
      const double angle = (k + 0.9 * unit(random)) * 2 * M_PI / n, r = 0.2 + unit(random);
      p[k] = {r * std::cos(angle), r * std::sin(angle)};
    }
    ASSERT_EQ(triangulate(p), 0u);
    // A simple polygon of n corners splits into n - 2 triangles, so a smaller number would mean
    // that the clipping stopped early.
    ASSERT_EQ(g_triangles.size(), (size_t)n - 2) << "round " << round;
    double area = 0;
    for (const Tri &t : g_triangles) {
      const double a = cross(p[t[0]], p[t[1]], p[t[2]]) / 2;
      EXPECT_GT(a, 0) << "round " << round;
      area += a;
    }
    // With each triangle counter-clockwise, a sum above the polygon's own area would reveal an
    // overlap and one below it a gap.
    EXPECT_NEAR(area, shoelace(p), 1e-9) << "round " << round;
  }
}

TEST_F(TriangulateTest, AnExhaustedNodePoolAnswersOutOfMemory) {
  // Nodes left in the pool could serve the call without an allocation, and the failure would not
  // be met.
  CvFreeListPurge(go_state->triangle_node_pool);
  g_triangles.clear();
  double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  int id[4] = {0, 1, 2, 3};
  CtSegment first = nullptr, last = nullptr;
  // The ring is built by hand because the fixture's triangulate creates and clips in one call,
  // while here the failure must start between the two.
  for (int k = 3; k >= 0; k--) {
    first = CvSegmentCreate(uv[k], &id[k], first);
    if (!last) last = first;
  }
  last->next = first;
  CtSegmentLoop loop = CvSegmentLoopCreate(CV_SEGMENT_FLAG_OUTER_LOOP, first, last, nullptr);
  // Set only after the segments and the loop exist, so the first allocation to fail is one made by
  // the triangulation.
  mm_fail_after(0);
  const CtStatus status = CvSegmentLoopTriangulate(loop, collect);
  mm_fail_after(-1);
  EXPECT_EQ(status, CV_STATUS_ERROR_MEMORY);
  // The failure comes before the callback has seen a triangle, so the caller has nothing to undo.
  EXPECT_TRUE(g_triangles.empty());
  CvSegmentLoopDestroy(loop, nullptr);
  EXPECT_EQ(CvSegmentLoopTriangulate(nullptr, collect), 0u);
}

// ---- primitives ----

struct Polygon {
  std::vector<std::array<float, 3>> corners;
  std::array<float, 4> plane;
};

class PrimitiveTriangulateTest : public cvtest::GeopsTest {
 protected:
  // Reads a T from untyped storage at a byte offset. Copying the bytes avoids alignment and
  // aliasing trouble, and T must be trivially copyable. The offset must not be negative, which is
  // how a property absent from the contents is reported.
  template <typename T>
  static T at(const void *block, CtInt32 offset) {
    T v;
    std::memcpy(&v, static_cast<const unsigned char *>(block) + offset, sizeof v);
    return v;
  }

  // The polygons of prim in ring order.
  static std::vector<Polygon> polygons(CtPrim prim) {
    // Offsets depend on the primitive's contents, so they are looked up on each call and not kept
    // across a change of contents.
    CtContents c = CvPrimitiveGetContents(prim);
    const CtInt32 next = CvContentsFindOffset(c, CV_PROP_POLY_NEXT);
    const CtInt32 vrefs = CvContentsFindOffset(c, CV_PROP_POLY_VREFS);
    const CtInt32 plane = CvContentsFindOffset(c, CV_PROP_POLY_PLANE);
    const CtInt32 world = CvContentsFindOffset(c, CV_PROP_VERT_WORLD);
    CtData d;
    EXPECT_EQ(CvPrimitiveGetProperty(prim, CV_PROP_PRIM_POLYS, &d), 0u);
    // The property's value points at the place that holds the first polygon's pointer, hence one
    // more read at offset 0.
    CtPoly first = at<CtPoly>(d.value.ptr, 0);
    std::vector<Polygon> out;
    // The limit of 1000 stops the walk if a damaged ring does not lead back to the first polygon.
    for (CtPoly p = first; p && out.size() < 1000;) {
      Polygon poly;
      poly.plane = at<std::array<float, 4>>(p, plane);
      // The polygon stores its last vertex reference. Stepping to next before reading makes the
      // first corner come first, and the loop ends once the tail has been added.
      CtVref tail = at<CtVref>(p, vrefs), r = tail;
      do {
        r = r->next;
        poly.corners.push_back(at<std::array<float, 3>>(CvVertexReferenceGetVert(r), world));
      } while (r != tail);
      out.push_back(poly);
      if (next < 0) break; // a single polygon
      p = at<CtPoly>(p, next);
      if (p == first) break;
    }
    return out;
  }

  // Signed area of the polygon as projected along the axis. Axis 2 takes a = 0 and b = 1, the xy
  // plane, and counter-clockwise seen from +z is positive.
  static double area_about(const Polygon &p, int axis = 2) {
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    double s = 0;
    for (size_t k = 0; k < p.corners.size(); k++) {
      const auto &x = p.corners[k], &y = p.corners[(k + 1) % p.corners.size()];
      s += x[a] * y[b] - y[a] * x[b];
    }
    return s / 2;
  }

  // Sets the first polygon's plane, once the contents keep it.
  static void set_plane(CtPrim prim, std::array<float, 4> plane) {
    CtProp kept[] = {CV_PROP_POLY_NEXT, CV_PROP_POLY_PLANE};
    // Adds the two properties to the contents in place, without which the polygon would have no
    // room for a plane.
    ASSERT_EQ(CvPrimitiveSetContents(prim, CvContentsUnion(CvPrimitiveGetContents(prim), 2, kept)),
              0u);
    CtData d;
    CvPrimitiveGetProperty(prim, CV_PROP_PRIM_POLYS, &d);
    // Fetched after the contents change, like the offset below, so that both belong to the new
    // layout.
    CtPoly poly = at<CtPoly>(d.value.ptr, 0);
    const CtInt32 o = CvContentsFindOffset(CvPrimitiveGetContents(prim), CV_PROP_POLY_PLANE);
    // A negative offset would make the copy write in front of the polygon.
    ASSERT_GE(o, 0);
    std::memcpy(reinterpret_cast<unsigned char *>(poly) + o, plane.data(), sizeof plane);
  }
};

TEST_F(PrimitiveTriangulateTest, LShapedPolygonBecomesAMeshOfFourTriangles) {
  CtPrim prim =
      cvtest::flat_polygon({{0, 0, 1}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1}, {1, 2, 1}, {0, 2, 1}});
  ASSERT_NE(prim, nullptr);
  // Read before the call, which replaces the polygon. Each triangle must then carry exactly this
  // plane.
  const std::array<float, 4> plane = polygons(prim)[0].plane;
  ASSERT_EQ(CvPrimitiveTriangulate(prim, CV_TRIANGULATE_SIMPLE), 0u);
  EXPECT_EQ(CvPrimitiveGetFlags(prim) & CV_PRIM_TYPE_MASK, CV_PRIM_TYPE_MESH);
  const std::vector<Polygon> result = polygons(prim);
  ASSERT_EQ(result.size(), 4u);
  double area = 0;
  for (const Polygon &t : result) {
    ASSERT_EQ(t.corners.size(), 3u);
    EXPECT_EQ(t.plane, plane);
    EXPECT_GT(area_about(t), 0);
    area += area_about(t);
  }
  EXPECT_NEAR(area, 3.0, 1e-6);
  CvPrimitiveDestroy(prim);
}

TEST_F(PrimitiveTriangulateTest, RepeatedCornersAreCountedOnce) {
  CtPrim prim = cvtest::flat_polygon({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  ASSERT_EQ(CvPrimitiveTriangulate(prim, CV_TRIANGULATE_SIMPLE), 0u);
  const std::vector<Polygon> result = polygons(prim);
  // Five corners with one doubled leave four, so two triangles; counting the double would make
  // three, one of them without area.
  ASSERT_EQ(result.size(), 2u);
  EXPECT_NEAR(area_about(result[0]) + area_about(result[1]), 1.0, 1e-6);
  CvPrimitiveDestroy(prim);
}

TEST_F(PrimitiveTriangulateTest, AClockwisePolygonStaysWholeWithAWarning) {
  const std::vector<cvtest::P3> square = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  CtPrim prim = cvtest::flat_polygon(square);
  // Seen along this plane's normal the signed area is -1 and no corner is convex, so there is no
  // ear to cut.
  set_plane(prim, {0, 0, 1, 0}); // the corners run clockwise about it
  // A polygon that cannot be cut is reported with a warning status and one diagnostic, and the
  // primitive remains usable.
  EXPECT_EQ(CvPrimitiveTriangulate(prim, CV_TRIANGULATE_SIMPLE), CV_STATUS_WARNING_FAILED);
  ASSERT_EQ(cvtest::log().diagnostics.size(), 1u);
  EXPECT_EQ(cvtest::log().diagnostics[0].number, 557);
  EXPECT_EQ(CvDataGetNat32(&cvtest::log().diagnostics[0].args[0]), 1u);
  const std::vector<Polygon> result = polygons(prim);
  ASSERT_EQ(result.size(), 1u);
  ASSERT_EQ(result[0].corners.size(), 4u);
  // The order is checked from the first corner on, so even a rotated ring would fail.
  for (size_t k = 0; k < 4; k++) EXPECT_EQ(result[0].corners[k], square[k]);
  CvPrimitiveDestroy(prim);
}

TEST_F(PrimitiveTriangulateTest, OtherPrimitivesAndNullAreLeftAlone) {
  EXPECT_EQ(CvPrimitiveTriangulate(nullptr, CV_TRIANGULATE_SIMPLE), 0u);
  CtPrim lines = CvPrimitiveCreate(nullptr, CV_PRIM_TYPE_POLY_LINE);
  ASSERT_NE(lines, nullptr);
  // A primitive of another type is a success without work, and its type stays as it was.
  EXPECT_EQ(CvPrimitiveTriangulate(lines, CV_TRIANGULATE_SIMPLE), 0u);
  EXPECT_EQ(CvPrimitiveGetFlags(lines) & CV_PRIM_TYPE_MASK, CV_PRIM_TYPE_POLY_LINE);
  CvPrimitiveDestroy(lines);
}

TEST_F(PrimitiveTriangulateTest, MemoryFailuresLeaveEveryPolygonWholeOrCut) {
  const std::vector<cvtest::P3> l = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0},
                                     {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
  bool succeeded = false;
  // Lets n allocations through before failing, so each round breaks one step later until a run
  // needs no more than n. The bound of 400 ends the search if none succeeds.
  for (long n = 0; n < 400 && !succeeded; n++) {
    CtPrim prim = cvtest::flat_polygon(l);
    ASSERT_NE(prim, nullptr);
    // Emptied in each round, so nodes kept from an earlier round do not change which allocation
    // fails.
    CvFreeListPurge(go_state->triangle_node_pool);
    mm_fail_after(n);
    const CtStatus status = CvPrimitiveTriangulate(prim, CV_TRIANGULATE_SIMPLE);
    mm_fail_after(-1);
    succeeded = status == 0;
    if (!succeeded) {
      EXPECT_EQ(status, CV_STATUS_ERROR_MEMORY) << n;
    }
    double area = 0;
    for (const Polygon &p : polygons(prim)) area += area_about(p);
    // Whole or cut, the polygons must still cover 3, the box of 4 less the notch of 1. A lost
    // piece would lower the sum and one held twice would raise it.
    EXPECT_NEAR(area, 3.0, 1e-6) << n;
    CvPrimitiveDestroy(prim);
  }
  // Tells a search that reached success from one that ran into the bound.
  EXPECT_TRUE(succeeded);
}

TEST_F(PrimitiveTriangulateTest, TheExecuteTriangulatesTheScene) {
  // With no scene set there is nothing to work on, and the execute answers failure.
  EXPECT_EQ(CvExecute(CV_EXECUTE_TRIANGULATE), CV_STATUS_FAILED);
  CtPrim prim = cvtest::flat_polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  CtPref scene = CvPrimitiveReferenceCreate(prim);
  ASSERT_EQ(CvPrimitiveListSet(scene), 0u);
  EXPECT_EQ(CvExecute(CV_EXECUTE_TRIANGULATE), 0u);
  EXPECT_EQ(polygons(prim).size(), 2u);
  // The scene is detached before its reference is destroyed, and the primitive goes last because
  // the test still holds it.
  CvPrimitiveListSet(nullptr);
  CvPrimitiveReferenceDestroy(scene, CV_FALSE);
  CvPrimitiveDestroy(prim);
}

} // namespace
