// Spheres faceted to a maximum angle, as the ray tracer facets its scene
// (world space, the default refinement or one of the caller's): the cells
// beside either pole are cut no finer than the angle needs elsewhere, so
// that no facet lies wholly within a quarter of that angle of a pole. A
// cell beside a pole is a triangle; split along its pole it left a smaller
// triangle that strayed as before, and so on down to the maximum level.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "patch_facets.h"

namespace {

constexpr double kPi = 3.141592653589793;

class SpherePoles : public cvtest::PatchFacets {
 protected:
  // A refinement of the maximum angle given (degrees), with the aspect
  // ratio and maximum level the world-space defaults take.
  void refine_to_angle(CtPrim prim, double degrees) {
    if (!refinement) refinement = CvFacetRefinementCreate();
    CtData d;
    CvDataSetDouble(&d, 0.0);
    ASSERT_EQ(CvFacetRefinementSetCriterion(refinement, CV_FACET_CRIT_IMAGE_FLATNESS, &d), 0u);
    CvDataSetDouble(&d, degrees);
    ASSERT_EQ(CvFacetRefinementSetCriterion(refinement, CV_FACET_CRIT_MAX_ANGLE, &d), 0u);
    CvDataSetDouble(&d, 4.0);
    ASSERT_EQ(CvFacetRefinementSetCriterion(refinement, CV_FACET_CRIT_ASPECT_RATIO, &d), 0u);
    CvDataSetNat32(&d, 10);
    ASSERT_EQ(CvFacetRefinementSetCriterion(refinement, CV_FACET_CRIT_MAX_LEVEL, &d), 0u);
    ASSERT_EQ(CvPrimitiveSetFacetRefinement(prim, refinement), 0u);
  }
};

// The angle (radians) at the centre between a point and the nearer end of
// the sphere's axis (z).
double from_pole(const CtFloat *w, const double centre[3]) {
  const double d[3] = {w[0] - centre[0], w[1] - centre[1], w[2] - centre[2]};
  const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  return std::acos(std::min(1.0, std::fabs(d[2]) / n));
}

TEST_F(SpherePoles, NoFacetLiesWithinAQuarterOfTheMaximumAngleOfAPole) {
  std::mt19937 rng(1140);
  std::uniform_real_distribution<double> unit(-1, 1), size(-2, 2), angle(8, 30);
  for (int round = 0; round < 12; round++) {
    const double r = std::pow(10.0, size(rng));
    const double centre[3] = {3 * r * unit(rng), 3 * r * unit(rng), 3 * r * unit(rng)};
    CtPrim p = keep(CvPrimitiveCreateSphere(centre, r));
    ASSERT_NE(p, nullptr);
    // The first rounds take the default refinement of a world-space run.
    const double degrees = round < 3 ? 20.0 : angle(rng);
    if (round >= 3) refine_to_angle(p, degrees);
    SCOPED_TRACE("radius " + std::to_string(r) + " angle " + std::to_string(degrees));
    ASSERT_EQ(CvPrimitiveCreateFacets(p, nullptr), 0u);
    const CtPrim facets = facets_of(p);
    const double least = degrees * kPi / 180 / 4;
    int near_poles[2] = {0, 0}, too_near = 0;
    for (const auto &ring : cvtest::polygons_of(facets)) {
      double farthest = 0;
      bool north = false;
      for (CtVert v : ring) {
        const CtFloat *w = cvtest::field<CtFloat>(facets, v, CV_PROP_VERT_WORLD);
        farthest = std::max(farthest, from_pole(w, centre));
        north = w[2] > centre[2];
      }
      if (farthest < 0.5 * kPi / 2) near_poles[north]++;
      if (farthest < least) too_near++;
    }
    // Both caps are faceted.
    EXPECT_GT(near_poles[0], 0);
    EXPECT_GT(near_poles[1], 0);
    EXPECT_EQ(too_near, 0);
  }
}

} // namespace
