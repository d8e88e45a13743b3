// The sphere with a round hole of the faceting picture, faceted under the
// picture's view at several image flatnesses: every facet's plane stays
// close to the sphere's normal at the facet, the mesh is closed away from
// the hole's rim and its area is the sphere's less the hole's, also where
// the sphere runs past the picture's edge.
#include <cmath>
#include <numbers>
#include <vector>

#include "core/ss_modules.h"
#include "facet_fixture.h"
#include "facet_scene.h"

namespace {

using cvtest::field;
using cvtest::polygons_of;
using cvtest::prim_ptr;

// The sphere and its hole as the picture makes them.
constexpr double kCentre[3] = {-1.3, 0, 0}, kRadius = 1.0;
// The same sphere moved across the picture's right edge: part of it lies
// off screen, where its cells are coarser than their neighbours on screen.
constexpr double kPastTheEdge[3] = {6.2, -0.5, 0};
constexpr double kHoleU = 0.25, kHoleV = 0.82, kHoleR = 0.12;

class HoledSphere : public ::testing::Test {
 protected:
  void SetUp() override {
    ss_system_close();
    ASSERT_TRUE(facetscene::start_kernel());
    // The picture's view: 640 x 400, a 40-degree perspective.
    CtPoint from{0, 1.5f, 12}, to{0, -1.1f, 0};
    CtVector up{0, 1, 0};
    ASSERT_EQ(CvViewSetResolution(nullptr, 640, 400, 1.0), 0u);
    ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 40.0), 0u);
    ASSERT_EQ(CvViewSetClipping(nullptr, 1.0, 50.0), 0u);
  }
  void TearDown() override {
    if (sphere) CvPrimitiveDestroy(sphere);
    ss_system_close();
  }

  // The holed sphere faceted at an image flatness of the given pixels, with
  // the facets' parametric coordinates.
  CtPrim facets(double flatness, const double *centre = kCentre) {
    if (sphere) CvPrimitiveDestroy(sphere);
    sphere = facetscene::sphere(centre, kRadius);
    EXPECT_NE(sphere, nullptr);
    EXPECT_TRUE(facetscene::cut_circle(sphere, kHoleU, kHoleV, kHoleR));
    EXPECT_TRUE(facetscene::refine(sphere, CV_FACET_CRIT_IMAGE_FLATNESS, flatness));
    CtProp uv = CV_PROP_VERT_PARAMETRICCOORDS;
    EXPECT_EQ(CvPrimitiveCreateFacets(sphere, CvContentsUnion(CvContentsGetDefault(), 1, &uv)), 0u);
    return static_cast<CtPrim>(prim_ptr(sphere, CV_PROP_PRIM_FACETS));
  }

  CtPrim sphere = nullptr;
};

