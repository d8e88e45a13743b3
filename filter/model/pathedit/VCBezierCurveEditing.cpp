// Selection and point editing of VCBezierCurveModel: which point a pick
// names, anchor selection, joints, moving, inserting and deleting points.
#include <cmath>

#include "model/curves/BezierRoutines.h"
#include "model/curves/VCNurbsCurve.h"
#include "model/pathedit/PathPoints.h"
#include "model/pathedit/PickIds.h"
#include "model/pathedit/VCBezierCurveModel.h"

namespace {

// The pointer leads into the segment's own curve, so it shows later edits and must not be used
// once the segment is deleted.
const KVector3D* PointsOf(const DBezierCurveObject& segment) {
  return segment.GetCurve()->ctrlPoints->points;
}

// Moves `handle` by delta and lets `opposite` (the handle across the joint,
// beside its own copy `oppositeAnchor` of the anchor) follow by the joint's
// rule. On Cartesian positions; weights kept.
void MoveHandleAtJoint(KVector3D& opposite, const KVector3D& oppositeAnchor,
                       const KVector3D& anchor, KVector3D& handle, const KVector3D& delta,
                       int32_t joint) {
  // The handle moves whatever the joint kind is; the returns below only leave the opposite handle
  // where it was.
  MoveBy(handle, delta);
  const KVector3D o = CartesianOf(opposite), oa = CartesianOf(oppositeAnchor),
                  a = CartesianOf(anchor), h = CartesianOf(handle);
  KVector3D result;
  if (joint == VCBezierCurveModel::kSmooth) {
    const float l1 = vector_3d(o - oa).Length();
    const float l2 = vector_3d(h - a).Length();
    // A handle on its anchor gives no direction: the opposite one stays.
    if (!(l2 > 0.0f)) return;
    // A smooth joint keeps the opposite handle's length and turns it into line with the moved one.
    // If the moved handle is 4 to the right of its anchor and the opposite one was 2 long, f is
    // 0.5 and the opposite handle lands 2 to the left. An opposite handle lying on its anchor has
    // l1 = 0 and so stays there.
    const float f = l1 / l2;
    result = KVector3D(oa.x + (a.x - h.x) * f, oa.y + (a.y - h.y) * f, oa.z + (a.z - h.z) * f);
    // A very short l2 can make f overflow; the opposite handle then keeps its place.
    if (!std::isfinite(result.x) || !std::isfinite(result.y) || !std::isfinite(result.z)) return;
  } else if (joint == VCBezierCurveModel::kSymmetric) {
    result = KVector3D(2.0f * oa.x - h.x, 2.0f * oa.y - h.y, 2.0f * oa.z - h.z);
  } else {
    return;
  }
  // The result is Cartesian; it is scaled back by the opposite handle's own weight.
  opposite = WithWeightOf(result, opposite);
}

} // namespace

// Splits the picked point number by the points per segment. With four points, number 5 is segment
// 1, local 1, a handle. Interior points exist only from five points up. The outputs are left
// unwritten when kNoPoint is returned, and the segment is not checked against the list, so callers
// go through GetSegment.
int32_t VCBezierCurveModel::ClassifyPickedPoint(int32_t& global, int32_t& segment,
                                                int32_t& local) const {
  const int32_t g = PickedPoint(GetPickedId());
  const int32_t n = fPointsPerSegment;
  if (g < 0 || n < 2) return kNoPoint;
  global = g;
  segment = g / n;
  local = g % n;
  if (local == 0 || local == n - 1) return kAnchor;
  if (local == 1 || local == n - 2) return kHandle;
  return kInteriorPoint;
}

void VCBezierCurveModel::ToggleStartAnchor(int32_t global, int32_t segmentIndex) {
  DBezierCurveObject* segment = GetSegment(segmentIndex);
  if (segment == nullptr) return;
  // The marker leaves the group before SetPointSelected destroys it, and its replacement is added
  // at the end. The handle marker and its line are in the group only while the anchor is selected.
  fMarkerGroup->Remove(*segment->GetMarker(0));
  if (segment->IsPointSelected(0)) {
    segment->SetPointSelected(0, false);
    if (segment->GetPointCount() > 2) {
      fMarkerGroup->Remove(*segment->GetMarker(1));
      fMarkerGroup->Remove(*segment->GetStartLine());
    }
  } else {
    segment->SetPointSelected(0, true);
    if (segment->GetPointCount() > 2) {
      // AddPickable counts from 1: the anchor is global + 1, so the handle after it is global + 2.
      AddPickable(global + 2, *segment->GetMarker(1));
      fMarkerGroup->Add(*segment->GetStartLine());
    }
  }
  AddPickable(global + 1, *segment->GetMarker(0));
}

