// VCBezierCurveModel: the hand-editable text path, a chain of cubic Bezier
// segments (DBezierCurveObject) in the scene. It owns the segments, three
// display groups (the segments' curves, the pickable point markers, the
// tools' feedback), the anchor selection and a path (VNurbsCurvePath over
// one cubic NURBS curve built from all segments) that the text follows.
//
// Points are numbered globally: segment index x points per segment + local
// index, so an anchor shared by segments k and k+1 has two numbers (4k+3 and
// 4k+4). Every pickable point is drawn under PointPickId(model id, number).
// VCModel keeps the id of the hit that selected the model (the current pick
// id), which names the picked point. A press on a point drawn over the curve
// hits both, and the picker selects the model by the curve; the nearest hit,
// which may name the point, is kept apart as the pending pick id
// (SetPickedPointId). The tools make the pending point current only when the
// press lies close to it in the scene (see ViewPathTools.cpp). Handles are
// shown only while the anchor next to them is selected.
//
// Joint kinds at an anchor decide how the opposite handle follows a moved
// one: 0 symmetric (mirrored), 1 smooth (turned, keeping its length), 2
// corner (left alone). The structure and display live in
// VCBezierCurveModel.cpp, selection and point editing in
// VCBezierCurveEditing.cpp.
#pragma once

#include <cstdint>
#include <memory>

#include "app/scene/VKestrelModel.h"
#include "framework/DDisplayGroup.h"
#include "framework/KList.h"
#include "framework/VCPickedPointTarget.h"
#include "model/pathedit/DBezierCurveObject.h"

class VCNurbsCurve;
class VNurbsCurvePath;

class VCBezierCurveModel : public VKestrelModel, public VCPickedPointTarget {
 public:
  // Point kinds of ClassifyPickedPoint.
  enum PointKind : int32_t { kNoPoint = 0, kAnchor = 1, kHandle = 2, kInteriorPoint = 3 };
  // Joint kinds.
  enum JointKind : int32_t { kSymmetric = 0, kSmooth = 1, kCorner = 2 };

  // Takes the path group, which becomes the model's content.
  VCBezierCurveModel(DDisplayGroup* pathGroup, uint32_t id);
  ~VCBezierCurveModel() override;

  // The nearest hit of the pick that chose the model becomes the pending
  // pick id; the current one (VCModel's picked id) stays as the pick set it.
  void SetPickedPointId(uint32_t pickId) override;
  uint32_t GetHitPickId() const { return fHitPickId; }
  void SetHitPickId(uint32_t pickId) { fHitPickId = pickId; }

  // Structure and display.
  bool AppendSegment(int32_t count, const KVector3D* points);
  bool PrependSegment(int32_t count, const KVector3D* points);
  DBezierCurveObject* MakeSegment(int32_t count, const KVector3D* points);
  void SetCurrentSegmentJoints(int32_t start, int32_t end);
  void SetFirstSegmentPoints(int32_t count, const KVector3D* points);
  void SetCurrentSegmentPoints(int32_t count, const KVector3D* points);
  bool SetFromNurbsCurve(const VCNurbsCurve& curve);
  static bool IsSmoothJoin(const KVector3D& inHandle, const KVector3D& anchor,
                           const KVector3D& outHandle);
  bool ClosePath();
  void RebuildDisplay();
  void ClearDisplay();
  void AddSegmentDisplay(DBezierCurveObject* segment);
  void AddSegmentMarkers(DBezierCurveObject* segment);
  void AddPickable(int32_t number, const DObject& object);
  VCNurbsCurve* BuildNurbsCurve() const;
  void UpdatePath();
  void ClearFeedbackGroup();
  void SetFeedbackObjects(int32_t count, DObject* const* objects);
  void SetFeedbackMarkers(int32_t count, DMarkerObject* const* markers);
  void ShowPointMarkers(int32_t count, const KVector3D* points);
  void ResetSelection();
  DBezierCurveObject* GetSegment(int32_t index) const;
  int32_t GetSegmentCount() const { return static_cast<int32_t>(fSegments.GetCount()); }
  DBezierCurveObject* PreviousSegment(int32_t index) const;
  DBezierCurveObject* NextSegment(int32_t index) const;

