/*
 * Resolves a press to one of the markers a path model displays, by projecting each marker into the
 * window and keeping the nearest within the tolerance. The marker group is read as a sequence in
 * which a pick id style names the markers that follow it. On success the id is stored in the
 * model, where later steps can read it; on failure the stored id stays as it was.
 */
#include "model/curvetools/PointPicking.h"

#include <cmath>

#include "framework/DDisplayGroup.h"
#include "framework/DScopedReference.h"
#include "framework/K3DManipulator.h"
#include "framework/K3DView.h"
#include "framework/K3DViewMatrix.h"
#include "model/pathedit/PickIds.h"
#include "model/pathedit/VCBezierCurveModel.h"
#include "model/pathedit/VCNURBSCurveModel.h"

namespace {

// State starts at 0, so a group whose state cannot be read counts as not drawn.
bool IsDrawn(const DDisplayGroup& group) {
  TQ3DisplayGroupState state = 0;
  Q3DisplayGroup_GetState(group.GetQ3Object(), &state);
  return (state & kQ3DisplayGroupStateMaskIsDrawn) != 0;
}

const DDisplayGroup* MarkersOf(K3DObject* object) {
  if (auto* bezier = dynamic_cast<VCBezierCurveModel*>(object)) return &bezier->GetMarkerGroup();
  if (auto* nurbs = dynamic_cast<VCNURBSCurveModel*>(object)) return nurbs->GetMarkerGroup();
  return nullptr;
}

} // namespace

bool PickDisplayedPoint(K3DManipulator& tool, K3DObject* picked, WPoint press) {
  auto* model = dynamic_cast<VCModel*>(picked);
  const DDisplayGroup* markers = MarkersOf(picked);
  if (model == nullptr || markers == nullptr) return false;
  // A pick that already names a point is kept, without a search.
  if (PickedPoint(model->GetPickedId()) >= 0) return true;
  K3DView* view = tool.GetTracked3DView();
  K3DViewMatrix* matrices = tool.GetViewMatrix();
  if (view == nullptr || matrices == nullptr || !IsDrawn(*markers)) return false;
  KMatrix4x4 toWorld, viewTransform;
  model->GetTransform(toWorld, K3DObject::kTransformComplete);
  view->GetViewTransform(viewTransform);
  // The order matters: points go from model to world first, then through the view transform.
  toWorld *= viewTransform;
  matrices->SetViewer(view);

  uint32_t id = 0, bestId = 0;
  // Distances are compared squared, which saves a root: the 2 pixel tolerance becomes 4.
  float best = kPointPickTolerance * kPointPickTolerance;
  bool found = false;
  TQ3GroupPosition position = nullptr;
  Q3Group_GetFirstPosition(markers->GetQ3Object(), &position);
  for (; position != nullptr; Q3Group_GetNextPosition(markers->GetQ3Object(), &position)) {
    DScopedReference member;
    Q3Group_GetPositionObject(markers->GetQ3Object(), position, member.Out());
    const TQ3ObjectType type = Q3Object_GetLeafType(member.Get());
    if (type == kQ3StyleTypePickID) {
      Q3PickIDStyle_Get(member.Get(), &id);
      // The id is kept across passes, because it applies to the markers after it until another
      // style replaces it.
      continue;
    }
    if (type != kQ3GeometryTypeMarker || PickedPoint(id) < 0) continue;
    TQ3Point3D location{};
    Q3Marker_GetPosition(member.Get(), &location);
    KVector3D p(location.x, location.y, location.z, 1.0f);
    // The division by the weight has to come before the window mapping, which works on plain
    // coordinates.
    p.Transform(toWorld).Homogenize();
    matrices->WorldToWindow(p);
    const float dx = p.x - static_cast<float>(press.h), dy = p.y - static_cast<float>(press.v);
    const float d2 = dx * dx + dy * dy;
    // A marker exactly 2 pixels away still counts, and of two equally near markers the later in
    // the group wins.
    if (d2 <= best) {
      best = d2;
      bestId = id;
      found = true;
    }
  }
  if (!found) return false;
  model->SetPickedId(bestId);
  return true;
}
