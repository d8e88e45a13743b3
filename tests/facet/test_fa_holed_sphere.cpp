// The sphere with a round hole of the faceting picture, faceted under the
// picture's view at several image flatnesses: every facet's plane stays
// close to the sphere's normal at the facet, the mesh is closed away from
// the hole's rim and its area is the sphere's less the hole's, also where
// the sphere runs past the picture's edge, whether the hole's rim is the
// sphere's own or an edge other faces may share; beside holes drawn at
// random the rim's facets follow the sphere; and a hole and the cap that
// fills it, sharing their edge, meet along it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <type_traits>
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
  CtPrim facets(double flatness, const double *centre = kCentre, bool on_edge = false) {
    if (sphere) CvPrimitiveDestroy(sphere);
    sphere = facetscene::sphere(centre, kRadius);
    EXPECT_NE(sphere, nullptr);
    EXPECT_TRUE(facetscene::cut_circle(sphere, kHoleU, kHoleV, kHoleR, on_edge));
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
  for (bool on_edge : {false, true})
    for (const double *centre : {kCentre, kPastTheEdge})
      for (double flatness : kFlatnesses) {
        SCOPED_TRACE(testing::Message() << "flatness " << flatness << " centre x " << centre[0]
                                        << (on_edge ? ", rim on an edge" : ""));
        CtPrim f = facets(flatness, centre, on_edge);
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
        // Every edge used once lies on the hole's rim: its vertices lie on
        // the trim polyline, whose points lie on the circle and whose chords
        // inside it by less than the flatness, or, where the rim is the
        // sphere's own, on the sphere at the points of those chords. On the
        // sphere, the distance to the circle is measured along the surface.
        double hole = 0;
        const double s = flatness / 49.0;
        for (auto [a, b] : m.open_edges) {
          const CtFloat *p = field<CtFloat>(f, a, CV_PROP_VERT_PARAMETRICCOORDS);
          const CtFloat *q = field<CtFloat>(f, b, CV_PROP_VERT_PARAMETRICCOORDS);
          for (const CtFloat *uv : {p, q}) {
            const double du = uv[0] - kHoleU, dv = uv[1] - kHoleV, r = std::hypot(du, dv);
            const double off = 1 - kHoleR / r, pi = std::numbers::pi;
            const double along =
                kRadius * std::hypot(2 * pi * std::sin(pi * uv[1]) * du * off, pi * dv * off);
            EXPECT_LE(along, 2 * s);
          }
          // The rim runs about the hole's centre: taken counter-clockwise, the
          // chords enclose the hole.
          const bool ccw =
              (p[0] - kHoleU) * (q[1] - kHoleV) - (p[1] - kHoleV) * (q[0] - kHoleU) > 0;
          hole += ccw ? area_under(p, q) : area_under(q, p);
        }
        double area = 0;
        for (const auto &ring : polygons_of(f)) area += length(newell(f, ring)) / 2;
        // Facets inscribed in the sphere fall short of its area by at most
        // 1 - (1 - s)^2 < 2 s for a chord height s (the flatness in world
        // units: the sphere's near side is about 11.2 from the eye, where a
        // unit spans 200 / tan(20 degrees) / 11.2, some 49 pixels).
        const double expected = sphere_area - hole;
        EXPECT_LE(area, expected);
        EXPECT_GE(area, expected * (1 - 2 * s));
      }
}

// The longest side of a facet in pixels of the picture's view.
double longest_side_in_pixels(CtPrim facets, const std::vector<CtVert> &ring) {
  double longest = 0;
  for (size_t k = 0; k < ring.size(); k++) {
    const Vec a = world(facets, ring[k]), b = world(facets, ring[(k + 1) % ring.size()]);
    CtPoint p{float(a.x), float(a.y), float(a.z)}, q{float(b.x), float(b.y), float(b.z)};
    CtInt32 i[2], j[2];
    CvViewProjectWorldToImage(&p, i);
    CvViewProjectWorldToImage(&q, j);
    longest = std::fmax(longest, std::hypot(i[0] - j[0], i[1] - j[1]));
  }
  return longest;
}

