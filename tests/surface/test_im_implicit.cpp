// The implicit surfaces: formulas, derivatives against finite
// differences, bounds from sample points, sharing and printing.
#include <cmath>

#include "im_vars.h"
#include "surface_fixture.h"

namespace {

using cvtest::KernelTest;

constexpr double kPi = 3.141592653589793;

// Every test here gets a fresh kernel with three modules started. The default frame has its origin
// at (1, 2, 3) and its W axis along z, so the expected points can be worked out by hand as that
// origin plus offsets along the coordinate axes.
class ImplicitTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    start_kernel();
    start_modules({pg_module_query, sf_module_query, im_module_query});
    // Clear after the start, so that anything logged while the modules came up is not mixed with
    // what a test records.
    cvtest::clear_log();
  }
  // Builds an instance from up to three parameters. They are copied in list order without a bound
  // check, so a longer list would write past p. The axis comes before the origin here, but
  // im_instance_create takes the origin first.
  static ImInstance *make(ImClass c, std::initializer_list<double> params, const CtDouble w[3] = kZ,
                          const CtDouble o[3] = kO) {
    // Classes with fewer than three parameters get zeros in the remaining places.
    CtDouble p[3] = {};
    int k = 0;
    for (double v : params) p[k++] = v;
    return im_instance_create(c, o, w, p);
  }
  // The ASSERT leaves just this helper when evaluation fails. The calling test goes on with
  // whatever p holds, so a failure here can be followed by failed comparisons there.
  static void eval(ImClass c, ImInstance *in, double u, double v, CtDouble p[3]) {
    const CtDouble uv[2] = {u, v};
    ASSERT_EQ(im_class_spec(c)->point(in, uv, p), 0u);
  }
  static constexpr CtDouble kZ[3] = {0, 0, 1};
  static constexpr CtDouble kO[3] = {1, 2, 3};
};

void expect_point(const CtDouble p[3], double x, double y, double z) {
  EXPECT_NEAR(p[0], x, 1e-12);
  EXPECT_NEAR(p[1], y, 1e-12);
  EXPECT_NEAR(p[2], z, 1e-12);
}

TEST_F(ImplicitTest, SpherePolesAndEquator) {
  ImInstance *s = make(IM_SPHERE, {2.0});
  ASSERT_NE(s, nullptr);
  // With W along z the derived axes are U = x and V = y. The points expected below depend on this
  // choice, not merely on U and V being perpendicular to W.
  expect_point(s->u, 1, 0, 0);
  expect_point(s->v, 0, 1, 0);
  CtDouble p[3];
  // v runs from pole to pole over 0 to 1. With r = 2, v = 0 gives z = 3 - 2 = 1 and v = 1 gives z
  // = 3 + 2 = 5, while u = 0 starts on the U axis.
  eval(IM_SPHERE, s, 0, 0, p);
  expect_point(p, 1, 2, 1); // O - r W
  eval(IM_SPHERE, s, 0, 0.5, p);
  expect_point(p, 3, 2, 3); // O + r U
  eval(IM_SPHERE, s, 0, 1, p);
  expect_point(p, 1, 2, 5); // O + r W
  im_destroy(s);
}

TEST_F(ImplicitTest, HelixClimbsItsRisePerTurn) {
  ImInstance *h = make(IM_HELIX, {0.1, 1.0, 2.0}, kZ, kO);
  CtDouble p0[3], p1[3], pu[3], pv[3];
  eval(IM_HELIX, h, 0, 0, p0);
  eval(IM_HELIX, h, 1, 0, p1);
  // One unit of u is one full turn, so x and y return and z has grown by the third parameter, 2.
  expect_point(p1, p0[0], p0[1], p0[2] + 2);
  const CtDouble uv[2] = {0, 0};
  ASSERT_EQ(im_class_spec(IM_HELIX)->derivs1(h, uv, p0, pu, pv), 0u);
  // At u = v = 0 the point is 1.0 + 0.1 = 1.1 from the axis. As u counts turns and not radians,
  // the speed around the axis is 2 pi * 1.1, with the rise of 2 along W.
  expect_point(pu, 0, 2 * kPi * 1.1, 2);
  // A class may leave entries of its table null, as here the normal and below the bounds, so a
  // caller must check the pointer before calling through it.
  EXPECT_EQ(im_class_spec(IM_HELIX)->normal, nullptr);
  EXPECT_EQ(im_class_spec(IM_PARABOLOID)->bounds, nullptr);
  im_destroy(h);
}

