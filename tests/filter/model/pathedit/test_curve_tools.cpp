// The curve tools driven through the view's tool handler: dragging points,
// drawing a path click by click, extending a path and deleting points.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "PathEditRig.h"
#include "framework/K3DSelection.h"
#include "model/curves/VCNurbsCurve.h"
#include "model/pathedit/PickIds.h"

namespace pathedit_test {
namespace {

const KVector3D& CurvePoint(const VCBezierCurveModel& model, int segment, int i) {
  return model.GetSegment(segment)->GetCurve()->ctrlPoints->points[i];
}

class CurveTools : public PathEditTest {
 protected:
  // The view's path: one Bezier segment from (-4, 0) to (2, 0).
  VCBezierCurveModel* OneSegmentPath() {
    VCBezierCurveModel* model = scene().NewBezierCurveModel(new DDisplayGroup());
    const KVector3D points[4] = {{-4, 0, 0}, {-3, 2, 0}, {1, 1, 0}, {2, 0, 0}};
    if (!model->AppendSegment(4, points)) return nullptr;
    view().pathModel = model;
    return model;
  }
};

TEST_F(CurveTools, TheDragToolMovesThePressedAnchorWithItsHandles) {
  VCBezierCurveModel* model = StraightPath({{-6, 0, 0}, {0, 0, 0}, {6, 0, 0}});
  model->BeginPointEditing();
  view().SelectTool(kDragTool);
  const WPoint at = WindowOf(KVector3D(6, 0, 0));
  Down(at);
  auto& tool = ManipulatorOf<DragTool>(kDragTool);
  EXPECT_TRUE(tool.IsDragging());
  EXPECT_EQ(model->GetSelectedGlobal(), 7);
  const WPoint to = Offset(at, 0, -20);
  Drag(to);
  Up(to);
  const KVector3D moved = WorldOf(to) - WorldOf(at);
  ExpectPoint(CurvePoint(*model, 1, 3), 6 + moved.x, moved.y, 0, 1e-3f);
  ExpectPoint(CurvePoint(*model, 1, 2), 4 + moved.x, moved.y, 0, 1e-3f);
  ExpectPoint(CurvePoint(*model, 1, 0), 0, 0, 0);
  ExpectPoint(CurvePoint(*model, 1, 1), 2, 0, 0);
  EXPECT_FALSE(tool.IsDragging());
  EXPECT_EQ(view().GetSelection()->GetCount(), 0u);
  // Pressing the same anchor again (the model is no longer selected) keeps
  // it selected.
  Click(to);
  EXPECT_EQ(model->GetSelectedGlobal(), 7);
  EXPECT_TRUE(model->GetSegment(1)->IsPointSelected(3));
  // A second press while the model is still selected still names the point.
  Down(to);
  EXPECT_TRUE(tool.IsDragging());
  Up(to);
}

TEST_F(CurveTools, TheHandleToolRetractsAnAnchorsHandlesAndPullsThemOutSymmetrically) {
  VCBezierCurveModel* model = StraightPath({{-6, 0, 0}, {0, 0, 0}, {6, 0, 0}});
  model->BeginPointEditing();
  view().SelectTool(kHandleTool);
  const WPoint at = WindowOf(KVector3D(0, 0, 0));
  Down(at);
  ASSERT_TRUE(ManipulatorOf<HandleTool>(kHandleTool).IsDragging());
  EXPECT_EQ(model->GetSegment(0)->endJoint, VCBezierCurveModel::kSymmetric);
  EXPECT_EQ(model->GetSegment(1)->startJoint, VCBezierCurveModel::kSymmetric);
  ExpectPoint(CurvePoint(*model, 0, 2), 0, 0, 0);
  ExpectPoint(CurvePoint(*model, 1, 1), 0, 0, 0);
  const WPoint to = Offset(at, 0, -30);
  Drag(to);
  Up(to);
  const KVector3D pulled = WorldOf(to) - WorldOf(at);
  // The handle of the pressed copy's segment follows; the other mirrors it.
  const int own = model->GetSelectedSegment();
  const KVector3D ownHandle = own == 0 ? CurvePoint(*model, 0, 2) : CurvePoint(*model, 1, 1);
  const KVector3D otherHandle = own == 0 ? CurvePoint(*model, 1, 1) : CurvePoint(*model, 0, 2);
  ExpectPoint(ownHandle, pulled.x, pulled.y, 0, 1e-3f);
  ExpectPoint(otherHandle, -pulled.x, -pulled.y, 0, 1e-3f);
}

TEST_F(CurveTools, APressOnTheCurveBetweenPointsClearsTheSelection) {
  VCBezierCurveModel* model = StraightPath({{-6, 0, 0}, {6, 0, 0}});
  model->BeginPointEditing();
  view().SelectTool(kDragTool);
  const WPoint between = WindowOf(KVector3D(-1, 0, 0));
  ASSERT_EQ(PickAt(view(), between), model);
  ASSERT_EQ(PickedPoint(model->GetPickedId()), -1);
  Down(between);
  EXPECT_FALSE(ManipulatorOf<DragTool>(kDragTool).IsDragging());
  EXPECT_EQ(view().GetSelection()->GetCount(), 0u);
  Drag(Offset(between, 0, 30));
  Up(Offset(between, 0, 30));
  ExpectPoint(CurvePoint(*model, 0, 0), -6, 0, 0);
  ExpectPoint(CurvePoint(*model, 0, 3), 6, 0, 0);
}

TEST_F(CurveTools, DragStepsBelowTheSmallestStepAreDroppedNotSummed) {
  VCBezierCurveModel* model = StraightPath({{0, 0, 0}, {6, 0, 0}});
  model->BeginPointEditing();
  // Scale the scene up until one pixel is 0.00005 scene units.
  const WPoint centre = WindowOf(KVector3D(0, 0, 0));
  const float pixel = WorldOf(Offset(centre, 1, 0)).x - WorldOf(centre).x;
  const float scale = pixel / 0.00005f;
  view().ApplyTransform(K3DViewAdorner::kScale, K3DViewAdorner::kConcatenate,
                        KVector3D(scale, scale, scale), false);
  view().SelectTool(kDragTool);
  Down(centre);
  ASSERT_TRUE(ManipulatorOf<DragTool>(kDragTool).IsDragging());
  for (int step = 1; step <= 20; ++step) Drag(Offset(centre, step, 0));
  Up(Offset(centre, 20, 0));
  ExpectPoint(CurvePoint(*model, 0, 0), 0, 0, 0, 0.0f);
  EXPECT_FALSE(ManipulatorOf<DragTool>(kDragTool).HasMoved());
}

TEST_F(CurveTools, TheDrawToolPullsHandlesOnlyBeyondTwoPixels) {
  view().SelectTool(kDrawTool);
  auto& tool = ManipulatorOf<DrawTool>(kDrawTool);
  VCBezierCurveModel* model = tool.Model();
  ASSERT_NE(model, nullptr);
  const WPoint first = WindowOf(KVector3D(-6, 0, 0));
  const KVector3D anchor = WorldOf(first);
  Down(first);
  Drag(Offset(first, 2, 0));
  ExpectPoint(tool.GetPoint(2), anchor.x, anchor.y, 0, 1e-4f);
  Drag(Offset(first, 3, 0));
  const KVector3D pulled = WorldOf(Offset(first, 3, 0));
  ExpectPoint(tool.GetPoint(2), pulled.x, pulled.y, 0, 1e-3f);
  ExpectPoint(tool.GetPoint(0), 2 * anchor.x - pulled.x, 2 * anchor.y - pulled.y, 0, 1e-3f);
  Up(Offset(first, 3, 0));
  // The second click appends the first segment; its handles follow a drag.
  const WPoint second = WindowOf(KVector3D(6, 0, 0));
  const KVector3D end = WorldOf(second);
  Down(second);
  ASSERT_EQ(model->GetSegmentCount(), 1);
  ExpectPoint(CurvePoint(*model, 0, 1), pulled.x, pulled.y, 0, 1e-3f);
  ExpectPoint(CurvePoint(*model, 0, 2), end.x, end.y, 0, 1e-3f);
  Drag(Offset(second, 0, -10));
  Up(Offset(second, 0, -10));
  const KVector3D out = WorldOf(Offset(second, 0, -10));
  ExpectPoint(CurvePoint(*model, 0, 2), 2 * end.x - out.x, 2 * end.y - out.y, 0, 1e-3f);
  // Leaving the tool keeps a model of two anchors.
  view().SelectTool(kDragTool);
  EXPECT_EQ(scene().GetModelCount(), 1u);
}

TEST_F(CurveTools, LeavingTheDrawToolAfterOneClickRemovesTheModel) {
  view().SelectTool(kDrawTool);
  ASSERT_EQ(scene().GetModelCount(), 1u);
  Click(WindowOf(KVector3D(0, 0, 0)));
  view().SelectTool(kDragTool);
  EXPECT_EQ(scene().GetModelCount(), 0u);
}

TEST_F(CurveTools, TheAddToolExtendsEitherEndSmoothly) {
  VCBezierCurveModel* model = OneSegmentPath();
  ASSERT_NE(model, nullptr);
  view().SelectTool(kAddTool);
  auto& tool = ManipulatorOf<AddTool>(kAddTool);
  ASSERT_EQ(tool.GetTarget(), model);

  tool.SetMode(k3DNurbsCurAddPtManipulator::kExtendEnd);
  const WPoint end = WindowOf(KVector3D(6, 3, 0));
  Click(end);
  const KVector3D p = WorldOf(end);
  ASSERT_EQ(model->GetSegmentCount(), 2);
  ExpectPoint(CurvePoint(*model, 1, 0), 2, 0, 0);
  ExpectPoint(CurvePoint(*model, 1, 1), 3, -1, 0); // 2 A - H
  ExpectPoint(CurvePoint(*model, 1, 2), p.x, p.y, 0, 1e-3f);
  ExpectPoint(CurvePoint(*model, 1, 3), p.x, p.y, 0, 1e-3f);

  tool.SetMode(k3DNurbsCurAddPtManipulator::kExtendStart);
  const WPoint start = WindowOf(KVector3D(-8, -3, 0));
  Click(start);
  const KVector3D q = WorldOf(start);
  ASSERT_EQ(model->GetSegmentCount(), 3);
  ExpectPoint(CurvePoint(*model, 0, 0), q.x, q.y, 0, 1e-3f);
  ExpectPoint(CurvePoint(*model, 0, 1), q.x, q.y, 0, 1e-3f);
  ExpectPoint(CurvePoint(*model, 0, 2), -5, -2, 0); // 2 A - H
  ExpectPoint(CurvePoint(*model, 0, 3), -4, 0, 0);

  // Dragging after the press pulls the new start handle out.
  Down(start);
  Drag(Offset(start, 2, 0));
  ExpectPoint(CurvePoint(*model, 0, 1), q.x, q.y, 0, 1e-3f); // 2 pixels: nothing
  Up(Offset(start, 2, 0));
}

TEST_F(CurveTools, TheAddToolPullsTheNewHandleFromThreePixelsInsertsInModeTwoAndIdlesInThree) {
  VCBezierCurveModel* model = OneSegmentPath();
  ASSERT_NE(model, nullptr);
  view().SelectTool(kAddTool);
  auto& tool = ManipulatorOf<AddTool>(kAddTool);
  ASSERT_EQ(tool.GetTarget(), model);

  // Extending the end: the new anchor p with its in-handle on it; a drag of
  // two pixels changes nothing, one of three turns the in-handle to the
  // mirror of the pointer through p.
  tool.SetMode(k3DNurbsCurAddPtManipulator::kExtendEnd);
  const WPoint end = WindowOf(KVector3D(6, 3, 0));
  const KVector3D p = WorldOf(end);
  Down(end);
  ASSERT_EQ(model->GetSegmentCount(), 2);
  Drag(Offset(end, 2, 0));
  ExpectPoint(CurvePoint(*model, 1, 2), p.x, p.y, 0, 1e-3f);
  const WPoint pulled = Offset(end, 3, 0);
  Drag(pulled);
  Up(pulled);
  const KVector3D d = WorldOf(pulled);
  ASSERT_GT(d.x - p.x, 0.0f);
  ExpectPoint(CurvePoint(*model, 1, 2), 2 * p.x - d.x, 2 * p.y - d.y, 0, 1e-3f);
  ExpectPoint(CurvePoint(*model, 1, 3), p.x, p.y, 0, 1e-3f);
  ExpectPoint(CurvePoint(*model, 1, 0), 2, 0, 0);

  // Mode 2 inserts an anchor where the press meets the curve: the first
  // segment splits at that point, its ends stay.
  tool.SetMode(k3DNurbsCurAddPtManipulator::kInsert);
  std::unique_ptr<VCNurbsCurve> curve(model->BuildNurbsCurve());
  tuple_3d onCurve;
  ASSERT_EQ(curve->PointAt(1.5, true, onCurve), kCurveOk); // the middle of segment 0
  const WPoint insert = WindowOf(KVector3D(onCurve.x, onCurve.y, 0));
  Click(insert);
  ASSERT_EQ(model->GetSegmentCount(), 3);
  ExpectPoint(CurvePoint(*model, 0, 0), -4, 0, 0);
  const KVector3D& split = CurvePoint(*model, 0, 3);
  ExpectPoint(CurvePoint(*model, 1, 0), split.x, split.y, 0);
  const KVector3D pressed = WorldOf(insert);
  EXPECT_LT(std::hypot(split.x - pressed.x, split.y - pressed.y), 0.1f);
  ExpectPoint(CurvePoint(*model, 2, 3), p.x, p.y, 0, 1e-3f);

  // Mode 3: a press and a drag change nothing.
  tool.SetMode(k3DNurbsCurAddPtManipulator::kNothing);
  const WPoint idle = WindowOf(KVector3D(-8, -3, 0));
  Down(idle);
  Drag(Offset(idle, 10, 10));
  Up(Offset(idle, 10, 10));
  EXPECT_EQ(model->GetSegmentCount(), 3);
  ExpectPoint(CurvePoint(*model, 0, 0), -4, 0, 0);
  ExpectPoint(CurvePoint(*model, 2, 3), p.x, p.y, 0, 1e-3f);
}

// A press on a handle breaks a joint into a corner, or joins a corner again
// symmetrically; the drag then moves the handle, and the other handle
// follows the joint as it now is.
TEST_F(CurveTools, TheHandleToolPressedOnAHandleTogglesTheCornerThenMovesIt) {
  for (const int32_t joint : {VCBezierCurveModel::kSymmetric, VCBezierCurveModel::kCorner}) {
    SCOPED_TRACE(joint);
    VCBezierCurveModel* model = StraightPath({{-6, 0, 0}, {0, 0, 0}, {6, 0, 0}});
    model->SetJoint(0, 3, joint);
    model->BeginPointEditing();
    model->SelectNextPoint();
    model->SelectNextPoint(); // the middle anchor: its two handles are shown
    ASSERT_EQ(model->GetSelectedGlobal(), 4);
    view().SelectTool(kHandleTool);
    // The handle of segment 1 at (2, 0, 0), point 6.
    const WPoint at = WindowOf(KVector3D(2, 0, 0));
    ASSERT_EQ(PickAt(view(), at), model);
    ASSERT_EQ(PickedPoint(model->GetPickedId()), 5);
    Down(at);
    ASSERT_TRUE(ManipulatorOf<HandleTool>(kHandleTool).IsDragging());
    const int32_t toggled = joint == VCBezierCurveModel::kCorner ? VCBezierCurveModel::kSymmetric
                                                                 : VCBezierCurveModel::kCorner;
    EXPECT_EQ(model->GetSegment(0)->endJoint, toggled);
    EXPECT_EQ(model->GetSegment(1)->startJoint, toggled);
    const WPoint to = Offset(at, 0, -30);
    Drag(to);
    Up(to);
    const KVector3D moved = WorldOf(to) - WorldOf(at);
    ASSERT_GT(moved.y, 1.0f);
    ExpectPoint(CurvePoint(*model, 1, 1), 2 + moved.x, moved.y, 0, 1e-3f);
    // Now symmetric: the other handle mirrors it through the anchor; now a
    // corner: it stays. The anchor stays either way.
    if (toggled == VCBezierCurveModel::kSymmetric)
      ExpectPoint(CurvePoint(*model, 0, 2), -2 - moved.x, -moved.y, 0, 1e-3f);
    else
      ExpectPoint(CurvePoint(*model, 0, 2), -2, 0, 0);
    ExpectPoint(CurvePoint(*model, 0, 3), 0, 0, 0);
    ExpectPoint(CurvePoint(*model, 1, 0), 0, 0, 0);
    scene().RemoveModel(model);
  }
}

TEST_F(CurveTools, TheDeleteToolDeletesAnchorsButNotHandles) {
  VCBezierCurveModel* model = StraightPath({{-6, 0, 0}, {0, 6, 0}, {6, 0, 0}});
  model->BeginPointEditing();
  model->SelectNextPoint(); // anchor 0 selected: its handle is shown
  view().SelectTool(kDeleteTool);
  auto& tool = ManipulatorOf<DeleteTool>(kDeleteTool);
  const WPoint handle = WindowOf(KVector3D(-4, 2, 0));
  ASSERT_EQ(PickAt(view(), handle), model);
  ASSERT_EQ(PickedPoint(model->GetPickedId()), 1);
  Down(handle);
  EXPECT_FALSE(tool.HasChanged());
  Up(handle);
  EXPECT_EQ(model->GetSegmentCount(), 2);
  const WPoint middle = WindowOf(KVector3D(0, 6, 0));
  Down(middle);
  EXPECT_TRUE(tool.HasChanged());
  Up(middle);
  ASSERT_EQ(model->GetSegmentCount(), 1);
  ExpectPoint(CurvePoint(*model, 0, 0), -6, 0, 0);
  ExpectPoint(CurvePoint(*model, 0, 3), 6, 0, 0);
}

} // namespace
} // namespace pathedit_test
