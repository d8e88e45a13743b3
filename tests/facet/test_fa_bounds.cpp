// The box a primitive carries holds every point of its facets: seeded
// implicit primitives of every kind and patches of every kind, faceted
// through the main path, every facet vertex against the box as stored.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "patch_facets.h"
#include "surface/sf_props.h"

namespace {

using cvtest::PatchFacets;

// Facets a primitive through the main path and holds the resulting vertices against the box the
// primitive stores. The tests below only draw random shapes and hand them to outside(), which
// reports each stray coordinate itself, so they can ignore its count.
class PrimitiveBounds : public PatchFacets {
 protected:
  // Counts the primitive's facet coordinates that lie outside its box.
  int outside(CtPrim p, const std::string &what) {
    // Returns an int, so gtest's fatal ASSERT macros cannot be used here; a null primitive is
    // recorded as a failure and the remaining shapes still run.
    if (!p) {
      ADD_FAILURE() << what << ": not made";
      return 0;
    }
    refine(p, 0.02);
    const CtStatus made = CvPrimitiveCreateFacets(p, nullptr);
    // Only the failure bit is tested, so a run that ends with a mere warning still has its facets
    // checked.
    EXPECT_EQ(made & CV_STATUS_FAILED, 0u) << what;
    if (!facets_of(p)) return 0;
    SfBox box;
    EXPECT_EQ(sf_read(p, CV_PROP_PRIM_BOUNDS, &box), 0u);
    int out = 0;
    for (const auto &q : points(facets_of(p)))
      for (int k = 0; k < 3; k++) {
        // The box holds a low and high value per axis in turn, so y (k = 1) is checked against
        // b[2] and b[3]. The comparison has no tolerance: a point on a face is in, a NaN is out.
        const bool in = box.b[2 * k] <= q[k] && q[k] <= box.b[2 * k + 1];
        out += !in;
        EXPECT_TRUE(in) << what << ": coordinate " << k << " " << q[k] << " outside "
                        << box.b[2 * k] << " .. " << box.b[2 * k + 1];
      }
    return out;
  }
};

// Every draw advances the one generator, so adding, removing or reordering a draw changes all
// later shapes of that test.
struct Draw {
  std::mt19937 rng;
  double in(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  void point(double p[3], double reach) {
    for (int k = 0; k < 3; k++) p[k] = in(-reach, reach);
  }
};

TEST_F(PrimitiveBounds, EveryImplicitPrimitivesFacetsLieInItsBox) {
  Draw d{std::mt19937(9606)};
  for (int trial = 0; trial < 20; trial++) {
    // Drawing the exponent spreads sizes evenly by ratio, from 0.1 to about 20.
    const double scale = std::pow(10.0, d.in(-1, 1.3));
    double a[3], b[3], axis[3];
    d.point(a, 3 * scale);
    d.point(b, 3 * scale);
    // The axis is not normalised; its length varies with the draw.
    d.point(axis, 1);
    const double r0 = d.in(0.1, 1) * scale, r1 = d.in(0.1, 1) * scale;
    const std::string t = " " + std::to_string(trial);
    outside(keep(CvPrimitiveCreateSphere(a, r0)), "sphere" + t);
    outside(keep(CvPrimitiveCreateCylinder(a, b, r0)), "cylinder" + t);
    outside(keep(CvPrimitiveCreateCone(a, b, r0, r1)), "cone" + t);
    // A zero first radius gives the pointed form, which the drawn radii, at least 0.1 * scale,
    // never reach.
    outside(keep(CvPrimitiveCreateCone(a, b, 0, r1)), "pointed cone" + t);
    outside(keep(CvPrimitiveCreateTorus(a, axis, r0, r1 / 3)), "torus" + t);
    outside(keep(CvPrimitiveCreateDisk(a, axis, r0 / 2, r0)), "disk" + t);
    outside(keep(CvPrimitiveCreateParaboloid(a, b, r0, r1)), "paraboloid" + t);
    outside(keep(CvPrimitiveCreateParaboloid(a, b, 0, r1)), "pointed paraboloid" + t);
    outside(keep(CvPrimitiveCreateHelix(a, axis, r0, r1 / 3, d.in(0.5, 3))), "helix" + t);
  }
}

TEST_F(PrimitiveBounds, EveryPatchsFacetsLieInItsBox) {
  Draw d{std::mt19937(9616)};
  // Builds a control net with u running fastest. Jitter of 0.4 leaves neighbours at least 0.2 *
  // scale apart along their grid direction, so the net never folds over in x or y.
  auto net = [&](int nu, int nv, bool rational, double scale) {
    std::vector<CtDouble> pts;
    for (int j = 0; j < nv; j++)
      for (int i = 0; i < nu; i++) {
        const double w = rational ? d.in(0.5, 2) : 1;
        const double p[3] = {scale * (i + d.in(-0.4, 0.4)), scale * (j + d.in(-0.4, 0.4)),
                             scale * d.in(-1, 1)};
        // Rational points are stored premultiplied, four numbers each: (2, 1, 0) with weight 0.5
        // becomes 1, 0.5, 0, 0.5.
        for (double c : p) pts.push_back(rational ? c * w : c);
        if (rational) pts.push_back(w);
      }
    return pts;
  };
  for (int trial = 0; trial < 12; trial++) {
    const bool rational = trial % 2 == 1;
    const double scale = std::pow(10.0, d.in(-1, 1.3));
    const std::string t = (rational ? " rational " : " ") + std::to_string(trial);
    // The temporary net lives until the end of the statement, so its data outlasts both the
    // creation and the check.
    outside(keep(CvPrimitiveCreateBiLinearPatch(rational, net(2, 2, rational, scale).data())),
            "bilinear" + t);
    outside(keep(CvPrimitiveCreateBiLinearMesh(rational, 4, CV_FALSE, 3, CV_FALSE,
                                               net(4, 3, rational, scale).data())),
            "bilinear mesh" + t);
    outside(keep(CvPrimitiveCreateBiCubicPatch(rational, net(4, 4, rational, scale).data())),
            "bicubic" + t);
    // Seven points at step 3 make two cubic pieces in u, sharing the fourth column; four at step 1
    // make one in v.
    outside(keep(CvPrimitiveCreateBiCubicMesh(rational, 7, 3, CV_FALSE, 4, 1, CV_FALSE,
                                              net(7, 4, rational, scale).data())),
            "bicubic mesh" + t);
    outside(keep(CvPrimitiveCreateBezierPatch(rational, 3, 5, net(3, 5, rational, scale).data())),
            "Bezier" + t);
    // Knot counts are points plus order: 4 + 3 = 7 in u, 4 + 4 = 8 in v. The inner knot 0.4 splits
    // u into two spans.
    const CtDouble ku[] = {0, 0, 0, 0.4, 1, 1, 1}, kv[] = {0, 0, 0, 0, 1, 1, 1, 1};
    outside(keep(CvPrimitiveCreateBSplinePatch(rational, 4, 3, ku, 0, 1, 4, 4, kv, 0, 1,
                                               net(4, 4, rational, scale).data())),
            "B-spline" + t);
  }
}

// A bi-cubic patch with the other standard bases: its box follows them.
TEST_F(PrimitiveBounds, ABiCubicPatchsBoxFollowsItsBases) {
  Draw d{std::mt19937(9626)};
  static CtMatrix bases[4];
  for (int k = 0; k < 4; k++)
    ASSERT_EQ(CvGetStandardCubicBasis(static_cast<CtCubicBasisType>(k), bases[k]), 0u);
  for (int trial = 0; trial < 8; trial++)
    for (int k = 1; k < 4; k++) {
      std::vector<CtDouble> pts;
      // 16 control points of three coordinates.
      for (int i = 0; i < 48; i++) pts.push_back(d.in(-1, 1));
      CtPrim p = keep(CvPrimitiveCreateBiCubicPatch(CV_FALSE, pts.data()));
      ASSERT_NE(p, nullptr);
      // The bases change after creation, so a box kept from the creation basis could miss the
      // facets that outside() then makes.
      ASSERT_EQ(CvPrimitiveSetBases(p, bases[k], bases[k]), 0u);
      outside(p, "basis " + std::to_string(k) + " trial " + std::to_string(trial));
    }
}

} // namespace
