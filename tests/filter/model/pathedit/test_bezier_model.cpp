// The Bezier path model: pick ids of its points, the NURBS curve of its
// path, closing, joints from a NURBS curve, stepping through anchors, the
// joint rules, inserting and deleting points and the end tangent points.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "PathEditRig.h"
#include "filter/framework/GroupContents.h"
#include "framework/DStyleObject.h"
#include "model/curves/VCNurbsCurve.h"
#include "model/pathedit/PickIds.h"
#include "model/paths/VCurve.h"

namespace pathedit_test {
namespace {

// The top bytes of the pick ids under which markers are drawn.
std::set<int> MarkerBytes(const VCBezierCurveModel& model) {
  std::set<int> bytes;
  GroupMembers members(model.GetMarkerGroup());
  // The id is carried forward from one pick style to the markers that follow it in the group, so
  // the members must be walked in order.
  std::uint32_t id = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members.TypeAt(i) == kQ3StyleTypePickID) {
      Q3PickIDStyle_Get(members[i], &id);
    } else if (members.TypeAt(i) == kQ3GeometryTypeMarker) {
      EXPECT_EQ(id & 0xFFFFFFu, model.GetObjectId());
      // The byte above the 24 bits of object id is the point's number, counted from one. A set
      // drops repeats, so this tells which points are marked, not how many markers there are.
      bytes.insert(static_cast<int>(id >> 24));
    }
  }
  return bytes;
}

// Both indices count from zero within the model, whereas pick numbers run on through the segments:
// segment 1, point 0 is number 5. The result refers into the segment's own control points, so read
// it before editing the path again.
const KVector3D& CurvePoint(const VCBezierCurveModel& model, int segment, int i) {
  return model.GetSegment(segment)->GetCurve()->ctrlPoints->points[i];
}

// Adds a way to name a point without a mouse press. The inherited TearDown still checks that each
// test leaves no live objects behind.
class BezierModel : public PathEditTest {
 protected:
  // Picks the point as the scene's picker would name it.
  void PickPoint(VCBezierCurveModel& model, int global) {
    // The global index counts from zero, four to a segment: 3 is the end anchor of segment 0 and 4
    // the start anchor of segment 1, two names for one shared position.
    model.SetPickedId(PointPickId(model.GetObjectId(), global));
  }
};

