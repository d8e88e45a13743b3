/*
 * Keeps an editable path as a list of Bezier segments, together with its display and the joined
 * curve used as a path. New segments pass through MakeSegment into the list and then through
 * AddSegmentDisplay, which fills the curve and marker groups and advances the counts that point
 * numbers are based on. Changes to the list order or length therefore need the display emptied and
 * refilled. BuildPath creates the path object from one NURBS curve over the segments, and
 * UpdatePath replaces that curve after edits.
 */
#include "model/pathedit/VCBezierCurveModel.h"

#include <new>
#include <vector>

#include "framework/DShaderObject.h"
#include "framework/DStyleObject.h"
#include "model/curves/VCNurbsCurve.h"
#include "model/pathedit/PathPoints.h"
#include "model/pathedit/PickIds.h"
#include "model/paths/VNurbsCurvePath.h"

// The list passes its argument through untouched; DisplayAllSegments puts the model pointer in it,
// and the cast here undoes that.
void add_bezCurSegment_functoid::operator()(KListEntry* entry, KListArgument argument) {
  reinterpret_cast<VCBezierCurveModel*>(argument)->AddSegmentDisplay(
      static_cast<DBezierCurveObject*>(entry));
}

VCBezierCurveModel::VCBezierCurveModel(DDisplayGroup* pathGroup, uint32_t id)
    : VKestrelModel(*pathGroup, id), fModelId(id), fPathGroup(pathGroup) {
  ResetSelection();
  fModelId = id;
  fPathGroup->SetVisible(true);
  fMarkerGroup = std::make_unique<DDisplayGroup>();
  fMarkerGroup->SetVisible(false);
  fFeedbackGroup = std::make_unique<DDisplayGroup>();
  // The points go before the curves: a press on an anchor hits both, and
  // the picker takes the first of equally near hits.
  RemoveFromGroup(*fPathGroup);
  AddToGroup(*fMarkerGroup);
  AddToGroup(*fFeedbackGroup);
  AddToGroup(*fPathGroup);
}

void VCBezierCurveModel::SetPickedPointId(uint32_t pickId) { fHitPickId = pickId; }

VCBezierCurveModel::~VCBezierCurveModel() {
  fPathGroup->Empty();
  fMarkerGroup->Empty();
  fFeedbackGroup->Empty();
  // The path was given a plain pointer to fPathCurve, so it goes before the curve does.
  fPath.reset();
  fPathCurve.reset();
  fSegments.DeleteAll();
}

void VCBezierCurveModel::ResetSelection() {
  fClosed = false;
  fMarkersShown = false;
  fDisplayedSegments = 0;
  fPointsPerSegment = 0;
  fTotalPoints = 0;
  fCurrentSegment = nullptr;
  fSelectedGlobal = fSelectedSegment = fSelectedLocal = -1;
  fHitPickId = 0;
}

DBezierCurveObject* VCBezierCurveModel::MakeSegment(int32_t count, const KVector3D* points) {
  auto segment = std::unique_ptr<DBezierCurveObject>(new (std::nothrow) DBezierCurveObject);
  if (!segment) return nullptr;
  // The first segment fixes the points per segment. Picks are split by this number, so later
  // segments need the same count.
  if (fDisplayedSegments == 0) fPointsPerSegment = count;
  VCNurbsCurve* curve = BezierCurveFromPoints(count, points);
  if (curve == nullptr) return nullptr;
  if (!segment->Build(count, points, curve)) return nullptr; // Build released the curve
  return segment.release();
}

bool VCBezierCurveModel::AppendSegment(int32_t count, const KVector3D* points) {
  DBezierCurveObject* segment = MakeSegment(count, points);
  if (segment == nullptr) return false;
  fSegments.Append(segment);
  fCurrentSegment = segment;
  AddSegmentDisplay(segment);
  return true;
}

bool VCBezierCurveModel::PrependSegment(int32_t count, const KVector3D* points) {
  DBezierCurveObject* segment = MakeSegment(count, points);
  if (segment == nullptr) return false;
  // List positions start at 1, so this makes the segment the first one.
  fSegments.InsertAt(1, segment);
  fCurrentSegment = segment;
  AddSegmentDisplay(segment);
  return true;
}

