// Spheres and tori faceted through the main path with a world flatness:
// every facet's middle and side middles lie within the flatness of the
// true surface, measured here from the shape's own equation, whatever
// its size, place and flatness.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "patch_facets.h"

namespace {

class ImplicitFlatness : public cvtest::PatchFacets {
 protected:
  // World flatness f, refinement as deep as it takes.
  void refine_to(CtPrim prim, double f) {
    refine(prim, f);
    CtData d;
    CvDataSetDouble(&d, f);
    ASSERT_EQ(CvFacetRefinementSetCriterion(refinement, CV_FACET_CRIT_WORLD_FLATNESS, &d), 0u);
    CvDataSetNat32(&d, 30);
    ASSERT_EQ(CvFacetRefinementSetCriterion(refinement, CV_FACET_CRIT_MAX_LEVEL, &d), 0u);
  }
};

struct Shape {
  double centre[3], axis[3]; // axis: unit, tori only
  double a, b;               // sphere radius a; torus tube a about a circle of b
  bool torus;
  // The distance of x from the surface.
  double distance(const double x[3]) const {
    double d[3], h = 0;
    for (int k = 0; k < 3; k++) {
      d[k] = x[k] - centre[k];
      h += d[k] * axis[k];
    }
    if (!torus) return std::fabs(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) - a);
    double r2 = 0;
    for (int k = 0; k < 3; k++) r2 += (d[k] - h * axis[k]) * (d[k] - h * axis[k]);
    const double ring = std::sqrt(r2) - b;
    return std::fabs(std::sqrt(ring * ring + h * h) - a);
  }
};

// The farthest any facet's middle, or the middle of any facet side, lies
// from the surface; the number of facets.
struct Farthest {
  double middle = 0, side = 0;
  size_t facets = 0;
};
Farthest farthest(CtPrim f, const Shape &shape) {
  Farthest out;
  const auto rings = cvtest::polygons_of(f);
  out.facets = rings.size();
  for (const auto &ring : rings) {
    double c[3] = {0, 0, 0};
    for (size_t q = 0; q < ring.size(); q++) {
      const CtFloat *w = cvtest::field<CtFloat>(f, ring[q], CV_PROP_VERT_WORLD);
      const CtFloat *x = cvtest::field<CtFloat>(f, ring[(q + 1) % ring.size()], CV_PROP_VERT_WORLD);
      double m[3];
      for (int k = 0; k < 3; k++) {
        c[k] += w[k] / static_cast<double>(ring.size());
        m[k] = (double(w[k]) + x[k]) / 2;
      }
      out.side = std::max(out.side, shape.distance(m));
    }
    out.middle = std::max(out.middle, shape.distance(c));
  }
  return out;
}

// Seeded spheres and tori, 1e-2 to 1e2 across, placed up to a few sizes
// from the origin, at flatnesses of 1e-3 to 3e-2 of their size (before
// the facets' middles were checked, every sphere had middles 1.04 to 1.06
// times the flatness away, and some tori up to 1.29 times).
TEST_F(ImplicitFlatness, FacetsLieWithinTheFlatnessOfTheTrueSurface) {
  std::mt19937 rng(963);
  std::uniform_real_distribution<double> unit(-1, 1), size(-2, 2), fine(-3, -1.5);
  for (int round = 0; round < 16; round++) {
    Shape s{};
    s.torus = round % 2;
    const double scale = std::pow(10.0, size(rng));
    double n = 0;
    for (int k = 0; k < 3; k++) {
      s.centre[k] = 3 * scale * unit(rng);
      s.axis[k] = unit(rng);
      n += s.axis[k] * s.axis[k];
    }
    for (double &x : s.axis) x /= std::sqrt(n);
    s.a = s.torus ? scale * (0.1 + 0.5 * std::fabs(unit(rng))) : scale;
    s.b = scale;
    const double flatness = scale * std::pow(10.0, fine(rng));
    CtPrim p = keep(s.torus ? CvPrimitiveCreateTorus(s.centre, s.axis, s.a, s.b)
                            : CvPrimitiveCreateSphere(s.centre, s.a));
    ASSERT_NE(p, nullptr);
    refine_to(p, flatness);
    SCOPED_TRACE((s.torus ? "torus " : "sphere ") + std::to_string(scale) + " flatness " +
                 std::to_string(flatness));
    ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u);
    const Farthest far = farthest(facets_of(p), s);
    // Facet points are floats: they round by a few parts in 1e7 of the
    // largest coordinate.
    double reach = scale;
    for (double x : s.centre) reach = std::max(reach, std::fabs(x) + 2 * scale);
    const double rounding = 1e-6 * reach;
    EXPECT_GT(far.facets, 100u);
    EXPECT_LT(far.middle, flatness + rounding);
    EXPECT_LT(far.side, flatness + rounding);
  }
}

} // namespace