TEST_F(BezierModel, TwoSegmentsNumberTheirPointsOneToEight) {
  VCBezierCurveModel* model = StraightPath({{-6, 0, 0}, {0, 3, 0}, {6, 0, 0}});
  model->ShowMarkers(true);
  // With nothing selected only the anchors are marked: 1 and 4 for the first segment, 5 and 8 for
  // the second.
  EXPECT_EQ(MarkerBytes(*model), (std::set<int>{1, 4, 5, 8}));
  std::set<int> all;
  // Handles get markers only once an anchor is selected, and one step need not show them all, so
  // the sets of the three steps are merged.
  for (int step = 0; step < 3; ++step) {
    model->SelectNextPoint();
    const std::set<int> bytes = MarkerBytes(*model);
    all.insert(bytes.begin(), bytes.end());
  }
  EXPECT_EQ(all, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // The shared anchor's two numbers name one position, and real picks of
  // the anchors name anchors.
  ExpectPoint(CurvePoint(*model, 0, 3), 0, 3, 0);
  ExpectPoint(CurvePoint(*model, 1, 0), 0, 3, 0);
  // The pick must come first: it leaves on the model the id that the next line reads.
  ASSERT_EQ(PickAt(view(), WindowOf(KVector3D(-6, 0, 0))), model);
  EXPECT_EQ(model->GetPickedId() >> 24, 1u);
  ASSERT_EQ(PickAt(view(), WindowOf(KVector3D(6, 0, 0))), model);
  EXPECT_EQ(model->GetPickedId() >> 24, 8u);
}

TEST_F(BezierModel, ThePathCurveJoinsTheSegmentsWithFullKnots) {
  VCBezierCurveModel* model = StraightPath({{0, 0, 0}, {3, 0, 0}});
  // The caller owns the curve it gets back, hence the unique_ptr.
  std::unique_ptr<VCNurbsCurve> curve(model->BuildNurbsCurve());
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->degree, 3);
  EXPECT_EQ(curve->GetControlPointCount(), 4);
  // Four control points of degree 3 need 4 + 3 + 1 = 8 knots. The range starts at 1, not 0, with
  // each end repeated four times so that the curve reaches its end points.
  ASSERT_EQ(curve->knots->count, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(curve->knots->values[i], i < 4 ? 1.0 : 2.0);
  // False does not mean that there is no path: the next line finds one.
  EXPECT_FALSE(model->BuildPath());
  ASSERT_NE(model->GetPath(), nullptr);
  EXPECT_NEAR(model->GetPath()->Length(), 3.0f, 1e-3f);
}

TEST_F(BezierModel, ClosingAppendsASegmentOnlyWhenTheEndsDiffer) {
  VCBezierCurveModel* open = StraightPath({{-6, 0, 0}, {0, 3, 0}, {6, 0, 0}});
  EXPECT_TRUE(open->ClosePath());
  ASSERT_EQ(open->GetSegmentCount(), 3);
  ExpectPoint(CurvePoint(*open, 2, 0), 6, 0, 0);
  ExpectPoint(CurvePoint(*open, 2, 1), 8, -1, 0); // 2 A - H of the last anchor
  // The same mirroring at the first anchor: its handle is (-4, 1, 0), and 2 * (-6, 0, 0) - (-4, 1,
  // 0) = (-8, -1, 0). The closing segment thus leaves and arrives in line with its neighbours.
  ExpectPoint(CurvePoint(*open, 2, 2), -8, -1, 0);
  ExpectPoint(CurvePoint(*open, 2, 3), -6, 0, 0);

  // One segment that already ends where it starts: closing must add nothing and leave the handles
  // as they are.
  const KVector3D loop[4] = {{0, 0, 0}, {3, 3, 0}, {-3, 3, 0}, {0, 0, 0}};
  VCBezierCurveModel* single = scene().NewBezierCurveModel(new DDisplayGroup());
  ASSERT_TRUE(single->AppendSegment(4, loop));
  EXPECT_FALSE(single->ClosePath());
  EXPECT_EQ(single->GetSegmentCount(), 1);
  ExpectPoint(CurvePoint(*single, 0, 2), -3, 3, 0);
}

TEST_F(BezierModel, AKinkWithATripleKnotBecomesACornerJoint) {
  // Three cubic pieces: a smooth join (simple knot) at u = 1, a kink (triple
  // knot) at u = 2.
  const KVector3D points[8] = {{0, 0, 0},  {1, 1, 0}, {2, 1, 0}, {3, 0, 0},
                               {4, -1, 0}, {5, 0, 0}, {6, 4, 0}, {7, 4, 0}};
  // Eight points of degree 3 take 12 knots, and the three non-empty spans give three segments. The
  // triple knot makes the curve pass through (4, -1, 0), arriving from (3, 0, 0) and leaving
  // towards (5, 0, 0), so its direction turns there.
  const double knots[12] = {0, 0, 0, 0, 1, 2, 2, 2, 3, 3, 3, 3};
  VCNurbsCurve curve;
  ASSERT_EQ(curve.Set(3, 8, points, 12, knots, 0), kCurveOk);
  VCBezierCurveModel* model = scene().NewBezierCurveModel(new DDisplayGroup());
  ASSERT_TRUE(model->SetFromNurbsCurve(curve));
  ASSERT_EQ(model->GetSegmentCount(), 3);
  // Each inner joint is stored twice, as the end of one segment and the start of the next, and the
  // two must agree.
  EXPECT_EQ(model->GetSegment(0)->startJoint, 1);
  EXPECT_EQ(model->GetSegment(0)->endJoint, 1);
  EXPECT_EQ(model->GetSegment(1)->startJoint, 1);
  EXPECT_EQ(model->GetSegment(1)->endJoint, 2);
  EXPECT_EQ(model->GetSegment(2)->startJoint, 2);
  EXPECT_EQ(model->GetSegment(2)->endJoint, 1);
}

TEST_F(BezierModel, SelectNextPointStepsThroughTheAnchors) {
  VCBezierCurveModel* open = StraightPath({{-6, 0, 0}, {0, 3, 0}, {6, 0, 0}});
  open->SelectNextPoint();
  EXPECT_EQ(open->GetSelectedGlobal(), -1); // only while the markers are shown
  open->ShowMarkers(true);
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    open->SelectNextPoint();
    seen.push_back(open->GetSelectedGlobal());
  }
  // The shared anchor is visited once, under its second number 4 and not 3. After the last anchor,
  // 7, the stepping wraps to 0.
  EXPECT_EQ(seen, (std::vector<int>{0, 4, 7, 0}));
  EXPECT_TRUE(open->GetSegment(0)->IsPointSelected(0));
  EXPECT_FALSE(open->GetSegment(1)->IsPointSelected(3));

  VCBezierCurveModel* closed = StraightPath({{-6, 0, 0}, {0, 6, 0}, {6, 0, 0}, {-6, 0, 0}});
  closed->ClosePath();
  closed->ShowMarkers(true);
  // Three segments hold the global indices 0 to 11. The fourth step lands on 11, the closing copy
  // of the first anchor, so the fifth passes over 0, the same place, and goes to 4.
  for (int i = 0; i < 4; ++i) closed->SelectNextPoint();
  ASSERT_EQ(closed->GetSelectedGlobal(), 11);
  closed->SelectNextPoint();
  EXPECT_EQ(closed->GetSelectedGlobal(), 4);
  // Selecting a shared anchor marks both of its copies, and leaving the closing anchor clears both
  // of its own.
  EXPECT_TRUE(closed->GetSegment(1)->IsPointSelected(0));
  EXPECT_TRUE(closed->GetSegment(0)->IsPointSelected(3));
  EXPECT_FALSE(closed->GetSegment(2)->IsPointSelected(3));
  EXPECT_FALSE(closed->GetSegment(0)->IsPointSelected(0));
}

