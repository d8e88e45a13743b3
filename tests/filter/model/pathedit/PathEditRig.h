// A headless 400 x 400 scene view of the application: a VC3DView whose scene
// manager is a VKestrelSceneManager and whose tool table holds the curve and
// shape tools at the application's numbers, their hooks wired to the path
// models as the application wires them. The camera looks from (0, 0, 30) at
// the origin with no view transform and no floor, so tools working at the camera's depth
// work in the plane z = 0. Events go through the view's tool handler; picks
// are real picks of what the models display.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "app/scene/VKestrelSceneManager.h"
#include "filter/framework/ColorPickerDouble.h"
#include "filter/framework/ViewInput.h"
#include "filter/framework/WindowRig.h"
#include "framework/DDisplayGroup.h"
#include "framework/DAngleAspectCamera.h"
#include "framework/K3DSystem.h"
#include "framework/VC3DSystem.h"
#include "framework/VC3DView.h"
#include "framework/VCPicker.h"
#include "framework/VCViewMatrix.h"
#include "model/curvetools/CurveDragTool.h"
#include "model/curvetools/CurveDrawTool.h"
#include "model/curvetools/CurvePointTools.h"
#include "model/curvetools/PointPicking.h"
#include "model/curvetools/ShapeTools.h"
#include "model/pathedit/VCBezierCurveModel.h"
#include "model/pathedit/VCNURBSCurveModel.h"
#include "q3_core.h"
#include "win32/win_headless.h"

namespace pathedit_test {

enum Tool : std::int16_t {
  kDragTool = 13,
  kHandleTool = 14,
  kDrawTool = 15,
  kOvalTool = 16,
  kPolygonTool = 17,
  kStarTool = 18,
  kAddTool = 19,
  kDeleteTool = 20,
};

class PathView;

// Picks at a window point with the scene's picker as the tools pick (the
// displayed point under the press named); the picked object.
inline K3DObject* PickAt(VC3DView& view, WPoint point) {
  K3DPicker* picker = K3DSystem::GetInstance()->GetPicker();
  const WPoint points[2] = {point, point};
  picker->SetViewer(&view);
  picker->Pick(points);
  K3DObject* picked = picker->GetPickedObject();
  struct Presser : K3DManipulator {
    void MouseDown(const KToolEvent&) override {}
  } presser;
  presser.SetView(&view);
  presser.BeginTrack(KToolEvent{point, point, 0}, &view);
  PickDisplayedPoint(presser, picked, point);
  return picked;
}

class DragTool : public k3DNurbsCurDragManipulator {
 public:
  DragTool() : k3DNurbsCurDragManipulator(10018) {}
  void ApplyDelta(const KVector3D& delta) override { fTarget->Translate(delta); }
};

class HandleTool : public k3DNurbsCurDragManipulator {
 public:
  HandleTool() : k3DNurbsCurDragManipulator(10019) {}
  bool PickTargetPoint() override { return fTarget->PickPoint(true); }
  void ApplyDelta(const KVector3D& delta) override {
    if (auto* model = dynamic_cast<VCBezierCurveModel*>(fTarget))
      model->TranslatePickedHandle(delta);
    else
      fTarget->Translate(delta);
  }
};

inline VKestrelSceneManager& SceneOf(WView* view) {
  return dynamic_cast<VKestrelSceneManager&>(*dynamic_cast<VC3DView&>(*view).GetSceneManager());
}

class DrawTool : public k3DNurbsCurDrawManipulator {
 public:
  void CreateModel() override {
    fModel = SceneOf(fDrawView).NewBezierCurveModel(new DDisplayGroup());
  }
  VCBezierCurveModel* Model() const { return dynamic_cast<VCBezierCurveModel*>(fModel); }
  bool AppendSegmentPoints(int32_t count, const KVector3D* points) override {
    return Model()->AppendSegment(count, points);
  }
  bool ShowPoints(int32_t count, const KVector3D* points) override {
    Model()->ShowPointMarkers(count, points);
    return true;
  }
  bool ShowFeedback(int32_t count, DObject* const* objects) override {
    Model()->SetFeedbackObjects(count, objects);
    return true;
  }
  bool UpdateSegmentPoints(int32_t count, const KVector3D* points) override {
    Model()->SetCurrentSegmentPoints(count, points);
    return true;
  }
};

// The add tool with the press the view's subclass makes, the mode set by
// the test beforehand.
class AddTool : public k3DNurbsCurAddPtManipulator {
 public:
  explicit AddTool(VCBezierCurveModel** pathModel) : fPathModel(pathModel) {}
  void SetMode(int32_t mode) { fMode = mode; }
  void FindModel() override { fTarget = *fPathModel; }
  VCBezierCurveModel* Model() const { return dynamic_cast<VCBezierCurveModel*>(fTarget); }
  void LoadTangentPoints() override {
    Model()->GetStartTangentPoints(fStart);
    Model()->GetEndTangentPoints(fEnd);
  }
  void MouseDown(const KToolEvent& event) override {
    fPressPoint = event.localPoint;
    if (fMode == kNothing) return;
    TrackPoint();
    KVector3D world;
    WindowToWorld(world, event.localPoint);
    AddPointAt(world);
  }
  bool AppendSegmentPoints(int32_t count, const KVector3D* points) override {
    return Model()->AppendSegment(count, points);
  }
  bool PrependSegmentPoints(int32_t count, const KVector3D* points) override {
    return Model()->PrependSegment(count, points);
  }
  bool InsertPointNear(const KVector3D& point) override { return Model()->InsertPointNear(point); }
  bool ShowPoints(int32_t count, const KVector3D* points) override {
    Model()->ShowPointMarkers(count, points);
    return true;
  }
  bool ShowFeedback(int32_t count, DObject* const* objects) override {
    Model()->SetFeedbackObjects(count, objects);
    return true;
  }
  bool UpdateFirstSegmentPoints(int32_t count, const KVector3D* points) override {
    Model()->SetFirstSegmentPoints(count, points);
    return true;
  }
  bool UpdateSegmentPoints(int32_t count, const KVector3D* points) override {
    Model()->SetCurrentSegmentPoints(count, points);
    return true;
  }

