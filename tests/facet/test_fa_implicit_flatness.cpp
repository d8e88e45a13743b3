// Implicit surfaces faceted through the main path with a world flatness:
// every facet's middle and side middles lie within the flatness of the
// true surface, measured here from the shape's own equation, whatever its
// kind, size, place and flatness; a run the maximum level stops short says
// so with its warning.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fa_frame.h"
#include "patch_facets.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

class ImplicitFlatness : public cvtest::PatchFacets {
 protected:
  // World flatness f, refinement as deep as it takes (or to max_level).
  void refine_to(CtPrim prim, double f, CtNat32 max_level = 30) {
    refine(prim, f);
    CtData d;
    CvDataSetDouble(&d, f);
    ASSERT_EQ(CvFacetRefinementSetCriterion(refinement, CV_FACET_CRIT_WORLD_FLATNESS, &d), 0u);
    CvDataSetNat32(&d, max_level);
    ASSERT_EQ(CvFacetRefinementSetCriterion(refinement, CV_FACET_CRIT_MAX_LEVEL, &d), 0u);
  }
};

enum Kind { kSphere, kTorus, kCylinder, kCone, kDisk, kHelix };
const char *const kNames[] = {"sphere", "torus", "cylinder", "cone", "disk", "helix"};

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct Shape {
  Kind kind;
  double centre[3], axis[3]; // axis: unit
  double a, b, h;            // sizes, by kind (see make)
  double u[3], v[3];         // the frame a helix turns in
  // The distance of x from the surface (for a helix, from the tube's
  // circle in x's plane through the axis: no nearer than the surface).
  double distance(const double x[3]) const {
    double d[3], r2 = 0;
    for (int k = 0; k < 3; k++) d[k] = x[k] - centre[k];
    const double along = dot(d, axis);
    for (int k = 0; k < 3; k++) r2 += (d[k] - along * axis[k]) * (d[k] - along * axis[k]);
    const double rho = std::sqrt(r2);
    switch (kind) {
    case kSphere: return std::fabs(std::sqrt(dot(d, d)) - a);
    case kTorus: return std::fabs(std::hypot(rho - b, along) - a);
    case kCylinder: return std::fabs(rho - a);
    case kCone: // radius a at the centre to b at h along the axis
      return std::fabs(rho - (a + (b - a) * along / h)) * h / std::hypot(h, b - a);
    case kDisk: return std::fabs(along);
    case kHelix: {
      const double turn = std::atan2(dot(d, v), dot(d, u)) / kTwoPi;
      double best = 1e300;
      for (int k = -2; k < 4; k++)
        best = std::min(best, std::fabs(std::hypot(rho - b, along - h * (turn + k)) - a));
      return best;
    }
    }
    return 0;
  }
};

// Seeded shapes of one kind, 1e-2 to 1e2 across, placed up to a few sizes
// from the origin.
Shape make(Kind kind, std::mt19937 &rng, double *scale) {
  std::uniform_real_distribution<double> unit(-1, 1), size(-2, 2), part(0.1, 0.6);
  Shape s{};
  s.kind = kind;
  *scale = std::pow(10.0, size(rng));
  double n = 0;
  for (int k = 0; k < 3; k++) {
    s.centre[k] = 3 * *scale * unit(rng);
    s.axis[k] = unit(rng);
    n += s.axis[k] * s.axis[k];
  }
  for (double &x : s.axis) x /= std::sqrt(n);
  s.b = *scale;
  s.a = kind == kSphere || kind == kCylinder ? *scale : *scale * part(rng);
  s.h = *scale * (kind == kHelix ? 2.2 * s.a / *scale + part(rng) : 1 + 2 * part(rng));
  FaFrame frame{};
  for (int k = 0; k < 3; k++) frame.w[k] = s.axis[k];
  fa_frame_set_default_u_axis(&frame);
  for (int k = 0; k < 3; k++) {
    s.u[k] = frame.u[k];
    s.v[k] = frame.v[k];
  }
  return s;
}

