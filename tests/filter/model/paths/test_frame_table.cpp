// The path interface: lengths wrapped or refused, the two sampling modes and
// the table of 100 frames carried along the path without twist.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/paths/AnalyticPaths.h"
#include "filter/model/paths/path_test_support.h"

namespace {

// A path of a given length that writes down every length it is asked for.
class ProbePath : public VCurve {
 public:
  ProbePath(float length, bool closed) : fClosed(closed) { fLength = length; }
  bool PointAtLength(float s, KVector3D& point) override {
    point.Set(s, 0, 0, 1);
    return true;
  }
  void BuildDisplay(DAttributeDisplayGroup&) override {}
  float Length() override { return fLength; }
  bool IsClosed() override { return fClosed; }
  void Update() override {}
  void OwnFrameAtLength(float s, KVector3D& point, KVector3D& tangent, KVector3D& second,
                        KVector3D& third) override {
    asked.push_back(s);
    point.Set(s, 0, 0, 1);
    tangent.Set(1, 0, 0, 1);
    second.Set(0, 1, 0, 1);
    third.Set(0, 0, 1, 1);
  }
  void TangentAtLength(float, KVector3D& tangent) override { tangent.Set(1, 0, 0, 1); }

  std::vector<float> asked;

 private:
  bool fClosed;
};

TEST(PathInterface, ClosedPathsWrapLengthsAndOpenOnesRefuseThem) {
  ProbePath closed(10.0f, true);
  KVector3D p, t, n, b;
  EXPECT_TRUE(closed.FrameAtLength(25.0f, p, t, n, b));
  EXPECT_TRUE(closed.FrameAtLength(-3.0f, p, t, n, b));
  EXPECT_TRUE(closed.FrameAtLength(10.0f, p, t, n, b));
  EXPECT_EQ(closed.asked, (std::vector<float>{5.0f, 7.0f, 0.0f}));

  ProbePath open(10.0f, false);
  EXPECT_TRUE(open.FrameAtLength(10.0f, p, t, n, b));
  EXPECT_FALSE(open.FrameAtLength(10.001f, p, t, n, b));
  EXPECT_FALSE(open.FrameAtLength(-0.001f, p, t, n, b));
  EXPECT_EQ(open.asked, (std::vector<float>{10.0f}));

  // Too short to carry text: nothing asked, nothing written.
  ProbePath tiny(5e-6f, true);
  p.Set(7, 7, 7, 1);
  EXPECT_FALSE(tiny.FrameAtLength(0.0f, p, t, n, b));
  EXPECT_TRUE(tiny.asked.empty());
  EXPECT_XYZ(p, 7.0f, 7.0f, 7.0f, 0.0f);
}

TEST(PathInterface, FarLengthsWrapAtOnceHoweverShortTheClosedPath) {
  // Whole lengths away, in both directions: the same place.
  ProbePath closed(10.0f, true);
  KVector3D p, t, n, b;
  EXPECT_TRUE(closed.FrameAtLength(10000003.0f, p, t, n, b));
  EXPECT_TRUE(closed.FrameAtLength(-9999997.0f, p, t, n, b));
  EXPECT_EQ(closed.asked, (std::vector<float>{3.0f, 3.0f}));
  // A length that is no number lies on no path.
  for (const float s : {INFINITY, -INFINITY, NAN}) {
    EXPECT_FALSE(closed.FrameAtLength(s, p, t, n, b)) << s;
  }
  EXPECT_EQ(closed.asked.size(), 2u);

  // A circle of radius 3e-6 (length 1.9e-5, above the shortest path) asked
  // far beyond a float step of its length: every answer is on the circle,
  // its tangent square to the radius (within the half sample step of the
  // tangent's chord, 0.5 degree).
  const float r = 3e-6f;
  VCurveEllipse tiny(r, r, 90.0f, 450.0f, 2.0f);
  ASSERT_GE(tiny.Length(), kMinPathLength);
  for (const float s : {-1000.0f, 200.0f, 4096.5f, 1e30f, -1e30f, 1e-6f}) {
    SCOPED_TRACE(s);
    ASSERT_TRUE(tiny.FrameAtLength(s, p, t, n, b));
    const float radius = std::hypot(p.x, p.y);
    EXPECT_NEAR(radius, r, 1e-11f);
    EXPECT_NEAR(t.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR((t.x * p.x + t.y * p.y) / radius, 0.0f, 0.01f);
  }
}

TEST(PathInterface, AStraightPathKeepsTheStartsSecondAxisInEveryEntry) {
  VCurveAxis line(-24.0f, 24.0f, 24.0f);
  const KVector3D tangent(1, 0, 0), up(0, 0.6f, 0.8f);
  line.SetArcLengthTable(tangent, up);
  ASSERT_EQ(line.GetSamplingMode(), kSampleFrameTable);
  const VCurveFrameTable* table = line.GetFrameTable();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->GetCount(), 100);
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    EXPECT_XYZ(table->GetFrame(i).tangent, 1.0f, 0.0f, 0.0f, 1e-6f);
    EXPECT_XYZ(table->GetFrame(i).second, 0.0f, 0.6f, 0.8f, 0.0f);
  }
  KVector3D p, t, n, b;
  ASSERT_TRUE(line.FrameAtLength(30.0f, p, t, n, b));
  EXPECT_XYZ(p, 6.0f, 0.0f, 0.0f, 1e-5f);
  EXPECT_XYZ(b, 0.0f, -0.8f, 0.6f, 1e-6f);