void VCBezierCurveModel::ToggleEndAnchor(int32_t global, int32_t segmentIndex) {
  DBezierCurveObject* segment = GetSegment(segmentIndex);
  if (segment == nullptr) return;
  const int32_t n = segment->GetPointCount();
  fMarkerGroup->Remove(*segment->GetMarker(n - 1));
  if (segment->IsPointSelected(n - 1)) {
    segment->SetPointSelected(n - 1, false);
    // With three points the only handle is point 1, which is shown with the start anchor, so the
    // end anchor shows a handle only from four points up.
    if (n > 3) {
      fMarkerGroup->Remove(*segment->GetMarker(n - 2));
      fMarkerGroup->Remove(*segment->GetEndLine());
    }
  } else {
    segment->SetPointSelected(n - 1, true);
    if (n > 3) {
      // The handle comes just before the end anchor, so its number counted from 1 equals the
      // anchor's number counted from 0.
      AddPickable(global, *segment->GetMarker(n - 2));
      fMarkerGroup->Add(*segment->GetEndLine());
    }
  }
  AddPickable(global + 1, *segment->GetMarker(n - 1));
}

// A joint is stored twice, as the end of one segment and the start of the next, and both copies
// are toggled so that they look alike and both handles appear. Calling it twice with the same
// arguments restores the first state, which is how callers deselect.
void VCBezierCurveModel::ToggleAnchorSelection(int32_t global, int32_t segment, int32_t local) {
  if (global < 0 || global >= fTotalPoints) return;
  const int32_t n = fPointsPerSegment;
  if (local == 0) {
    ToggleStartAnchor(global, segment);
    if (DBezierCurveObject* previous = PreviousSegment(segment)) {
      // The end of the previous segment is numbered one below this start. Across the seam of a
      // closed path it is the last point: with 8 points, global 0 pairs with 7. The branch for an
      // end anchor does the reverse, from 7 to 0.
      const int32_t g = global == 0 ? fTotalPoints : global;
      ToggleEndAnchor(g - 1, IndexOfSegment(previous));
    }
  } else if (local == n - 1) {
    ToggleEndAnchor(global, segment);
    if (DBezierCurveObject* next = NextSegment(segment)) {
      const int32_t g = global == fTotalPoints - 1 ? -1 : global;
      ToggleStartAnchor(g + 1, IndexOfSegment(next));
    }
  }
}

// Moves the selection to the picked anchor. The old one is toggled off first: if the pick names
// the other copy of the selected joint, both copies go off and then on again. A second press on
// the same number changes nothing.
void VCBezierCurveModel::SelectPickedAnchor() {
  int32_t global = -1, segment = -1, local = -1;
  if (ClassifyPickedPoint(global, segment, local) != kAnchor || global == fSelectedGlobal) return;
  if (fSelectedGlobal >= 0)
    ToggleAnchorSelection(fSelectedGlobal, fSelectedSegment, fSelectedLocal);
  ToggleAnchorSelection(global, segment, local);
  fSelectedGlobal = global;
  fSelectedSegment = segment;
  fSelectedLocal = local;
}

// Steps the selection along the path. With two segments of four points, an open path goes 0, 4, 7
// and back to 0; a closed one goes from 7 to 4, because 7 and 0 are the same joint.
void VCBezierCurveModel::SelectNextPoint() {
  if (!fMarkersShown || fTotalPoints == 0) return;
  if (fSelectedGlobal < 0) {
    fSelectedGlobal = fSelectedSegment = fSelectedLocal = 0;
  } else {
    ToggleAnchorSelection(fSelectedGlobal, fSelectedSegment, fSelectedLocal);
    const int32_t T = fTotalPoints, n = fPointsPerSegment;
    // Adding n keeps the local index, so a selection on an end anchor also advances joint by
    // joint, for example from 3 to 7 to 11 with 12 points.
    if (fSelectedGlobal < T - n) {
      fSelectedGlobal += n;
      fSelectedSegment += 1;
    } else if (fSelectedGlobal == T - n) {
      fSelectedGlobal = T - 1;
      fSelectedLocal = n - 1;
    } else if (fClosed && fDisplayedSegments > 1) {
      // The last anchor is the first one: the next is segment 1's start.
      fSelectedGlobal = n;
      fSelectedSegment = 1;
      fSelectedLocal = 0;
    } else {
      fSelectedGlobal = fSelectedSegment = fSelectedLocal = 0;
    }
  }
  ToggleAnchorSelection(fSelectedGlobal, fSelectedSegment, fSelectedLocal);
}

