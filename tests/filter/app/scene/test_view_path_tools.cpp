// The view's path tools through the view's tool handler: a drawn path
// carries the text from its second point, and finished shapes become Bezier
// paths of corner segments (polygons, stars) or a closed path of four
// segments (ellipses) that the view takes as its path.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KestrelViewFixture.h"
#include "app/scene/KestrelTools.h"
#include "app/scene/ViewPathTools.h"
#include "framework/K3DPicker.h"
#include "framework/K3DSystem.h"
#include "framework/K3DView.h"
#include "model/pathedit/VCBezierCurveModel.h"
#include "model/pathedit/VCNURBSCurveModel.h"
#include "model/paths/VCurve.h"
#include "model/text/VAlignedText.h"

namespace {

struct Messages : KListener {
    void ListenToMessage(std::uint32_t message, void*) override { codes.push_back(message); }
    std::vector<std::uint32_t> codes;
};

class ViewPathTools : public KestrelView {
protected:
    VCBezierCurveModel* BezierPath() {
        return dynamic_cast<VCBezierCurveModel*>(kestrel().GetPathModel());
    }
    int Placed() { return static_cast<int>(kestrel().GetAlignedText()->CountObjects()) - 2; }

    // Drags a shape's box with the tool and answers the preview's point count
    // just before the release.
    std::int32_t DragShape(std::int16_t tool, WPoint from, WPoint to) {
        EXPECT_TRUE(view().SelectTool(tool));
        Down(from);
        Drag(Offset(from, (to.h - from.h) / 2, (to.v - from.v) / 2));
        Drag(to);
        auto& shape = ManipulatorOf<k3dNurbsCurPrimManipulator>(tool);
        const std::int32_t points =
            shape.GetPreviewModel() != nullptr ? shape.GetPreviewModel()->GetPointCount() : 0;
        Up(to);
        return points;
    }
};

TEST_F(ViewPathTools, PolygonsAndStarsBecomeCornerSegments) {
    Messages messages;
    kestrel().AddListener(&messages);
    const std::uint32_t models = scene().GetModelCount();
    for (std::int16_t tool : {kToolPolygonPath, kToolStarPath}) {
        messages.codes.clear();
        const std::int32_t n = DragShape(tool, WPoint{40, 120}, WPoint{160, 280});
        ASSERT_GT(n, 2);
        VCBezierCurveModel* path = BezierPath();
        ASSERT_NE(path, nullptr) << "tool " << tool;
        EXPECT_EQ(path->GetSegmentCount(), n - 1) << "tool " << tool;
        for (std::int32_t s = 0; s < path->GetSegmentCount(); ++s) {
            EXPECT_EQ(path->GetJoint(s, 0), VCBezierCurveModel::kCorner);
            EXPECT_EQ(path->GetJoint(s, 3), VCBezierCurveModel::kCorner);
        }
        EXPECT_EQ(scene().GetModelCount(), models) << "the preview and the old path left the scene";
        EXPECT_GT(Placed(), 0) << "the text runs along the shape";
        ASSERT_FALSE(messages.codes.empty());
        EXPECT_EQ(messages.codes.back(), kMessageShapeFinished);
    }
    kestrel().RemoveListener(&messages);
}

TEST_F(ViewPathTools, AnEllipseBecomesAClosedPathOfFourSegments) {
    const std::int32_t n = DragShape(kToolEllipsePath, WPoint{40, 120}, WPoint{160, 280});
    EXPECT_EQ(n, 9);
    VCBezierCurveModel* path = BezierPath();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetSegmentCount(), 4);
    EXPECT_TRUE(path->IsClosed());
    EXPECT_TRUE(kestrel().GetPathCurve()->IsClosed());
    EXPECT_GT(Placed(), 0);
}

TEST_F(ViewPathTools, ADrawnPathCarriesTheTextFromItsSecondPoint) {
    ASSERT_NE(kestrel().GetPathModel(), nullptr);
    const std::uint32_t models = scene().GetModelCount();
    ASSERT_TRUE(view().SelectTool(kToolDrawPath));
    Click(WPoint{100, 60});
    EXPECT_EQ(kestrel().GetPathModel(), nullptr) << "the first click drops the old path";
    Click(WPoint{100, 340});
    VCBezierCurveModel* path = BezierPath();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetSegmentCount(), 1);
    EXPECT_GT(Placed(), 0);
    EXPECT_EQ(scene().GetModelCount(), models);
    // A third point lengthens the path the text runs along.
    const float length = kestrel().GetPathCurve()->Length();
    Click(WPoint{160, 340});
    EXPECT_EQ(path->GetSegmentCount(), 2);
    EXPECT_GT(kestrel().GetPathCurve()->Length(), length);
}

