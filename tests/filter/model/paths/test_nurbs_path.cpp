// The NURBS path adapter over a built curve, and without one.
#include <gtest/gtest.h>

#include "filter/framework/Q3FrameworkTest.h"
#include "filter/model/curves/curve_test_support.h"
#include "framework/DDisplayGroup.h"
#include "model/paths/VNurbsCurvePath.h"

namespace {

// The straight segment from (0, 0, 0) to (10, 0, 0) as a degree-1 curve.
std::unique_ptr<VCNurbsCurve> Segment(int32_t closed) {
  return curvetest::MakeCurve(1, {KVector3D(0, 0, 0), KVector3D(10, 0, 0)}, {0, 0, 1, 1}, closed);
}

TEST(NurbsPath, OnlyClosedFlagOneWraps) {
  for (int32_t flag : {0, 1, 2, -1}) {
    auto curve = Segment(flag);
    VNurbsCurvePath path;
    path.SetCurve(curve.get());
    path.Resample();
    EXPECT_NEAR(path.Length(), 10.0f, 1e-3f);
    EXPECT_EQ(path.IsClosed(), flag == 1) << flag;
    KVector3D p, t, n, b;
    EXPECT_EQ(path.FrameAtLength(12.0f, p, t, n, b), flag == 1) << flag;
    if (flag == 1) {
      EXPECT_NEAR(p.x, 2.0f, 1e-2f);
    }
  }
}

TEST(NurbsPath, TheLengthIsTheOldOneUntilResampled) {
  auto curve = Segment(0);
  VNurbsCurvePath path;
  path.SetCurve(curve.get());
  path.Resample();
  ASSERT_EQ(curve->SetControlPoint(1, KVector3D(20, 0, 0)), kCurveOk);
  EXPECT_NEAR(path.Length(), 10.0f, 1e-3f);
  path.Resample();
  EXPECT_NEAR(path.Length(), 20.0f, 1e-3f);
  // In mode 2 the table follows.
  path.SetSamplingMode(kSampleFrameTable);
  KVector3D p, t, n, b;
  ASSERT_TRUE(path.FrameAtLength(15.0f, p, t, n, b));
  EXPECT_NEAR(p.x, 15.0f, 1e-2f);
  EXPECT_NEAR(t.x, 1.0f, 1e-4f);
}

TEST(NurbsPath, WithoutACurveThereIsNoLengthAndNoFrame) {
  VNurbsCurvePath path;
  path.Resample();
  EXPECT_EQ(path.Length(), 0.0f);
  EXPECT_FALSE(path.IsClosed());
  KVector3D p, t, n, b;
  EXPECT_FALSE(path.FrameAtLength(0.0f, p, t, n, b));
  EXPECT_FALSE(path.PointAtLength(0.0f, p));
  path.SetSamplingMode(kSampleFrameTable); // a table of the unit frame, no crash
  path.GetStartFrame(t, n);
  EXPECT_EQ(t, KVector3D(1, 0, 0));
  EXPECT_EQ(n, KVector3D(0, 1, 0));
}

class NurbsPathDisplay : public Q3FrameworkTest {};

TEST_F(NurbsPathDisplay, BuildDisplayLeavesTheGroupAlone) {
  auto curve = Segment(0);
  VNurbsCurvePath path;
  path.SetCurve(curve.get());
  path.Resample();
  DAttributeDisplayGroup group;
  group.AddColorMember(1.0f, 0.0f, 0.0f);
  path.BuildDisplay(group);
  EXPECT_EQ(group.CountObjects(), 2u);
}

} // namespace