void VCBezierCurveModel::SetCurrentSegmentJoints(int32_t start, int32_t end) {
  if (fCurrentSegment == nullptr) return;
  fCurrentSegment->startJoint = start;
  fCurrentSegment->endJoint = end;
}

// Changes the drawing and the owned curve together; writing to just one of them would leave the
// picture and the data apart.
void VCBezierCurveModel::SetSegmentPoint(DBezierCurveObject& segment, int32_t index,
                                         const KVector3D& point) {
  segment.SetPoint(index, point);
  segment.GetCurve()->SetControlPoint(index, point);
}

void VCBezierCurveModel::SetFirstSegmentPoints(int32_t count, const KVector3D* points) {
  DBezierCurveObject* segment = GetSegment(0);
  if (segment == nullptr) return;
  for (int32_t i = 0; i < count && i < segment->GetPointCount(); ++i)
    SetSegmentPoint(*segment, i, points[i]);
}

void VCBezierCurveModel::SetCurrentSegmentPoints(int32_t count, const KVector3D* points) {
  if (fCurrentSegment == nullptr) return;
  for (int32_t i = 0; i < count && i < fCurrentSegment->GetPointCount(); ++i)
    SetSegmentPoint(*fCurrentSegment, i, points[i]);
}

// Tests whether the three points lie on one line. The vectors are not normalised: (1, 0, 0) and
// (2, 0, 0) give 0, while (1, 0, 0) and (1, 1, 0) give 1. A handle on its anchor gives a zero
// vector and counts as smooth, and so does a handle that folds straight back.
bool VCBezierCurveModel::IsSmoothJoin(const KVector3D& inHandle, const KVector3D& anchor,
                                      const KVector3D& outHandle) {
  const KVector3D a = CartesianOf(inHandle), b = CartesianOf(anchor), c = CartesianOf(outHandle);
  const vector_3d u = b - a, v = c - b;
  return u.Cross(v).Length() < 1e-5f;
}

bool VCBezierCurveModel::SetFromNurbsCurve(const VCNurbsCurve& curve) {
  if (curve.degree != 3) return false; // pieces of four points only
  int32_t pieceCount = 0;
  KVector3D** pieces = nullptr;
  if (curve.Decompose(pieceCount, pieces) != kCurveOk) return false;
  bool appended = false;
  int32_t startJoint = kSmooth;
  for (int32_t i = 0; i < pieceCount; ++i) {
    appended = AppendSegment(4, pieces[i]);
    if (!appended) break;
    // The joint between two pieces is judged from the last handle and end of one and the first
    // handle of the next. It becomes this segment's end joint and, through startJoint, the next
    // one's start joint.
    int32_t endJoint = kSmooth;
    if (i + 1 < pieceCount)
      endJoint = IsSmoothJoin(pieces[i][2], pieces[i][3], pieces[i + 1][1]) ? kSmooth : kCorner;
    SetCurrentSegmentJoints(startJoint, endJoint);
    startJoint = endJoint;
  }
  FreeKVectorTable(pieces);
  return appended;
}

bool VCBezierCurveModel::ClosePath() {
  if (fClosed || fDisplayedSegments == 0) return fClosed;
  DBezierCurveObject* first = GetSegment(0);
  const int32_t n = first->GetPointCount();
  const KVector3D* F = first->GetCurve()->ctrlPoints->points;
  // Copied because on a path of one segment the first is also the last, whose points are
  // overwritten below.
  const KVector3D A0 = F[0], H0 = F[1];
  DBezierCurveObject* last = GetSegment(GetSegmentCount() - 1);
  const int32_t m = last->GetPointCount();
  const KVector3D* L = last->GetCurve()->ctrlPoints->points;
  // The ends already meet, so no segment is added: the last anchor snaps to the first, and its
  // handle becomes the mirror of the first handle, which makes the seam smooth. A single segment
  // of up to four points is refused.
  if (PointsCoincide(L[m - 1], A0)) {
    if (fDisplayedSegments == 1 && n <= 4) return fClosed;
    fClosed = true;
    SetSegmentPoint(*last, m - 1, A0);
    SetSegmentPoint(*last, m - 2, MirrorThrough(A0, H0));
    return fClosed;
  }
  // Set before UpdatePath, because BuildNurbsCurve passes the flag on to the curve.
  fClosed = true;
  // The closing segment continues both ends smoothly. If the path ends at (10, 0, 0) with its
  // handle at (8, 1, 0), the new first handle is (12, -1, 0).
  const KVector3D closing[4] = {L[m - 1], MirrorThrough(L[m - 1], L[m - 2]), MirrorThrough(A0, H0),
                                A0};
  AppendSegment(4, closing);
  UpdatePath();
  return fClosed;
}

