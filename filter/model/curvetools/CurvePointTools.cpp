/*
 * Extends a path at either end, inserts a point on it, or deletes one. When extending, AddPointAt
 * places a new anchor with both handles on it and hands the joining segment to a hook, then Track
 * pulls the handles out and updates that same segment. fStart and fEnd hold the handle, anchor,
 * handle triples at the path's two ends and are renewed at each step, so the next press continues
 * from the latest anchor. Deletion happens on the press, and the release only reports it.
 */
#include "model/curvetools/CurvePointTools.h"

#include "framework/K3DObject.h"
#include "framework/VCModel.h"
#include "model/curvetools/CurveDrawTool.h"

namespace {

constexpr int32_t kClickSlop = 4;

KVector3D Mirrored(const KVector3D& a, const KVector3D& p, const KVector3D& keep) {
  return KVector3D(2.0f * a.x - p.x, 2.0f * a.y - p.y, 2.0f * a.z - p.z, keep.w);
}

} // namespace

k3DNurbsCurAddPtManipulator::k3DNurbsCurAddPtManipulator() {
  for (KVector3D& p : fPoints) p = KVector3D(0.0f, 0.0f, 0.0f, 1.0f);
  for (KVector3D& p : fStart) p = KVector3D(0.0f, 0.0f, 0.0f, 1.0f);
  for (KVector3D& p : fEnd) p = KVector3D(0.0f, 0.0f, 0.0f, 1.0f);
}

k3DNurbsCurAddPtManipulator::~k3DNurbsCurAddPtManipulator() = default;

bool k3DNurbsCurAddPtManipulator::Activate(WView*) {
  fTarget = nullptr;
  fClicked = false;
  FindModel();
  if (fTarget != nullptr) {
    // The tangent points must be loaded first, since the feedback is made at the end triple.
    LoadTangentPoints();
    fFeedback = std::make_unique<CurveFeedback>(fEnd[0], fEnd[1], fEnd[2]);
  }
  return fTarget != nullptr;
}

// Sets the depth to that of the anchor being extended, so window points are turned into world
// points level with it. Modes other than extending the start use the end anchor; without a target
// the camera gives the depth.
void k3DNurbsCurAddPtManipulator::TrackPoint() {
  if (fTarget == nullptr) {
    SetDepthFromCamera();
    return;
  }
  KVector3D anchor = fMode == kExtendStart ? fStart[1] : fEnd[1];
  KMatrix4x4 m;
  fTarget->GetTransform(m, K3DObject::kTransformComplete);
  anchor.Transform(m);
  SetDepthFromPoint(anchor);
}

// Undoes the complete transform, then applies the model's rotation and translation again, so those
// two remain in the result. Without a target the point comes back unchanged.
KVector3D k3DNurbsCurAddPtManipulator::ToModelSpace(const KVector3D& world) const {
  KVector3D p = world;
  if (fTarget == nullptr) return p;
  KMatrix4x4 inverse, rotation, translation;
  fTarget->GetTransform(inverse, K3DObject::kTransformComplete);
  inverse.Invert();
  fTarget->GetRotationMatrix(rotation);
  fTarget->GetTranslationMatrix(translation);
  p.Transform(inverse).Transform(rotation).Transform(translation);
  return p;
}

void k3DNurbsCurAddPtManipulator::AddPointAt(const KVector3D& world) {
  const KVector3D p = ToModelSpace(world);
  if (fMode == kExtendEnd) {
    fPoints[0] = fEnd[0];
    fPoints[1] = fEnd[1];
    fPoints[2] = fEnd[2];
    // The segment passed on runs from the old last anchor through its mirrored handle to the new
    // point, given twice as handle and anchor.
    fPoints[3] = fPoints[4] = fPoints[5] = p;
    fEnd[0] = fEnd[1] = fEnd[2] = p;
    AppendSegmentPoints(4, &fPoints[1]);
  } else if (fMode == kExtendStart) {
    // Here the new anchor comes first: the segment is the new point twice, then the mirrored
    // handle of the old first anchor, then that anchor.
    fPoints[0] = fPoints[1] = fPoints[2] = p;
    fPoints[3] = fStart[0];
    fPoints[4] = fStart[1];
    fPoints[5] = fStart[2];
    fStart[0] = fStart[1] = fStart[2] = p;
    PrependSegmentPoints(4, &fPoints[1]);
  } else if (fMode == kInsert) {
    // The insertion and the point display take the world point, not the converted one.
    InsertPointNear(world);
  }
  if (fMode != kNothing) ShowPoints(1, &world);
}

void k3DNurbsCurAddPtManipulator::Track(const KToolEvent& event, bool* handled) {
  // An inserted point has no handles to pull here, so moves in that mode are ignored.
  if (fMode != kInsert && SquaredWindowDistance(fPressPoint, event.localPoint) > kClickSlop) {
    KVector3D world;
    WindowToWorld(world, event.localPoint);
    DragNewPoint(world);
  }
  *handled = true;
}

void k3DNurbsCurAddPtManipulator::DragNewPoint(const KVector3D& world) {
  const KVector3D p = ToModelSpace(world);
  if (fMode == kExtendEnd) {
    fPoints[5] = KVector3D(p.x, p.y, p.z, fPoints[5].w);
    fPoints[3] = Mirrored(fPoints[4], p, fPoints[3]);
    UpdateSegmentPoints(4, &fPoints[1]);
    fEnd[0] = fPoints[3];
    fEnd[1] = fPoints[4];
    fEnd[2] = fPoints[5];
    if (fFeedback) fFeedback->MoveTo(fPoints[3], fPoints[4], fPoints[5]);
  } else if (fMode == kExtendStart) {
    // At the start the pointer pulls the incoming handle, which lies outside the path; its mirror
    // at index 2 is the one that bends the first segment.
    fPoints[0] = KVector3D(p.x, p.y, p.z, fPoints[0].w);
    fPoints[2] = Mirrored(fPoints[1], p, fPoints[2]);
    UpdateFirstSegmentPoints(4, &fPoints[1]);
    fStart[0] = fPoints[0];
    fStart[1] = fPoints[1];
    fStart[2] = fPoints[2];
    if (fFeedback) fFeedback->MoveTo(fPoints[0], fPoints[1], fPoints[2]);
  }
  if (fMode != kNothing && fFeedback)
    ShowFeedback(CurveFeedback::kObjectCount, fFeedback->Objects());
}

void k3DNurbsCurDelPtManipulator::MouseDown(const KToolEvent& event) {
  fChanged = false;
  if (K3DObject* target = FindTarget(event)) fChanged = target->DeletePickedPoint(true);
}

// The release counts as handled only if the press deleted something; clearing the flag keeps it
// from being reported twice.
void k3DNurbsCurDelPtManipulator::EndTrack(const KToolEvent&, bool* handled) {
  if (fChanged) *handled = true;
  fChanged = false;
}