  // Selection and joints.
  int32_t ClassifyPickedPoint(int32_t& global, int32_t& segment, int32_t& local) const;
  void ToggleAnchorSelection(int32_t global, int32_t segment, int32_t local);
  void ToggleStartAnchor(int32_t global, int32_t segment);
  void ToggleEndAnchor(int32_t global, int32_t segment);
  void SelectPickedAnchor();
  void SelectNextPoint();
  void DeselectAllAnchors();
  int32_t GetJoint(int32_t segment, int32_t local) const;
  void SetJoint(int32_t segment, int32_t local, int32_t kind);
  void ToggleCornerJoint(int32_t segment, int32_t local);
  void RetractHandles(int32_t segment, int32_t local);
  DBezierCurveObject* GetJointNeighbour(int32_t segment, int32_t local) const;

  // Moving, inserting, deleting.
  void MoveSegmentPoint(int32_t segment, int32_t local, const KVector3D& delta);
  void TranslatePickedHandle(const KVector3D& delta);
  bool InsertPointNear(const KVector3D& point);
  bool SplitSegment(int32_t segment, double t);
  bool DeleteSelectedPoint();
  void RemoveSegment(int32_t index);
  void RemoveAnchorAfter(int32_t segment);
  void RemoveNextSegment(int32_t segment);

  // Queries.
  bool GetPickedPointPosition(KVector3D& out) const;
  void GetStartTangentPoints(KVector3D out[3]) const;
  void GetEndTangentPoints(KVector3D out[3]) const;
  void GetPathEndPoint(KVector3D& out, bool atEnd) const;

  // Scene object and application model.
  void Translate(const KVector3D& delta) override;
  void EndTranslate() override { UpdatePath(); }
  void BeginPointEditing() override { ShowMarkers(true); }
  bool PickPoint(bool handleMode) override;
  bool DeletePickedPoint(bool remove) override;
  bool BuildPath() override;
  VCurve* GetPath() override;
  KVector3D GetSelectedPoint() override;
  void ShowMarkers(bool show) override;

  bool IsClosed() const { return fClosed; }
  bool AreMarkersShown() const { return fMarkersShown; }
  int32_t GetDisplayedSegmentCount() const { return fDisplayedSegments; }
  int32_t GetPointsPerSegment() const { return fPointsPerSegment; }
  int32_t GetTotalPointCount() const { return fTotalPoints; }
  int32_t GetSelectedGlobal() const { return fSelectedGlobal; }
  int32_t GetSelectedSegment() const { return fSelectedSegment; }
  int32_t GetSelectedLocal() const { return fSelectedLocal; }
  DBezierCurveObject* GetCurrentSegment() const { return fCurrentSegment; }
  DDisplayGroup& GetPathGroup() const { return *fPathGroup; }
  DDisplayGroup& GetMarkerGroup() const { return *fMarkerGroup; }
  DDisplayGroup& GetFeedbackGroup() const { return *fFeedbackGroup; }

 private:
  int32_t IndexOfSegment(const DBezierCurveObject* segment) const;
  void SetSegmentPoint(DBezierCurveObject& segment, int32_t index, const KVector3D& point);
  void DisplayAllSegments();

  bool fClosed = false;
  bool fMarkersShown = false;
  int32_t fDisplayedSegments = 0;
  int32_t fPointsPerSegment = 0;
  int32_t fTotalPoints = 0;
  int32_t fSelectedGlobal = -1;
  int32_t fSelectedSegment = -1;
  int32_t fSelectedLocal = -1;
  uint32_t fModelId;
  uint32_t fHitPickId = 0;
  KList fSegments;
  std::unique_ptr<DDisplayGroup> fPathGroup;
  std::unique_ptr<DDisplayGroup> fMarkerGroup;
  std::unique_ptr<DDisplayGroup> fFeedbackGroup;
  DBezierCurveObject* fCurrentSegment = nullptr;
  std::unique_ptr<VNurbsCurvePath> fPath;
  std::unique_ptr<VCNurbsCurve> fPathCurve;
};

// Runs AddSegmentDisplay(segment) of the model given as the argument.
class add_bezCurSegment_functoid : public KListFunctoid {
 public:
  void operator()(KListEntry* entry, KListArgument argument) override;
};