 private:
  VCBezierCurveModel** fPathModel;
};

class DeleteTool : public k3DNurbsCurDelPtManipulator {
 public:
  K3DObject* FindTarget(const KToolEvent& event) override {
    if (fSelection != nullptr) fSelection->Clear();
    return dynamic_cast<VCBezierCurveModel*>(
        PickAt(dynamic_cast<VC3DView&>(*fView), event.localPoint));
  }
};

// A shape tool that lets go of its preview on release, as the view's shape
// tools do once they have taken the shape.
template <class Shape>
class FinishingShapeTool : public Shape {
 public:
  void EndTrack(const KToolEvent& event, bool* handled) override {
    Shape::EndTrack(event, handled);
    this->ResetBox();
  }
};

class PathView : public VC3DView {
 public:
  explicit PathView(HWND window) : VC3DView(window) {}
  VCSceneManager* NewSceneManager() override { return new VKestrelSceneManager(); }
  void CreateTools() override {
    VC3DView::CreateTools();
    SetToolAt(kDragTool, new KTool(new DragTool(), nullptr));
    SetToolAt(kHandleTool, new KTool(new HandleTool(), nullptr));
    SetToolAt(kDrawTool, new KTool(new DrawTool(), nullptr));
    SetToolAt(kOvalTool, new KTool(new FinishingShapeTool<k3DNurbsCurOvalManipulator>(), nullptr));
    SetToolAt(kPolygonTool,
              new KTool(new FinishingShapeTool<k3DNurbsCurNGonManipulator>(), nullptr));
    SetToolAt(kStarTool, new KTool(new FinishingShapeTool<k3DNurbsCurStarManipulator>(), nullptr));
    SetToolAt(kAddTool, new KTool(new AddTool(&pathModel), nullptr));
    SetToolAt(kDeleteTool, new KTool(new DeleteTool(), nullptr));
  }
  // The path the add tool extends (the view's path model).
  VCBezierCurveModel* pathModel = nullptr;
};

class PathEditTest : public ::testing::Test, public ViewInput<PathEditTest> {
  friend class ViewInput<PathEditTest>;

