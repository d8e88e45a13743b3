// k3DNurbsCurDragManipulator: press on a point of a path to select it and
// drag it; the model decides how anchors and handles move (its Translate).
// The view's subclasses fill the hooks: PrePick (before the pick) and
// ApplyDelta (hands a drag step to the target).
#pragma once

#include <cstdint>

#include "framework/K3DTranslateManipulator.h"
#include "framework/KTool.h"

class K3DObject;

class k3DNurbsCurDragManipulator : public K3DTranslateManipulator {
 public:
  explicit k3DNurbsCurDragManipulator(int32_t cursorId);

  void Track(const KToolEvent& event, bool* handled) override;
  void AdjustCursor(int32_t) override { fCursor.Set(); }
  void MouseDown(const KToolEvent& event) override;
  void EndTrack(const KToolEvent& event, bool* handled) override;
  uint32_t GetWidgetKind() override { return 0; }

  virtual void PrePick(const KToolEvent&) {}
  virtual bool IsDragging() const { return fDragging; }
  virtual void ApplyDelta(const KVector3D&) {}
  // The target classifies the picked point, adjusts its joint and selects
  // the anchor; false when no point was hit.
  virtual bool PickTargetPoint();

  bool HasMoved() const { return fMoved; }
  K3DObject* GetTarget() const { return fTarget; }

  // Steps of this length or less are dropped.
  static constexpr float kSmallestStep = 0.0001f;

 protected:
  bool fDragging = false;
  bool fMoved = false;
  K3DObject* fTarget = nullptr;
  KCursor fCursor;
};
