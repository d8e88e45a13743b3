// The intersection of two facets: the line of their planes, parallel and
// touching facets, crossing facets, facets with holes, and vertices close
// to the other plane.
#include <cmath>
#include <vector>

#include "geops_fixture.h"
#include "go_isect.h"

namespace {

using cvtest::GeopsTest;

// A facet from loops of points; vertices and edges are distinct fake
// handles numbered from base.
struct Facet {
  // The view holds raw pointers into this object's own plane, sizes and vertices, and each vertex
  // entry points into points, so a copied Facet would still view the original's storage. wall()
  // can return one by value because C++17 builds the returned object in place.
  Facet(std::vector<std::vector<CtPoint>> loops, int base) : points(std::move(loops)) {
    for (auto &loop : points) sizes.push_back((CtNat32)loop.size());
    int k = base;
    for (auto &loop : points)
      for (CtPoint &p : loop) {
        // k runs on across the loops, so a hole's handles follow the outline's. Vertices are 16
        // apart with the edge 8 above: base 0 starts at 0x1000 and 0x1008, base 100 at 0x1640 and
        // 0x1648.
        auto id = static_cast<uintptr_t>(0x1000 + 16 * k++);
        vertices.push_back(
            {reinterpret_cast<CtVert>(id), reinterpret_cast<CtEdge>(id + 8), &p.x, CV_TRUE});
      }
    // The plane from the first loop by Newell's method through its first point.
    go_newell_normal(sizes[0], points[0].data(), plane);
    const CtPoint &o = points[0][0];
    // Chosen so that normal · x + plane[3] is zero at the first point, and so across the whole
    // flat facet.
    plane[3] = -(plane[0] * o.x + plane[1] * o.y + plane[2] * o.z);
    // Set last, because push_back may move the storage of sizes and vertices while they grow.
    view = {plane, (CtNat32)sizes.size(), sizes.data(), vertices.data()};
  }
  // Edge k starts at vertex k and runs to the next one of its loop: on the floor, edge 0 lies
  // along y = 0 and edge 2 along y = 2.
  CtEdge edge(int k) const { return vertices[k].edge; }
  std::vector<std::vector<CtPoint>> points;
  std::vector<CtNat32> sizes;
  std::vector<GoBoundaryVertex> vertices;
  CtFloat plane[4];
  GoFacetView view;
};

class FacetPairTest : public GeopsTest {
 protected:
  void TearDown() override {
    go_seg_points_release(segments);
    GeopsTest::TearDown();
  }
  // Drops the previous result first, so a test may call this repeatedly. eps is a copy, so a test
  // that wants to see what the call does to the tolerance has to call go_facet_pair itself.
  CtStatus intersect(const Facet &p, const Facet &q, CtFloat eps = 1e-5f) {
    go_seg_points_release(segments);
    segments = nullptr;
    return go_facet_pair(&p.view, &q.view, &eps, &segments);
  }
  std::vector<CtPoint> points() const {
    std::vector<CtPoint> out;
    for (GoSegPoint *s = segments; s; s = s->next) out.push_back({s->x, s->y, s->z});
    return out;
  }
  GoSegPoint *segments = nullptr;
};

// Built during static initialisation, before any fixture's SetUp has run, so the Facet constructor
// must not depend on what SetUp prepares.
const Facet kFloor({{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}}, 0);

// Stands in the plane x = 1 and meets the floor's plane along z = 0 from y0 to y1. Edge 3 is the
// upright side at y0. Base 100 keeps its handles apart from the floor's.
Facet wall(CtFloat y0, CtFloat y1) {
  return Facet({{{1, y0, -1}, {1, y1, -1}, {1, y1, 1}, {1, y0, 1}}}, 100);
}

void expect_points(const std::vector<CtPoint> &got, const std::vector<CtPoint> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); k++) {
    EXPECT_NEAR(got[k].x, want[k].x, 1e-6) << k;
    EXPECT_NEAR(got[k].y, want[k].y, 1e-6) << k;
    EXPECT_NEAR(got[k].z, want[k].z, 1e-6) << k;
  }
}

TEST_F(FacetPairTest, LineOfTwoPlanesLiesInBothAndZeroesItsLargestAxis) {
  const CtFloat p[4] = {0, 0, 1, -0.5f}, q[4] = {0.6f, 0.8f, 0, -2};
  GoLine line;
  ASSERT_TRUE(go_planes_line(p, q, &line));
  for (const CtFloat *plane : {p, q})
    EXPECT_NEAR(
        plane[0] * line.point[0] + plane[1] * line.point[1] + plane[2] * line.point[2] + plane[3],
        0, 1e-6);
  EXPECT_NEAR(line.dir[0], -0.8f, 1e-6); // (0, 0, 1) x (0.6, 0.8, 0)
  EXPECT_NEAR(line.dir[1], 0.6f, 1e-6);
  // The direction is largest along x, so the point is taken at x = 0: 0.8 y = 2 gives y = 2.5, and
  // the first plane gives z = 0.5.
  EXPECT_EQ(line.point[0], 0.0f);
}

