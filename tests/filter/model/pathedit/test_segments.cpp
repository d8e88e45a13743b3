// Bezier segment display objects: marker classes, handle lines, the display
// curve's order and knots, anchor selection and homogeneous points.
#include <gtest/gtest.h>

#include <vector>

#include "filter/framework/Q3FrameworkTest.h"
#include "model/curves/VCNurbsCurve.h"
#include "model/pathedit/DBezierCurveObject.h"

namespace {

// Builds Bezier segments of two, three or four points and checks the markers, handle lines and
// display curve that result, both through the segment's getters and by reading the Q3 objects
// behind them. Points makes the input, while KnotsOf and LineEnd copy data back out of the Q3
// objects. Each test makes its own segment, so no state passes from one to the next.
class Segments : public Q3FrameworkTest {};

// Point i is (i, i * i, 0) with weight 1, so x alone tells which point a line end came from:
// Points(3) gives (0, 0), (1, 1), (2, 4).
std::vector<KVector3D> Points(int n) {
  std::vector<KVector3D> points;
  for (int i = 0; i < n; ++i)
    points.emplace_back(static_cast<float>(i), static_cast<float>(i * i), 0.0f, 1.0f);
  return points;
}

std::vector<float> KnotsOf(const DNURBSCurveObject& curve) {
  TQ3NURBCurveData data{};
  EXPECT_EQ(Q3NURBCurve_GetData(curve.GetQ3Object(), &data), kQ3Success);
  // A NURB curve has numPoints + order knots, so four points of order 4 give eight. They are
  // copied here because Q3NURBCurve_EmptyData frees the array.
  std::vector<float> knots(data.knots, data.knots + data.numPoints + data.order);
  Q3NURBCurve_EmptyData(&data);
  return knots;
}

TQ3Point3D LineEnd(const DLineObject& line, int end) {
  TQ3LineData data{};
  EXPECT_EQ(Q3Line_GetData(line.GetQ3Object(), &data), kQ3Success);
  const TQ3Point3D p = data.vertices[end].point;
  Q3Line_EmptyData(&data);
  return p;
}

TEST_F(Segments, MarkerClassesLinesAndKnotsFollowThePointCount) {
  struct Case {
    int n;
    std::vector<float> knots;
  };
  // Order n with n points is a single span clamped at both ends: n zeros, then n ones.
  const Case cases[] = {
      {2, {0, 0, 1, 1}},
      {3, {0, 0, 0, 1, 1, 1}},
      {4, {0, 0, 0, 0, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const std::vector<KVector3D> points = Points(c.n);
    DBezierCurveObject segment(c.n, points.data(), BezierCurveFromPoints(c.n, points.data()));
    ASSERT_EQ(segment.GetPointCount(), c.n);
    for (int i = 0; i < c.n; ++i) {
      // With four points, 0 and 3 are anchors and 1 and 2 are handles; with two, both are anchors.
      const bool anchor = i == 0 || i == c.n - 1;
      EXPECT_EQ(dynamic_cast<DBezierUnSelMarker*>(segment.GetMarker(i)) != nullptr, anchor) << i;
      EXPECT_EQ(dynamic_cast<DBezierCtHndMarker*>(segment.GetMarker(i)) != nullptr, !anchor) << i;
    }
    EXPECT_EQ(segment.GetDisplayCurve()->GetOrder(), c.n);
    EXPECT_EQ(KnotsOf(*segment.GetDisplayCurve()), c.knots);
    // Two points leave no handle to join to an anchor, so both getters must answer null.
    EXPECT_EQ(segment.GetStartLine() != nullptr, c.n > 2);
    EXPECT_EQ(segment.GetEndLine() != nullptr, c.n > 2);
    if (c.n == 3) {
      // Vertex 0 of each line is its anchor and vertex 1 the shared handle: x runs 0 to 1 and 2 to
      // 1.
      EXPECT_EQ(LineEnd(*segment.GetStartLine(), 0).x, 0.0f);
      EXPECT_EQ(LineEnd(*segment.GetStartLine(), 1).x, 1.0f);
      EXPECT_EQ(LineEnd(*segment.GetEndLine(), 0).x, 2.0f);
      EXPECT_EQ(LineEnd(*segment.GetEndLine(), 1).x, 1.0f);
      // Point 1 is a handle of both ends: only the start line follows it.
      segment.SetPoint(1, KVector3D(5.0f, 5.0f, 0.0f, 1.0f));
      EXPECT_EQ(LineEnd(*segment.GetStartLine(), 1).x, 5.0f);
      EXPECT_EQ(LineEnd(*segment.GetEndLine(), 1).x, 1.0f);
    }
    if (c.n == 2) segment.UpdateHandleLines(0); // no lines: nothing happens
  }
}

TEST_F(Segments, SelectingAnAnchorSwapsItsMarkerOnce) {
  const std::vector<KVector3D> points = Points(4);
  DBezierCurveObject segment(4, points.data(), BezierCurveFromPoints(4, points.data()));
  segment.SetPointSelected(0, true);
  DMarkerObject* selected = segment.GetMarker(0);
  EXPECT_NE(dynamic_cast<DBezierSelMarker*>(selected), nullptr);
  EXPECT_TRUE(segment.IsPointSelected(0));
  // Selecting again must keep the marker already there, hence the pointer comparison.
  segment.SetPointSelected(0, true);
  EXPECT_EQ(segment.GetMarker(0), selected);
  segment.SetPointSelected(0, false);
  EXPECT_NE(dynamic_cast<DBezierUnSelMarker*>(segment.GetMarker(0)), nullptr);
  EXPECT_FALSE(segment.IsPointSelected(0));
  KVector3D p;
  segment.GetPoint(0, p);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.w, 1.0f);
}

TEST_F(Segments, AWeightedPointIsDrawnAtItsCartesianPosition) {
  const std::vector<KVector3D> points = Points(4);
  DBezierCurveObject segment(4, points.data(), BezierCurveFromPoints(4, points.data()));
  // The homogeneous point (2, 4, 6, 2) stands for (2/2, 4/2, 6/2) = (1, 2, 3). The marker shows
  // the divided position, while the display curve keeps the undivided values and the weight.
  segment.SetPoint(1, KVector3D(2.0f, 4.0f, 6.0f, 2.0f));
  const KVector3D marker = segment.GetMarker(1)->GetPosition();
  EXPECT_EQ(marker.x, 1.0f);
  EXPECT_EQ(marker.y, 2.0f);
  EXPECT_EQ(marker.z, 3.0f);
  TQ3RationalPoint4D shown{};
  ASSERT_EQ(Q3NURBCurve_GetControlPoint(segment.GetDisplayCurve()->GetQ3Object(), 1, &shown),
            kQ3Success);
  EXPECT_EQ(shown.x, 2.0f);
  EXPECT_EQ(shown.y, 4.0f);
  EXPECT_EQ(shown.z, 6.0f);
  EXPECT_EQ(shown.w, 2.0f);
  EXPECT_EQ(LineEnd(*segment.GetStartLine(), 1).x, 1.0f);
}

TEST_F(Segments, BuildFailsWithTooFewPointsAndLeavesTheObjectEmpty) {
  const KVector3D one(0.0f, 0.0f, 0.0f, 1.0f);
  DBezierCurveObject segment;
  EXPECT_FALSE(segment.Build(1, &one, nullptr));
  EXPECT_EQ(segment.GetPointCount(), 0);
  EXPECT_EQ(segment.GetDisplayCurve(), nullptr);
}

} // namespace
