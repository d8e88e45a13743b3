#include "app/scene/ViewPathTools.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/scene/KestrelTools.h"
#include "app/scene/VKestrelSceneManager.h"
#include "app/scene/VKestrelView.h"
#include "framework/DDisplayGroup.h"
#include "framework/K3DPicker.h"
#include "framework/K3DSelection.h"
#include "framework/K3DSystem.h"
#include "model/curves/BezierRoutines.h"
#include "model/curvetools/PointPicking.h"
#include "model/pathedit/VCBezierCurveModel.h"
#include "model/pathedit/VCNURBSCurveModel.h"

namespace {

// The control points of a full ellipse of four rational quadratic arcs.
constexpr std::int32_t kEllipsePoints = 9;

VKestrelView* KestrelViewOf(WView* view) {
    return dynamic_cast<VKestrelView*>(view);
}

VCBezierCurveModel* BezierPathOf(const VKestrelView& view) {
    return dynamic_cast<VCBezierCurveModel*>(view.GetPathModel());
}

// Leaving an editing tool hides the markers of the view's path.
void HidePathMarkers(WView* view) {
    VKestrelView* kestrel = KestrelViewOf(view);
    if (kestrel != nullptr && kestrel->GetPathModel() != nullptr)
        kestrel->GetPathModel()->ShowMarkers(false);
}

// The object under the press, picked as the tools pick (the displayed point
// under it named).
K3DObject* PickUnder(K3DManipulator& tool, WView* view, WPoint press) {
    auto* view3D = dynamic_cast<K3DView*>(view);
    K3DPicker* picker = K3DSystem::GetInstance()->GetPicker();
    if (view3D == nullptr || picker == nullptr) return nullptr;
    const WPoint points[2] = {press, press};
    picker->SetViewer(view3D);
    picker->Pick(points);
    K3DObject* picked = picker->GetPickedObject();
    PickDisplayedPoint(tool, picked, press);
    return picked;
}

// How far, on each of x, y and z, the press may lie in the scene from the
// point its pick named only through the nearest hit.
constexpr float kPendingPointReach = 1.5f;

// A press on a Bezier path that named no point of it: the point of the
// nearest hit (the pending pick id) becomes the current one when the press's
// world point lies within kPendingPointReach of it on each axis. The press is
// taken into the scene at the point's own depth (the tool's working depth
// may be the eye's, which lies nowhere near the path) and the working depth
// is left as it was. The pending id is used up either way.
void AcceptPendingPoint(K3DManipulator& tool, VCBezierCurveModel& model, WPoint press) {
    std::int32_t global = 0, segment = 0, local = 0;
    KVector3D point;
    if (model.ClassifyPickedPoint(global, segment, local) == VCBezierCurveModel::kNoPoint &&
        model.GetHitPickId() != model.GetPickedId() && model.GetPickedPointPosition(point)) {
        KMatrix4x4 m;
        model.GetTransform(m, K3DObject::kTransformComplete);
        point.Transform(m).Homogenize();
        const float depth = tool.GetDepth();
        tool.SetDepthFromPoint(point);
        KVector3D world;
        tool.WindowToWorld(world, press);
        tool.SetDepth(depth);
        if (std::fabs(world.x - point.x) <= kPendingPointReach &&
            std::fabs(world.y - point.y) <= kPendingPointReach &&
            std::fabs(world.z - point.z) <= kPendingPointReach)
            model.SetPickedId(model.GetHitPickId());
    }
    model.SetHitPickId(0);
}

// Turns the finished shape of a shape tool into a Bezier path of the scene
// (the preview leaves it) and gives it to the view as its text path.
void FinishShape(k3dNurbsCurPrimManipulator& tool, bool ellipse) {
    VCNURBSCurveModel* preview = tool.GetPreviewModel();
    VKestrelView* view = KestrelViewOf(tool.GetTrackedView());
    if (preview == nullptr || view == nullptr) return;
    VKestrelSceneManager* scene = view->GetKestrelScene();

    std::int32_t pointCount = 0, knotCount = 0;
    KVector3D* previewPoints = nullptr;
    double* knots = nullptr;
    preview->GetCurveArrays(pointCount, previewPoints, knotCount, knots);
    std::vector<KVector3D> points(previewPoints, previewPoints + std::max(pointCount, 0));
    scene->RemoveModel(preview);

    VCBezierCurveModel* model = scene->NewBezierCurveModel(new DDisplayGroup());
    DObject::CheckNil(model);
    model->ResetSelection();
    if (ellipse) {
        // Four arcs of three points each, sharing their ends: nine points at
        // most, whatever the preview holds.
        const std::int32_t usable =
            std::min<std::int32_t>(static_cast<std::int32_t>(points.size()), kEllipsePoints);
        for (std::int32_t k = 0; 2 * k + 2 < usable && k < 4; ++k) {
            KVector3D cubic[4];
            if (ElevateBezierDegree(2, 1, &points[static_cast<std::size_t>(2 * k)], cubic) != 0)
                break;
            if (!model->AppendSegment(4, cubic)) break;
        }
        model->ClosePath();
    } else {
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            KVector3D cubic[4];
            if (ElevateBezierDegree(1, 2, &points[i], cubic) != 0) break;
            if (!model->AppendSegment(4, cubic)) break;
            model->SetCurrentSegmentJoints(VCBezierCurveModel::kCorner,
                                           VCBezierCurveModel::kCorner);
        }
    }
    model->RebuildDisplay();
    model->UpdateBounds(view);
    model->BuildPath();
    view->SetDrawnPath(model, model->GetPath());
}

