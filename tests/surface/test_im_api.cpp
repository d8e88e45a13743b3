// The implicit-primitive API: what the constructors write (uv rectangle,
// world box, flags, poles) and how sections restrict u and v.
#include <algorithm>
#include <cmath>

#include "im_vars.h"
#include "sf_props.h"
#include "surface_fixture.h"

namespace {

using cvtest::KernelTest;

// Mask of the four lowest flag bits, which hold the singularities. A whole sphere answers 5 under
// it, its poles at both ends of v.
constexpr CtSurfFlag kPoles = 15;

// Starts the kernel and the three modules for each test and destroys the primitives that a test
// handed to keep.
class ImplicitApiTest : public KernelTest {
 protected:
  // The base class is set up first, then the kernel, and the modules are started on the running
  // kernel.
  void SetUp() override {
    KernelTest::SetUp();
    start_kernel();
    start_modules({pg_module_query, sf_module_query, im_module_query});
  }
  // The reverse of SetUp: the primitives go before the base class is torn down.
  void TearDown() override {
    for (CtPrim p : made) CvPrimitiveDestroy(p);
    KernelTest::TearDown();
  }
  // Records a primitive for TearDown and passes it on. Null goes through unrecorded, so a
  // constructor that may refuse can be wrapped directly.
  CtPrim keep(CtPrim p) {
    if (p) made.push_back(p);
    return p;
  }
  // Order of r is umin, umax, vmin, vmax. The read has no check, so p must be a surface primitive
  // that exists.
  static SfRect rect(CtPrim p) {
    SfRect r;
    sf_read(p, CV_PROP_PRIM_SURF_UV_BOUNDS, &r);
    return r;
  }
  // Gives the primitive's own instance, not a copy. The tests fetch it again after a section so as
  // to see the current frame.
  static ImInstance *instance(CtPrim p) {
    CtPointer data;
    sf_read(p, CV_PROP_PRIM_SURF_DATA, &data);
    return static_cast<ImInstance *>(data);
  }
  // 1 for a surface that closes in u, and 0 once a section has opened it.
  static double u_period(CtPrim p) {
    CtDouble d;
    sf_read(p, CV_PROP_PRIM_U_PERIOD, &d);
    return d;
  }
  std::vector<CtPrim> made;
};

void expect_rect(const SfRect &r, double u0, double u1, double v0, double v1) {
  EXPECT_NEAR(r.r[0], u0, 1e-12);
  EXPECT_NEAR(r.r[1], u1, 1e-12);
  EXPECT_NEAR(r.r[2], v0, 1e-12);
  EXPECT_NEAR(r.r[3], v1, 1e-12);
}

// These serve as points and as directions. kOrigin used as an axis, or as the top point over
// itself, is the zero-length case.
constexpr CtDouble kOrigin[3] = {0, 0, 0};
constexpr CtDouble kUp[3] = {0, 0, 1};
constexpr CtDouble kTwoUp[3] = {0, 0, 2};
constexpr CtDouble kEast[3] = {1, 0, 0};

TEST_F(ImplicitApiTest, CylinderWritesItsRectangleBoxAndFlags) {
  CtPrim cyl = keep(CvPrimitiveCreateCylinder(kOrigin, kTwoUp, 1));
  ASSERT_NE(cyl, nullptr);
  // u covers the full turn as 0 to 1, while v runs along the axis in length units, here the height
  // of 2.
  expect_rect(rect(cyl), 0, 1, 0, 2);
  SfBox box;
  sf_read(cyl, CV_PROP_PRIM_BOUNDS, &box);
  // Minimum and maximum for x, then y, then z: radius 1 about the z axis, from the base at 0 to
  // the top at 2.
  const float want[6] = {-1, 1, -1, 1, 0, 2};
  for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(box.b[k], want[k]) << k;
  // The mask 48 is bits 16 and 32, and the comparison requires the closed-in-u flag to be the only
  // one of them set.
  EXPECT_EQ(CvPrimitiveGetSurfaceFlags(cyl, 48), CV_SURF_FLAG_U_CLOSED);
  EXPECT_EQ(CvPrimitiveGetSurfaceFlags(cyl, CV_SURF_FLAG_V_LINEAR | CV_SURF_FLAG_UV_PLANAR),
            CV_SURF_FLAG_V_LINEAR | CV_SURF_FLAG_UV_PLANAR);
  EXPECT_EQ(u_period(cyl), 1.0);
  const ImInstance *in = instance(cyl);
  // For an upright cylinder u = 0 faces x, and the frame's second axis is y.
  EXPECT_EQ(in->u[0], 1.0);
  EXPECT_EQ(in->v[1], 1.0);

  // A radius of zero, a negative radius and two equal end points each give null.
  EXPECT_EQ(CvPrimitiveCreateCylinder(kOrigin, kTwoUp, 0), nullptr);
  EXPECT_EQ(CvPrimitiveCreateCylinder(kOrigin, kTwoUp, -1), nullptr);
  EXPECT_EQ(CvPrimitiveCreateCylinder(kOrigin, kOrigin, 1), nullptr);
}

TEST_F(ImplicitApiTest, EqualRadiiMakeACylinderOfConeKind) {
  CtPrim cone = keep(CvPrimitiveCreateCone(kOrigin, kUp, 1, 1));
  ASSERT_NE(cone, nullptr);
  // With equal radii there is no apex, so the surface is evaluated as a cylinder. The kind still
  // records which constructor was used.
  EXPECT_EQ(instance(cone)->class_index, IM_CYLINDER);
  EXPECT_EQ(instance(cone)->kind, IM_KIND_CONE);
  EXPECT_EQ(CvPrimitiveSectionCone(cone, kEast, 90), 0u);
  // Section calls go by kind and not by class: the cylinder section refuses this primitive
  // although its class is IM_CYLINDER. Null gets the same error status.
  EXPECT_EQ(CvPrimitiveSectionCylinder(cone, kEast, 90), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvPrimitiveSectionCylinder(nullptr, kEast, 90), CV_STATUS_ERROR_ARGUMENT);
}

TEST_F(ImplicitApiTest, ConeApexSitsAtTheZeroRadius) {
  // v is measured from the apex, where the radius is zero. Radii 1 and 2 over a height of 1 grow
  // by 1 per unit, so the apex lies at z = -1 and the cone spans v = 1 to 2. Radii 1 and 0 put the
  // apex on top at z = 1, with v from -1 to 0 and reversed set.
  struct Case {
    double r0, r1;
    CtDouble apex_z;
    double vmin, vmax;
    CtSurfFlag pole;
    int reversed;
  } cases[] = {{0, 1, 0, 0, 1, CV_SURF_FLAG_V_MIN_SINGULARITY, 0},
               {1, 0, 1, -1, 0, CV_SURF_FLAG_V_MAX_SINGULARITY, 1},
               {1, 2, -1, 1, 2, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.r0);
    CtPrim cone = keep(CvPrimitiveCreateCone(kOrigin, kUp, c.r0, c.r1));
    ASSERT_NE(cone, nullptr);
    const ImInstance *in = instance(cone);
    EXPECT_EQ(in->class_index, IM_CONE);
    EXPECT_NEAR(in->o[2], c.apex_z, 1e-12);
    expect_rect(rect(cone), 0, 1, c.vmin, c.vmax);
    // A pole is flagged only where the rectangle reaches v = 0, so the cut-off cone has none.
    EXPECT_EQ(CvPrimitiveGetSurfaceFlags(cone, kPoles), c.pole);
    EXPECT_EQ(in->reversed, c.reversed);
    // The point at v = vmax lies on the rim of radius r1 at p1.
    CtDouble p[3];
    const CtDouble uv[2] = {0, c.vmax};
    // The class's point function takes a non-const instance, hence the cast. For radii 1 and 0 the
    // point at v = 0 is the apex itself, with radius 0 and z = 1.
    ASSERT_EQ(im_class_spec(IM_CONE)->point(const_cast<ImInstance *>(in), uv, p), 0u);
    EXPECT_NEAR(std::hypot(p[0], p[1]), c.r1, 1e-12);
    EXPECT_NEAR(p[2], 1, 1e-12);
  }
  // A negative radius is refused at either end, even when the other end is valid.
  EXPECT_EQ(CvPrimitiveCreateCone(kOrigin, kUp, -1, 1), nullptr);
  EXPECT_EQ(CvPrimitiveCreateCone(kOrigin, kUp, 0, -1), nullptr);
}

TEST_F(ImplicitApiTest, SweepsRestrictU) {
  // The sweep is in degrees and u in turns from the start direction. A sweep of 90 covers 0 to
  // 0.25, and -90 runs the other way and covers 0.75 to 1. Whole turns are dropped first, so 450
  // acts as 90, but a non-zero sweep of whole turns such as 720 means the full circle. A sweep of
  // 0 gives an empty range and not a full one.
  struct Case {
    double sweep, umin, umax, period;
    bool closed;
  } cases[] = {{90, 0, 0.25, 0, false},
               {-90, 0.75, 1, 0, false},
               {360, 0, 1, 1, true},
               {-360, 0, 1, 1, true},
               {0, 0, 0, 0, false},
               {450, 0, 0.25, 0, false},
               {-450, 0.75, 1, 0, false},
               {720, 0, 1, 1, true},
               {-720, 0, 1, 1, true},
               // Huge sweeps reduce by whole turns at once: 3.6e12 degrees
               // is 1e10 turns, and from 2^53 turns up every double is a
               // whole number of turns.
               {3.6e12 + 90, 0, 0.25, 0, false},
               {-3.6e12 - 90, 0.75, 1, 0, false},
               {1e20, 0, 1, 1, true},
               {-1e20, 0, 1, 1, true},
               {1e300, 0, 1, 1, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sweep);
    // Each case sections a fresh cylinder, so no result depends on the case before it.
    CtPrim cyl = keep(CvPrimitiveCreateCylinder(kOrigin, kTwoUp, 1));
    const CtDouble start[3] = {0, 5, 1};
    // Only the direction around the axis counts: the start's distance of 5 and its height of 1
    // drop out, which leaves y.
    ASSERT_EQ(CvPrimitiveSectionCylinder(cyl, start, c.sweep), 0u);
    expect_rect(rect(cyl), c.umin, c.umax, 0, 2);
    // The period is 1 and the surface closed in u only for a full circle; a part of one has period
    // 0.
    EXPECT_EQ(u_period(cyl), c.period);
    EXPECT_EQ(CvPrimitiveGetSurfaceFlags(cyl, CV_SURF_FLAG_U_CLOSED) != 0, c.closed);
    // u = 0 now faces the start point.
    EXPECT_NEAR(instance(cyl)->u[1], 1, 1e-12);
    // The second axis is the cylinder's axis crossed with u: z cross y is -x, so its x is -1.
    EXPECT_NEAR(instance(cyl)->v[0], -1, 1e-12);
  }
}

// A sweep or tube angle that is not a finite number is refused and the
// primitive stays as it was.
TEST_F(ImplicitApiTest, NonFiniteAnglesAreRefused) {
  // Lies in the y direction, so a section that was applied in spite of the refusal would turn u[0]
  // from 1 to 0.
  const CtDouble start[3] = {0, 5, 1};
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    SCOPED_TRACE(bad);
    CtPrim cyl = keep(CvPrimitiveCreateCylinder(kOrigin, kTwoUp, 1));
    EXPECT_EQ(CvPrimitiveSectionCylinder(cyl, start, bad), CV_STATUS_ERROR_ARGUMENT);
    expect_rect(rect(cyl), 0, 1, 0, 2);
    EXPECT_EQ(instance(cyl)->u[0], 1.0);
    EXPECT_EQ(CvPrimitiveGetSurfaceFlags(cyl, CV_SURF_FLAG_U_CLOSED), CV_SURF_FLAG_U_CLOSED);
    CtPrim torus = keep(CvPrimitiveCreateTorus(kOrigin, kUp, 0.5, 2));
    // The sweep of 90 is valid and only one tube angle is bad. The checks below show that the good
    // part is not applied on its own, so the angles are tested before the torus is changed.
    EXPECT_EQ(CvPrimitiveSectionTorus(torus, start, 90, bad, 90), CV_STATUS_ERROR_ARGUMENT);
    EXPECT_EQ(CvPrimitiveSectionTorus(torus, start, 90, 0, bad), CV_STATUS_ERROR_ARGUMENT);
    expect_rect(rect(torus), 0, 1, 0, 1);
    EXPECT_EQ(instance(torus)->u[0], 1.0);
    CtPrim sphere = keep(CvPrimitiveCreateSphere(kOrigin, 1));
    EXPECT_EQ(CvPrimitiveSectionSphere(sphere, kUp, -1, 1, start, bad), CV_STATUS_ERROR_ARGUMENT);
    expect_rect(rect(sphere), 0, 1, 0, 1);
  }
  CtPrim sphere = keep(CvPrimitiveCreateSphere(kOrigin, 1));
  // A NaN height has to be caught explicitly, since comparisons with NaN are false and a test for
  // minimum above maximum would let it through.
  EXPECT_EQ(CvPrimitiveSectionSphere(sphere, kUp, NAN, 1, start, 90), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvPrimitiveSectionSphere(sphere, kUp, -1, NAN, start, 90), CV_STATUS_ERROR_ARGUMENT);
  expect_rect(rect(sphere), 0, 1, 0, 1);
}