TEST_F(BezierModel, TheJointDecidesHowTheOppositeHandleFollows) {
  // Anchor (0, 0, 0) between segments 0 and 1: incoming handle (-2, 0, 0),
  // outgoing handle (1, 0, 0). The outgoing handle moves by (0, 1, 0).
  struct Case {
    int joint;
    KVector3D opposite;
  };
  // The moved handle is (1, 1, 0). A smooth joint turns the opposite handle to the direction (-1,
  // -1, 0) but keeps its length of 2, which makes each coordinate -2 / sqrt(2), about -1.414. A
  // symmetric joint copies the length too, and a corner leaves the handle alone.
  const float s = 2.0f / std::sqrt(2.0f);
  const Case cases[] = {
      {VCBezierCurveModel::kSmooth, KVector3D(-s, -s, 0)},
      {VCBezierCurveModel::kSymmetric, KVector3D(-1, -1, 0)},
      {VCBezierCurveModel::kCorner, KVector3D(-2, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joint);
    VCBezierCurveModel* model = scene().NewBezierCurveModel(new DDisplayGroup());
    const KVector3D first[4] = {{-6, 0, 0}, {-4, 0, 0}, {-2, 0, 0}, {0, 0, 0}};
    const KVector3D second[4] = {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}, {6, 0, 0}};
    ASSERT_TRUE(model->AppendSegment(4, first));
    ASSERT_TRUE(model->AppendSegment(4, second));
    model->SetJoint(1, 0, c.joint);
    // The joint was set through segment 1, so this checks the copy on segment 0.
    EXPECT_EQ(model->GetSegment(0)->endJoint, c.joint);
    model->MoveSegmentPoint(1, 1, KVector3D(0, 1, 0, 0));
    ExpectPoint(CurvePoint(*model, 1, 1), 1, 1, 0);
    ExpectPoint(CurvePoint(*model, 0, 2), c.opposite.x, c.opposite.y, 0);
    // GetPoint is a second way to the same point and must agree with the control points after the
    // move.
    KVector3D drawn;
    model->GetSegment(0)->GetPoint(2, drawn);
    ExpectPoint(drawn, c.opposite.x, c.opposite.y, 0);
    scene().RemoveModel(model);
  }
}