struct Hole {
  double u, v, r;
  int sides;
  double flatness;
};

// Holes drawn as the random table below draws them, each of which once
// left a thin triangle beside the rim: a trim point close to a side of a
// crossed cell, or to the part of a side between a corner and the point
// where the rim crosses it, a long side's chord and a point of the opposite
// side in a thin cell, a crossing below the sphere close to a corner, a
// region cut along the wrong diagonal, or a cell no decision had seen.
constexpr Hole kOnceThin[] = {{0.6903, 0.3289, 0.1115, 24, 10.99},
                              {0.6578, 0.7128, 0.1097, 17, 10.83},
                              {0.6515, 0.6415, 0.1382, 15, 10.71},
                              {0.2458, 0.7112, 0.1253, 18, 2.64},
                              {0.4775, 0.8413, 0.0515, 26, 11.07},
                              {0.2716, 0.8220, 0.0802, 34, 11.39},
                              {0.5015, 0.3828, 0.1312, 35, 11.65},
                              {0.8278, 0.7227, 0.0424, 58, 7.79},
                              // Long thin cells beside the pole, whose long side's chord
                              // made a needle with a point of the opposite side.
                              {0.6932, 0.6310, 0.1352, 10, 11.41},
                              {0.2419, 0.4214, 0.1217, 8, 10.55},
                              {0.7768, 0.7080, 0.0845, 61, 11.11},
                              {0.3384, 0.7046, 0.0877, 42, 11.14},
                              // A point where the rim crosses a cell side close to a
                              // corner, placed on the trim chord below the sphere.
                              {0.2425, 0.4309, 0.1209, 35, 0.72},
                              {0.5055, 0.6021, 0.1251, 14, 1.23},
                              {0.4926, 0.7053, 0.1348, 23, 3.19},
                              // A thin triangle with such a point as its apex, where the
                              // region's other diagonal lies along the sphere.
                              {0.7867, 0.4686, 0.1004, 18, 10.56},
                              {0.4041, 0.3208, 0.1205, 8, 6.40},
                              // Cells halved across one side after another beside the rim
                              // until they were long and thin.
                              {0.5841, 0.6494, 0.1047, 16, 9.39},
                              {0.7053, 0.6875, 0.0700, 9, 8.27},
                              {0.6914, 0.4995, 0.1371, 19, 7.22},
                              // Cells split only to keep a neighbour's levels within one,
                              // never decided: a new side close to a trim point, and strips
                              // halved again and again beside a trim that ran along a side
                              // (the last hole's left side lies along u = 1/8).
                              {0.8266, 0.2598, 0.0514, 29, 8.78},
                              {0.6415, 0.3876, 0.0503, 56, 3.03},
                              {0.5261, 0.3955, 0.0426, 56, 11.82},
                              {0.233939, 0.392779, 0.113537, 11, 2.07}};

// The holes of the random table: u .15 to .85, v .2 to .8, radius .02 to
// .14, 8 to 63 sides, flatness .3 to 12 pixels, from a fixed linear
// congruential sequence.
std::vector<Hole> random_holes(int count) {
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return double(state >> 11) / double(std::uint64_t(1) << 53);
  };
  std::vector<Hole> holes;
  for (int i = 0; i < count; i++) {
    Hole h;
    h.u = 0.15 + 0.7 * next();
    h.v = 0.2 + 0.6 * next();
    h.r = 0.02 + 0.12 * next();
    h.sides = 8 + int(56 * next());
    h.flatness = 0.3 + 11.7 * next();
    holes.push_back(h);
  }
  return holes;
}

