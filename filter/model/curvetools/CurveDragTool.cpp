#include "model/curvetools/CurveDragTool.h"

#include "framework/K3DObject.h"
#include "framework/K3DPicker.h"
#include "framework/K3DSelection.h"
#include "model/curvetools/PointPicking.h"

k3DNurbsCurDragManipulator::k3DNurbsCurDragManipulator(int32_t cursorId) : fCursor(cursorId) {}

void k3DNurbsCurDragManipulator::MouseDown(const KToolEvent& event) {
  PrePick(event);
  // A selected model's point ids would otherwise resolve to the model's
  // selection entry (handles win over objects) and the press would name no
  // point; the tool selects what the press picks anyway.
  if (fSelection != nullptr) fSelection->Clear();
  BeginObjectTrack(event);
  PickDisplayedPoint(*this, fPicker->GetPickedObject(), event.localPoint);
  SelectPicked(event);
  fDragging = false;
  if (fActive) {
    fTarget = fPicker->GetPickedObject();
    fDragging = fTarget != nullptr && PickTargetPoint();
  }
  if (!fDragging) {
    fActive = false;
    fTarget = nullptr;
    if (fSelection != nullptr) fSelection->Clear();
  }
  fMoved = false;
}

bool k3DNurbsCurDragManipulator::PickTargetPoint() {
  return fTarget != nullptr && fTarget->PickPoint(false);
}

void k3DNurbsCurDragManipulator::Track(const KToolEvent& event, bool* handled) {
  *handled = true;
  if (!fActive || fTarget == nullptr) return;
  KVector3D p;
  WindowToWorld(p, event.localPoint);
  KVector3D delta(p.x - fLastWorldPoint.x, p.y - fLastWorldPoint.y, p.z - fLastWorldPoint.z, 0.0f);
  if (delta.Length() > kSmallestStep) {
    KMatrix4x4 m;
    fTarget->GetTransform(m, K3DObject::kTransformComplete);
    delta.Transform(m);
    ApplyDelta(delta);
    fMoved = true;
  }
  fLastWorldPoint = p;
}

void k3DNurbsCurDragManipulator::EndTrack(const KToolEvent& event, bool* handled) {
  // The release is the drag's last step: the point ends under it.
  Track(event, handled);
  if (fDragging && fMoved && fTarget != nullptr) {
    fTarget->EndTranslate();
    fDragging = false;
    if (fSelection != nullptr) fSelection->Clear();
  }
  *handled = true;
}
