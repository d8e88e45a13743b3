// The add-point and delete-point tools of the path editor.
//
// k3DNurbsCurAddPtManipulator extends the path at its start (mode 0) or end
// (mode 1) with a new anchor whose handles are pulled out by dragging, or
// inserts an anchor on the curve (mode 2); mode 3 does nothing. The view's
// subclass owns the press: it sets the mode and the press point, fixes the
// depth (TrackPoint) and calls AddPointAt. The tangent points around the
// path's ends come from the model (LoadTangentPoints hook): s0 (the first
// handle mirrored through the first anchor), s1 (the first anchor), s2 (its
// handle), and e0 (the last handle), e1 (the last anchor), e2 (mirrored).
//
// k3DNurbsCurDelPtManipulator deletes the anchor under the press through the
// target's DeletePickedPoint; the FindTarget hook names the target.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/K3DTranslateManipulator.h"
#include "framework/KTool.h"
#include "framework/KVector3D.h"
#include "model/curvetools/CurveFeedback.h"

class K3DObject;
class VCModel;

class k3DNurbsCurAddPtManipulator : public K3DTranslateManipulator {
 public:
  static constexpr int32_t kCursorId = 10016;
  enum Mode : int32_t { kExtendStart = 0, kExtendEnd = 1, kInsert = 2, kNothing = 3 };

  k3DNurbsCurAddPtManipulator();
  ~k3DNurbsCurAddPtManipulator() override;

  bool Activate(WView* view) override;
  void Track(const KToolEvent& event, bool* handled) override;
  void AdjustCursor(int32_t) override { fCursor.Set(); }

  virtual void FindModel() {}
  virtual void LoadTangentPoints() {}
  virtual bool AppendSegmentPoints(int32_t, const KVector3D*) { return false; }
  virtual bool PrependSegmentPoints(int32_t, const KVector3D*) { return false; }
  virtual bool InsertPointNear(const KVector3D&) { return false; }
  virtual bool ShowPoints(int32_t, const KVector3D*) { return false; }
  virtual bool ShowFeedback(int32_t, DObject* const*) { return false; }
  virtual bool UpdateFirstSegmentPoints(int32_t, const KVector3D*) { return false; }
  virtual bool UpdateSegmentPoints(int32_t, const KVector3D*) { return false; }

  void TrackPoint();
  KVector3D ToModelSpace(const KVector3D& world) const;
  void AddPointAt(const KVector3D& world);

  int32_t GetMode() const { return fMode; }
  VCModel* GetTarget() const { return fTarget; }

 protected:
  void DragNewPoint(const KVector3D& world);

  VCModel* fTarget = nullptr;
  KVector3D fPoints[6];
  KVector3D fStart[3];
  KVector3D fEnd[3];
  KCursor fCursor{kCursorId};
  WPoint fPressPoint{};
  std::unique_ptr<CurveFeedback> fFeedback;
  int32_t fMode = kNothing;
  bool fClicked = false;
};

class k3DNurbsCurDelPtManipulator : public K3DTranslateManipulator {
 public:
  static constexpr int32_t kCursorId = 10017;

  void AdjustCursor(int32_t) override { fCursor.Set(); }
  void MouseDown(const KToolEvent& event) override;
  void EndTrack(const KToolEvent& event, bool* handled) override;

  virtual K3DObject* FindTarget(const KToolEvent&) { return nullptr; }

  bool HasChanged() const { return fChanged; }

 private:
  bool fChanged = false;
  KCursor fCursor{kCursorId};
};