// The sphere with the hole h (a polygon, clockwise), faceted; null when it
// cannot be.
CtPrim holed_facets(CtPrim *sphere, const Hole &h, bool on_edges) {
  if (*sphere) CvPrimitiveDestroy(*sphere);
  *sphere = facetscene::sphere(kCentre, kRadius);
  std::vector<CtDouble> uv;
  for (int k = 0; k < h.sides; k++) {
    const double a = -2 * std::numbers::pi * k / h.sides;
    uv.insert(uv.end(), {h.u + h.r * std::cos(a), h.v + h.r * std::sin(a)});
  }
  CtProp coords = CV_PROP_VERT_PARAMETRICCOORDS;
  if (!*sphere ||
      !facetscene::cut_polygon(*sphere, reinterpret_cast<const CtDouble(*)[2]>(uv.data()), h.sides,
                               on_edges) ||
      !facetscene::refine(*sphere, CV_FACET_CRIT_IMAGE_FLATNESS, h.flatness) ||
      CvPrimitiveCreateFacets(*sphere, CvContentsUnion(CvContentsGetDefault(), 1, &coords)))
    return nullptr;
  return static_cast<CtPrim>(prim_ptr(*sphere, CV_PROP_PRIM_FACETS));
}

// The front-facing facets with a vertex on the rim (inside the circle in
// the parameter plane) and a side of 3 pixels or more, and the largest
// angle one of them makes with the sphere's normal at its centroid.
struct RimFacets {
  int count = 0;
  double worst = 0;
};
RimFacets rim_facets(CtPrim f, const Hole &h) {
  const Vec centre{kCentre[0], kCentre[1], kCentre[2]}, eye{0, 1.5, 12};
  RimFacets rim;
  for (const auto &ring : polygons_of(f)) {
    bool on_rim = false;
    Vec c{0, 0, 0};
    for (CtVert v : ring) {
      const CtFloat *q = field<CtFloat>(f, v, CV_PROP_VERT_PARAMETRICCOORDS);
      on_rim |= std::hypot(q[0] - h.u, q[1] - h.v) < h.r * 1.001;
      const Vec p = world(f, v);
      c = {c.x + p.x / ring.size(), c.y + p.y / ring.size(), c.z + p.z / ring.size()};
    }
    const Vec n = newell(f, ring), out = c - centre;
    if (!on_rim || dot(n, eye - c) <= 0 || longest_side_in_pixels(f, ring) < 3) continue;
    rim.count++;
    const double angle =
        std::acos(std::fmin(1.0, dot(n, out) / (length(n) * length(out)))) * 180 / std::numbers::pi;
    rim.worst = std::fmax(rim.worst, angle);
  }
  return rim;
}

::testing::Message describe(const Hole &h) {
  return ::testing::Message() << "hole at " << h.u << ", " << h.v << " radius " << h.r << " of "
                              << h.sides << " sides, flatness " << h.flatness;
}

// Every front-facing facet beside the rim with a side of 3 pixels or more
// stays within 30 degrees of the sphere's normal at its centroid.
TEST_F(HoledSphere, RimFacetsFollowTheSphereBesideRandomHoles) {
  int facing = 0;
  for (const Hole &h : random_holes(402)) {
    SCOPED_TRACE(describe(h));
    CtPrim f = holed_facets(&sphere, h, false);
    ASSERT_NE(f, nullptr);
    const RimFacets rim = rim_facets(f, h);
    EXPECT_LE(rim.worst, 30.0);
    facing += rim.count > 0;
  }
  EXPECT_GT(facing, 402 / 2); // most holes' rims face the eye
}

// The same beside the holes that once failed.
TEST_F(HoledSphere, RimFacetsFollowTheSphereBesideHolesThatOnceFailed) {
  for (const Hole &h : kOnceThin) {
    SCOPED_TRACE(describe(h));
    CtPrim f = holed_facets(&sphere, h, false);
    ASSERT_NE(f, nullptr);
    EXPECT_LE(rim_facets(f, h).worst, 30.0);
  }
}

// The distance from p to the segment a -> b.
double to_segment(Vec p, Vec a, Vec b) {
  const Vec ab = b - a, ap = p - a;
  const double t = std::clamp(dot(ap, ab) / dot(ab, ab), 0.0, 1.0);
  return length(p - Vec{a.x + t * ab.x, a.y + t * ab.y, a.z + t * ab.z});
}

