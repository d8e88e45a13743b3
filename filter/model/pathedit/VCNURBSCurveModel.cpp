/*
 * Keeps the same control points in three places, the curve, its drawn copy and the markers, and
 * shifts a dragged point in each by the same offset. SetCurve comes first: it takes the curve and
 * has BuildMarkers draw point i under a pick id made from i. After a pick, PickedIndex turns the
 * model's picked id back into that index for Translate and GetSelectedPoint. The path made by
 * BuildPath works on the model's own curve and is resampled only when a drag ends.
 */
#include "model/pathedit/VCNURBSCurveModel.h"

#include <new>

#include "framework/DStyleObject.h"
#include "model/curves/VCNurbsCurve.h"
#include "model/pathedit/PickIds.h"
#include "model/paths/VNurbsCurvePath.h"

VCNURBSCurveModel::VCNURBSCurveModel(DNURBSCurveObject* displayCurve, uint32_t id)
    : VKestrelModel(*displayCurve, id), fDisplayCurve(displayCurve), fModelId(id) {}

VCNURBSCurveModel::~VCNURBSCurveModel() = default;

void VCNURBSCurveModel::SetPickedPointId(uint32_t pickId) {
  AdoptPointHit(*this, fModelId, pickId);
}

void VCNURBSCurveModel::SetCurve(VCNurbsCurve* curve, DNURBSCurveObject* displayCurve) {
  if (fCurve) {
    ClearAll();
    SetDisplayCurve(displayCurve);
  } else if (displayCurve != fDisplayCurve.get()) {
    delete displayCurve; // the constructor's display curve stays
  }
  fCurve.reset(curve);
  // A null curve gives a count of 0, so the loop in BuildMarkers never touches fCurve and
  // PickedIndex accepts no index.
  fPointCount = curve != nullptr ? curve->GetControlPointCount() : 0;
  BuildMarkers(fModelId);
}

void VCNURBSCurveModel::GetCurveArrays(int32_t& pointCount, KVector3D*& points, int32_t& knotCount,
                                       double*& knots) const {
  pointCount = 0;
  points = nullptr;
  knotCount = 0;
  knots = nullptr;
  // The outputs stay zero and null unless both arrays exist. The pointers handed out are the
  // curve's own arrays, so the caller must not free them.
  if (!fCurve || fCurve->ctrlPoints == nullptr || fCurve->knots == nullptr) return;
  pointCount = fCurve->ctrlPoints->count;
  points = fCurve->ctrlPoints->points;
  knotCount = fCurve->knots->count;
  knots = fCurve->knots->values;
}

void VCNURBSCurveModel::BuildMarkers(uint32_t id) {
  fMarkers.clear();
  if (fMarkerGroup) {
    RemoveFromGroup(*fMarkerGroup);
    fMarkerGroup.reset();
  }
  fMarkerGroup = std::make_unique<DDisplayGroup>();
  // The points go before the curve: a press on a point of the curve hits
  // both, and the picker takes the first of equally near hits.
  if (fDisplayCurve) RemoveFromGroup(*fDisplayCurve);
  AddToGroup(*fMarkerGroup);
  if (fDisplayCurve) AddToGroup(*fDisplayCurve);
  ShowMarkers(false);
  fMarkers.reserve(static_cast<size_t>(fPointCount));
  for (int32_t i = 0; i < fPointCount; ++i) {
    // The pick id goes into the group ahead of its marker, so that marker i is drawn under the id
    // of point i.
    fMarkerGroup->Add(DPickIDStyle(PointPickId(id, i)));
    auto marker = std::make_unique<DNURBSCtrlPointMarker>(fCurve->GetControlPointValue(i));
    fMarkerGroup->Add(*marker);
    fMarkers.push_back(std::move(marker));
  }
}

void VCNURBSCurveModel::ClearAll() {
  if (fMarkerGroup) {
    fMarkerGroup->Empty();
    RemoveFromGroup(*fMarkerGroup);
    fMarkerGroup.reset();
  }
  fMarkers.clear();
  if (fDisplayCurve) {
    RemoveFromGroup(*fDisplayCurve);
    fDisplayCurve.reset();
  }
  fCurve.reset();
  fPath.reset();
  fPointCount = 0;
}

void VCNURBSCurveModel::SetDisplayCurve(DNURBSCurveObject* displayCurve) {
  fDisplayCurve.reset(displayCurve);
  if (fDisplayCurve) AddToGroup(*fDisplayCurve);
}

int32_t VCNURBSCurveModel::PickedIndex() const {
  const int32_t i = PickedPoint(GetPickedId());
  // A picked id can outlive the curve it was made for, so the index is checked against the present
  // count: with 4 points, 4 becomes -1. A negative result passes through unchanged.
  return i < fPointCount ? i : -1;
}

void VCNURBSCurveModel::Translate(const KVector3D& delta) {
  const int32_t i = PickedIndex();
  if (i < 0) return;
  fMarkers[i]->Offset(delta);
  if (fDisplayCurve) fDisplayCurve->MoveControlPoint(delta, i);
  fCurve->MoveControlPoint(i, delta);
  if (fCurve->closed != 1 || fPointCount < 2) return;
  // The first and last points of a closed curve are one point.
  const int32_t other = i == fPointCount - 1 ? 0 : i == 0 ? fPointCount - 1 : -1;
  if (other < 0) return;
  fMarkers[other]->Offset(delta);
  if (fDisplayCurve) fDisplayCurve->MoveControlPoint(delta, other);
}

void VCNURBSCurveModel::EndTranslate() {
  // Translate leaves the path's samples alone, so they must be renewed here for the path to follow
  // the moved point.
  if (fPath) fPath->Resample();
}

bool VCNURBSCurveModel::BuildPath() {
  if (!fCurve) return false;
  fPath.reset();
  fPath.reset(new (std::nothrow) VNurbsCurvePath());
  if (!fPath) return false;
  fPath->SetCurve(fCurve.get());
  fPath->Resample();
  return false;
}

VCurve* VCNURBSCurveModel::GetPath() { return fPath.get(); }

KVector3D VCNURBSCurveModel::GetSelectedPoint() {
  const int32_t i = PickedIndex();
  // With no point picked the answer is the origin with weight 1, and fMarkers is not indexed.
  if (i < 0) return KVector3D(0.0f, 0.0f, 0.0f, 1.0f);
  return fMarkers[i]->GetPosition();
}

void VCNURBSCurveModel::ShowMarkers(bool show) {
  if (fMarkerGroup) fMarkerGroup->SetVisible(show);
}
