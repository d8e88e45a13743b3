// The NURBS path adapter over a built curve, and without one.
#include <gtest/gtest.h>

#include <cmath>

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

// Unit axes, square to one another.
void ExpectUnitFrame(const KVector3D& t, const KVector3D& n, const KVector3D& b) {
  EXPECT_NEAR(t.Length(), 1.0f, 1e-4f);
  EXPECT_NEAR(n.Length(), 1.0f, 1e-4f);
  EXPECT_NEAR(b.Length(), 1.0f, 1e-4f);
  EXPECT_NEAR(t.Dot(n), 0.0f, 1e-4f);
  EXPECT_NEAR(t.Dot(b), 0.0f, 1e-4f);
  EXPECT_NEAR(n.Dot(b), 0.0f, 1e-4f);
}

TEST(NurbsPath, APolylineThatTurnsBackHasAFrameAtEveryLength) {
  // Out to (4, 0, 0) and back: length 8, the cusp at 4 on a chord boundary.
  auto curve = curvetest::MakeCurve(1, {KVector3D(0, 0, 0), KVector3D(4, 0, 0), KVector3D(0, 0, 0)},
                                    {0, 0, 0.5, 1, 1});
  VNurbsCurvePath path;
  path.SetCurve(curve.get());
  path.Resample();
  ASSERT_NEAR(path.Length(), 8.0f, 1e-4f);
  path.SetArcLengthTable(KVector3D(1, 0, 0), KVector3D(0, 1, 0));
  for (const std::int32_t mode : {kSampleFrameTable, kSampleOwnFrames}) {
    SCOPED_TRACE(mode);
    if (mode == kSampleOwnFrames) path.SetSamplingMode(kSampleOwnFrames);
    for (int i = 0; i <= 400; ++i) {
      const float s = 0.02f * static_cast<float>(i);
      SCOPED_TRACE(s);
      KVector3D p, t, n, b;
      ASSERT_TRUE(path.FrameAtLength(s, p, t, n, b));
      // The curve's own frame keeps a step of its parameter from the ends,
      // and gives the table's point at the very end.
      const float x = s <= 4.0f ? s : 8.0f - s;
      EXPECT_NEAR(p.x, x, mode == kSampleOwnFrames ? 0.05f : i == 400 ? 0.01f : 1e-3f);
      EXPECT_NEAR(p.y, 0.0f, 1e-6f);
      ExpectUnitFrame(t, n, b);
      // A table entry every 0.08: away from the cusp the tangent is exact.
      if (std::fabs(s - 4.0f) > 0.1f) {
        EXPECT_NEAR(t.x, s < 4.0f ? 1.0f : -1.0f, 1e-5f);
      }
    }
  }
}

TEST(NurbsPath, ATinyClosedLoopAnswersFarLengthsOnItself) {
  // A closed triangle of sides 1e-5, 1e-5 and 1.4e-5.
  const float a = 1e-5f;
  auto curve = curvetest::MakeCurve(
      1, {KVector3D(0, 0, 0), KVector3D(a, 0, 0), KVector3D(0, a, 0), KVector3D(0, 0, 0)},
      {0, 0, 1.0 / 3, 2.0 / 3, 1, 1}, 1);
  VNurbsCurvePath path;
  path.SetCurve(curve.get());
  path.Resample();
  ASSERT_TRUE(path.IsClosed());
  // Summed over 100 chords, which cut the corners a little.
  ASSERT_NEAR(path.Length(), (2.0f + std::sqrt(2.0f)) * a, 0.05f * a);
  path.SetArcLengthTable(KVector3D(1, 0, 0), KVector3D(0, 1, 0));
  for (const float s : {-1000.0f, -1.0f, 0.0f, 3e-6f, 123.456f, 1e6f, 3e38f}) {
    SCOPED_TRACE(s);
    KVector3D p, t, n, b;
    ASSERT_TRUE(path.FrameAtLength(s, p, t, n, b));
    // On one of the three sides.
    const float tol = 1e-11f;
    EXPECT_TRUE(std::fabs(p.y) < tol || std::fabs(p.x) < tol || std::fabs(p.x + p.y - a) < tol)
        << p.x << " " << p.y;
    EXPECT_GE(p.x, -tol);
    EXPECT_GE(p.y, -tol);
    ExpectUnitFrame(t, n, b);
  }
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