TEST_F(BezierModel, AHandleDraggedOntoItsAnchorWritesNoNaN) {
  VCBezierCurveModel* model = scene().NewBezierCurveModel(new DDisplayGroup());
  const KVector3D first[4] = {{-6, 0, 0}, {-4, 0, 0}, {-2, 0, 0}, {0, 0, 0}};
  const KVector3D second[4] = {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}, {6, 0, 0}};
  ASSERT_TRUE(model->AppendSegment(4, first));
  ASSERT_TRUE(model->AppendSegment(4, second));
  // The handle moves from (1, 0, 0) to (0, 0, 0), which leaves no direction to turn the opposite
  // handle to. Dividing by its zero length would spread NaN into the path, so the opposite handle
  // must stay at (-2, 0, 0).
  model->MoveSegmentPoint(1, 1, KVector3D(-1, 0, 0, 0)); // smooth joint, handle on the anchor
  ExpectPoint(CurvePoint(*model, 1, 1), 0, 0, 0);
  ExpectPoint(CurvePoint(*model, 0, 2), -2, 0, 0);
  model->BuildPath();
  KVector3D p;
  ASSERT_TRUE(model->GetPath()->PointAtLength(1.0f, p));
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(BezierModel, MovingAnAnchorCarriesBothHandlesAndTheOtherCopy) {
  VCBezierCurveModel* model = StraightPath({{-6, 0, 0}, {0, 0, 0}, {6, 0, 0}});
  PickPoint(*model, 3);
  model->Translate(KVector3D(0, 2, 0, 0));
  ExpectPoint(CurvePoint(*model, 0, 3), 0, 2, 0);
  ExpectPoint(CurvePoint(*model, 0, 2), -2, 2, 0);
  ExpectPoint(CurvePoint(*model, 1, 0), 0, 2, 0);
  ExpectPoint(CurvePoint(*model, 1, 1), 2, 2, 0);
  // The far handle belongs to the last anchor and stays put.
  ExpectPoint(CurvePoint(*model, 1, 2), 4, 0, 0);
}

