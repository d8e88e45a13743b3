// k3DNurbsCurDrawManipulator: draws a path click by click. Each click adds
// an anchor and, from the second on, a segment from the previous anchor;
// dragging after a click pulls the anchor's outgoing handle to the pointer
// and mirrors the incoming one through the anchor. Leaving the tool with
// fewer than two anchors drops the model. The view's subclass fills the
// hooks (CreateModel, AppendSegmentPoints, ShowPoints, ShowFeedback,
// UpdateSegmentPoints).
#pragma once

#include <cstdint>
#include <memory>

#include "framework/K3DManipulator.h"
#include "framework/KTool.h"
#include "framework/KVector3D.h"
#include "model/curvetools/CurveFeedback.h"

class VCModel;

class k3DNurbsCurDrawManipulator : public K3DManipulator {
 public:
  static constexpr int32_t kCursorId = 10007;

  k3DNurbsCurDrawManipulator();
  ~k3DNurbsCurDrawManipulator() override;

  bool Activate(WView* view) override;
  bool Deactivate(WView* view) override;
  void Track(const KToolEvent& event, bool* handled) override;
  void AdjustCursor(int32_t) override { fCursor.Set(); }
  void MouseDown(const KToolEvent& event) override;

  virtual void CreateModel() {}
  virtual bool AppendSegmentPoints(int32_t, const KVector3D*) { return false; }
  virtual bool ShowPoints(int32_t, const KVector3D*) { return false; }
  virtual bool ShowFeedback(int32_t, DObject* const*) { return false; }
  virtual bool UpdateSegmentPoints(int32_t, const KVector3D*) { return false; }

  int32_t GetClickCount() const { return fClickCount; }
  VCModel* GetModel() const { return fModel; }
  const KVector3D& GetPoint(int i) const { return fPoints[i]; }
  WPoint GetFirstClickPoint() const { return fFirstClick; }

 protected:
  void AddPoint(const KVector3D& p);
  void DragHandles(const KVector3D& p);

  WView* fDrawView = nullptr;
  int32_t fClickCount = 0;
  VCModel* fModel = nullptr;
  KVector3D fPoints[6];
  KCursor fCursor{kCursorId};
  WPoint fLastClick{};
  WPoint fFirstClick{};
  std::unique_ptr<CurveFeedback> fFeedback;
};

// The squared window distance of two points.
inline int32_t SquaredWindowDistance(WPoint a, WPoint b) {
  const int32_t dh = a.h - b.h, dv = a.v - b.v;
  return dh * dh + dv * dv;
}
