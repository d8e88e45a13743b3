// The main view's tools driven by synthetic mouse events through the view's
// tool handler: the text settings each drag gives, hollow building during a
// drag, the modifier switches mid-drag, the camera zoom.
#include <gtest/gtest.h>

#include "KestrelViewFixture.h"
#include "app/scene/KestrelTools.h"
#include "app/scene/VKestrelModel.h"
#include "app/scene/VTextManipulators.h"
#include "framework/K3DPicker.h"
#include "framework/K3DSelection.h"
#include "framework/K3DSystem.h"
#include "framework/VCLight.h"
#include "model/text/VCurveData.h"

namespace {

class ViewTools : public KestrelView {
protected:
    // A point of the view away from the text.
    static constexpr WPoint kStart{40, 60};

    const VCurveData& placement() { return *kestrel().GetPlacement(); }
};

TEST_F(ViewTools, TheTableHoldsTheApplicationsManipulators) {
    EXPECT_NE(dynamic_cast<VTruckManipulator*>(view().GetToolAt(kToolTruck)->GetManipulator()),
              nullptr);
    auto& slide = ManipulatorOf<VTranslateManipulator>(kToolSlideText);
    auto& select = ManipulatorOf<VTranslateManipulator>(kToolSelect);
    EXPECT_TRUE(slide.IsTextMode());
    EXPECT_FALSE(select.IsTextMode());
    ManipulatorOf<VRotateManipulator>(kToolRotateText);
    ManipulatorOf<VScaleManipulator>(kToolScaleText);
    ManipulatorOf<VScaleDepthManipulator>(kToolDepthText);
    for (std::int16_t i = 0; i < VC3DView::kToolCount; ++i) {
        if (i == kToolAddPoint) continue;
        EXPECT_NE(view().GetToolAt(i), nullptr) << "tool " << i;
    }
    EXPECT_TRUE(view().SelectTool(VKestrelView::kSelectionTool));
}

TEST_F(ViewTools, RotateDragTurnsTheTextAndDropsTheSmallVerticalPart) {
    ASSERT_TRUE(view().SelectTool(kToolRotateText));
    const float revolve = kestrel().GetRevolve();
    Down(kStart);
    EXPECT_TRUE(kestrel().GetHollow()) << "hollow characters while dragging";
    Drag(Offset(kStart, 50, 3));
    EXPECT_TRUE(kestrel().GetHollow());
    Up(Offset(kStart, 50, 3));
    EXPECT_FALSE(kestrel().GetHollow()) << "the solid text after the drag";
    EXPECT_FLOAT_EQ(kestrel().GetRotate(), 62.5f);
    EXPECT_FLOAT_EQ(kestrel().GetRevolve(), revolve);

    // Upwards revolves the text (the horizontal part dropped); with Control
    // the horizontal motion tilts it.
    Down(kStart);
    Drag(Offset(kStart, 1, -12));
    Up(Offset(kStart, 1, -12));
    EXPECT_FLOAT_EQ(kestrel().GetRevolve(), revolve - 15.0f);
    Hold(kModifierControl);
    Down(kStart);
    Drag(Offset(kStart, 4, 0));
    Up(Offset(kStart, 4, 0));
    EXPECT_FLOAT_EQ(kestrel().GetTilt(), -5.0f);
    EXPECT_FLOAT_EQ(kestrel().GetRotate(), 62.5f);
}

TEST_F(ViewTools, ScaleDragWithShiftGrowsWidthAndHeightAlike) {
    ASSERT_TRUE(view().SelectTool(kToolScaleText));
    const float width = placement().widthScale, height = placement().heightScale;
    const float shownWidth = kestrel().GetWidth();
    Hold(kModifierShift);
    Down(kStart);
    Drag(Offset(kStart, 2, -10));
    Up(Offset(kStart, 2, -10));
    EXPECT_FLOAT_EQ(placement().widthScale, width + 1.25f);
    EXPECT_FLOAT_EQ(placement().heightScale, height + 1.25f);
    EXPECT_FLOAT_EQ(kestrel().GetWidth(), shownWidth + 6.25f);

    // Without Shift each axis follows its own motion.
    Hold(0);
    Down(kStart);
    Drag(Offset(kStart, 8, 4));
    Up(Offset(kStart, 8, 4));
    EXPECT_FLOAT_EQ(placement().widthScale, width + 2.25f);
    EXPECT_FLOAT_EQ(placement().heightScale, height + 0.75f);
}

TEST_F(ViewTools, DepthDragUpwardsDeepensTheText) {
    ASSERT_TRUE(view().SelectTool(kToolDepthText));
    const float depth = kestrel().GetDepth();
    Down(kStart);
    Drag(Offset(kStart, 30, -16));
    Up(Offset(kStart, 30, -16));
    EXPECT_FLOAT_EQ(kestrel().GetDepth(), depth + 2.0f);
    EXPECT_FALSE(kestrel().GetHollow());
}

TEST_F(ViewTools, ControlMidDragSwitchesSlideToSpacingWithoutAJump) {
    ASSERT_TRUE(view().SelectTool(kToolSlideText));
    const float slide = kestrel().GetSlide();
    const float spacing = placement().spacing;
    Down(kStart);
    EXPECT_TRUE(kestrel().GetHollow());
    Drag(Offset(kStart, 40, 0));
    EXPECT_FLOAT_EQ(kestrel().GetSlide(), slide + 5.0f);

    // Control goes down at a point the mouse already reached: nothing moves,
    // then the motion changes the spacing from there.
    Hold(kModifierControl);
    Drag(Offset(kStart, 40, 0));
    Drag(Offset(kStart, 56, 0));
    EXPECT_FLOAT_EQ(kestrel().GetSlide(), slide + 5.0f);
    EXPECT_FLOAT_EQ(placement().spacing, spacing + 0.1f);

    // And back: released, the slide goes on from where the mouse is.
    Hold(0);
    Drag(Offset(kStart, 56, 0));
    Drag(Offset(kStart, 64, 0));
    Up(Offset(kStart, 64, 0));
    EXPECT_FLOAT_EQ(kestrel().GetSlide(), slide + 6.0f);
    EXPECT_FLOAT_EQ(placement().spacing, spacing + 0.1f);
    EXPECT_FALSE(kestrel().GetHollow());
}

TEST_F(ViewTools, SelectionToolOnTheTextClearsTheSelectionAndSlidesTheText) {
    ASSERT_TRUE(view().SelectTool(kToolSelect));
    const float slide = kestrel().GetSlide();
    // A stroke of the "a" before the blank, in the view's initial zoom.
    const WPoint onText = WindowOf(KVector3D(-0.5f, 0.5f, 0.0f));
    Down(onText);
    EXPECT_EQ(K3DSystem::GetInstance()->GetPicker()->GetPickedObject(),
              static_cast<K3DObject*>(kestrel().GetTextModel()))
        << "the press hit the text";
    EXPECT_EQ(view().GetSelection()->GetCount(), 0u) << "the text is not selectable";
    EXPECT_TRUE(ManipulatorOf<VTranslateManipulator>(kToolSelect).IsAlongPath());
    Drag(Offset(onText, -16, 0));
    Up(Offset(onText, -16, 0));
    EXPECT_FLOAT_EQ(kestrel().GetSlide(), slide - 2.0f);
    EXPECT_FALSE(kestrel().GetHollow());
}

TEST_F(ViewTools, SelectionToolOnALightSelectsAndMovesItAndLeavesTheText) {
    // The light tool places a light under a click below the text.
    const WPoint place{170, 200};
    ASSERT_TRUE(view().SelectTool(kToolLight));
    Click(place);
    ASSERT_EQ(scene().GetLightCount(), 1u);
    VCLight* light = scene().GetLight(1);
    KVector3D before;
    light->GetTranslation(before);

    ASSERT_TRUE(view().SelectTool(kToolSelect));
    const float slide = kestrel().GetSlide();
    Down(place);
    EXPECT_EQ(view().GetSelection()->GetCount(), 1u);
    EXPECT_FALSE(ManipulatorOf<VTranslateManipulator>(kToolSelect).IsAlongPath());
    EXPECT_FALSE(kestrel().GetHollow());
    Drag(Offset(place, 30, 0));
    Up(Offset(place, 30, 0));
    KVector3D after;
    light->GetTranslation(after);
    EXPECT_GT(after.x, before.x + 0.1f) << "the light moved right";
    EXPECT_FLOAT_EQ(kestrel().GetSlide(), slide);
}

TEST_F(ViewTools, TruckWithControlZoomsAndWithoutItMovesTheScene) {
    view().GetCamera()->SetAspectRatio(1.0f);
    kestrel().SetFieldOfView(60.0f, true, false);
    ASSERT_TRUE(view().SelectTool(kToolTruck));
    Hold(kModifierControl);
    Down(kStart);
    Drag(Offset(kStart, 0, 20));
    EXPECT_TRUE(ManipulatorOf<VTruckManipulator>(kToolTruck).IsZooming());
    Up(Offset(kStart, 0, 20));
    EXPECT_NEAR(view().GetCamera()->GetFieldOfView(), 70.0f, 1e-3f);

    KMatrix4x4 scale, orbit, pan;
    view().GetTransforms(scale, orbit, pan);
    const float panZ = pan.m[3][2];
    Hold(0);
    Down(kStart);
    Drag(Offset(kStart, 0, 20));
    Up(Offset(kStart, 0, 20));
    EXPECT_NEAR(view().GetCamera()->GetFieldOfView(), 70.0f, 1e-3f);
    view().GetTransforms(scale, orbit, pan);
    EXPECT_NE(pan.m[3][2], panZ) << "the scene moved along the view";
}

// Ctrl held through presses and releases, as the window passes it with every
// mouse message: each drag zooms by its own motion from its own press, half a
// degree a pixel (down widens), the release being its last step.
TEST_F(ViewTools, TruckWithControlHeldZoomsEachDragFromItsOwnPress) {
    struct Stroke {
        WPoint press;
        int dragDv;    // the drag step's motion from the press
        int releaseDv; // the release's motion from the press
        float fieldOfView;
    };
    const Stroke strokes[] = {
        {{40, 60}, -20, -20, 50.0f}, // 20 px up narrows by 10 degrees
        {{90, 130}, 2, 2, 51.0f},    // pressed elsewhere, 2 px down
        {{70, 50}, -8, -8, 47.0f},   // identical drags add up
        {{70, 50}, -8, -8, 43.0f},   // and again
        {{70, 50}, -8, -8, 39.0f},
        {{20, 100}, -4, -10, 34.0f}, // the release moved on: counted once
    };
    view().GetCamera()->SetAspectRatio(1.0f);
    kestrel().SetFieldOfView(60.0f, true, false);
    ASSERT_TRUE(view().SelectTool(kToolTruck));
    Hold(kModifierControl);
    int n = 0;
    for (const Stroke& s : strokes) {
        Down(s.press);
        Drag(Offset(s.press, 0, s.dragDv));
        Up(Offset(s.press, 0, s.releaseDv));
        EXPECT_NEAR(view().GetCamera()->GetFieldOfView(), s.fieldOfView, 1e-3f) << "drag " << n;
        EXPECT_FALSE(ManipulatorOf<VTruckManipulator>(kToolTruck).IsZooming()) << "drag " << n;
        ++n;
    }
}

// The text tool with Ctrl held over repeated drags: each changes the spacing
// by its own motion (16 px make 0.1), the release step counted once.
TEST_F(ViewTools, SlideWithControlHeldChangesSpacingByEachDragsOwnMotion) {
    ASSERT_TRUE(view().SelectTool(kToolSlideText));
    const float spacing = placement().spacing;
    Hold(kModifierControl);
    const WPoint presses[] = {kStart, Offset(kStart, 30, 20), kStart};
    float expected = spacing;
    for (const WPoint press : presses) {
        Down(press);
        Drag(Offset(press, 8, 0));
        Up(Offset(press, 16, 0));
        expected += 0.1f;
        EXPECT_NEAR(placement().spacing, expected, 1e-5f);
    }
    EXPECT_FALSE(kestrel().GetHollow());
}

} // namespace