// While the point tools are active the markers of the path's points are
// drawn over the letters the path carries: a press on a marker takes its
// point whatever lies nearer under the press, and the point follows the
// pointer to the release. On the Home view a path is drawn low across the
// view; the letters it carries stand in front of some of its anchors (a
// press there takes a letter once the markers are hidden). Each anchor is
// pressed at its marker's drawn position and dragged 25 pixels down.
TEST_F(ViewPathTools, APointMarkerOverTheLettersIsTakenByAPressOnIt) {
    kestrel().SetStandardView(StandardView::kHome, 0, false);
    ASSERT_TRUE(view().SelectTool(kToolDrawPath));
    for (const WPoint p : {WPoint{150, 40}, WPoint{150, 200}, WPoint{150, 360}}) Click(p);
    VCBezierCurveModel* path = BezierPath();
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->GetSegmentCount(), 2);
    ASSERT_GT(Placed(), 0);
    ASSERT_TRUE(view().SelectTool(kToolDragPoint));
    auto* view3D = dynamic_cast<K3DView*>(&view());
    K3DPicker* picker = K3DSystem::GetInstance()->GetPicker();
    ASSERT_NE(view3D, nullptr);
    ASSERT_NE(picker, nullptr);
    struct Anchor {
        std::int32_t segment, marker;
    };
    int covered = 0;
    for (const Anchor a : {Anchor{0, 0}, Anchor{0, 3}, Anchor{1, 3}}) {
        SCOPED_TRACE(a.segment * 4 + a.marker);
        const WPoint before =
            WindowOf(path->GetSegment(a.segment)->GetMarker(a.marker)->GetPosition());
        // What lies under the press once the markers are hidden.
        path->ShowMarkers(false);
        const WPoint points[2] = {before, before};
        picker->SetViewer(view3D);
        picker->Pick(points);
        const K3DObject* under = picker->GetPickedObject();
        if (under != nullptr && under != path) ++covered;
        path->ShowMarkers(true);

        Down(before);
        Drag(Offset(before, 0, 12));
        Up(Offset(before, 0, 25));
        ASSERT_EQ(BezierPath(), path);
        const WPoint after =
            WindowOf(path->GetSegment(a.segment)->GetMarker(a.marker)->GetPosition());
        EXPECT_NEAR(after.v, before.v + 25, 1) << "the point under the press follows the pointer";
        EXPECT_NEAR(after.h, before.h, 1);
    }
    EXPECT_GT(covered, 0) << "no letter lay over a marker";
}

TEST_F(ViewPathTools, TheAddPointToolExtendsTheEndOnlyWithCtrlHeld) {
    ASSERT_TRUE(view().SelectTool(kToolDrawPath));
    Click(WPoint{100, 60});
    Click(WPoint{100, 340});
    VCBezierCurveModel* path = BezierPath();
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->GetSegmentCount(), 1);
    KVector3D start, end;
    path->GetPathEndPoint(start, false);
    path->GetPathEndPoint(end, true);

    // Off the path without Ctrl: nothing is added, at either end.
    ASSERT_TRUE(view().SelectTool(kToolAddPoint));
    const WPoint off{260, 200};
    Click(off);
    EXPECT_EQ(path->GetSegmentCount(), 1);
    KVector3D now;
    path->GetPathEndPoint(now, false);
    EXPECT_EQ(now, start);
    path->GetPathEndPoint(now, true);
    EXPECT_EQ(now, end);

    // With Ctrl: a new last segment from the old end to the press.
    Hold(kModifierControl);
    Click(off);
    Hold(0);
    ASSERT_EQ(path->GetSegmentCount(), 2);
    path->GetPathEndPoint(now, false);
    EXPECT_EQ(now, start) << "the start stays";
    path->GetPathEndPoint(now, true);
    EXPECT_NE(now, end);
    EXPECT_NEAR(WindowOf(now).h, off.h, 1) << "the new end lies under the press";
    EXPECT_NEAR(WindowOf(now).v, off.v, 1);
}

TEST_F(ViewPathTools, DeletingTheSelectedPointNeedsABezierPath) {
    EXPECT_FALSE(VNurbsCurDelPtManipulator::DeleteSelectedPoint(kestrel()))
        << "the line is no Bezier path";
    kestrel().SetAnalyticPath(3);
    ASSERT_TRUE(kestrel().ConvertAnalyticPath());
    VCBezierCurveModel* path = BezierPath();
    const std::int32_t segments = path->GetSegmentCount();
    kestrel().EnterPathEditing();
    VNurbsCurDelPtManipulator::SelectNextPoint(kestrel());
    EXPECT_TRUE(VNurbsCurDelPtManipulator::DeleteSelectedPoint(kestrel()));
    EXPECT_EQ(path->GetSegmentCount(), segments - 1);
    EXPECT_GT(Placed(), 0);
}

// A press on the curve 6 pixels before the end anchor of a drawn path, whose
// handle line runs along the curve: the pick selects the path by its curve,
// and the nearest hit, the handle line, names the handle (the pending point).
// The curve and the line lie at one depth, so which of them is nearest
// changes from pixel to pixel; at this pixel it is the line, and nearer the
// anchor the press lands on the anchor's marker.
// The handle lies half a unit from the press when the second click's drag
// pulled it to 360, two units when it pulled it to 540.
struct PendingCase {
    const char* name;
    std::int16_t pull;
    bool reaches;
};
constexpr PendingCase kPendingCases[] = {{"handle half a unit away", 360, true},
                                         {"handle two units away", 540, false}};