// The release of a shape tool: the framework's, then the window is told.
bool ReleaseShape(k3dNurbsCurPrimManipulator& tool, bool handled) {
    if (VKestrelView* view = KestrelViewOf(tool.GetTrackedView()))
        view->BroadcastMessage(kMessageShapeFinished, nullptr);
    return handled;
}

} // namespace

// --- Draw ----------------------------------------------------------------------

VCBezierCurveModel* VNurbsCurDrawManipulator::Model() const {
    return dynamic_cast<VCBezierCurveModel*>(fModel);
}

void VNurbsCurDrawManipulator::CreateModel() {
    VKestrelView* view = KestrelViewOf(fDrawView);
    if (view == nullptr) return;
    fModel = view->GetKestrelScene()->NewBezierCurveModel(new DDisplayGroup());
}

bool VNurbsCurDrawManipulator::AppendSegmentPoints(std::int32_t count, const KVector3D* points) {
    return Model() != nullptr && Model()->AppendSegment(count, points);
}

bool VNurbsCurDrawManipulator::ShowPoints(std::int32_t count, const KVector3D* points) {
    if (Model() != nullptr) Model()->ShowPointMarkers(count, points);
    return true;
}

bool VNurbsCurDrawManipulator::ShowFeedback(std::int32_t count, DObject* const* objects) {
    if (Model() != nullptr) Model()->SetFeedbackObjects(count, objects);
    return true;
}

bool VNurbsCurDrawManipulator::UpdateSegmentPoints(std::int32_t count, const KVector3D* points) {
    if (Model() != nullptr) Model()->SetCurrentSegmentPoints(count, points);
    return true;
}

void VNurbsCurDrawManipulator::MouseDown(const KToolEvent& event) {
    k3DNurbsCurDrawManipulator::MouseDown(event);
    // The first point of a new path: the old one goes.
    if (fClickCount == 1)
        if (VKestrelView* view = KestrelViewOf(fDrawView)) view->ClearPath();
}

void VNurbsCurDrawManipulator::EndTrack(const KToolEvent& event, bool* handled) {
    k3DNurbsCurDrawManipulator::EndTrack(event, handled);
    VCBezierCurveModel* model = Model();
    VKestrelView* view = KestrelViewOf(fDrawView);
    if (model == nullptr) return;
    if (fClickCount == 2 && view != nullptr) {
        model->ClearFeedbackGroup();
        model->UpdateBounds(view);
        model->RebuildDisplay();
        model->BuildPath();
        view->SetDrawnPath(model, model->GetPath());
    }
    if (fClickCount >= 1) *handled = true;
    if (fClickCount >= 2 && view != nullptr) {
        model->RebuildDisplay();
        model->UpdatePath();
        view->RebuildText();
    }
}

// --- Drag a point or a handle ------------------------------------------------

VNurbsCurDragManipulator::VNurbsCurDragManipulator()
    : VNurbsCurDragManipulator(kKestrelTools[kToolDragPoint].cursorId) {}

VNurbsCurDragManipulator::VNurbsCurDragManipulator(std::int32_t cursorId)
    : k3DNurbsCurDragManipulator(cursorId) {}

void VNurbsCurDragManipulator::PrePick(const KToolEvent& event) {
    // The working depth is that of the point under the press, so the point
    // follows the pointer in its own plane.
    fPressPoint = event.localPoint;
    K3DObject* picked = PickUnder(*this, fView, event.localPoint);
    auto* model = dynamic_cast<VKestrelModel*>(picked);
    if (model == nullptr) return;
    auto* bezier = dynamic_cast<VCBezierCurveModel*>(model);
    std::int32_t global = 0, segment = 0, local = 0;
    if (bezier != nullptr && bezier->ClassifyPickedPoint(global, segment, local) == 0) {
        AcceptPendingPoint(*this, *bezier, event.localPoint);
        return;
    }
    if (bezier != nullptr) bezier->SetHitPickId(0);
    KVector3D point = model->GetSelectedPoint();
    KMatrix4x4 m;
    model->GetTransform(m, K3DObject::kTransformComplete);
    point.Transform(m);
    SetDepthFromPoint(point);
}

