/*
 * Builds and edits the drawn form of one Bezier segment. Build takes over the numeric curve and
 * creates the markers, the handle lines and the NURBS display curve from one point array; a
 * failure there ends in Clear, which leaves the object empty. Later edits go to the marker and the
 * display curve together, and UpdateHandleLines then reads the line ends back from the markers.
 * The owned numeric curve is not touched by these edits, so the caller has to change it as well.
 */
#include "model/pathedit/DBezierCurveObject.h"

#include <new>

#include "model/curves/VCNurbsCurve.h"

DBezierCurveObject::DBezierCurveObject() = default;

DBezierCurveObject::DBezierCurveObject(int32_t count, const KVector3D* points,
                                       VCNurbsCurve* curve) {
  Build(count, points, curve);
}

DBezierCurveObject::~DBezierCurveObject() { Clear(); }

// Drops the geometry but leaves startJoint and endJoint as they are.
void DBezierCurveObject::Clear() {
  fMarkers.reset();
  fCount = 0;
  fStartLine.reset();
  fEndLine.reset();
  fDisplayCurve.reset();
  fCurve.reset();
}

bool DBezierCurveObject::Build(int32_t count, const KVector3D* points, VCNurbsCurve* curve) {
  Clear();
  // Ownership is taken before the arguments are checked, so each failing return releases the curve
  // through Clear. The curve passed in must not be the one this object already holds, because the
  // Clear above has deleted that one.
  fCurve.reset(curve);
  if (count < 2 || points == nullptr) {
    Clear();
    return false;
  }
  fMarkers.reset(new (std::nothrow) std::unique_ptr<DMarkerObject>[count]);
  std::unique_ptr<double[]> knots(new (std::nothrow) double[2 * count]);
  if (!fMarkers || !knots) {
    Clear();
    return false;
  }
  fCount = count;
  for (int32_t i = 0; i < count; ++i) {
    if (i == 0 || i == count - 1)
      fMarkers[i].reset(new (std::nothrow) DBezierUnSelMarker);
    else
      fMarkers[i].reset(new (std::nothrow) DBezierCtHndMarker);
    if (fMarkers[i]) fMarkers[i]->CreateAt(points[i]);
    // Fills the knot vector from both ends at once: for count 4, i = 0 writes knots 0 and 7, i = 3
    // writes knots 3 and 4, giving 0 0 0 0 1 1 1 1.
    knots[i] = 0.0;
    knots[2 * count - 1 - i] = 1.0;
  }
  if (count > 2) {
    // Homogenize is called on copies, so the caller's points stay as they were.
    KVector3D a = points[0], b = points[1];
    fStartLine = std::make_unique<DLineObject>(a.Homogenize(), b.Homogenize(), kHandleColour[0],
                                               kHandleColour[1], kHandleColour[2]);
    KVector3D c = points[count - 1], d = points[count - 2];
    fEndLine = std::make_unique<DLineObject>(c.Homogenize(), d.Homogenize(), kHandleColour[0],
                                             kHandleColour[1], kHandleColour[2]);
  }
  fDisplayCurve =
      std::make_unique<DNURBSCurveObject>(count, points, 2 * count, knots.get(), count - 1);
  if (fDisplayCurve->GetQ3Object() == nullptr) {
    Clear();
    return false;
  }
  return true;
}

bool DBezierCurveObject::IsPointSelected(int32_t index) const {
  return fMarkers[index] && fMarkers[index]->selected;
}

// Each marker class has a fixed picture, so a change of state replaces the marker object. Pointers
// from GetMarker die here: a caller that has the old marker in a display group must remove it
// first. Use it for the two end points only, since the replacement is an anchor marker.
void DBezierCurveObject::SetPointSelected(int32_t index, bool selected) {
  std::unique_ptr<DMarkerObject>& marker = fMarkers[index];
  if (!marker || marker->selected == selected) return;
  const KVector3D position = marker->GetPosition();
  marker.reset();
  if (selected)
    marker = std::make_unique<DBezierSelMarker>(position);
  else
    marker = std::make_unique<DBezierUnSelMarker>(position);
  marker->selected = selected;
}

void DBezierCurveObject::GetPoint(int32_t index, KVector3D& out) const {
  out = fMarkers[index]->GetPosition();
}

void DBezierCurveObject::SetPoint(int32_t index, const KVector3D& point) {
  if (fMarkers[index]) fMarkers[index]->SetPosition(point);
  fDisplayCurve->SetControlPoint(index, point);
  UpdateHandleLines(index);
}

void DBezierCurveObject::SetPoints(const KVector3D* points) {
  for (int32_t i = 0; i < fCount; ++i) SetPoint(i, points[i]);
}

void DBezierCurveObject::MovePoint(int32_t index, const KVector3D& delta) {
  if (fMarkers[index]) fMarkers[index]->Offset(delta);
  fDisplayCurve->MoveControlPoint(delta, index);
  UpdateHandleLines(index);
}

// Call it after the marker has moved. With four points, indices 0 and 1 refresh the start line and
// 2 and 3 the end line; with five, index 2 touches neither.
void DBezierCurveObject::UpdateHandleLines(int32_t index) {
  // Point 1 of a three-point segment is a handle of both ends; it belongs
  // to the start line.
  if (index < 2) {
    if (fStartLine) fStartLine->SetEnds(fMarkers[0]->GetPosition(), fMarkers[1]->GetPosition());
  } else if (index >= fCount - 2 && fEndLine)
    fEndLine->SetEnds(fMarkers[fCount - 1]->GetPosition(), fMarkers[fCount - 2]->GetPosition());
}