// The pick id goes in ahead of the object so that it applies to it. Numbers count from 1 here and
// from 0 in PointPickId.
void VCBezierCurveModel::AddPickable(int32_t number, const DObject& object) {
  fMarkerGroup->Add(DPickIDStyle(PointPickId(fModelId, number - 1)));
  fMarkerGroup->Add(object);
}

void VCBezierCurveModel::AddSegmentMarkers(DBezierCurveObject* segment) {
  const int32_t n = segment->GetPointCount();
  // The markers continue the count so far: for the second segment of four points b is 4, and its
  // points get numbers 5 to 8. Handles that are not shown still use up their numbers, so that a
  // number always splits into segment and local index.
  const int32_t b = fTotalPoints;
  AddPickable(b + 1, *segment->GetMarker(0));
  if (segment->IsPointSelected(0) && n > 2) {
    AddPickable(b + 2, *segment->GetMarker(1));
    fMarkerGroup->Add(*segment->GetStartLine());
  }
  for (int32_t i = 2; i <= n - 3; ++i) AddPickable(b + i + 1, *segment->GetMarker(i));
  if (segment->IsPointSelected(n - 1) && n > 3) {
    AddPickable(b + n - 1, *segment->GetMarker(n - 2));
    fMarkerGroup->Add(*segment->GetEndLine());
  }
  AddPickable(b + n, *segment->GetMarker(n - 1));
  fTotalPoints += n;
}

void VCBezierCurveModel::AddSegmentDisplay(DBezierCurveObject* segment) {
  // Added once, ahead of the first curve, so that the curves are drawn in their plain colour
  // without lighting.
  if (fDisplayedSegments == 0) fPathGroup->Add(DNullIllumination());
  fPathGroup->Add(*segment->GetDisplayCurve());
  AddSegmentMarkers(segment);
  ++fDisplayedSegments;
}

// The segments stay in the list. Resetting both counts matters because AddSegmentDisplay only adds
// to them. The selected flags of the markers are not cleared, so deselect first if the selection
// is to go.
void VCBezierCurveModel::ClearDisplay() {
  fPathGroup->Empty();
  fFeedbackGroup->Empty();
  fMarkerGroup->Empty();
  fDisplayedSegments = 0;
  fTotalPoints = 0;
  fSelectedGlobal = -1;
}

void VCBezierCurveModel::DisplayAllSegments() {
  fSegments.ForEach(add_bezCurSegment_functoid(), reinterpret_cast<KListArgument>(this));
}

void VCBezierCurveModel::RebuildDisplay() {
  ClearFeedbackGroup();
  // Must come before the markers are added again, since AddSegmentMarkers also shows the handles
  // of anchors flagged as selected.
  DeselectAllAnchors();
  ClearDisplay();
  DisplayAllSegments();
  UpdatePath();
}

// Joins the segments into one cubic curve, which the caller then owns. Joint points are stored
// twice, and each knot value appears four times so that every segment keeps its own shape: two
// segments give 8 points and the 12 knots 1 1 1 1 2 2 2 2 3 3 3 3. Segment i covers the parameters
// i + 1 to i + 2.
VCNurbsCurve* VCBezierCurveModel::BuildNurbsCurve() const {
  const int32_t S = GetSegmentCount();
  if (S < 1) return nullptr;
  std::vector<KVector3D> points(static_cast<size_t>(4 * S));
  std::vector<double> knots(static_cast<size_t>(4 * S + 4));
  for (int32_t i = 0; i < S; ++i) {
    const VCNurbsCurve* curve = GetSegment(i)->GetCurve();
    if (curve->GetControlPointCount() != 4) return nullptr; // cubic segments only
    curve->CopyControlPoints(&points[static_cast<size_t>(4 * i)]);
    for (int32_t j = 0; j < 4; ++j) knots[static_cast<size_t>(4 * i + j)] = i + 1;
  }
  for (int32_t j = 0; j < 4; ++j) knots[static_cast<size_t>(4 * S + j)] = S + 1;
  auto* curve = new (std::nothrow) VCNurbsCurve();
  if (curve == nullptr) return nullptr;
  if (curve->Set(3, 4 * S, points.data(), 4 * S + 4, knots.data(), fClosed ? 1 : 0) != kCurveOk) {
    delete curve;
    return nullptr;
  }
  return curve;
}

