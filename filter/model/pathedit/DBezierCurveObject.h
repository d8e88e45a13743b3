// DBezierCurveObject: one segment of an editable path as it is drawn: the
// segment's numeric curve, the QuickDraw 3D NURBS curve drawn for it (order
// n, knots n zeros then n ones), one marker per control point and two handle
// lines (point 0 to 1 and point n-1 to n-2, only for n > 2).
//
// Markers 0 and n-1 are anchors: a DBezierSelMarker while selected, a
// DBezierUnSelMarker otherwise; the others are DBezierCtHndMarkers. Markers
// and lines work on Cartesian positions, the curves on homogeneous points.
// SetPoint, SetPoints and MovePoint change only what is drawn: the path model
// keeps the owned curve in step. The joint kinds are written by the path
// model only.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/DLineObject.h"
#include "framework/DNURBSCurveObject.h"
#include "framework/KList.h"
#include "framework/KVector3D.h"
#include "model/pathedit/PointMarkers.h"

class VCNurbsCurve;

class DBezierCurveObject : public KListEntry {
 public:
  DBezierCurveObject();
  DBezierCurveObject(int32_t count, const KVector3D* points, VCNurbsCurve* curve);
  ~DBezierCurveObject() override;
  DBezierCurveObject(const DBezierCurveObject&) = delete;
  DBezierCurveObject& operator=(const DBezierCurveObject&) = delete;

  void Clear();
  // Takes the curve in every case (released on failure); false leaves the
  // object empty.
  bool Build(int32_t count, const KVector3D* points, VCNurbsCurve* curve);

  bool IsPointSelected(int32_t index) const;
  void SetPointSelected(int32_t index, bool selected);
  void GetPoint(int32_t index, KVector3D& out) const;
  void SetPoint(int32_t index, const KVector3D& point);
  void SetPoints(const KVector3D* points);
  void MovePoint(int32_t index, const KVector3D& delta);
  void UpdateHandleLines(int32_t index);

  int32_t GetPointCount() const { return fCount; }
  DMarkerObject* GetMarker(int32_t index) const { return fMarkers[index].get(); }
  DLineObject* GetStartLine() const { return fStartLine.get(); }
  DLineObject* GetEndLine() const { return fEndLine.get(); }
  VCNurbsCurve* GetCurve() const { return fCurve.get(); }
  DNURBSCurveObject* GetDisplayCurve() const { return fDisplayCurve.get(); }

  int32_t startJoint = 1;
  int32_t endJoint = 1;

 private:
  int32_t fCount = 0;
  std::unique_ptr<std::unique_ptr<DMarkerObject>[]> fMarkers;
  std::unique_ptr<DLineObject> fStartLine;
  std::unique_ptr<DLineObject> fEndLine;
  std::unique_ptr<VCNurbsCurve> fCurve;
  std::unique_ptr<DNURBSCurveObject> fDisplayCurve;
};
