// The solids that keep letters apart along a curve: a contour's hull holds
// every point of the contour and is convex, and whether two placed solids
// meet agrees with a separating-axis test over every face normal and edge
// pair of the two prisms, for seeded random hulls in random places: in one
// plane, in parallel planes, flat, and turned any way.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "model/text/VLetterSolids.h"

namespace {

struct V {
  double x, y, z;
};
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A random placement: a turn about a random axis (about z alone when
// `inPlane`), scales, a slant and a shift.
KMatrix4x4 RandomPlacement(std::mt19937& random, bool inPlane, float spread) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f), scale(0.5f, 2.0f);
  V axis{0.0, 0.0, 1.0};
  if (!inPlane) {
    do axis = {unit(random), unit(random), unit(random)};
    while (Dot(axis, axis) < 0.01 || Dot(axis, axis) > 1.0);
    const double n = std::sqrt(Dot(axis, axis));
    axis = {axis.x / n, axis.y / n, axis.z / n};
  }
  const double angle = 3.14159265 * unit(random);
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  // The rotation's rows (points as row vectors).
  const double r[3][3] = {
      {t * axis.x * axis.x + c, t * axis.x * axis.y + s * axis.z, t * axis.x * axis.z - s * axis.y},
      {t * axis.x * axis.y - s * axis.z, t * axis.y * axis.y + c, t * axis.y * axis.z + s * axis.x},
      {t * axis.x * axis.z + s * axis.y, t * axis.y * axis.z - s * axis.x,
       t * axis.z * axis.z + c}};
  const double sx = scale(random), sy = scale(random), slant = 0.5 * unit(random);
  // x' = sx (x + slant y), y' = sy y, then the rotation.
  const double pre[3][3] = {{sx, 0.0, 0.0}, {sx * slant, sy, 0.0}, {0.0, 0.0, 1.0}};
  KMatrix4x4 m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += pre[i][k] * r[k][j];
      m.m[i][j] = float(sum);
    }
  m.SetTranslation(spread * unit(random), spread * unit(random),
                   inPlane ? 0.0f : spread * unit(random));
  return m;
}

V Place(const ContourPoint& p, float z, const KMatrix4x4& m) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]};
}

// A placed prism for the reference test: its corners, its edge directions
// and its face normals.
struct Prism {
  std::vector<V> corners, edges, normals;
};

Prism MakePrism(const std::vector<ContourPoint>& hull, float half, const KMatrix4x4& m) {
  Prism p;
  const V x{m.m[0][0], m.m[0][1], m.m[0][2]}, y{m.m[1][0], m.m[1][1], m.m[1][2]};
  const V depth = Cross(x, y);
  for (const ContourPoint& q : hull) p.corners.push_back(Place(q, -half, m));
  for (const ContourPoint& q : hull) p.corners.push_back(Place(q, half, m));
  p.edges.push_back(depth);
  p.normals.push_back(depth);
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const V e = Sub(Place(hull[(i + 1) % hull.size()], 0.0f, m), Place(hull[i], 0.0f, m));
    p.edges.push_back(e);
    p.normals.push_back(Cross(e, depth));
  }
  return p;
}

// The least overlap of the two prisms' projections over every candidate
// axis: negative when an axis separates them.
double LeastOverlap(const Prism& a, const Prism& b) {
  std::vector<V> axes = a.normals;
  axes.insert(axes.end(), b.normals.begin(), b.normals.end());
  for (const V& ea : a.edges)
    for (const V& eb : b.edges) axes.push_back(Cross(ea, eb));
  double least = INFINITY;
  for (V axis : axes) {
    const double n = std::sqrt(Dot(axis, axis));
    if (!(n > 1e-9)) continue;
    axis = {axis.x / n, axis.y / n, axis.z / n};
    double aLo = INFINITY, aHi = -INFINITY, bLo = INFINITY, bHi = -INFINITY;
    for (const V& c : a.corners)
      aLo = std::fmin(aLo, Dot(c, axis)), aHi = std::fmax(aHi, Dot(c, axis));
    for (const V& c : b.corners)
      bLo = std::fmin(bLo, Dot(c, axis)), bHi = std::fmax(bHi, Dot(c, axis));
    least = std::fmin(least, std::fmin(aHi, bHi) - std::fmax(aLo, bLo));
  }
  return least;
}

// The hull of n random points in the unit square about the origin (the
// points, closed, in *points when asked).
std::vector<ContourPoint> HullOfRandomPoints(std::mt19937& random, std::size_t n,
                                             std::vector<ContourPoint>* points = nullptr) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::vector<ContourPoint> own(n);
  for (ContourPoint& p : own) p = {unit(random), unit(random)};
  own.push_back(own.front());
  FlatContour contour;
  contour.points = own.data();
  contour.count = std::uint32_t(own.size());
  std::vector<ContourPoint> hull;
  ContourHull(contour, hull);
  if (points) *points = std::move(own);
  return hull;
}

std::vector<ContourPoint> RandomHull(std::mt19937& random) {
  std::uniform_int_distribution<int> count(3, 24);
  return HullOfRandomPoints(random, std::size_t(count(random)));
}

