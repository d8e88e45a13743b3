// Classification of matrices into transform kinds, with the uniform scale,
// the reflective flag and the inverse that CvTransformDefine keeps.
#include <cmath>
#include <string>

#include "xv_fixture.h"

namespace {

using xvtest::KernelFixture;

void identity(CtMatrix m) {
  for (int k = 0; k < 16; k++) m[k] = (k % 5 == 0) ? 1.0 : 0.0;
}

void diag(CtMatrix m, double a, double b, double c, double d = 1.0) {
  identity(m);
  m[0] = a;
  m[5] = b;
  m[10] = c;
  m[15] = d;
}

class XfClassify : public KernelFixture {
 protected:
  // Kind name and scale as the debug report (message 366) gives them.
  static void summary(CtTransform t, std::string *kind, double *scale, int *flags) {
    clear_posted();
    ASSERT_EQ(CvTransformDebug(t), 0u);
    for (const xvtest::Posted &p : posted())
      if (p.number == 366) {
        ASSERT_EQ(p.module, 15);
        ASSERT_EQ(p.args.size(), 4u);
        *kind = p.args[0].value.str;
        *scale = p.args[1].value.f64;
        *flags = p.args[2].value.i32;
        return;
      }
    FAIL() << "no summary posted";
  }
};

// Each matrix maps a few points; the inverse kept with it must map them
// back (InversePoint after Point), and kind, flag and scale must match the
// hand classification.
TEST_F(XfClassify, KindsFlagsAndInverses) {
  struct Case {
    const char *name;
    void (*make)(CtMatrix);
    bool reflective;
    bool rigid;
    bool identity_type;  // GetType answers IDENTITY|RIGID (5), else UNKNOWN (0)
    const char *kind;
    double scale;
  };
  const Case cases[] = {
      {"identity", [](CtMatrix m) { identity(m); }, false, true, true, "Identity", 1},
      {"translation", [](CtMatrix m) { identity(m); m[12] = 1; m[13] = -2; m[14] = 3; }, false, true, false, "Translation", 1},
      {"uniform scale 2", [](CtMatrix m) { diag(m, 2, 2, 2); }, false, true, false, "Rigid", 2},
      {"scale 2,2,-2", [](CtMatrix m) { diag(m, 2, 2, -2); }, true, false, false, "Non-rigid", 0},
      {"half turn about z", [](CtMatrix m) { diag(m, -1, -1, 1); }, false, true, false, "Rigid", 1},
      {"rotation 90 about z then move",
       [](CtMatrix m) { identity(m); m[0] = 0; m[1] = 1; m[4] = -1; m[5] = 0; m[12] = 5; }, false, true, false, "Rigid", 0},
      {"scale (2,1,1) then 90 about z",
       [](CtMatrix m) { identity(m); m[0] = 0; m[1] = 2; m[4] = -1; m[5] = 0; }, false, false, false, "Non-rigid", 0},
      {"general shear",
       [](CtMatrix m) { identity(m); m[1] = 0.5; m[4] = 0.25; m[8] = 1; }, false, false, false, "Non-rigid", 0},
      {"w corner 2 (perspective)", [](CtMatrix m) { identity(m); m[12] = 1; m[15] = 2; }, false, false, false, "Perspective", 0.5},
      {"projective column", [](CtMatrix m) { identity(m); m[3] = 1e-9; }, false, false, false, "Perspective", 0},
  };
  const CtPoint probes[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5f, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CtMatrix m;
    c.make(m);
    CtTransform t = CvTransformDefine(m);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CvTransformIsReflective(t), c.reflective ? CV_TRUE : CV_FALSE);
    EXPECT_EQ(CvTransformIsRigid(t), c.rigid ? CV_TRUE : CV_FALSE);
    EXPECT_EQ(CvTransformGetType(t), c.identity_type ? 5u : 0u);
    std::string kind;
    double scale = -1;
    int flags = -1;
    summary(t, &kind, &scale, &flags);
    EXPECT_EQ(kind, c.kind);
    EXPECT_NEAR(scale, c.scale, 1e-12);
    EXPECT_EQ(flags, c.reflective ? 1 : 0);
    for (const CtPoint &p : probes) {
      CtPoint q, back;
      ASSERT_EQ(CvTransformPoint(&q, &p, t), 0u);
      ASSERT_EQ(CvTransformInversePoint(&back, &q, t), 0u);
      EXPECT_NEAR(back.x, p.x, 1e-5);
      EXPECT_NEAR(back.y, p.y, 1e-5);
      EXPECT_NEAR(back.z, p.z, 1e-5);
    }
    EXPECT_EQ(CvTransformDestroy(t), 0u);
  }
}