// The base picks again after PrePick, which sets the current pick id anew:
// the pending point is weighed again on the target that pick chose.
bool VNurbsCurDragManipulator::PickTargetPoint() {
    return PickTargetPointOf(false);
}

bool VNurbsCurDragManipulator::PickTargetPointOf(bool handles) {
    if (fTarget == nullptr) return false;
    if (auto* bezier = dynamic_cast<VCBezierCurveModel*>(fTarget))
        AcceptPendingPoint(*this, *bezier, fPressPoint);
    return fTarget->PickPoint(handles);
}

void VNurbsCurDragManipulator::ApplyDelta(const KVector3D& delta) {
    if (fTarget != nullptr) fTarget->Translate(delta);
}

void VNurbsCurDragManipulator::EndTrack(const KToolEvent& event, bool* handled) {
    const bool moved = fDragging && fMoved;
    k3DNurbsCurDragManipulator::EndTrack(event, handled);
    if (moved)
        if (VKestrelView* view = KestrelViewOf(fView)) view->RebuildText();
    *handled = true;
}

bool VNurbsCurDragManipulator::Deactivate(WView* view) {
    HidePathMarkers(view != nullptr ? view : fView);
    return true;
}

VNurbsCurHandleManipulator::VNurbsCurHandleManipulator()
    : VNurbsCurDragManipulator(kKestrelTools[kToolDragHandle].cursorId) {}

void VNurbsCurHandleManipulator::ApplyDelta(const KVector3D& delta) {
    if (auto* bezier = dynamic_cast<VCBezierCurveModel*>(fTarget))
        bezier->TranslatePickedHandle(delta);
    else if (fTarget != nullptr)
        fTarget->Translate(delta);
}

bool VNurbsCurHandleManipulator::PickTargetPoint() {
    return PickTargetPointOf(true);
}

// --- Add a point ---------------------------------------------------------------

VCBezierCurveModel* VNurbsCurAddPtManipulator::Model() const {
    return dynamic_cast<VCBezierCurveModel*>(fTarget);
}

void VNurbsCurAddPtManipulator::FindModel() {
    VKestrelView* view = KestrelViewOf(K3DView::GetCurrent());
    fTarget = view != nullptr ? BezierPathOf(*view) : nullptr;
}

void VNurbsCurAddPtManipulator::LoadTangentPoints() {
    if (Model() == nullptr) return;
    Model()->GetStartTangentPoints(fStart);
    Model()->GetEndTangentPoints(fEnd);
}

bool VNurbsCurAddPtManipulator::AppendSegmentPoints(std::int32_t count, const KVector3D* points) {
    return Model() != nullptr && Model()->AppendSegment(count, points);
}

bool VNurbsCurAddPtManipulator::PrependSegmentPoints(std::int32_t count, const KVector3D* points) {
    return Model() != nullptr && Model()->PrependSegment(count, points);
}

bool VNurbsCurAddPtManipulator::InsertPointNear(const KVector3D& point) {
    return Model() != nullptr && Model()->InsertPointNear(point);
}

bool VNurbsCurAddPtManipulator::ShowPoints(std::int32_t count, const KVector3D* points) {
    if (Model() != nullptr) Model()->ShowPointMarkers(count, points);
    return true;
}

bool VNurbsCurAddPtManipulator::ShowFeedback(std::int32_t count, DObject* const* objects) {
    if (Model() != nullptr) Model()->SetFeedbackObjects(count, objects);
    return true;
}

bool VNurbsCurAddPtManipulator::UpdateFirstSegmentPoints(std::int32_t count,
                                                         const KVector3D* points) {
    if (Model() != nullptr) Model()->SetFirstSegmentPoints(count, points);
    return true;
}

bool VNurbsCurAddPtManipulator::UpdateSegmentPoints(std::int32_t count, const KVector3D* points) {
    if (Model() != nullptr) Model()->SetCurrentSegmentPoints(count, points);
    return true;
}

void VNurbsCurAddPtManipulator::MouseDown(const KToolEvent& event) {
    if (fTarget == nullptr) {
        FindModel();
        LoadTangentPoints();
    }
    fPressPoint = event.localPoint;
    K3DObject* picked = PickUnder(*this, fView, event.localPoint);
    fMode = kNothing;
    auto* pickedPath = dynamic_cast<VCBezierCurveModel*>(picked);
    std::int32_t global = 0, segment = 0, local = 0;
    if (pickedPath != nullptr && pickedPath == Model() &&
        pickedPath->ClassifyPickedPoint(global, segment, local) == VCBezierCurveModel::kNoPoint) {
        // On the curve, on no point: a point goes in there.
        fMode = kInsert;
        SetDepthFromCamera();
    } else if (Model() != nullptr && !Model()->IsClosed() &&
               (event.modifiers & kModifierControl) != 0) {
        // Off the path with Ctrl held: the open path grows at its end. A
        // press off the path without Ctrl adds nothing.
        fMode = kExtendEnd;
        TrackPoint();
    }
    fAdding = fMode != kNothing;
    if (!fAdding) return;
    KVector3D world;
    WindowToWorld(world, event.localPoint);
    AddPointAt(world);
}