TEST(LetterSolids, AContourHullHoldsItsPointsAndTurnsOneWay) {
  std::mt19937 random(2087);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<ContourPoint> points;
    const std::vector<ContourPoint> hull =
        HullOfRandomPoints(random, std::size_t(3 + trial % 40), &points);
    ASSERT_GE(hull.size(), 3u);
    for (std::size_t i = 0; i < hull.size(); ++i) {
      const ContourPoint a = hull[i], b = hull[(i + 1) % hull.size()];
      // Every point lies on the left of (or on) every edge.
      for (const ContourPoint& p : points)
        ASSERT_GE(double(b.x - a.x) * (p.y - a.y) - double(b.y - a.y) * (p.x - a.x), -1e-6)
            << "trial " << trial;
    }
  }
}

TEST(LetterSolids, MeetingAgreesWithEverySeparatingAxis) {
  std::mt19937 random(87);
  std::uniform_real_distribution<float> depth(0.05f, 0.6f);
  enum Kind { kOnePlane, kParallelPlanes, kFlatInOnePlane, kTurnedAnyWay, kKinds };
  for (int kind = 0; kind < kKinds; ++kind) {
    int meet = 0, apart = 0;
    for (int trial = 0; trial < 400; ++trial) {
      const std::vector<ContourPoint> hullA = RandomHull(random), hullB = RandomHull(random);
      const bool inPlane = kind != kTurnedAnyWay;
      KMatrix4x4 ma = RandomPlacement(random, inPlane, 2.0f);
      KMatrix4x4 mb = RandomPlacement(random, inPlane, 2.0f);
      if (kind == kParallelPlanes)
        mb.m[3][2] = 0.6f * std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
      const float halfA = kind == kFlatInOnePlane ? 0.0f : depth(random);
      const float halfB = kind == kFlatInOnePlane ? 0.0f : depth(random);
      VLetterSolid a, b;
      a.Place(hullA, halfA, ma);
      b.Place(hullB, halfB, mb);
      const double least = LeastOverlap(MakePrism(hullA, halfA, ma), MakePrism(hullB, halfB, mb));
      // Flat solids in one plane meet across their plane; otherwise skip
      // the cases too close to touching to call.
      if (std::fabs(least) < 1e-4 && kind != kFlatInOnePlane) continue;
      const bool expected =
          kind == kFlatInOnePlane
              ? LeastOverlap(MakePrism(hullA, 1.0f, ma), MakePrism(hullB, 1.0f, mb)) > 1e-4
              : least > 0.0;
      if (kind == kFlatInOnePlane &&
          std::fabs(LeastOverlap(MakePrism(hullA, 1.0f, ma), MakePrism(hullB, 1.0f, mb))) < 1e-4)
        continue;
      EXPECT_EQ(a.Meets(b), expected) << "kind " << kind << " trial " << trial;
      EXPECT_EQ(b.Meets(a), expected) << "kind " << kind << " trial " << trial;
      (expected ? meet : apart) += 1;
    }
    // Both answers are seen often.
    EXPECT_GT(meet, 50) << "kind " << kind;
    EXPECT_GT(apart, 50) << "kind " << kind;
  }
}

// The least distance between two corners of the prisms: no less than the
// distance between the prisms.
double NearestCorners(const Prism& a, const Prism& b) {
  double least = INFINITY;
  for (const V& p : a.corners)
    for (const V& q : b.corners) least = std::fmin(least, std::sqrt(Dot(Sub(p, q), Sub(p, q))));
  return least;
}

TEST(LetterSolids, AClearanceCountsSolidsThatComeCloserAsMeeting) {
  // Bounds on the distance between two prisms, found apart from the
  // search: a gap along any axis is no more than the distance, the
  // distance no more than that between two corners.
  std::mt19937 random(98);
  std::uniform_real_distribution<float> depth(0.05f, 0.6f), clearance(0.01f, 0.5f);
  int meet = 0, apart = 0;
  for (int trial = 0; trial < 1600; ++trial) {
    const std::vector<ContourPoint> hullA = RandomHull(random), hullB = RandomHull(random);
    const bool inPlane = trial % 2 == 0;
    const KMatrix4x4 ma = RandomPlacement(random, inPlane, 2.5f);
    const KMatrix4x4 mb = RandomPlacement(random, inPlane, 2.5f);
    const float halfA = depth(random), halfB = depth(random), c = clearance(random);
    VLetterSolid a, b;
    a.Place(hullA, halfA, ma);
    b.Place(hullB, halfB, mb);
    const Prism pa = MakePrism(hullA, halfA, ma), pb = MakePrism(hullB, halfB, mb);
    const double gap = -LeastOverlap(pa, pb);
    if (gap > c * 1.001) {
      EXPECT_FALSE(a.Meets(b, c)) << "trial " << trial;
      ++apart;
    } else if (gap < 0.0 || NearestCorners(pa, pb) < c * 0.999) {
      EXPECT_TRUE(a.Meets(b, c)) << "trial " << trial;
      EXPECT_TRUE(b.Meets(a, c)) << "trial " << trial;
      ++meet;
    }
  }
  EXPECT_GT(meet, 100);
  EXPECT_GT(apart, 100);
}

} // namespace