TEST_F(ImplicitTest, DerivativesMatchFiniteDifferencesOnATiltedFrame) {
  CtDouble w[3] = {1, 2, 2};
  // (1, 2, 2) has length 3, so the division makes a unit axis. With no component zero, an error in
  // a derived axis cannot hide behind an aligned frame.
  for (double &x : w) x /= 3;
  struct Case {
    ImClass c;
    std::initializer_list<double> params;
  } cases[] = {{IM_SPHERE, {1.5}},     {IM_CYLINDER, {0.7}},        {IM_CONE, {0.4}},
               {IM_TORUS, {0.3, 2.0}}, {IM_HELIX, {0.2, 1.0, 0.5}}, {IM_DISK, {0.5, 2.0}},
               {IM_PARABOLOID, {3.0}}};
  // A central difference is off by about h squared plus rounding of about 1e-16 / h = 1e-10, far
  // inside the 1e-5 allowed below.
  const double h = 1e-6;
  for (const Case &k : cases) {
    ImInstance *in = make(k.c, k.params, w);
    const ImClassSpec *spec = im_class_spec(k.c);
    const CtDouble uv[2] = {0.3, 0.4};
    CtDouble p[3], pu[3], pv[3], a[3], b[3];
    ASSERT_EQ(spec->derivs1(in, uv, p, pu, pv), 0u);
    eval(k.c, in, uv[0], uv[1], a);
    // derivs1 also returns the point, which must agree with the one from the separate point
    // function.
    expect_point(p, a[0], a[1], a[2]);
    eval(k.c, in, uv[0] + h, uv[1], a);
    eval(k.c, in, uv[0] - h, uv[1], b);
    for (int j = 0; j < 3; j++) EXPECT_NEAR(pu[j], (a[j] - b[j]) / (2 * h), 1e-5) << spec->name;
    eval(k.c, in, uv[0], uv[1] + h, a);
    eval(k.c, in, uv[0], uv[1] - h, b);
    for (int j = 0; j < 3; j++) EXPECT_NEAR(pv[j], (a[j] - b[j]) / (2 * h), 1e-5) << spec->name;
    if (spec->normal) { // a unit normal, perpendicular to both derivatives
      CtDouble n[3];
      ASSERT_EQ(spec->normal(in, uv, n), 0u);
      EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-12) << spec->name;
      EXPECT_NEAR(n[0] * pu[0] + n[1] * pu[1] + n[2] * pu[2], 0.0, 1e-9) << spec->name;
      EXPECT_NEAR(n[0] * pv[0] + n[1] * pv[1] + n[2] * pv[2], 0.0, 1e-9) << spec->name;
    }
    im_destroy(in);
  }
}

TEST_F(ImplicitTest, ReversedConeNegatesItsNormalOnly) {
  ImInstance *in = make(IM_CONE, {kPi / 6});
  // The instance keeps the cosine of the half angle in param[0], not the angle that was passed in.
  EXPECT_NEAR(in->param[0], std::cos(kPi / 6), 1e-15);
  const CtDouble uv[2] = {0.1, 2.0};
  CtDouble n[3], m[3], p[3], pu[3], pv[3], pu2[3], pv2[3];
  im_class_spec(IM_CONE)->normal(in, uv, n);
  im_class_spec(IM_CONE)->derivs1(in, uv, p, pu, pv);
  // The flag is set on the live instance and takes effect at the next evaluation, so nothing
  // derived from it may be kept from the calls above.
  in->reversed = 1;
  im_class_spec(IM_CONE)->normal(in, uv, m);
  im_class_spec(IM_CONE)->derivs1(in, uv, p, pu2, pv2);
  for (int k = 0; k < 3; k++) {
    // Exact comparison is right here, because changing a sign does not round.
    EXPECT_EQ(m[k], -n[k]);
    EXPECT_EQ(pu2[k], pu[k]);
    EXPECT_EQ(pv2[k], pv[k]);
  }
  im_destroy(in);
}

TEST_F(ImplicitTest, AngleSamplesOverAFullTurn) {
  const CtDouble a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
  EXPECT_EQ(im_angle_phase(a, b), 0.0);
  CtDouble s[5];
  CtNat32 n = 0;
  // A circle a cos + b sin has its coordinate extremes at the phase plus quarter turns. A full
  // turn therefore needs five samples, both ends included, and s must have room for them.
  EXPECT_TRUE(im_range_samples(a, b, 0, 1, s, &n));
  ASSERT_EQ(n, 5u);
  const double expected[5] = {0, 0.25, 0.5, 0.75, 1};
  for (int k = 0; k < 5; k++) EXPECT_EQ(s[k], expected[k]);
  // A part of a turn: the start in place of the first candidate outside,
  // the candidates inside, the end last.
  EXPECT_TRUE(im_range_samples(a, b, 0.1, 0.6, s, &n));
  ASSERT_EQ(n, 4u);
  EXPECT_EQ(s[0], 0.1);
  EXPECT_EQ(s[1], 0.25);
  EXPECT_EQ(s[2], 0.5);
  EXPECT_EQ(s[3], 0.6);
  // A phase from z: W-tilted circles start where their z is extreme.
  const CtDouble c[3] = {0, 0, 1}, d[3] = {0, 1, 0};
  EXPECT_EQ(im_angle_phase(c, d), 0.0);
  const CtDouble e[3] = {0, 0, -1};
  // Folding by half a turn loses nothing, as candidates a quarter turn apart are the same set from
  // 0 as from 0.5.
  EXPECT_NEAR(im_angle_phase(e, d), 0.0, 1e-12); // atan2(0, -1) = pi: half a turn, folded
}