// Changes the markers of the segments but not the marker group, which has to be refilled
// afterwards, as RebuildDisplay does.
void VCBezierCurveModel::DeselectAllAnchors() {
  for (int32_t i = 0; i < GetSegmentCount(); ++i) {
    DBezierCurveObject* segment = GetSegment(i);
    const int32_t n = segment->GetPointCount();
    if (segment->IsPointSelected(0)) segment->SetPointSelected(0, false);
    if (segment->IsPointSelected(n - 1)) segment->SetPointSelected(n - 1, false);
  }
}

// The segment across the joint that a point belongs to: locals 0 and 1 belong to the start, the
// last two to the end. It is null for an interior point, at an open end of the path and when there
// is a single segment.
DBezierCurveObject* VCBezierCurveModel::GetJointNeighbour(int32_t segment, int32_t local) const {
  if (local < 2) return PreviousSegment(segment);
  if (local >= fPointsPerSegment - 2) return NextSegment(segment);
  return nullptr;
}

int32_t VCBezierCurveModel::GetJoint(int32_t segmentIndex, int32_t local) const {
  const DBezierCurveObject* segment = GetSegment(segmentIndex);
  if (segment == nullptr) return kSmooth;
  return local < 2 ? segment->startJoint : segment->endJoint;
}

// Writes the kind on both sides of the joint, since a later move reads it from whichever segment
// was picked. Interior points belong to no joint and change nothing.
void VCBezierCurveModel::SetJoint(int32_t segmentIndex, int32_t local, int32_t kind) {
  DBezierCurveObject* segment = GetSegment(segmentIndex);
  if (segment == nullptr) return;
  DBezierCurveObject* neighbour = GetJointNeighbour(segmentIndex, local);
  if (local < 2) {
    segment->startJoint = kind;
    if (neighbour != nullptr) neighbour->endJoint = kind;
  } else if (local >= fPointsPerSegment - 2) {
    segment->endJoint = kind;
    if (neighbour != nullptr) neighbour->startJoint = kind;
  }
}

void VCBezierCurveModel::ToggleCornerJoint(int32_t segmentIndex, int32_t local) {
  DBezierCurveObject* segment = GetSegment(segmentIndex);
  if (segment == nullptr) return;
  // A smooth or symmetric joint becomes a corner, and a corner becomes symmetric, so smooth is not
  // restored by a second call. Each side flips from its own value, which relies on both sides
  // agreeing on whether they are a corner.
  auto toggle = [](int32_t& joint) { joint = joint != kCorner ? kCorner : kSymmetric; };
  DBezierCurveObject* neighbour = GetJointNeighbour(segmentIndex, local);
  if (local < 2) {
    toggle(segment->startJoint);
    if (neighbour != nullptr) toggle(neighbour->endJoint);
  } else if (local >= fPointsPerSegment - 2) {
    toggle(segment->endJoint);
    if (neighbour != nullptr) toggle(neighbour->startJoint);
  }
}

void VCBezierCurveModel::RetractHandles(int32_t segmentIndex, int32_t local) {
  DBezierCurveObject* segment = GetSegment(segmentIndex);
  if (segment == nullptr) return;
  const int32_t n = segment->GetPointCount();
  DBezierCurveObject* neighbour = GetJointNeighbour(segmentIndex, local);
  if (local == 0) {
    const KVector3D anchor = PointsOf(*segment)[0];
    // The handle takes over the whole homogeneous anchor, weight included, and the neighbour's
    // handle gets the same point, so both handles have length zero.
    SetSegmentPoint(*segment, 1, anchor);
    if (neighbour != nullptr) SetSegmentPoint(*neighbour, neighbour->GetPointCount() - 2, anchor);
  } else if (local == n - 1) {
    const KVector3D anchor = PointsOf(*segment)[n - 1];
    SetSegmentPoint(*segment, n - 2, anchor);
    if (neighbour != nullptr) SetSegmentPoint(*neighbour, 1, anchor);
  }
}