// The largest distance from a vertex of the open edges of a (ja its
// welded mesh) to the nearest open edge of b.
double rim_gap(CtPrim a, const cvtest::Joined &ja, CtPrim b, const cvtest::Joined &jb) {
  double gap = 0;
  for (auto [p, q] : ja.open_edges)
    for (CtVert v : {p, q}) {
      double nearest = HUGE_VAL;
      for (auto [x, y] : jb.open_edges)
        nearest = std::fmin(nearest, to_segment(world(a, v), world(b, x), world(b, y)));
      gap = std::fmax(gap, nearest);
    }
  return gap;
}

// A hole whose rim is an edge shared with the cap that fills it, both
// faceted with the edge's polyline kept for the other: the points where
// the cells of either face cross the rim lie on the polyline's chords, so
// the two meshes meet without a gap, however differently they are cut.
TEST_F(HoledSphere, AHoleAndTheCapThatFillsItMeetAlongTheirSharedEdge) {
  constexpr int kSides = 12;
  std::vector<CtDouble> t, hole, cap;
  for (int k = 0; k <= kSides; k++) {
    const double a = 2 * std::numbers::pi * k / kSides;
    t.push_back(k);
    hole.insert(hole.end(), {kHoleU + kHoleR * std::cos(a), kHoleV - kHoleR * std::sin(a)});
    cap.insert(cap.end(), {kHoleU + kHoleR * std::cos(a), kHoleV + kHoleR * std::sin(a)});
  }
  CtData on;
  CvDataSetBoolean(&on, CV_TRUE);
  ASSERT_EQ(CvControlSet(CV_CONTROL_FACET_RETAIN_SHARE, &on), 0u);
  const std::unique_ptr<std::remove_pointer_t<CtPrim>, CtStatus (*)(CtPrim)> cap_sphere(
      facetscene::sphere(kCentre, kRadius), CvPrimitiveDestroy);
  CtPrim filled = cap_sphere.get();
  sphere = facetscene::sphere(kCentre, kRadius);
  CtFaceEdge rim = CvFaceEdgeCreateLinear(kSides + 1, t.data(), hole.data());
  CtFaceEdge edge = CvFaceEdgeCreateLinear(kSides + 1, t.data(), cap.data());
  CtFaceLoop hole_loop = nullptr, cap_loop = nullptr;
  ASSERT_TRUE(sphere && filled && rim && edge);
  ASSERT_EQ(CvFaceLoopAddFaceEdge(&hole_loop, rim), 0u);
  ASSERT_EQ(CvFaceLoopAddFaceEdge(&cap_loop, edge), 0u);
  ASSERT_EQ(CvFaceEdgeLink(rim, edge, CV_TRUE), 0u);
  ASSERT_EQ(CvPrimitiveAddFaceLoop(sphere, hole_loop), 0u);
  ASSERT_EQ(CvPrimitiveAddFaceLoop(filled, cap_loop), 0u);
  for (auto [holed_flatness, cap_flatness] : {std::pair{0.5, 10.0}, {10.0, 0.5}}) {
    SCOPED_TRACE(testing::Message() << "flatness " << holed_flatness << " and " << cap_flatness);
    ASSERT_TRUE(facetscene::refine(sphere, CV_FACET_CRIT_IMAGE_FLATNESS, holed_flatness));
    ASSERT_TRUE(facetscene::refine(filled, CV_FACET_CRIT_IMAGE_FLATNESS, cap_flatness));
    ASSERT_EQ(CvPrimitiveCreateFacets(sphere, nullptr), 0u);
    ASSERT_EQ(CvPrimitiveCreateFacets(filled, nullptr), 0u);
    CtPrim a = static_cast<CtPrim>(prim_ptr(sphere, CV_PROP_PRIM_FACETS));
    CtPrim b = static_cast<CtPrim>(prim_ptr(filled, CV_PROP_PRIM_FACETS));
    ASSERT_TRUE(a && b);
    const cvtest::Joined ja = cvtest::weld(a), jb = cvtest::weld(b);
    EXPECT_LT(rim_gap(a, ja, b, jb), 1e-5);
    EXPECT_LT(rim_gap(b, jb, a, ja), 1e-5);
  }
}

} // namespace