TEST_F(BezierModel, InsertingSplitsTheNearestSegmentAwayFromItsEnds) {
  VCBezierCurveModel* model = StraightPath({{0, 0, 0}, {6, 0, 0}});
  EXPECT_FALSE(model->InsertPointNear(KVector3D(0.003f, 0, 0))); // t = 0.0005
  EXPECT_EQ(model->GetSegmentCount(), 1);
  EXPECT_FALSE(model->InsertPointNear(KVector3D(3, 11, 0))); // 10 units or more away
  // The nearest sample of the curve's polyline places the point.
  EXPECT_TRUE(model->InsertPointNear(KVector3D(3, 1, 0)));
  ASSERT_EQ(model->GetSegmentCount(), 2);
  // The tolerance is wide because the point falls on a sample of the polyline, not exactly at x =
  // 3. The two copies of the new anchor must still match closely, as the next line checks.
  ExpectPoint(CurvePoint(*model, 0, 3), 3, 0, 0, 0.25f);
  ExpectPoint(CurvePoint(*model, 1, 0), CurvePoint(*model, 0, 3).x, 0, 0, 1e-5f);
  model->RebuildDisplay();
  EXPECT_EQ(model->GetTotalPointCount(), 8);

  // Splitting at 0.5 halves a segment exactly.
  VCBezierCurveModel* halves = StraightPath({{0, 0, 0}, {6, 0, 0}});
  halves->ShowMarkers(true);
  halves->SelectNextPoint();
  halves->SelectNextPoint(); // the end anchor is selected and keeps it
  ASSERT_TRUE(halves->SplitSegment(0, 0.5));
  ASSERT_EQ(halves->GetSegmentCount(), 2);
  for (int i = 0; i < 4; ++i) {
    // Halving the points 0, 2, 4, 6 on the x axis gives 0, 1, 2, 3 and 3, 4, 5, 6.
    ExpectPoint(CurvePoint(*halves, 0, i), 1.0f * static_cast<float>(i), 0, 0);
    ExpectPoint(CurvePoint(*halves, 1, i), 3.0f + 1.0f * static_cast<float>(i), 0, 0);
  }
  EXPECT_FALSE(halves->GetSegment(0)->IsPointSelected(3));
  EXPECT_TRUE(halves->GetSegment(1)->IsPointSelected(3));
  EXPECT_EQ(halves->GetSegment(1)->startJoint, 1);
}

TEST_F(BezierModel, DeletingTheFirstAnchorOfAClosedPathOpensIt) {
  VCBezierCurveModel* model = StraightPath({{-6, 0, 0}, {0, 6, 0}, {6, 0, 0}, {-6, 0, 0}});
  model->ClosePath();
  ASSERT_TRUE(model->IsClosed());
  model->SetPickedId(PointPickId(model->GetObjectId(), 0));
  EXPECT_FALSE(model->DeletePickedPoint(false));
  EXPECT_TRUE(model->DeletePickedPoint(true));
  EXPECT_FALSE(model->IsClosed());
  // The segment that left the first anchor goes, so the path now starts at (0, 6, 0) and passes
  // (6, 0, 0) to end at (-6, 0, 0).
  ASSERT_EQ(model->GetSegmentCount(), 2);
  ExpectPoint(CurvePoint(*model, 0, 0), 0, 6, 0);
  // An interior anchor merges its two segments.
  model->SetPickedId(PointPickId(model->GetObjectId(), 4));
  EXPECT_TRUE(model->DeletePickedPoint(true));
  ASSERT_EQ(model->GetSegmentCount(), 1);
  ExpectPoint(CurvePoint(*model, 0, 0), 0, 6, 0);
  ExpectPoint(CurvePoint(*model, 0, 3), -6, 0, 0);
  // The only segment is never deleted this way.
  model->SetPickedId(PointPickId(model->GetObjectId(), 0));
  EXPECT_FALSE(model->DeletePickedPoint(true));
}