bool VCBezierCurveModel::PickPoint(bool handleMode) {
  int32_t global = -1, segment = -1, local = -1;
  const int32_t kind = ClassifyPickedPoint(global, segment, local);
  if (kind == kNoPoint || GetSegment(segment) == nullptr) return false;
  if (handleMode) {
    if (kind == kAnchor) {
      // Both handles are pulled back onto the anchor, and a following TranslatePickedHandle draws
      // them out again. That needs the symmetric rule: the smooth rule scales by the opposite
      // handle's length, which is now zero, and would leave that handle on the anchor.
      SetJoint(segment, local, kSymmetric);
      RetractHandles(segment, local);
    } else if (kind == kHandle) {
      ToggleCornerJoint(segment, local);
    }
  } else if (GetJoint(segment, local) != kCorner) {
    SetJoint(segment, local, kSmooth);
  }
  // Does nothing unless the pick is an anchor, so pressing a handle keeps the current selection
  // and with it the handles on show.
  SelectPickedAnchor();
  return true;
}

// Moves one point together with what hangs on it. An anchor carries its handle along, plus the
// neighbour's copy of the anchor and that copy's handle; a handle moves its opposite by the joint
// rule. The points are worked out in P and Q first and then written through SetSegmentPoint, so
// curve and drawing agree.
void VCBezierCurveModel::MoveSegmentPoint(int32_t segmentIndex, int32_t local,
                                          const KVector3D& delta) {
  DBezierCurveObject* segment = GetSegment(segmentIndex);
  if (segment == nullptr) return;
  const int32_t n = segment->GetPointCount();
  if (local < 0 || local >= n) return;
  KVector3D P[2];
  if (local < 2 || local >= n - 2) {
    const bool start = local < 2;
    const int32_t anchorIndex = start ? 0 : n - 1, handleIndex = start ? 1 : n - 2;
    P[0] = PointsOf(*segment)[anchorIndex];
    P[1] = PointsOf(*segment)[handleIndex];
    DBezierCurveObject* neighbour = GetJointNeighbour(segmentIndex, local);
    if (neighbour == nullptr) {
      if (local == anchorIndex) MoveBy(P[0], delta);
      MoveBy(P[1], delta);
    } else {
      const int32_t m = neighbour->GetPointCount();
      // The neighbour meets this segment at its opposite end: for a start point that is its last
      // anchor with the handle m - 2, for an end point its anchor 0 with handle 1.
      const int32_t qAnchor = start ? m - 1 : 0, qHandle = start ? m - 2 : 1;
      KVector3D Q[2] = {PointsOf(*neighbour)[qAnchor], PointsOf(*neighbour)[qHandle]};
      if (local == anchorIndex) {
        MoveBy(P[0], delta);
        MoveBy(P[1], delta);
        MoveBy(Q[0], delta);
        MoveBy(Q[1], delta);
        SetSegmentPoint(*neighbour, qAnchor, Q[0]);
      } else {
        const int32_t joint = start ? segment->startJoint : segment->endJoint;
        MoveHandleAtJoint(Q[1], Q[0], P[0], P[1], delta, joint);
      }
      SetSegmentPoint(*neighbour, qHandle, Q[1]);
    }
    SetSegmentPoint(*segment, anchorIndex, P[0]);
    SetSegmentPoint(*segment, handleIndex, P[1]);
    return;
  }
  // Interior points belong to no joint. MovePoint changes only what is drawn, so the curve is
  // moved separately.
  segment->MovePoint(local, delta);
  segment->GetCurve()->MoveControlPoint(local, delta);
}

void VCBezierCurveModel::Translate(const KVector3D& delta) {
  int32_t global = -1, segment = -1, local = -1;
  if (ClassifyPickedPoint(global, segment, local) != kNoPoint)
    MoveSegmentPoint(segment, local, delta);
}

// Dragging an anchor here leaves the anchor in place and pulls out the handle beside it: local 0
// drags point 1, the last point drags the one before it.
void VCBezierCurveModel::TranslatePickedHandle(const KVector3D& delta) {
  int32_t global = -1, segment = -1, local = -1;
  const int32_t kind = ClassifyPickedPoint(global, segment, local);
  if (kind == kAnchor)
    MoveSegmentPoint(segment, local == 0 ? 1 : fPointsPerSegment - 2, delta);
  else if (kind == kHandle)
    MoveSegmentPoint(segment, local, delta);
}