void VNurbsCurAddPtManipulator::EndTrack(const KToolEvent& event, bool* handled) {
    k3DNurbsCurAddPtManipulator::EndTrack(event, handled);
    VKestrelView* view = KestrelViewOf(fView);
    if (fAdding && view != nullptr && Model() != nullptr) {
        Model()->ClearFeedbackGroup();
        Model()->RebuildDisplay();
        Model()->UpdatePath();
        view->RebuildText();
        LoadTangentPoints();
        *handled = true;
    }
    fAdding = false;
}

bool VNurbsCurAddPtManipulator::Deactivate(WView* view) {
    HidePathMarkers(view != nullptr ? view : fView);
    fTarget = nullptr;
    return true;
}

// --- Delete a point --------------------------------------------------------------

K3DObject* VNurbsCurDelPtManipulator::FindTarget(const KToolEvent& event) {
    if (fSelection != nullptr) fSelection->Clear();
    auto* path = dynamic_cast<VCBezierCurveModel*>(PickUnder(*this, fView, event.localPoint));
    if (path == nullptr) return nullptr;
    AcceptPendingPoint(*this, *path, event.localPoint);
    return path;
}

void VNurbsCurDelPtManipulator::EndTrack(const KToolEvent& event, bool* handled) {
    const bool deleted = HasChanged();
    k3DNurbsCurDelPtManipulator::EndTrack(event, handled);
    VKestrelView* view = KestrelViewOf(fView);
    if (deleted && view != nullptr) {
        if (VCBezierCurveModel* path = BezierPathOf(*view)) path->UpdatePath();
        view->RebuildText();
        *handled = true;
    }
}

bool VNurbsCurDelPtManipulator::Deactivate(WView* view) {
    HidePathMarkers(view != nullptr ? view : fView);
    return true;
}

bool VNurbsCurDelPtManipulator::DeleteSelectedPoint(VKestrelView& view) {
    VCBezierCurveModel* path = BezierPathOf(view);
    if (path == nullptr) return false;
    // The Delete key deletes as the tool's press does.
    const KToolHandler::ToolAction action(view);
    const bool deleted = path->DeleteSelectedPoint();
    path->UpdatePath();
    view.RebuildText();
    return deleted;
}

void VNurbsCurDelPtManipulator::SelectNextPoint(VKestrelView& view) {
    if (VCBezierCurveModel* path = BezierPathOf(view)) path->SelectNextPoint();
}

// --- Shapes --------------------------------------------------------------------

bool VNurbsCurOvalManipulator::MouseUp(const KToolEvent& event) {
    return ReleaseShape(*this, k3DNurbsCurOvalManipulator::MouseUp(event));
}

void VNurbsCurOvalManipulator::EndTrack(const KToolEvent& event, bool* handled) {
    k3DNurbsCurOvalManipulator::EndTrack(event, handled);
    if (GetPreviewModel() != nullptr && KestrelViewOf(GetTrackedView()) != nullptr) {
        FinishShape(*this, true);
        *handled = true;
    }
    ResetBox();
}

bool VNurbsCurNGonManipulator::MouseUp(const KToolEvent& event) {
    return ReleaseShape(*this, k3DNurbsCurNGonManipulator::MouseUp(event));
}

void VNurbsCurNGonManipulator::EndTrack(const KToolEvent& event, bool* handled) {
    k3DNurbsCurNGonManipulator::EndTrack(event, handled);
    if (GetPreviewModel() != nullptr && KestrelViewOf(GetTrackedView()) != nullptr) {
        FinishShape(*this, false);
        *handled = true;
    }
    ResetBox();
}

bool VNurbsCurStarManipulator::MouseUp(const KToolEvent& event) {
    return ReleaseShape(*this, k3DNurbsCurStarManipulator::MouseUp(event));
}

void VNurbsCurStarManipulator::EndTrack(const KToolEvent& event, bool* handled) {
    k3DNurbsCurStarManipulator::EndTrack(event, handled);
    if (GetPreviewModel() != nullptr && KestrelViewOf(GetTrackedView()) != nullptr) {
        FinishShape(*this, false);
        *handled = true;
    }
    ResetBox();
}