TEST_F(BezierModel, DeletingTheSelectedAnchorJoinsOrShortensThePath) {
  VCBezierCurveModel* model = StraightPath({{-6, 0, 0}, {0, 3, 0}, {6, 0, 0}, {12, 3, 0}});
  // The path is built once here. The end of the test reads it without building it again, so
  // deleting a point has to keep it up to date.
  model->BuildPath();
  model->ShowMarkers(true);
  EXPECT_FALSE(model->DeleteSelectedPoint()) << "nothing selected";
  // The middle anchor (0, 3, 0): its two segments become one from (-6, 0, 0)
  // to (6, 0, 0) with the outer handles kept.
  model->SelectNextPoint();
  model->SelectNextPoint();
  ASSERT_EQ(model->GetSelectedGlobal(), 4);
  ASSERT_TRUE(model->DeleteSelectedPoint());
  ASSERT_EQ(model->GetSegmentCount(), 2);
  ExpectPoint(CurvePoint(*model, 0, 0), -6, 0, 0);
  ExpectPoint(CurvePoint(*model, 0, 1), -4, 1, 0);
  ExpectPoint(CurvePoint(*model, 0, 2), 4, 1, 0);
  ExpectPoint(CurvePoint(*model, 0, 3), 6, 0, 0);
  EXPECT_EQ(model->GetSelectedGlobal(), -1);
  EXPECT_FALSE(model->DeleteSelectedPoint()) << "the selection went with the point";
  // The last anchor: its segment goes, the path ends at (6, 0, 0).
  model->SelectNextPoint();
  model->SelectNextPoint();
  model->SelectNextPoint();
  ASSERT_EQ(model->GetSelectedGlobal(), 7);
  ASSERT_TRUE(model->DeleteSelectedPoint());
  ASSERT_EQ(model->GetSegmentCount(), 1);
  ExpectPoint(CurvePoint(*model, 0, 3), 6, 0, 0);
  ASSERT_NE(model->GetPath(), nullptr);
  KVector3D end;
  // Measured just short of the end: 0.1 percent of a path a little over 12 long is about 0.012,
  // well within the tolerance of 0.05.
  ASSERT_TRUE(model->GetPath()->PointAtLength(model->GetPath()->Length() * 0.999f, end));
  EXPECT_NEAR(end.x, 6.0f, 0.05f);
}

TEST_F(BezierModel, TheLastObjectIdStillNamesItsModelAndItsPoints) {
  while (scene().GetLastObjectId() < VC3DObject::kMaxObjectId - 1) scene().NextObjectId();
  VCBezierCurveModel* model = StraightPath({{-6, 0, 0}, {0, 3, 0}, {6, 0, 0}});
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->GetObjectId(), 0xFFFFFFu);
  model->ShowMarkers(true);
  // Every marker carries the whole id in its low 24 bits, the point above.
  EXPECT_EQ(MarkerBytes(*model), (std::set<int>{1, 4, 5, 8}));
  ASSERT_EQ(PickAt(view(), WindowOf(KVector3D(-6, 0, 0))), model);
  EXPECT_EQ(model->GetPickedId(), 0x01FFFFFFu);
  ASSERT_EQ(PickAt(view(), WindowOf(KVector3D(6, 0, 0))), model);
  EXPECT_EQ(model->GetPickedId(), 0x08FFFFFFu);
  // A press on the curve between points names the model alone.
  ASSERT_EQ(PickAt(view(), WindowOf(KVector3D(-3, 1.5f, 0))), model);
  EXPECT_EQ(PickedPoint(model->GetPickedId()), -1);
  // The ids are used up: no further model is made.
  EXPECT_EQ(scene().NewBezierCurveModel(new DDisplayGroup()), nullptr);
  EXPECT_EQ(scene().GetLastObjectId(), 0xFFFFFFu);
}

TEST_F(BezierModel, EndTangentPointsMirrorTheLastHandle) {
  VCBezierCurveModel* model = scene().NewBezierCurveModel(new DDisplayGroup());
  const KVector3D points[4] = {{-1, 0, 0}, {-0.5f, 1, 0}, {0.5f, 0, 0}, {1, 0, 0}};
  ASSERT_TRUE(model->AppendSegment(4, points));
  KVector3D end[3], start[3];
  model->GetEndTangentPoints(end);
  ExpectPoint(end[0], 0.5f, 0, 0);
  ExpectPoint(end[1], 1, 0, 0);
  ExpectPoint(end[2], 1.5f, 0, 0);
  model->GetStartTangentPoints(start);
  // Both triples run in the direction of the path, so here the mirrored point comes first: 2 *
  // (-1, 0, 0) - (-0.5, 1, 0) = (-1.5, -1, 0). At the end of the path it comes last.
  ExpectPoint(start[0], -1.5f, -1, 0);
  ExpectPoint(start[1], -1, 0, 0);
  ExpectPoint(start[2], -0.5f, 1, 0);
}

} // namespace
} // namespace pathedit_test