void VCBezierCurveModel::UpdatePath() {
  // Does nothing until BuildPath has made a path object. If no curve can be built, the path keeps
  // its previous one.
  if (!fPath) return;
  VCNurbsCurve* curve = BuildNurbsCurve();
  if (curve == nullptr) return;
  fPathCurve.reset(curve);
  fPath->SetCurve(curve);
  fPath->Resample();
}

bool VCBezierCurveModel::BuildPath() {
  if (GetSegmentCount() == 0) return false;
  VCNurbsCurve* curve = BuildNurbsCurve();
  if (curve == nullptr) return false;
  fPath.reset();
  fPathCurve.reset(curve);
  fPath.reset(new (std::nothrow) VNurbsCurvePath());
  if (!fPath) return false;
  fPath->SetCurve(curve);
  fPath->Resample();
  return false;
}

VCurve* VCBezierCurveModel::GetPath() { return fPath.get(); }

void VCBezierCurveModel::ShowMarkers(bool show) {
  fMarkersShown = show;
  fMarkerGroup->SetVisible(show);
}

void VCBezierCurveModel::ClearFeedbackGroup() {
  if (fFeedbackGroup) fFeedbackGroup->Empty();
}

void VCBezierCurveModel::SetFeedbackObjects(int32_t count, DObject* const* objects) {
  fFeedbackGroup->Empty();
  for (int32_t i = 0; i < count; ++i)
    if (objects[i] != nullptr) fFeedbackGroup->Add(*objects[i]);
}

void VCBezierCurveModel::SetFeedbackMarkers(int32_t count, DMarkerObject* const* markers) {
  fFeedbackGroup->Empty();
  for (int32_t i = 0; i < count; ++i)
    if (markers[i] != nullptr) fFeedbackGroup->Add(*markers[i]);
}

void VCBezierCurveModel::ShowPointMarkers(int32_t count, const KVector3D* points) {
  fFeedbackGroup->Empty();
  if (count <= 0) return;
  // The group keeps the QuickDraw 3D markers; the wrappers go at once.
  std::unique_ptr<DNURBSCtrlPointMarker[]> markers(new DNURBSCtrlPointMarker[count]);
  for (int32_t i = 0; i < count; ++i) {
    markers[i].CreateAt(points[i]);
    fFeedbackGroup->Add(markers[i]);
  }
}

// Indices count from 0 and list positions from 1. Callers rely on the null for an index out of
// range, for instance -1 for the last segment of an empty path.
DBezierCurveObject* VCBezierCurveModel::GetSegment(int32_t index) const {
  if (index < 0 || index >= GetSegmentCount()) return nullptr;
  return static_cast<DBezierCurveObject*>(fSegments.GetAt(static_cast<uint32_t>(index + 1)));
}

int32_t VCBezierCurveModel::IndexOfSegment(const DBezierCurveObject* segment) const {
  for (int32_t i = 0; i < GetSegmentCount(); ++i)
    if (GetSegment(i) == segment) return i;
  return -1;
}

DBezierCurveObject* VCBezierCurveModel::PreviousSegment(int32_t index) const {
  const int32_t count = GetSegmentCount();
  // A single segment has no neighbour even when the path is closed, so callers never get the same
  // segment back as its own neighbour.
  if (count <= 1 || index < 0 || index >= count) return nullptr;
  if (index > 0) return GetSegment(index - 1);
  return fClosed ? GetSegment(count - 1) : nullptr;
}

DBezierCurveObject* VCBezierCurveModel::NextSegment(int32_t index) const {
  const int32_t count = GetSegmentCount();
  if (count <= 1 || index < 0 || index >= count) return nullptr;
  if (index < count - 1) return GetSegment(index + 1);
  return fClosed ? GetSegment(0) : nullptr;
}