 protected:
  static constexpr int kSize = 400;

  void SetUp() override {
    ColorPickerDouble::Reset();
    system_ = std::make_unique<VC3DSystem>();
    rig_ = std::make_unique<WindowRig>(kSize, kSize);
    view_ = std::make_unique<PathView>(rig_->child);
    view_->ResetView();
    K3DView::SetCurrent(view_.get());
    view_->GetCamera()->SetLocation(KVector3D(0.0f, 0.0f, 30.0f));
    view_->GetCamera()->SetPointOfInterest(KVector3D(0.0f, 0.0f, 0.0f));
    view_->ApplyTransform(K3DViewAdorner::kScale, K3DViewAdorner::kReset, KVector3D(), false);
    // The floor lies in the plane y = 0, edge on to the camera: it would be
    // the nearest hit of every pick on the x axis.
    scene().SetShowFloor(false);
  }
  void TearDown() override {
    view_.reset();
    rig_.reset();
    system_.reset();
    EXPECT_EQ(q3_live_objects(), 0u) << "objects made by the test were not all released";
  }

  PathView& view() { return *view_; }
  VKestrelSceneManager& scene() {
    return dynamic_cast<VKestrelSceneManager&>(*view_->GetVCSceneManager());
  }

  // The window point of a world point (rounded to the pixel).
  WPoint WindowOf(const KVector3D& world) {
    VCViewMatrix& matrices = static_cast<VCViewMatrix&>(*system_->GetViewMatrix());
    matrices.SetViewer(view_.get());
    KVector3D p = world;
    matrices.WorldToWindow(p);
    return WPoint{static_cast<std::int16_t>(std::lround(p.y)),
                  static_cast<std::int16_t>(std::lround(p.x))};
  }
  // The world point under a window point at the camera's depth (the plane
  // z = 0), as the tools map it.
  KVector3D WorldOf(WPoint point) {
    struct Mapper : K3DManipulator {
      void MouseDown(const KToolEvent&) override {}
    } mapper;
    mapper.SetView(view_.get());
    mapper.BeginTrack(KToolEvent{}, view_.get());
    mapper.SetDepthFromCamera();
    KVector3D p;
    mapper.WindowToWorld(p, point);
    return p;
  }


  // A Bezier path model of cubic segments through the given anchors, with
  // handles a third of the way to the neighbouring anchors (straight
  // segments).
  VCBezierCurveModel* StraightPath(std::initializer_list<KVector3D> anchors) {
    VCBezierCurveModel* model = scene().NewBezierCurveModel(new DDisplayGroup());
    const KVector3D* a = anchors.begin();
    for (size_t i = 0; i + 1 < anchors.size(); ++i) {
      const KVector3D& p = a[i];
      const KVector3D& q = a[i + 1];
      const KVector3D points[4] = {
          p, KVector3D(p.x + (q.x - p.x) / 3, p.y + (q.y - p.y) / 3, p.z + (q.z - p.z) / 3),
          KVector3D(p.x + 2 * (q.x - p.x) / 3, p.y + 2 * (q.y - p.y) / 3,
                    p.z + 2 * (q.z - p.z) / 3),
          q};
      EXPECT_TRUE(model->AppendSegment(4, points));
    }
    return model;
  }

 private:
  std::unique_ptr<VC3DSystem> system_;
  std::unique_ptr<WindowRig> rig_;
  std::unique_ptr<PathView> view_;
};

inline void ExpectPoint(const KVector3D& p, float x, float y, float z, float tolerance = 1e-4f) {
  EXPECT_NEAR(p.x / p.w, x, tolerance);
  EXPECT_NEAR(p.y / p.w, y, tolerance);
  EXPECT_NEAR(p.z / p.w, z, tolerance);
}

} // namespace pathedit_test