// A matrix with M[0][3] = 1e-11 counts as affine: vectors still map. With
// 1e-9 it is perspective and vectors are refused.
TEST_F(XfClassify, ProjectiveThreshold) {
  CtMatrix m;
  identity(m);
  m[3] = 1e-11;
  CtTransform affine = CvTransformDefine(m);
  m[3] = 1e-9;
  CtTransform projective = CvTransformDefine(m);
  ASSERT_NE(affine, nullptr);
  ASSERT_NE(projective, nullptr);
  const CtVector v = {1, 2, 3};
  CtVector out;
  EXPECT_EQ(CvTransformVector(&out, &v, affine), 0u);
  EXPECT_EQ(CvTransformVector(&out, &v, projective), CV_STATUS_ERROR_ARGUMENT);
  CvTransformDestroy(affine);
  CvTransformDestroy(projective);
}

TEST_F(XfClassify, SingularMatricesAreNotDefined) {
  CtMatrix flat, zero_corner, projective;
  diag(flat, 1, 1, 0);            // upper 3x3 determinant 0, last column (0,0,0,1)
  diag(zero_corner, 1, 1, 1, 0);  // affine part fine, M[3][3] = 0
  identity(projective);           // rows 0 and 1 equal, with a projective column
  projective[3] = 1;
  projective[7] = 1;
  projective[4] = 1;
  projective[5] = 0;
  EXPECT_EQ(CvTransformDefine(flat), nullptr);
  EXPECT_EQ(CvTransformDefine(zero_corner), nullptr);
  EXPECT_EQ(CvTransformDefine(projective), nullptr);
}

// Normals: a rigid unit-scale transform keeps the length it produces (no
// normalising), others normalise. A non-unit normal under a pure rotation
// keeps its length 2; under a uniform scale 2 it comes back unit length.
TEST_F(XfClassify, NormalsNormaliseOnlyWhenScaled) {
  CtMatrix rot, scale;
  identity(rot);
  rot[0] = 0; rot[1] = 1; rot[4] = -1; rot[5] = 0;  // 90 degrees about z
  diag(scale, 2, 2, 2);
  CtTransform r = CvTransformDefine(rot), s = CvTransformDefine(scale);
  const CtPoint p = {1, 1, 1};
  const CtVector n = {2, 0, 0};
  CtVector out;
  ASSERT_EQ(CvTransformNormal(&out, &p, &n, r), 0u);
  EXPECT_NEAR(out.x, 0, 1e-6);
  EXPECT_NEAR(out.y, 2, 1e-6);  // x turns into y, length kept
  ASSERT_EQ(CvTransformNormal(&out, &p, &n, s), 0u);
  EXPECT_NEAR(out.x, 1, 1e-6);
  EXPECT_NEAR(out.y, 0, 1e-6);
  CvTransformDestroy(r);
  CvTransformDestroy(s);
}

// Bounds of the unit box rotated by 45 degrees about z: the x and y
// extents become [-sqrt(2)/2, sqrt(2)/2] and [0, sqrt(2)], z unchanged.
TEST_F(XfClassify, BoundsUnderRotation) {
  CtTransform t = CvTransformCreate();
  const CtDoublePoint origin = {0, 0, 0};
  const CtDoubleVector z = {0, 0, 1};
  ASSERT_EQ(CvTransformRotateAxis(t, &origin, &z, 45.0), 0u);
  const CtBounds b = {0, 1, 0, 1, 0, 1};
  CtBounds out;
  ASSERT_EQ(CvTransformBounds(&out, &b, t), 0u);
  const double h = std::sqrt(2.0) / 2;
  EXPECT_NEAR(out.xmin, -h, 1e-6);
  EXPECT_NEAR(out.xmax, h, 1e-6);
  EXPECT_NEAR(out.ymin, 0, 1e-6);
  EXPECT_NEAR(out.ymax, 2 * h, 1e-6);
  EXPECT_NEAR(out.zmin, 0, 1e-6);
  EXPECT_NEAR(out.zmax, 1, 1e-6);
  CvTransformDestroy(t);
}

}  // namespace