// Every constructor refuses a value that is NaN or infinite, and a shape
// whose box or height a float cannot hold; the same shapes of large but
// finite size are made.
constexpr CtDouble kNanPoint[3] = {NAN, 0, 0}, kInfinitelyHigh[3] = {0, 0, INFINITY};
// Finite as doubles but past the largest float, about 3.4e38, so a box of floats cannot hold them.
constexpr CtDouble kPastFloats[3] = {0, 0, 1e39}, kHugelyHigh[3] = {0, 1e300, 0};
constexpr CtDouble kInfiniteAxis[3] = {INFINITY, 0, 1}, kNanAxis[3] = {0, NAN, 1};
// The square of 1e300 overflows a double, so the long axis can be normalised only if it is scaled
// down first. 1e30 is large but fits a float.
constexpr CtDouble kLongAxis[3] = {1e300, 1e300, 0}, kFarEast[3] = {1e30, 0, 0};

TEST_F(ImplicitApiTest, NonFiniteAndOutOfRangeShapesAreRefused) {
  // The lambdas capture nothing, so they convert to plain function pointers, and each shape is
  // made only when its case runs.
  struct Case {
    const char *what;
    CtPrim (*make)();
    bool made;
  };
  // The product 1e300 * 1e100 overflows to infinity. The cases marked true keep the limits from
  // being too strict: large but finite sizes, a long axis and an ordinary helix must still be
  // made.
  const Case cases[] = {
      {"sphere of radius NaN", [] { return CvPrimitiveCreateSphere(kOrigin, NAN); }, false},
      {"sphere of radius 1e400", [] { return CvPrimitiveCreateSphere(kOrigin, 1e300 * 1e100); },
       false},
      {"sphere of radius 1e300", [] { return CvPrimitiveCreateSphere(kOrigin, 1e300); }, false},
      {"sphere at infinity", [] { return CvPrimitiveCreateSphere(kInfinitelyHigh, 1); }, false},
      {"sphere at NaN", [] { return CvPrimitiveCreateSphere(kNanPoint, 1); }, false},
      {"sphere past float range", [] { return CvPrimitiveCreateSphere(kPastFloats, 1); }, false},
      {"sphere of radius 1e30", [] { return CvPrimitiveCreateSphere(kOrigin, 1e30); }, true},
      {"cylinder of radius NaN", [] { return CvPrimitiveCreateCylinder(kOrigin, kUp, NAN); },
       false},
      {"cylinder of infinite height",
       [] { return CvPrimitiveCreateCylinder(kOrigin, kInfinitelyHigh, 1); }, false},
      {"cylinder of height 1e300",
       [] { return CvPrimitiveCreateCylinder(kOrigin, kHugelyHigh, 1); }, false},
      {"cylinder from NaN", [] { return CvPrimitiveCreateCylinder(kNanPoint, kUp, 1); }, false},
      {"cylinder 1e30 long", [] { return CvPrimitiveCreateCylinder(kOrigin, kFarEast, 1); }, true},
      {"cone of radius NaN", [] { return CvPrimitiveCreateCone(kOrigin, kUp, NAN, 1); }, false},
      {"cone of infinite radius", [] { return CvPrimitiveCreateCone(kOrigin, kUp, 1, INFINITY); },
       false},
      {"cone of radius 1e300", [] { return CvPrimitiveCreateCone(kOrigin, kUp, 0, 1e300); }, false},
      {"cone of infinite height",
       [] { return CvPrimitiveCreateCone(kOrigin, kInfinitelyHigh, 0, 1); }, false},
      {"torus of tube NaN", [] { return CvPrimitiveCreateTorus(kOrigin, kUp, NAN, 1); }, false},
      {"torus of infinite radius", [] { return CvPrimitiveCreateTorus(kOrigin, kUp, 1, INFINITY); },
       false},
      {"torus of tube 1e300", [] { return CvPrimitiveCreateTorus(kOrigin, kUp, 1e300, 1); }, false},
      {"torus about a NaN axis", [] { return CvPrimitiveCreateTorus(kOrigin, kNanAxis, 0.5, 1); },
       false},
      {"torus about an infinite axis",
       [] { return CvPrimitiveCreateTorus(kOrigin, kInfiniteAxis, 0.5, 1); }, false},
      {"torus at infinity", [] { return CvPrimitiveCreateTorus(kInfinitelyHigh, kUp, 0.5, 1); },
       false},
      {"torus about a long axis", [] { return CvPrimitiveCreateTorus(kOrigin, kLongAxis, 0.5, 1); },
       true},
      {"disk of radius NaN", [] { return CvPrimitiveCreateDisk(kOrigin, kUp, 0, NAN); }, false},
      {"disk of hole NaN", [] { return CvPrimitiveCreateDisk(kOrigin, kUp, NAN, 1); }, false},
      {"disk of radius 1e300", [] { return CvPrimitiveCreateDisk(kOrigin, kUp, 0, 1e300); }, false},
      {"disk facing NaN", [] { return CvPrimitiveCreateDisk(kOrigin, kNanAxis, 0, 1); }, false},
      {"paraboloid of radius NaN", [] { return CvPrimitiveCreateParaboloid(kOrigin, kUp, 0, NAN); },
       false},
      {"paraboloid of infinite radius",
       [] { return CvPrimitiveCreateParaboloid(kOrigin, kUp, INFINITY, 1); }, false},
      {"paraboloid of infinite height",
       [] { return CvPrimitiveCreateParaboloid(kOrigin, kInfinitelyHigh, 0, 1); }, false},
      {"helix of NaN turns", [] { return CvPrimitiveCreateHelix(kOrigin, kUp, 0.2, 1, NAN); },
       false},
      {"helix of infinite turns",
       [] { return CvPrimitiveCreateHelix(kOrigin, kUp, 0.2, 1, INFINITY); }, false},
      {"helix 1e300 turns high", [] { return CvPrimitiveCreateHelix(kOrigin, kUp, 0.2, 1, 1e300); },
       false},
      {"helix of tube NaN", [] { return CvPrimitiveCreateHelix(kOrigin, kUp, NAN, 1, 2); }, false},
      {"helix of two turns", [] { return CvPrimitiveCreateHelix(kOrigin, kUp, 0.2, 1, 2); }, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    CtPrim p = keep(c.make());
    EXPECT_EQ(p != nullptr, c.made);
    // A refused shape has no box to read.
    if (!p) continue;
    SfBox box;
    ASSERT_EQ(sf_read(p, CV_PROP_PRIM_BOUNDS, &box), 0u);
    // A radius of 1e30 gives bounds of plus and minus 1e30, well inside float range. An overflow
    // in the conversion would show up here as infinity.
    for (CtFloat b : box.b) EXPECT_TRUE(std::isfinite(b)) << b;
  }
  // A section at an infinite height, or from a start point at infinity,
  // is refused and leaves the sphere whole.
  const CtDouble start[3] = {0, 5, 1};
  CtPrim sphere = keep(CvPrimitiveCreateSphere(kOrigin, 1));
  // An infinite height is refused, while a finite one beyond the sphere is cut back to the pole,
  // as SphereSectionsCutAtHeights shows.
  EXPECT_EQ(CvPrimitiveSectionSphere(sphere, kUp, -INFINITY, 0.5, start, 90),
            CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvPrimitiveSectionSphere(sphere, kUp, -0.5, INFINITY, start, 90),
            CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvPrimitiveSectionSphere(sphere, kUp, -0.5, 0.5, kInfinitelyHigh, 90),
            CV_STATUS_ERROR_ARGUMENT);
  expect_rect(rect(sphere), 0, 1, 0, 1);
  EXPECT_EQ(instance(sphere)->w[2], 1.0);
  // The same rule for a start point: a NaN coordinate gives no direction around the axis.
  EXPECT_EQ(
      CvPrimitiveSectionCylinder(keep(CvPrimitiveCreateCylinder(kOrigin, kUp, 1)), kNanPoint, 90),
      CV_STATUS_ERROR_ARGUMENT);
}

TEST_F(ImplicitApiTest, SphereSectionsCutAtHeights) {
  // v is the latitude scaled so that 0 and 1 are the poles: 0.5 + asin(h / r) / pi. With radius 2,
  // a height of 1 is 30 degrees, so v = 0.5 + 1/6 = 2/3, and height 0 is 0.5. Heights outside the
  // sphere are clamped, so -5 acts as -2 and gives v = 0.
  struct Case {
    double hmin, hmax, vmin, vmax;
    CtSurfFlag poles;
  } cases[] = {{-2, 2, 0, 1, CV_SURF_FLAG_V_MIN_SINGULARITY | CV_SURF_FLAG_V_MAX_SINGULARITY},
               {0, 2, 0.5, 1, CV_SURF_FLAG_V_MAX_SINGULARITY},
               {-1, 1, 1.0 / 3, 2.0 / 3, 0},
               {-5, 0, 0, 0.5, CV_SURF_FLAG_V_MIN_SINGULARITY}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.hmin);
    CtPrim sphere = keep(CvPrimitiveCreateSphere(kOrigin, 2));
    ASSERT_NE(sphere, nullptr);
    ASSERT_EQ(CvPrimitiveSectionSphere(sphere, kUp, c.hmin, c.hmax, kEast, 360), 0u);
    expect_rect(rect(sphere), 0, 1, c.vmin, c.vmax);
    // Only a pole that is still inside the section keeps its flag; the band from -1 to 1 has none.
    EXPECT_EQ(CvPrimitiveGetSurfaceFlags(sphere, kPoles), c.poles);
  }
  CtPrim sphere = keep(CvPrimitiveCreateSphere(kOrigin, 2));
  // Heights in the wrong order are refused and not swapped, and so is an axis of zero length.
  EXPECT_EQ(CvPrimitiveSectionSphere(sphere, kUp, 1, 0, kEast, 90), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(CvPrimitiveSectionSphere(sphere, kOrigin, 0, 1, kEast, 90), CV_STATUS_ERROR_ARGUMENT);
}

TEST_F(ImplicitApiTest, AStartOnTheAxisChangesNothing) {
  CtPrim sphere = keep(CvPrimitiveCreateSphere(kOrigin, 1));
  // The section asks for x as the new axis, and the start point lies on that same axis, so it
  // gives no direction for u = 0.
  const CtDouble tilted[3] = {1, 0, 0};
  const CtDouble on_axis[3] = {3, 0, 0};
  EXPECT_EQ(CvPrimitiveSectionSphere(sphere, tilted, 0, 1, on_axis, 90), CV_STATUS_ERROR_ARGUMENT);
  // The new axis can be set before the start proves unusable, so a refusal must also put back the
  // frame.
  EXPECT_EQ(instance(sphere)->w[2], 1.0); // the old axis is back
  expect_rect(rect(sphere), 0, 1, 0, 1);
  // 5 is both v poles, the flags of the whole sphere.
  EXPECT_EQ(CvPrimitiveGetSurfaceFlags(sphere, kPoles), 5u);

  CtPrim cyl = keep(CvPrimitiveCreateCylinder(kOrigin, kTwoUp, 1));
  // kUp as a start point lies on the z axis of the cylinder, the same case without a change of
  // axis.
  EXPECT_EQ(CvPrimitiveSectionCylinder(cyl, kUp, 90), CV_STATUS_ERROR_ARGUMENT);
  expect_rect(rect(cyl), 0, 1, 0, 2);
  EXPECT_EQ(u_period(cyl), 1.0);
  EXPECT_EQ(CvPrimitiveGetSurfaceFlags(cyl, CV_SURF_FLAG_U_CLOSED), CV_SURF_FLAG_U_CLOSED);
  EXPECT_EQ(instance(cyl)->u[0], 1.0);
}

TEST_F(ImplicitApiTest, TorusDiskAndParaboloid) {
  // The tube radius comes first: 0.5 around a ring of radius 2. That reaches 2 + 0.5 = 2.5 from
  // the axis and 0.5 above and below the centre.
  CtPrim torus = keep(CvPrimitiveCreateTorus(kOrigin, kUp, 0.5, 2));
  ASSERT_NE(torus, nullptr);
  SfBox box;
  sf_read(torus, CV_PROP_PRIM_BOUNDS, &box);
  EXPECT_FLOAT_EQ(box.b[0], -2.5);
  EXPECT_FLOAT_EQ(box.b[4], -0.5);
  EXPECT_FLOAT_EQ(box.b[5], 0.5);
  // The tube goes from 270 degrees through 0 to 90. Its start of 0.75 lies past its end of 0.25,
  // so the start moves back a turn to -0.25, which keeps vmin below vmax.
  ASSERT_EQ(CvPrimitiveSectionTorus(torus, kEast, 180, 270, 90), 0u);
  expect_rect(rect(torus), 0, 0.5, -0.25, 0.25);
  EXPECT_EQ(CvPrimitiveGetSurfaceFlags(torus, CV_SURF_FLAG_V_CLOSED), 0u);
  // A section replaces the one before it. The torus just cut to half a tube gets the full tube
  // back, and with it the closed flag.
  ASSERT_EQ(CvPrimitiveSectionTorus(torus, kEast, 180, 0, 360), 0u);
  expect_rect(rect(torus), 0, 0.5, 0, 1);
  EXPECT_EQ(CvPrimitiveGetSurfaceFlags(torus, CV_SURF_FLAG_V_CLOSED), CV_SURF_FLAG_V_CLOSED);
  // Huge tube angles: 3.6e12 + 90 degrees is a quarter turn past 1e10
  // turns, -3.6e12 - 90 three quarters; 1e20 degrees is whole turns, so the
  // tube ends at 1.
  ASSERT_EQ(CvPrimitiveSectionTorus(torus, kEast, 360, 3.6e12 + 90, -3.6e12 - 90), 0u);
  expect_rect(rect(torus), 0, 1, 0.25, 0.75);
  // The sweep of 1e20 is whole turns and gives the full ring. The tube runs from 90 degrees, 0.25,
  // to 1, three quarters of a turn, so it stays open in v.
  ASSERT_EQ(CvPrimitiveSectionTorus(torus, kEast, 1e20, 90, 1e20), 0u);
  expect_rect(rect(torus), 0, 1, 0.25, 1);
  EXPECT_EQ(CvPrimitiveGetSurfaceFlags(torus, CV_SURF_FLAG_V_CLOSED), 0u);

  CtPrim disk = keep(CvPrimitiveCreateDisk(kOrigin, kUp, 0, 1));
  ASSERT_NE(disk, nullptr);
  // Without a hole the disk's centre is a pole, and it lies at the largest v, so v rises from the
  // rim inwards.
  EXPECT_EQ(CvPrimitiveGetSurfaceFlags(disk, kPoles), CV_SURF_FLAG_V_MAX_SINGULARITY);
  // The hole of 2 would be wider than the disk of radius 1.
  EXPECT_EQ(CvPrimitiveCreateDisk(kOrigin, kUp, 2, 1), nullptr);
  EXPECT_EQ(CvPrimitiveSectionDisk(disk, kEast, 90), 0u);

  CtPrim bowl = keep(CvPrimitiveCreateParaboloid(kOrigin, kUp, 0, 2));
  ASSERT_NE(bowl, nullptr);
  expect_rect(rect(bowl), 0, 1, 0, 1);
  // Radius squared over height: 2 * 2 / 1 = 4. The apex at v = 0 is the bowl's only pole.
  EXPECT_NEAR(instance(bowl)->param[0], 4, 1e-12);
  EXPECT_EQ(CvPrimitiveGetSurfaceFlags(bowl, kPoles), CV_SURF_FLAG_V_MIN_SINGULARITY);
  CtPrim tube = keep(CvPrimitiveCreateParaboloid(kOrigin, kUp, 1, 1));
  // As with the cone of equal radii, the kind stays that of the constructor, so the paraboloid
  // section accepts this shape.
  EXPECT_EQ(instance(tube)->kind, IM_KIND_PARABOLOID);
  EXPECT_EQ(CvPrimitiveSectionParaboloid(tube, kEast, 90), 0u);
  // A disk is of another kind and is refused, although the same start and sweep were valid for it
  // above.
  EXPECT_EQ(CvPrimitiveSectionParaboloid(disk, kEast, 90), CV_STATUS_ERROR_ARGUMENT);
}

} // namespace
