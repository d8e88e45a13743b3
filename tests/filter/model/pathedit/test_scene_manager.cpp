// The application's scene manager: the five-light limit and its alert, light
// markers scaled to the scene, ids across models and lights, commands on
// models, the floor grid and removing models.
#include <gtest/gtest.h>

#include "PathEditRig.h"
#include "framework/DSubmitLoop.h"
#include "framework/K3DSelection.h"
#include "framework/VCLight.h"
#include "win32/win_headless.h"

namespace pathedit_test {
namespace {

// The bounding box of everything the scene manager submits.
class SceneBounds : public DSubmitLoop {
 public:
  // The viewer set here is the one SubmitPass draws through. The scene is held by reference and
  // has to outlive this object.
  SceneBounds(VKestrelSceneManager& scene, DExtViewer& viewer) : fScene(scene) {
    SetViewer(&viewer);
  }
  // Exact bounds are computed from the geometry itself; a looser estimate could break the float
  // comparisons on the floor's box.
  void StartPass() override { Q3View_StartBoundingBox(View(), kQ3ComputeBoundsExact); }
  void SubmitPass() override { fScene.Submit(*fViewer->GetViewer()); }
  // The box is filled in when the pass ends, so it is meaningful only after Run. Quesa's status
  // goes back to the loop, which needs it to know whether to submit again.
  TQ3ViewStatus EndPass() override { return Q3View_EndBoundingBox(View(), &box); }
  void PassHook() override {}
  TQ3BoundingBox box{};

 private:
  VKestrelSceneManager& fScene;
};

// Reads the diagonal of the matrix, which equals the scale factors as long as the matrix holds no
// rotation.
KVector3D ScaleOf(const VCLight& light) {
  KMatrix4x4 m;
  light.GetScaleMatrix(m);
  return KVector3D(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

class SceneManager : public PathEditTest {};

TEST_F(SceneManager, TheSixthLightShowsTheLimitAlertAndIsNotAdded) {
  for (int i = 1; i <= 5; ++i) ASSERT_NE(scene().AddLight(&view()), nullptr) << i;
  EXPECT_TRUE(w32::headless::MessageBoxes().empty());
  EXPECT_EQ(scene().AddLight(&view()), nullptr);
  EXPECT_EQ(scene().GetLightCount(), 5u);
  // This has to stop the test on failure, because the next line reads the first entry.
  ASSERT_EQ(w32::headless::MessageBoxes().size(), 1u);
  const auto& box = w32::headless::MessageBoxes()[0];
  EXPECT_EQ(box.text,
            "You can add up to 5 lights to your scene.\nDelete one of your existing\nlights if you "
            "want to add a new one..");
  EXPECT_EQ(box.caption, "Emberline Alert");
  EXPECT_EQ(box.flags, static_cast<UINT>(MB_TASKMODAL | MB_ICONHAND));
  // After deleting one, a new one fits again.
  scene().DeleteLight(scene().GetLight(1));
  EXPECT_NE(scene().AddLight(&view()), nullptr);
  // Still one box: the light that fitted after the deletion raised no second alert.
  EXPECT_EQ(w32::headless::MessageBoxes().size(), 1u);
}

TEST_F(SceneManager, LightsAreScaledToATenthOfTheSceneScale) {
  VCLight* first = scene().AddLight(&view());
  ExpectPoint(ScaleOf(*first), 0.1f, 0.1f, 0.1f, 1e-6f);
  scene().ScaleScene(20.0f);
  EXPECT_FLOAT_EQ(scene().GetSceneScale(), 20.0f);
  // The existing light is rescaled along with the scene, 20 * 0.1 = 2, and a light added
  // afterwards gets the same size at once.
  ExpectPoint(ScaleOf(*first), 2.0f, 2.0f, 2.0f, 1e-5f);
  VCLight* second = scene().AddLight(&view());
  ExpectPoint(ScaleOf(*second), 2.0f, 2.0f, 2.0f, 1e-5f);
  // Zero, a negative scale and the float epsilon are all ignored, so the last valid scale of 20
  // stays in force.
  for (float ignored : {0.0f, -3.0f, 1.1920929e-7f}) {
    scene().ScaleScene(ignored);
    EXPECT_FLOAT_EQ(scene().GetSceneScale(), 20.0f) << ignored;
  }
}

TEST_F(SceneManager, IdsRunAcrossModelsAndLightsAndCommandsSkipModels) {
  DDisplayGroup content;
  VKestrelModel* model = scene().NewModelFromGroup(content);
  // Ids are compared relative to the first model's. The light takes n + 1 and the path n + 2,
  // which shows that models and lights draw on one counter.
  const std::uint32_t n = model->GetObjectId();
  VCLight* light = scene().AddLight(&view());
  VCBezierCurveModel* path = scene().NewBezierCurveModel(new DDisplayGroup());
  EXPECT_EQ(light->GetObjectId(), n + 1);
  EXPECT_EQ(path->GetObjectId(), n + 2);
  EXPECT_TRUE(model->selectable);
  // Being selectable is not enough for a command: the model can be selected, yet commands are
  // refused for it and allowed for the light.
  EXPECT_FALSE(scene().IsCommandAllowed(model));
  EXPECT_FALSE(scene().IsCommandAllowed(path));
  EXPECT_TRUE(scene().IsCommandAllowed(light));
  // Removing a selected model takes it out of the selection first.
  scene().GetSelection()->Select(path, 0, false);
  scene().RemoveModel(path);
  EXPECT_EQ(scene().GetSelection()->GetCount(), 0u);
  // The model made from the group is the one left; the light is not part of this count.
  EXPECT_EQ(scene().GetModelCount(), 1u);
}

TEST_F(SceneManager, TheFloorGridIsSubmittedUntilItIsHidden) {
  scene().SetShowFloor(true);
  SceneBounds shown(scene(), view());
  shown.Run();
  EXPECT_FALSE(shown.box.isEmpty);
  // The grid covers at least its corners (-10, 0, -10) and (10, 0, 10).
  EXPECT_LE(shown.box.min.x, -10.0f);
  EXPECT_GE(shown.box.max.z, 10.0f);
  // The grid is centred in x and lies flat in the plane y = 0.
  EXPECT_FLOAT_EQ(shown.box.min.x, -shown.box.max.x);
  EXPECT_FLOAT_EQ(shown.box.min.y, 0.0f);
  EXPECT_FLOAT_EQ(shown.box.max.y, 0.0f);
  scene().SetShowFloor(false);
  SceneBounds hidden(scene(), view());
  hidden.Run();
  // The scene holds no models or lights here, so without the floor nothing is submitted and the
  // box stays empty.
  EXPECT_TRUE(hidden.box.isEmpty);
}

TEST_F(SceneManager, ResetToolsAsksTheViewsListeners) {
  struct Listener : KListener {
    void ListenToMessage(std::uint32_t message, void*) override {
      if (message == VKestrelSceneManager::kMessageResetTools) ++heard;
    }
    int heard = 0;
  } listener;
  // The listener lives on the stack, so it must be removed before the test returns, or the view
  // would be left with a dangling pointer.
  view().AddListener(&listener);
  scene().ResetTools(&view());
  view().RemoveListener(&listener);
  // The count is read right after the call, so the message has to arrive before ResetTools
  // returns, and exactly once.
  EXPECT_EQ(listener.heard, 1);
}

} // namespace
} // namespace pathedit_test