TEST_F(ImplicitTest, BoundsOfAlignedSurfacesAreExact) {
  CtFloat box[6];
  // The range is u from, u to, v from, v to. The boxes list the minimum and maximum of x, then y,
  // then z.
  const CtDouble full[4] = {0, 1, 0, 1};
  ImInstance *disk = make(IM_DISK, {0.0, 1.0});
  ASSERT_EQ(im_class_spec(IM_DISK)->bounds(disk, full, box), 0u);
  // Radius 1 about (1, 2, 3) gives x 0 to 2 and y 1 to 3; the disk is flat, so both z bounds are
  // 3.
  const CtFloat disk_box[6] = {0, 2, 1, 3, 3, 3};
  for (int k = 0; k < 6; k++) EXPECT_NEAR(box[k], disk_box[k], 1e-6) << k;
  CtDouble n[3];
  const CtDouble uv[2] = {0.3, 0.7};
  im_class_spec(IM_DISK)->normal(disk, uv, n);
  expect_point(n, 0, 0, 1);

  ImInstance *sphere = make(IM_SPHERE, {2.0});
  ASSERT_EQ(im_class_spec(IM_SPHERE)->bounds(sphere, full, box), 0u);
  const CtFloat sphere_box[6] = {-1, 3, 0, 4, 1, 5};
  for (int k = 0; k < 6; k++) EXPECT_NEAR(box[k], sphere_box[k], 1e-6) << k;

  ImInstance *torus = make(IM_TORUS, {0.5, 2.0});
  ASSERT_EQ(im_class_spec(IM_TORUS)->bounds(torus, full, box), 0u);
  // The reach in the plane is 2 + 0.5 = 2.5, so x is 1 - 2.5 to 1 + 2.5, and z is 3 - 0.5 to 3 +
  // 0.5.
  const CtFloat torus_box[6] = {-1.5, 3.5, -0.5, 4.5, 2.5, 3.5};
  for (int k = 0; k < 6; k++) EXPECT_NEAR(box[k], torus_box[k], 1e-6) << k;

  ImInstance *half = make(IM_CYLINDER, {1.0});
  // Along a cylinder v is a length, so -1 to 2 becomes z 2 to 5. The quarter turn stays on the
  // positive side of U and V: x 1 to 2, y 2 to 3.
  const CtDouble quarter[4] = {0, 0.25, -1, 2};
  ASSERT_EQ(im_class_spec(IM_CYLINDER)->bounds(half, quarter, box), 0u);
  const CtFloat cyl_box[6] = {1, 2, 2, 3, 2, 5};
  for (int k = 0; k < 6; k++) EXPECT_NEAR(box[k], cyl_box[k], 1e-6) << k;
  for (ImInstance *in : {disk, sphere, torus, half}) im_destroy(in);
}

TEST_F(ImplicitTest, InstancesAreSharedAndPrinted) {
  ImInstance *in = make(IM_SPHERE, {1.0});
  // A copy is the same pointer with one more reference, so each copy needs its own im_destroy.
  EXPECT_EQ(im_copy(in), in);
  EXPECT_EQ(in->references, 2);
  CtData d;
  EXPECT_EQ(im_prop(in, nullptr, &d, nullptr), CV_STATUS_ERROR_ARGUMENT);
  cvtest::install_recorder();
  im_debug(in);
  // The name is printed first and four vectors follow under one number, so index 4 below is the
  // last of them.
  EXPECT_EQ(cvtest::numbers(), (std::vector<CtInt32>{395, 396, 396, 396, 396, 397}));
  EXPECT_EQ(cvtest::log().diagnostics[0].strings[0], "Sphere");
  EXPECT_EQ(cvtest::log().diagnostics[4].strings[0], "W-Axis");
  im_destroy(in);
  EXPECT_EQ(in->references, 1);
  im_destroy(in);

  // A surface primitive of an implicit class: faceting can evaluate it.
  ImInstance *torus = make(IM_TORUS, {0.5, 2.0});
  CtPrim prim = CvPrimitiveCreateSurface(im_class(IM_TORUS), torus);
  ASSERT_NE(prim, nullptr);
  // Creating the primitive took over the reference from make, since the count is 2 and not 3 after
  // this copy. The torus is therefore never destroyed directly.
  CtPrim copy = CvPrimitiveCopy(prim, nullptr);
  EXPECT_EQ(torus->references, 2);
  CvPrimitiveDestroy(prim);
  EXPECT_EQ(torus->references, 1);
  CvPrimitiveDestroy(copy);
}

// Runs without the fixture because the system must come up without the surface module. Registering
// succeeds; the missing module is noticed at initialisation, and the class then stays null.
TEST(ImplicitStart, NeedsTheSurfaceModule) {
  ss_system_close();
  ASSERT_EQ(ss_system_open(), 0u);
  ASSERT_EQ(ss_module_register(im_module_query), 0u);
  EXPECT_EQ(ss_modules_initialise(), CV_STATUS_DEBUG_NOT_INITIALISED);
  EXPECT_EQ(im_class(IM_SPHERE), nullptr);
  ss_system_close();
}

} // namespace