CtPrim create(const Shape &s) {
  double end[3], rise[3];
  for (int k = 0; k < 3; k++) {
    end[k] = s.centre[k] + s.h * s.axis[k];
    rise[k] = s.h * s.axis[k];
  }
  switch (s.kind) {
  case kSphere: return CvPrimitiveCreateSphere(s.centre, s.a);
  case kTorus: return CvPrimitiveCreateTorus(s.centre, s.axis, s.a, s.b);
  case kCylinder: return CvPrimitiveCreateCylinder(s.centre, end, s.a);
  case kCone: return CvPrimitiveCreateCone(s.centre, end, s.a, s.b);
  case kDisk: return CvPrimitiveCreateDisk(s.centre, s.axis, s.a, s.b);
  case kHelix: return CvPrimitiveCreateHelix(s.centre, rise, s.a, s.b, 1.5);
  }
  return nullptr;
}

// Seeded shapes of every kind at flatnesses of 2e-3 to 3e-2 of their
// size. Before the middles of the leaves were measured, most spheres and
// tori had facet middles up to 1.8 times the flatness away, and some
// helices beyond it; cylinders, cones and disks were within it.
TEST_F(ImplicitFlatness, FacetsLieWithinTheFlatnessOfTheTrueSurface) {
  struct Row {
    Kind kind;
    int count;
  };
  const Row rows[] = {{kSphere, 20}, {kTorus, 20}, {kCylinder, 4},
                      {kCone, 4},    {kDisk, 4},   {kHelix, 4}};
  std::mt19937 rng(963);
  std::uniform_real_distribution<double> fine(-2.7, -1.5);
  for (const Row &row : rows)
    for (int round = 0; round < row.count; round++) {
      double scale;
      const Shape s = make(row.kind, rng, &scale);
      const double flatness = scale * std::pow(10.0, fine(rng));
      CtPrim p = keep(create(s));
      ASSERT_NE(p, nullptr);
      refine_to(p, flatness);
      SCOPED_TRACE(std::string(kNames[row.kind]) + " " + std::to_string(scale) + " flatness " +
                   std::to_string(flatness));
      ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u);
      const cvtest::Farthest far =
          cvtest::farthest(facets_of(p), [&](const double x[3]) { return s.distance(x); });
      // Facet points are floats: they round by a few parts in 1e7 of the
      // largest coordinate.
      double reach = scale;
      for (double x : s.centre) reach = std::max(reach, std::fabs(x) + 4 * scale);
      const double rounding = 1e-6 * reach;
      EXPECT_GT(far.facets, row.kind == kDisk ? 8u : 30u);
      EXPECT_LT(far.middle, flatness + rounding);
      EXPECT_LT(far.side, flatness + rounding);
    }
}

// A maximum level too low for the flatness asked: the run keeps its facets,
// answers the warning and posts 616; a run that answers success is within
// it.
TEST_F(ImplicitFlatness, AMaximumLevelThatStopsShortIsTold) {
  cvtest::install_recorder();
  std::mt19937 rng(964);
  std::uniform_real_distribution<double> fine(-3, -1.5);
  std::uniform_int_distribution<int> level(3, 6);
  int told = 0;
  for (int round = 0; round < 24; round++) {
    double scale;
    const Shape s = make(round % 2 ? kTorus : kSphere, rng, &scale);
    const double flatness = scale * std::pow(10.0, fine(rng));
    CtPrim p = keep(create(s));
    ASSERT_NE(p, nullptr);
    refine_to(p, flatness, static_cast<CtNat32>(level(rng)));
    const CtStatus status = CvPrimitiveCreateFacets(p, nullptr);
    const cvtest::Farthest far =
        cvtest::farthest(facets_of(p), [&](const double x[3]) { return s.distance(x); });
    EXPECT_GT(far.facets, 0u);
    if (status) {
      EXPECT_EQ(status, 0x20000020u);
      const std::vector<CtInt32> n = cvtest::numbers();
      EXPECT_NE(std::find(n.begin(), n.end(), 616), n.end());
      told++;
    } else {
      EXPECT_LT(far.middle, flatness * (1 + 1e-5)) << kNames[s.kind];
    }
  }
  EXPECT_GT(told, 0);
}

} // namespace
