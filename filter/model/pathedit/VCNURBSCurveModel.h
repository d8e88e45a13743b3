// VCNURBSCurveModel: one NURBS curve as an editable path of the scene. It
// draws the curve, shows a pickable marker on every control point while the
// point tools are active, moves the picked control point when dragged, and
// gives the text a path (VNurbsCurvePath) over its curve.
//
// Marker i is drawn under the pick id PointPickId(model id, i); the model's
// picked id (kept by VCModel) then names the point to move.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/scene/VKestrelModel.h"
#include "framework/VCPickedPointTarget.h"
#include "framework/DDisplayGroup.h"
#include "framework/DNURBSCurveObject.h"
#include "model/pathedit/PointMarkers.h"

class VCNurbsCurve;
class VNurbsCurvePath;

class VCNURBSCurveModel : public VKestrelModel, public VCPickedPointTarget {
 public:
  // The nearest hit of the pick that chose the model (see PickIds.h).
  void SetPickedPointId(uint32_t pickId) override;
  // Takes the display curve, which the model draws.
  VCNURBSCurveModel(DNURBSCurveObject* displayCurve, uint32_t id);
  ~VCNURBSCurveModel() override;

  // Takes the curve. A second call replaces the first curve, its markers,
  // display curve and path by the new ones (the first call keeps the display
  // curve given to the constructor).
  void SetCurve(VCNurbsCurve* curve, DNURBSCurveObject* displayCurve);
  void GetCurveArrays(int32_t& pointCount, KVector3D*& points, int32_t& knotCount,
                      double*& knots) const;
  void BuildMarkers(uint32_t id);
  void ClearAll();
  void SetDisplayCurve(DNURBSCurveObject* displayCurve);

  void Translate(const KVector3D& delta) override;
  void EndTranslate() override;
  void BeginPointEditing() override { ShowMarkers(true); }
  void EndPointEditing() override { ShowMarkers(false); }
  bool PickPoint(bool) override { return true; }
  bool BuildPath() override;
  VCurve* GetPath() override;
  KVector3D GetSelectedPoint() override;
  void ShowMarkers(bool show) override;

  VCNurbsCurve* GetCurve() const { return fCurve.get(); }
  DNURBSCurveObject* GetDisplayCurve() const { return fDisplayCurve.get(); }
  DDisplayGroup* GetMarkerGroup() const { return fMarkerGroup.get(); }
  int32_t GetPointCount() const { return fPointCount; }
  DMarkerObject* GetMarker(int32_t i) const { return fMarkers[i].get(); }

 private:
  int32_t PickedIndex() const;

  std::unique_ptr<VCNurbsCurve> fCurve;
  int32_t fPointCount = 0;
  std::unique_ptr<DNURBSCurveObject> fDisplayCurve;
  std::unique_ptr<DDisplayGroup> fMarkerGroup;
  std::vector<std::unique_ptr<DNURBSCtrlPointMarker>> fMarkers;
  uint32_t fModelId;
  std::unique_ptr<VNurbsCurvePath> fPath;
};