TEST_F(FacetPairTest, PlanesWithinTheMinimumAngleCountAsParallel) {
  // The two angles only bracket the limit: 0.3 degrees must be refused and 1 degree accepted.
  for (double degrees : {0.3, 1.0}) {
    const double a = degrees * M_PI / 180.0;
    const CtFloat p[4] = {0, 0, 1, 0}, q[4] = {(CtFloat)std::sin(a), 0, (CtFloat)std::cos(a), 0};
    GoLine line;
    EXPECT_EQ(go_planes_line(p, q, &line), degrees > 0.5) << degrees;
  }
  // Rises 0.01 over a width of 2, about 0.29 degrees, so the pair counts as parallel although the
  // facets share the edge at x = 0. That is a normal outcome with status 0, not a failure.
  const Facet tilted({{{0, 0, 0}, {2, 0, 0.01f}, {2, 2, 0.01f}, {0, 2, 0}}}, 100);
  EXPECT_EQ(intersect(kFloor, tilted), 0u);
  EXPECT_EQ(segments, nullptr);
}

TEST_F(FacetPairTest, CrossingFacetsGiveTheSharedPartOfTheLine) {
  // The wall overhangs the floor at both ends, so both end points come from the floor's edges and
  // name no edge of the wall.
  const Facet long_wall = wall(-1, 3);
  ASSERT_EQ(intersect(kFloor, long_wall), 0u);
  expect_points(points(), {{1, 0, 0}, {1, 2, 0}});
  EXPECT_EQ(segments->state, 256u);
  EXPECT_EQ(segments->next->state, 1024u);
  EXPECT_EQ(segments->edge_p, kFloor.edge(0));
  EXPECT_EQ(segments->next->edge_p, kFloor.edge(2));
  EXPECT_EQ(segments->edge_q, nullptr);

  // Now the wall is the shorter one: its own upright sides end the shared part inside the floor,
  // and the roles of edge_p and edge_q swap.
  const Facet short_wall = wall(0.5f, 1.5f);
  ASSERT_EQ(intersect(kFloor, short_wall), 0u);
  expect_points(points(), {{1, 0.5f, 0}, {1, 1.5f, 0}});
  EXPECT_EQ(segments->edge_q, short_wall.edge(3));
  EXPECT_EQ(segments->edge_p, nullptr);

  ASSERT_EQ(intersect(kFloor, wall(3, 4)), 0u);
  EXPECT_EQ(segments, nullptr);
  // A facet against itself has coincident planes, which give no line and hence no points.
  ASSERT_EQ(intersect(kFloor, kFloor), 0u);
  EXPECT_EQ(segments, nullptr);
}

TEST_F(FacetPairTest, TrianglesTouchingAtAVertexGiveNothing) {
  const Facet a({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, 0);
  // This facet's plane is x + y + z = 0, which meets z = 0 along x + y = 0. Each triangle touches
  // that line only at the origin, so the shared part has no length, and no message may be posted
  // either.
  const Facet b({{{0, 0, 0}, {-1, 0, 1}, {0, -1, 1}}}, 100);
  EXPECT_EQ(intersect(a, b), 0u);
  EXPECT_EQ(segments, nullptr);
  EXPECT_TRUE(cvtest::numbers().empty());
}

TEST_F(FacetPairTest, AHoleSplitsTheInsideInterval) {
  const Facet ring(
      {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}}},
      0);
  // Cuts at x = 2, overhanging the ring on both sides. The line is inside the ring for y from 0 to
  // 1 and from 3 to 4, so two separate pairs of points are expected.
  const Facet cut({{{2, -1, -1}, {2, 5, -1}, {2, 5, 1}, {2, -1, 1}}}, 100);
  ASSERT_EQ(intersect(ring, cut), 0u);
  expect_points(points(), {{2, 0, 0}, {2, 1, 0}, {2, 3, 0}, {2, 4, 0}});
  std::vector<CtNat32> states;
  for (GoSegPoint *s = segments; s; s = s->next) states.push_back(s->state);
  EXPECT_EQ(states, (std::vector<CtNat32>{256, 1024, 256, 1024}));
}

TEST_F(FacetPairTest, AVertexJustBeyondThePlaneCutsOffItsCorner) {
  // The floor's corner (2, 0) lies 0.001 beyond the wall at x = 1.999, far
  // beyond the tolerance: the corner is cut off, as every other facet at
  // that corner will see it, and the tolerance stays as it was.
  const Facet tri({{{0, 0, 0}, {1.999f + 0.001f, 0, 0}, {0, 2, 0}}}, 0);
  const Facet w({{{1.999f, -1, -1}, {1.999f, 3, -1}, {1.999f, 3, 1}, {1.999f, -1, 1}}}, 100);
  CtFloat eps = 1e-5f;
  go_seg_points_release(segments);
  segments = nullptr;
  ASSERT_EQ(go_facet_pair(&tri.view, &w.view, &eps, &segments), 0u);
  EXPECT_EQ(eps, 1e-5f);
  ASSERT_EQ(points().size(), 2u);
  std::vector<CtPoint> got = points();
  // The order of the two points along the line is not part of this test, so they are sorted by y
  // before comparing.
  if (got[0].y > got[1].y) std::swap(got[0], got[1]);
  EXPECT_NEAR(got[0].x, 1.999f, 1e-6);
  EXPECT_NEAR(got[0].y, 0.0f, 1e-6);
  EXPECT_NEAR(got[1].x, 1.999f, 1e-6);
  // The slanted side is x + y = 2, so at x = 1.999 it gives y = 0.001.
  EXPECT_NEAR(got[1].y, 0.001f, 1e-6);
}

} // namespace