bool VCBezierCurveModel::InsertPointNear(const KVector3D& point) {
  const KVector3D p = CartesianOf(point);
  // Starting at 100 makes this the cutoff: a segment counts only if its squared distance is below
  // it, that is, closer than 10 units. Of equal distances the earlier segment wins.
  float best = 100.0f;
  int32_t bestSegment = -1;
  double bestT = 0.0;
  for (int32_t k = 0; k < GetSegmentCount(); ++k) {
    float distanceSquared = 0.0f;
    double t = 0.0;
    if (GetSegment(k)->GetCurve()->NearestSample(p.x, p.y, p.z, distanceSquared, t) != kCurveOk)
      return false;
    if (distanceSquared < best) {
      best = distanceSquared;
      bestSegment = k;
      bestT = t;
    }
  }
  // A hit this close to a segment's end is refused, as the split would leave a piece of almost no
  // length beside an existing anchor.
  if (bestSegment < 0 || bestT < 0.001 || bestT > 0.999) return false;
  if (fSelectedGlobal >= 0)
    ToggleAnchorSelection(fSelectedGlobal, fSelectedSegment, fSelectedLocal);
  // The selection is toggled off while the old point numbers still hold, because the split shifts
  // the numbers behind it.
  fSelectedGlobal = -1;
  return SplitSegment(bestSegment, bestT);
}

// The segment keeps the left part, and a new segment after it takes the right part. Everything
// that can fail is done before the old segment is changed, so a false return leaves it as it was.
// The display groups and point counts are not updated here; RebuildDisplay refreshes them.
bool VCBezierCurveModel::SplitSegment(int32_t index, double t) {
  DBezierCurveObject* segment = GetSegment(index);
  if (segment == nullptr) return false;
  const int32_t n = segment->GetPointCount();
  std::unique_ptr<KVector3D[]> left(new KVector3D[n]), right(new KVector3D[n]);
  if (SplitBezier(n - 1, PointsOf(*segment), t, left.get(), right.get()) != kCurveOk) return false;
  auto added = std::make_unique<DBezierCurveObject>();
  VCNurbsCurve* curve = BezierCurveFromPoints(n, right.get());
  if (curve == nullptr) return false;
  // Build owns the curve even when it fails, so it must not be deleted here.
  if (!added->Build(n, right.get(), curve)) return false;
  segment->SetPoints(left.get());
  segment->GetCurve()->SetControlPoints(left.get());
  // The old end anchor is now the end of the new segment, so its selected state moves there; the
  // left part ends at the inserted point, which starts unselected.
  const bool endSelected = segment->IsPointSelected(n - 1);
  segment->SetPointSelected(n - 1, false);
  added->SetPointSelected(n - 1, endSelected);
  // List positions start at 1: the split segment is at index + 1, so the new one goes in at index
  // + 2. Splitting segment 0 inserts at position 2.
  fSegments.InsertAt(static_cast<uint32_t>(index + 2), added.release());
  return true;
}

bool VCBezierCurveModel::DeletePickedPoint(bool remove) {
  int32_t global = -1, segment = -1, local = -1;
  if (!remove || ClassifyPickedPoint(global, segment, local) != kAnchor ||
      fDisplayedSegments <= 1 || GetSegment(segment) == nullptr)
    return false;
  // Deselect before removing: the removal redraws markers from their selected flags and resets
  // fSelectedGlobal, so an anchor still flagged would stay drawn as selected with nothing recorded
  // for it.
  if (fSelectedGlobal >= 0)
    ToggleAnchorSelection(fSelectedGlobal, fSelectedSegment, fSelectedLocal);
  fSelectedGlobal = -1;
  if (global == 0 || global == fTotalPoints - 1) {
    RemoveSegment(segment);
    // RemoveSegment has already refreshed the path, but with the old closed flag; the second
    // UpdatePath builds it as an open one.
    fClosed = false;
    UpdatePath();
  } else {
    RemoveAnchorAfter(local == 0 ? segment - 1 : segment);
  }
  return true;
}

bool VCBezierCurveModel::DeleteSelectedPoint() {
  if (fSelectedGlobal < 0) return false;
  const int32_t global = fSelectedGlobal;
  int32_t segment = fSelectedSegment;
  // The selection goes with the point: no marker is left drawn as selected.
  ToggleAnchorSelection(fSelectedGlobal, fSelectedSegment, fSelectedLocal);
  if (global != 0 && global != fTotalPoints - 1) {
    // An anchor at the start of segment k is also the end of k - 1. With four points, global 8 is
    // the start of segment 2, so the merge is done on segment 1.
    if (fSelectedLocal == 0) segment -= 1;
    RemoveAnchorAfter(segment);
  } else {
    RemoveSegment(segment);
    fClosed = false;
    UpdatePath();
  }
  fSelectedGlobal = -1;
  return true;
}

