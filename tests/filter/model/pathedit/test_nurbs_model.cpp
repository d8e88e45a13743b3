// The NURBS path model: pick ids of its markers, moving a picked control
// point (both ends of a closed curve together), replacing the curve, the
// custom path record, and curves too long for the pick ids.
#include <gtest/gtest.h>

#include <vector>

#include "PathEditRig.h"
#include "model/curves/VCNurbsCurve.h"
#include "model/pathedit/PickIds.h"
#include "model/pathedit/VCustomPathData.h"

namespace pathedit_test {
namespace {

// A polyline (degree 1) through the points, closed when the last point
// repeats the first.
VCNurbsCurve* Polyline(const std::vector<KVector3D>& points, bool closed) {
  // The knot vector of a degree 1 curve needs n + 2 entries. Doubling the first and last knots
  // makes the curve start and end on its outer points: for n = 4 the loop and the two extra pushes
  // give 0, 0, 1, 2, 3, 3.
  const int n = static_cast<int>(points.size());
  std::vector<double> knots;
  knots.push_back(0.0);
  for (int i = 0; i < n; ++i) knots.push_back(i);
  knots.push_back(n - 1);
  auto* curve = new VCNurbsCurve();
  // A failed Set marks the test as failed but still returns the curve, because gtest's ASSERT
  // macros can't be used in a function that returns a value.
  EXPECT_EQ(curve->Set(1, n, points.data(), n + 2, knots.data(), closed ? 1 : 0), kCurveOk);
  return curve;
}

// Builds the display object from the curve's own points, knots and degree, so both start out with
// the same shape and later differences come from the model's edits.
DNURBSCurveObject* DisplayOf(const VCNurbsCurve& curve) {
  return new DNURBSCurveObject(curve.ctrlPoints->count, curve.ctrlPoints->points,
                               curve.knots->count, curve.knots->values, curve.degree);
}

// Reads the point back from the Quesa object itself, so the result shows what is drawn and not
// what the model's own curve holds. The control points are rational, hence the division: (-8, -10,
// 0, 2) stands for (-4, -5, 0).
KVector3D DisplayPoint(const VCNURBSCurveModel& model, int i) {
  TQ3RationalPoint4D p{};
  EXPECT_EQ(Q3NURBCurve_GetControlPoint(model.GetDisplayCurve()->GetQ3Object(),
                                        static_cast<TQ3Uns32>(i), &p),
            kQ3Success);
  return KVector3D(p.x / p.w, p.y / p.w, p.z / p.w);
}

class NurbsModel : public PathEditTest {
 protected:
  VCNURBSCurveModel* MakeModel(const std::vector<KVector3D>& points, bool closed) {
    VCNurbsCurve* curve = Polyline(points, closed);
    VCNURBSCurveModel* model = scene().NewNurbsCurveModel(DisplayOf(*curve));
    // The model was created around this display object, so the same one is passed back in and only
    // the editable curve is new.
    model->SetCurve(curve, model->GetDisplayCurve());
    // Editing has to be on for the tests that follow, since hidden markers are not picked.
    model->BeginPointEditing();
    return model;
  }
};

TEST_F(NurbsModel, AClosedSquareMovesBothEndsOfItsOutline) {
  const std::vector<KVector3D> square = {
      {-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}, {-5, -5, 0}};
  VCNURBSCurveModel* model = MakeModel(square, true);
  // Points 0 and 4 lie at the same place, so the pick may report either marker, and both answers
  // are accepted.
  ASSERT_EQ(PickAt(view(), WindowOf(square[4])), model);
  const int picked = PickedPoint(model->GetPickedId());
  EXPECT_TRUE(picked == 0 || picked == 4) << picked;
  // Setting the id by hand fixes the choice to point 4, so the move doesn't depend on which of the
  // two markers the pick found.
  model->SetPickedId(PointPickId(model->GetObjectId(), 4)); // the marker of top byte 5
  ExpectPoint(model->GetSelectedPoint(), -5, -5, 0);
  model->Translate(KVector3D(1, 0, 0, 0));
  // One move has to reach the marker, the display curve and the editable curve, at both ends: x
  // goes from -5 to -4 in each. If one end stayed behind, the outline would open.
  for (int i : {0, 4}) {
    SCOPED_TRACE(i);
    ExpectPoint(model->GetMarker(i)->GetPosition(), -4, -5, 0);
    ExpectPoint(DisplayPoint(*model, i), -4, -5, 0);
    ExpectPoint(model->GetCurve()->GetControlPointValue(i), -4, -5, 0);
  }
  for (int i : {1, 2, 3})
    ExpectPoint(model->GetMarker(i)->GetPosition(), square[i].x, square[i].y, 0);
  // An id without a point moves nothing.
  model->SetPickedId(7);
  // The high byte of 7 is zero, which means no point, so point 0 stays at x = -4 and the selected
  // point reads as the origin.
  model->Translate(KVector3D(1, 0, 0, 0));
  ExpectPoint(model->GetMarker(0)->GetPosition(), -4, -5, 0);
  ExpectPoint(model->GetSelectedPoint(), 0, 0, 0);
}

TEST_F(NurbsModel, MarkersCarryThePointInTheirPickIdsHighByte) {
  DDisplayGroup first, second;
  // These two models take the ids 1 and 2, so the curve model gets 3 and the checks below can tell
  // the object's part of a pick id from the point's part.
  scene().NewModelFromGroup(first);
  scene().NewModelFromGroup(second);
  const std::vector<KVector3D> points = {{-8, 0, 0}, {-3, 4, 0}, {3, -4, 0}, {8, 0, 0}};
  VCNURBSCurveModel* model = MakeModel(points, false);
  ASSERT_EQ(model->GetObjectId(), 3u);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(PickAt(view(), WindowOf(points[static_cast<size_t>(i)])), model);
    // The high byte holds the point's index plus one, which leaves zero free for "no point". Point
    // 0 gives 0x01000003 and point 3 gives 0x04000003.
    EXPECT_EQ(model->GetPickedId(), 3u + (static_cast<std::uint32_t>(i + 1) << 24)) << i;
  }
  // Hidden markers are not picked: the curve names no point.
  model->EndPointEditing();
  ASSERT_EQ(PickAt(view(), WindowOf(points[1])), model);
  EXPECT_EQ(model->GetPickedId(), 3u);
}

TEST_F(NurbsModel, ASecondCurveReplacesTheFirstWithItsMarkersAndPath) {
  VCNURBSCurveModel* model = MakeModel({{-8, 0, 0}, {0, 4, 0}, {8, 0, 0}}, false);
  // A path is built first so that there is one for SetCurve to drop; a path kept from the old
  // curve would no longer match the new points.
  model->BuildPath();
  ASSERT_NE(model->GetPath(), nullptr);
  VCNurbsCurve* second = Polyline({{-6, -6, 0}, {6, -6, 0}, {6, 6, 0}, {-6, 6, 0}}, false);
  DNURBSCurveObject* display = DisplayOf(*second);
  model->SetCurve(second, display);
  EXPECT_EQ(model->GetCurve(), second);
  EXPECT_EQ(model->GetDisplayCurve(), display);
  EXPECT_EQ(model->GetPointCount(), 4);
  EXPECT_EQ(model->GetPath(), nullptr);
  model->ShowMarkers(true);
  // Only the second curve has a point at (6, 6, 0), its index 2, so this pick proves that the
  // markers were rebuilt from the new curve.
  ASSERT_EQ(PickAt(view(), WindowOf(KVector3D(6, 6, 0))), model);
  EXPECT_EQ(PickedPoint(model->GetPickedId()), 2);
  int32_t pointCount = 0, knotCount = 0;
  KVector3D* points = nullptr;
  double* knots = nullptr;
  model->GetCurveArrays(pointCount, points, knotCount, knots);
  EXPECT_EQ(pointCount, 4);
  EXPECT_EQ(knotCount, 6);
  // The arrays handed out are the curve's own storage and not copies, so writing through them
  // would change the curve.
  EXPECT_EQ(points, second->ctrlPoints->points);
}

TEST_F(NurbsModel, PointsBeyondThePickIdsRangeNameNoPoint) {
  // 300 points on a grid of 20 x 15, 1.2 units apart.
  std::vector<KVector3D> points;
  // The grid is centred on the origin, from -11.4 to 11.4 in x and from -8.4 to 8.4 in y. Point
  // 260 is column 0 of row 13, at (-11.4, 7.2).
  for (int i = 0; i < 300; ++i)
    points.emplace_back(-11.4f + 1.2f * static_cast<float>(i % 20),
                        -8.4f + 1.2f * static_cast<float>(i / 20), 0.0f);
  VCNURBSCurveModel* model = MakeModel(points, false);
  // Both ends of the range, the points around its limit and a spread
  // between them.
  std::vector<int> probes;
  for (int i = 0; i < 300; ++i)
    if (i < 8 || (i >= 248 && i <= 262) || i % 13 == 0 || i == 299) probes.push_back(i);
  for (int i : probes) {
    ASSERT_EQ(PickAt(view(), WindowOf(points[static_cast<size_t>(i)])), model) << i;
    // The high byte goes up to 255 and stores the index plus one, so 254 is the last point it can
    // name; point 255 would need 256. Beyond that the model is still picked, but without a point.
    EXPECT_EQ(PickedPoint(model->GetPickedId()), i <= 254 ? i : -1) << i;
  }
  // A drag on point 260 moves nothing; one on point 10 moves only that point.
  view().SelectTool(kDragTool);
  const WPoint at260 = WindowOf(points[260]);
  Down(at260);
  Drag(Offset(at260, 5, 0));
  Up(Offset(at260, 5, 0));
  for (int i = 0; i < 300; ++i)
    ExpectPoint(model->GetCurve()->GetControlPointValue(i), points[static_cast<size_t>(i)].x,
                points[static_cast<size_t>(i)].y, 0);
  const WPoint at10 = WindowOf(points[10]);
  Down(at10);
  Drag(Offset(at10, 5, 0));
  Up(Offset(at10, 5, 0));
  for (int i = 0; i < 300; ++i) {
    const KVector3D p = model->GetCurve()->GetControlPointValue(i);
    // Comparing the two conditions checks both directions at once: point 10 must have moved in x,
    // and each other point must still have its exact old value.
    EXPECT_EQ(p.x != points[static_cast<size_t>(i)].x, i == 10) << i;
  }
}

TEST(CustomPathData, SetNeedsTwoPointsAndKeepsKnotsOnlyWhenGiven) {
  const KVector3D points[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  VCustomPathData record;
  // A single point is refused, and the record keeps its count of zero.
  EXPECT_FALSE(record.Set(1, points, 0, nullptr, false, KVector3D(1, 0, 0), KVector3D(0, 1, 0)));
  EXPECT_EQ(record.pointCount, 0);
  EXPECT_TRUE(record.Set(4, points, 0, nullptr, true, KVector3D(1, 0, 0), KVector3D(0, 1, 0)));
  EXPECT_EQ(record.pointCount, 4);
  EXPECT_EQ(record.knots, nullptr);
  EXPECT_TRUE(record.closed);
  // Setting the same record again replaces the earlier contents, including the closed flag, which
  // goes from true to false.
  EXPECT_TRUE(record.Set(4, points, 8, knots, false, KVector3D(1, 0, 0), KVector3D(0, 1, 0)));
  int32_t pointCount = 0, knotCount = 0;
  KVector3D* outPoints = nullptr;
  double* outKnots = nullptr;
  // Starts as true so that the false expected below can only come from Get.
  bool closed = true;
  KVector3D tangent, normal;
  record.Get(pointCount, outPoints, knotCount, outKnots, closed, tangent, normal);
  EXPECT_EQ(knotCount, 8);
  EXPECT_EQ(outKnots[7], 1.0);
  EXPECT_EQ(outPoints[2].y, 1.0f);
  EXPECT_FALSE(closed);
  EXPECT_EQ(tangent.x, 1.0f);
  EXPECT_EQ(normal.y, 1.0f);
  EXPECT_EQ(record.editKind, 0);
  EXPECT_EQ(VCustomPathData::kNameSize, 259);
}

} // namespace
} // namespace pathedit_test