constexpr WPoint kEndAnchor{150, 300};
constexpr WPoint kOnCurveAndLine{150, 294};

class PendingPoint : public ViewPathTools {
protected:
    // Draws the path, selects its end anchor with the point tool (its handle
    // and handle line are then drawn) and chooses the tool.
    VCBezierCurveModel* DrawWithEndHandle(std::int16_t pull, std::int16_t tool) {
        EXPECT_TRUE(view().SelectTool(kToolDrawPath));
        Click(WPoint{150, 20});
        Down(kEndAnchor);
        Drag(WPoint{150, static_cast<std::int16_t>((300 + pull) / 2)});
        Drag(WPoint{150, pull});
        Up(WPoint{150, pull});
        VCBezierCurveModel* path = BezierPath();
        if (path == nullptr) return nullptr;
        EXPECT_TRUE(view().SelectTool(kToolDragPoint));
        kestrel().EnterPathEditing();
        Click(kEndAnchor);
        EXPECT_EQ(path->GetSelectedGlobal(), 3);
        EXPECT_TRUE(view().SelectTool(tool));
        kestrel().EnterPathEditing();
        return path;
    }
    static KVector3D Handle(const VCBezierCurveModel& path) {
        return path.GetSegment(0)->GetMarker(2)->GetPosition();
    }
    static float HandleReach(const VCBezierCurveModel& path) {
        return std::fabs(Handle(path).x - path.GetSegment(0)->GetMarker(3)->GetPosition().x);
    }
};

TEST_F(PendingPoint, TheHandleToolTakesAPendingHandleOnlyWithinReach) {
    for (const PendingCase& c : kPendingCases) {
        SCOPED_TRACE(c.name);
        VCBezierCurveModel* path = DrawWithEndHandle(c.pull, kToolDragHandle);
        ASSERT_NE(path, nullptr);
        if (c.reaches)
            ASSERT_LT(HandleReach(*path), 1.4f);
        else
            ASSERT_GT(HandleReach(*path), 1.6f);
        const WPoint before = WindowOf(Handle(*path));
        const WPoint anchor = WindowOf(path->GetSegment(0)->GetMarker(3)->GetPosition());

        Down(kOnCurveAndLine);
        EXPECT_EQ(path->GetHitPickId(), 0u) << "the pending id is used up";
        Drag(Offset(kOnCurveAndLine, 0, 30));
        Up(Offset(kOnCurveAndLine, 0, 30));

        const WPoint after = WindowOf(Handle(*path));
        if (c.reaches) {
            EXPECT_NEAR(after.v, before.v + 30, 1) << "the handle follows the pointer";
            EXPECT_NEAR(after.h, before.h, 1);
        } else {
            EXPECT_EQ(after.v, before.v) << "nothing is dragged";
            EXPECT_EQ(after.h, before.h);
        }
        const WPoint anchorAfter = WindowOf(path->GetSegment(0)->GetMarker(3)->GetPosition());
        EXPECT_EQ(anchorAfter.v, anchor.v) << "the anchor stays";
        EXPECT_EQ(anchorAfter.h, anchor.h);
    }
}

TEST_F(PendingPoint, TheDeleteToolTakesAPendingPointOnlyWithinReach) {
    for (const PendingCase& c : kPendingCases) {
        SCOPED_TRACE(c.name);
        VCBezierCurveModel* path = DrawWithEndHandle(c.pull, kToolDeletePoint);
        ASSERT_NE(path, nullptr);

        Click(kOnCurveAndLine);
        EXPECT_EQ(path->GetHitPickId(), 0u) << "the pending id is used up";
        std::int32_t global = -1, segment = -1, local = -1;
        const std::int32_t kind = path->ClassifyPickedPoint(global, segment, local);
        if (c.reaches) {
            EXPECT_EQ(kind, VCBezierCurveModel::kHandle);
            EXPECT_EQ(global, 2) << "the handle next to the end anchor";
        } else {
            EXPECT_EQ(kind, VCBezierCurveModel::kNoPoint);
        }
        EXPECT_EQ(path->GetSegmentCount(), 1) << "a handle is never deleted";
    }
}

} // namespace

namespace {

// The point tool's release is the drag's last step: an anchor pressed,
// moved 10 pixels and released 30 pixels down ends under the release.
TEST_F(PendingPoint, ADraggedAnchorEndsUnderTheRelease) {
    VCBezierCurveModel* path = DrawWithEndHandle(360, kToolDragPoint);
    ASSERT_NE(path, nullptr);
    const WPoint before = WindowOf(path->GetSegment(0)->GetMarker(3)->GetPosition());
    Down(kEndAnchor);
    Drag(Offset(kEndAnchor, 0, 10));
    Up(Offset(kEndAnchor, 0, 30));
    const WPoint after = WindowOf(path->GetSegment(0)->GetMarker(3)->GetPosition());
    EXPECT_NEAR(after.v, before.v + 30, 1);
    EXPECT_NEAR(after.h, before.h, 1);
}

} // namespace