struct Vec {
  double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(Vec a) { return std::sqrt(dot(a, a)); }

Vec world(CtPrim facets, CtVert v) {
  const CtFloat *w = field<CtFloat>(facets, v, CV_PROP_VERT_WORLD);
  return {w[0], w[1], w[2]};
}

Vec newell(CtPrim facets, const std::vector<CtVert> &ring) {
  Vec n{0, 0, 0};
  for (size_t k = 0; k < ring.size(); k++) {
    const Vec x = cross(world(facets, ring[k]), world(facets, ring[(k + 1) % ring.size()]));
    n = {n.x + x.x, n.y + x.y, n.z + x.z};
  }
  return n;
}

// The sphere's surface area over the parameter region left of the chord
// a -> b and right of the line u = 0 (u a turn, v pole to pole: the area
// element 2 pi^2 r^2 sin(pi v) du dv), by Green's theorem: the integral of
// cos(pi v) / pi du along the chord, times 2 pi^2 r^2.
double area_under(const CtFloat *a, const CtFloat *b) {
  const double pi = std::numbers::pi, du = double(b[0]) - a[0], dv = double(b[1]) - a[1];
  const double integral = std::fabs(dv) < 1e-12
                              ? std::cos(pi * a[1]) * du / pi
                              : du / dv * (std::sin(pi * b[1]) - std::sin(pi * a[1])) / (pi * pi);
  return 2 * pi * pi * kRadius * kRadius * integral;
}

// The picture's flatness (4 pixels) and others about it.
constexpr double kFlatnesses[] = {0.5, 1, 2, 4, 8};

TEST_F(HoledSphere, FacetPlanesFollowTheSphere) {
  const Vec centre{kCentre[0], kCentre[1], kCentre[2]};
  for (double flatness : kFlatnesses) {
    SCOPED_TRACE(flatness);
    CtPrim f = facets(flatness);
    ASSERT_NE(f, nullptr);
    double worst = 0;
    for (const auto &ring : polygons_of(f)) {
      // The facet's plane (Newell's normal) against the sphere's normal at
      // its centroid, the direction from the centre.
      Vec c{0, 0, 0};
      for (CtVert v : ring) {
        const Vec p = world(f, v);
        c = {c.x + p.x / ring.size(), c.y + p.y / ring.size(), c.z + p.z / ring.size()};
      }
      const Vec n = newell(f, ring), out = c - centre;
      const double angle = std::acos(std::fmin(1.0, dot(n, out) / (length(n) * length(out)))) *
                           180 / std::numbers::pi;
      worst = std::fmax(worst, angle);
    }
    EXPECT_LE(worst, 30.0);
  }
}

TEST_F(HoledSphere, MeshIsClosedAwayFromTheHoleAndCoversTheSphereLessTheHole) {
  const double sphere_area = 4 * std::numbers::pi * kRadius * kRadius;
  for (const double *centre : {kCentre, kPastTheEdge})
  for (double flatness : kFlatnesses) {
    SCOPED_TRACE(testing::Message() << "flatness " << flatness << " centre x " << centre[0]);
    CtPrim f = facets(flatness, centre);
    ASSERT_NE(f, nullptr);
    if (centre == kPastTheEdge) {
      const auto [on, off] = cvtest::on_and_off_screen(f);
      EXPECT_GT(on, 0);
      EXPECT_GT(off, 0);
    }
    // Seams and poles are not shared: vertices join where they coincide.
    const cvtest::Joined m = cvtest::weld(f);
    ASSERT_FALSE(m.open_edges.empty());
    // A sphere with one hole is a disc: no edge is used more than twice, no
    // facet is missing or doubled.
    EXPECT_EQ(m.vertices - m.edges + m.faces, 1);
    // Every edge used once lies on the hole's rim: on the trim polyline,
    // whose points lie on the circle and whose chords inside it.
    double hole = 0;
    for (auto [a, b] : m.open_edges) {
      const CtFloat *p = field<CtFloat>(f, a, CV_PROP_VERT_PARAMETRICCOORDS);
      const CtFloat *q = field<CtFloat>(f, b, CV_PROP_VERT_PARAMETRICCOORDS);
      for (const CtFloat *uv : {p, q}) {
        const double r = std::hypot(uv[0] - kHoleU, uv[1] - kHoleV);
        EXPECT_LE(r, kHoleR + 1e-6);
        EXPECT_GE(r, kHoleR * std::cos(std::numbers::pi / 4) - 1e-6);
      }
      // The rim runs about the hole's centre: taken counter-clockwise, the
      // chords enclose the hole.
      const bool ccw = (p[0] - kHoleU) * (q[1] - kHoleV) - (p[1] - kHoleV) * (q[0] - kHoleU) > 0;
      hole += ccw ? area_under(p, q) : area_under(q, p);
    }
    double area = 0;
    for (const auto &ring : polygons_of(f)) area += length(newell(f, ring)) / 2;
    // Facets inscribed in the sphere fall short of its area by at most
    // 1 - (1 - s)^2 < 2 s for a chord height s (the flatness in world
    // units: the sphere's near side is about 11.2 from the eye, where a
    // unit spans 200 / tan(20 degrees) / 11.2, some 49 pixels).
    const double expected = sphere_area - hole, s = flatness / 49.0;
    EXPECT_LE(area, expected);
    EXPECT_GE(area, expected * (1 - 2 * s));
  }
}

} // namespace