  // The end of the line, where the points stop: the point of the last sample.
  ASSERT_TRUE(line.FrameAtLength(48.0f, p, t, n, b));
  EXPECT_XYZ(p, 24.0f, 0.0f, 0.0f, 1e-5f);
  EXPECT_XYZ(n, 0.0f, 0.6f, 0.8f, 0.0f);

  KVector3D startT, startN;
  line.GetStartFrame(startT, startN);
  EXPECT_XYZ(startN, 0.0f, 0.6f, 0.8f, 0.0f);
}

TEST(PathInterface, ModesMakeAndDropTheTable) {
  VCurveAxis line(-24.0f, 24.0f, 24.0f);
  EXPECT_EQ(line.GetFrameTable(), nullptr);
  line.SetArcLengthTable(KVector3D(1, 0, 0), KVector3D(0, 0, 1));
  line.SetSamplingMode(kSampleOwnFrames);
  EXPECT_EQ(line.GetFrameTable(), nullptr);
  // Mode 2 again starts from the curve's own frame, every time afresh.
  line.SetArcLengthTable(KVector3D(1, 0, 0), KVector3D(0, 0, 1));
  line.SetSamplingMode(kSampleFrameTable);
  ASSERT_NE(line.GetFrameTable(), nullptr);
  EXPECT_XYZ(line.GetFrameTable()->GetFrame(0).second, 0.0f, 1.0f, 0.0f, 0.0f);
}

TEST(PathInterface, TheTableCarriesTheSecondAxisRoundABend) {
  VCurveEllipse ellipse(6.0f, 4.0f, 90.0f, 450.0f, 2.0f);
  // Start with the second axis out of the plane: it must stay there.
  ellipse.SetArcLengthTable(KVector3D(-1, 0, 0), KVector3D(0, 0, 1));
  const VCurveFrameTable& table = *ellipse.GetFrameTable();
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    const VCurveFrameTable::Frame& f = table.GetFrame(i);
    EXPECT_NEAR(f.second.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(f.second.Dot(f.tangent), 0.0f, 1e-4f);
    EXPECT_XYZ(f.second, 0.0f, 0.0f, 1.0f, 1e-4f);
  }
  // Between entries the frame is interpolated; from 99 % on it is the last.
  const float L = ellipse.Length();
  KVector3D p, t, n, b;
  ASSERT_TRUE(ellipse.FrameAtLength(0.995f * L, p, t, n, b));
  EXPECT_EQ(t, table.GetFrame(99).tangent);
  ASSERT_TRUE(ellipse.FrameAtLength(0.005f * L, p, t, n, b));
  vector_3d mid = table.GetFrame(0).tangent + table.GetFrame(1).tangent;
  mid.Normalize();
  EXPECT_XYZ(t, mid.x, mid.y, mid.z, 1e-4f);

  // A changed curve keeps its start frame as close as it can.
  ellipse.SetXRadius(8.0f);
  EXPECT_XYZ(ellipse.GetFrameTable()->GetFrame(0).second, 0.0f, 0.0f, 1.0f, 1e-4f);
}

} // namespace