// Merges a segment with the one after it. The segment keeps its start anchor and first handle and
// takes the next one's last handle and end anchor; the curve is not refitted, so its shape
// changes. The points are read before RemoveNextSegment deletes their owner.
void VCBezierCurveModel::RemoveAnchorAfter(int32_t index) {
  DBezierCurveObject* segment = GetSegment(index);
  DBezierCurveObject* next = segment != nullptr ? NextSegment(index) : nullptr;
  if (next == nullptr) return;
  const int32_t n = segment->GetPointCount(), m = next->GetPointCount();
  const KVector3D* Q = PointsOf(*next);
  SetSegmentPoint(*segment, n - 1, Q[m - 1]);
  SetSegmentPoint(*segment, n - 2, Q[m - 2]);
  if (segment->IsPointSelected(n - 1) != next->IsPointSelected(m - 1))
    segment->SetPointSelected(n - 1, next->IsPointSelected(m - 1));
  RemoveNextSegment(index);
}

void VCBezierCurveModel::RemoveNextSegment(int32_t index) {
  if (fDisplayedSegments <= 1 || index < 0 || index >= GetSegmentCount()) return;
  if (index < GetSegmentCount() - 1)
    RemoveSegment(index + 1);
  else if (fClosed)
    RemoveSegment(0);
}

void VCBezierCurveModel::RemoveSegment(int32_t index) {
  DBezierCurveObject* segment = GetSegment(index);
  if (segment == nullptr) return;
  // Emptying the display also zeroes the counts, so that DisplayAllSegments numbers the remaining
  // points from 0 again.
  ClearDisplay();
  fSegments.Remove(segment);
  // The list entry is unlinked and then deleted, so a current segment pointing at it must be
  // cleared.
  if (fCurrentSegment == segment) fCurrentSegment = nullptr;
  delete segment;
  DisplayAllSegments();
  UpdatePath();
}

KVector3D VCBezierCurveModel::GetSelectedPoint() {
  int32_t global = -1, segment = -1, local = -1;
  if (ClassifyPickedPoint(global, segment, local) == kNoPoint || GetSegment(segment) == nullptr)
    return KVector3D(0.0f, 0.0f, 0.0f, 1.0f);
  return GetSegment(segment)->GetMarker(local)->GetPosition();
}

// Uses the id set by SetPickedPointId, not the model's picked id, and reads the curve rather than
// the marker. A number beyond the present segments gives false through GetSegment.
bool VCBezierCurveModel::GetPickedPointPosition(KVector3D& out) const {
  const int32_t g = PickedPoint(fHitPickId);
  const int32_t n = fPointsPerSegment;
  if (g < 0 || n < 1) return false;
  const DBezierCurveObject* segment = GetSegment(g / n);
  if (segment == nullptr) return false;
  out = CartesianOf(PointsOf(*segment)[g % n]);
  return true;
}

// The points run along the path: a mirrored point ahead of the start, the anchor, its handle. An
// anchor at (0, 0, 0) with its handle at (1, 2, 0) gives (-1, -2, 0) first. With no segments, out
// is left unwritten.
void VCBezierCurveModel::GetStartTangentPoints(KVector3D out[3]) const {
  const DBezierCurveObject* first = GetSegment(0);
  if (first == nullptr) return;
  const KVector3D* P = PointsOf(*first);
  out[0] = MirrorThrough(P[0], P[1]);
  out[1] = CartesianOf(P[0]);
  out[2] = CartesianOf(P[1]);
}

void VCBezierCurveModel::GetEndTangentPoints(KVector3D out[3]) const {
  const DBezierCurveObject* last = GetSegment(GetSegmentCount() - 1);
  if (last == nullptr) return;
  const int32_t n = last->GetPointCount();
  const KVector3D* P = PointsOf(*last);
  out[0] = CartesianOf(P[n - 2]);
  out[1] = CartesianOf(P[n - 1]);
  out[2] = MirrorThrough(P[n - 1], P[n - 2]);
}

// Returns the homogeneous point with its weight, unlike the tangent functions, which give
// Cartesian positions.
void VCBezierCurveModel::GetPathEndPoint(KVector3D& out, bool atEnd) const {
  const DBezierCurveObject* segment = GetSegment(atEnd ? GetSegmentCount() - 1 : 0);
  if (segment == nullptr) return;
  const KVector3D* P = PointsOf(*segment);
  out = atEnd ? P[segment->GetPointCount() - 1] : P[0];
}
