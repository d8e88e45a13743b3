// Tools and keyboard commands: text tools need a path, letters typed into a
// field stay there, the delete key with a point tool, the arrow keys.
#include "handler_test.h"

#include "app/scene/KestrelTools.h"
#include "app/scene/VKestrelSceneManager.h"
#include "model/pathedit/VCBezierCurveModel.h"

namespace {

using namespace w32;

// Without a path, asking for a text tool has to end with the draw tool current and its button
// checked. The lambda copies what it sees into locals, and the checks below read them after Run
// has returned.
TEST_F(HandlerTest, ATextToolWithoutAPathAsksForOneAndDraws) {
    std::string alert;
    // Each start value is the opposite of the expected one, so a step that never ran fails the
    // checks instead of passing them.
    bool drawChecked = false, moveChecked = true;
    int tool = -1;
    Run({[&] {
        HWND d = Dialog();
        View().ClearPath();
        // SelectTool runs only when CheckToolButton accepts the button. The test does not care
        // which of the two turns the request down, only what is left afterwards.
        if (Window().CheckToolButton(ctl::kToolTextMove)) Window().SelectTool(kToolSlideText);
        alert = LastAlert();
        drawChecked = IsDlgButtonChecked(d, ctl::kPathToolDraw) == BST_CHECKED;
        moveChecked = IsDlgButtonChecked(d, ctl::kToolTextMove) == BST_CHECKED;
        tool = Window().GetCurrentTool();
    }});
    EXPECT_EQ(alert, "You must create a new path before you can perform this task.");
    EXPECT_TRUE(drawChecked);
    EXPECT_FALSE(moveChecked);
    EXPECT_EQ(tool, kToolDrawPath);
}

TEST_F(HandlerTest, ALetterTypedIntoTheTextIsNoToolKey) {
    int tool = -1;
    std::uint8_t used = 1;
    Run({[&] {
        HWND d = Dialog();
        // The focus decides this case: the same command has to be left unused because a text field
        // holds the focus when it arrives.
        SetFocus(GetDlgItem(d, ctl::kTextEdit));
        Window().OnAccelerator(d, ctl::kFirstAccelerator + 4); // "S": scale the text
        used = gAcceleratorUsed;
        tool = Window().GetCurrentTool();
    }});
    EXPECT_EQ(used, 0) << "the key goes on to the text field";
    EXPECT_NE(tool, kToolScaleText);
}

TEST_F(HandlerTest, ArrowKeysNudgeTheActiveTextToolOnly) {
    float slide = 0, slideAfter = 0, depthAfter = 0, depth = 0, revolve = 0, revolveAfter = 0;
    std::uint8_t usedWithCamera = 1;
    Run({[&] {
        HWND d = Dialog();
        SetFocus(GetDlgItem(d, ctl::kPreview));
        // All three values are read before the first key, so a nudge that reached the wrong
        // setting at any later step would also break the sums below.
        slide = View().GetSlide();
        depth = View().GetDepth();
        revolve = View().GetRevolve();
        if (Window().CheckToolButton(ctl::kToolCameraOrbit)) Window().SelectTool(kToolOrbit);
        // The orbit tool is current here. If this key moved the text after all, slideAfter would
        // no longer be exactly 2 above slide.
        Window().OnAccelerator(d, 2011);
        usedWithCamera = gAcceleratorUsed;
        if (Window().CheckToolButton(ctl::kToolTextMove)) Window().SelectTool(kToolSlideText);
        Window().OnAccelerator(d, 2011);
        Window().OnAccelerator(d, 2018);
        slideAfter = View().GetSlide();
        if (Window().CheckToolButton(ctl::kToolTextDepth)) Window().SelectTool(kToolDepthText);
        Window().OnAccelerator(d, 2012);
        depthAfter = View().GetDepth();
        if (Window().CheckToolButton(ctl::kToolTextRotate)) Window().SelectTool(kToolRotateText);
        // The command that moved the slide above now turns the text by 5: the current tool picks
        // the setting, the key only the direction.
        Window().OnAccelerator(d, 2011);
        revolveAfter = View().GetRevolve();
    }});
    EXPECT_EQ(usedWithCamera, 0) << "arrows do nothing with the camera tools";
    EXPECT_FLOAT_EQ(slideAfter, slide + 2.0f);
    EXPECT_FLOAT_EQ(depthAfter, depth - 1.0f);
    EXPECT_FLOAT_EQ(revolveAfter, revolve + 5.0f);
}

TEST_F(HandlerTest, CtrlDeleteWithAPointToolDeletesThePointNotTheLights) {
    int segments = 0, segmentsAfter = 0;
    std::uint32_t lights = 0, lightsAfter = 0;
    Run({[&] {
        HWND d = Dialog();
        // An analytic path has to be converted first, since the points and segments used below
        // belong to the Bezier model. A failed ASSERT leaves only the lambda, and the checks after
        // Run still execute.
        View().SetAnalyticPath(3);
        ASSERT_TRUE(View().ConvertAnalyticPath());
        auto* path = dynamic_cast<VCBezierCurveModel*>(View().GetPathModel());
        ASSERT_NE(path, nullptr);
        segments = path->GetSegmentCount();
        // At least one light must exist, or an unchanged light count would prove nothing.
        View().GetKestrelScene()->AddLight(&View());
        lights = View().GetKestrelScene()->GetLightCount();
        ShowWindow(GetDlgItem(d, ctl::kPathToolDragPoint), SW_SHOW);
        EnableWindow(GetDlgItem(d, ctl::kPathToolDragPoint), TRUE);
        if (Window().CheckToolButton(ctl::kPathToolDragPoint)) Window().SelectTool(kToolDragPoint);
        // A point has to be selected before the delete key, which acts on the selection.
        path->SelectNextPoint();
        // Control is held only around the call, so that nothing later in the run sees it pressed.
        headless::SetKeyDown(VK_CONTROL, true);
        Window().OnDeleteKey();
        headless::SetKeyDown(VK_CONTROL, false);
        segmentsAfter = path->GetSegmentCount();
        lightsAfter = View().GetKestrelScene()->GetLightCount();
    }});
    EXPECT_EQ(segmentsAfter, segments - 1);
    EXPECT_EQ(lightsAfter, lights);
    EXPECT_GT(lights, 0u);
}

TEST_F(HandlerTest, PolygonOptionsWithTheSelectToolShowFour) {
    std::string shown;
    Run({[&] {
        HWND d = Dialog();
        if (Window().CheckToolButton(ctl::kToolLightMove)) Window().SelectTool(kToolSelect);
        // The script is queued before OnPolygonOptions, which opens the dialog. Its first step
        // reads the field while the dialog is still open, then Cancel ends it.
        headless::ScriptDialog(
            "#148", {headless::Call([&](HWND dialog) { shown = TextOf(dialog, ctl::kSides); }),
                     headless::Cancel()});
        Window().OnPolygonOptions(d);
    }});
    EXPECT_EQ(shown, "4");
}

} // namespace

namespace {

TEST_F(HandlerTest, AFinishedShapeLeavesTheDragPointToolCurrent) {
    int tool = -1;
    bool dragChecked = false;
    int segments = 0;
    Run({[&] {
        HWND d = Dialog();
        ShowWindow(GetDlgItem(d, ctl::kPathToolPolygon), SW_SHOW);
        ASSERT_TRUE(Window().CheckToolButton(ctl::kPathToolPolygon));
        Window().SelectTool(kToolPolygonPath);
        // One whole drag from press to release draws the shape. No tool is selected after it, so
        // the change to the drag point tool has to come from finishing the shape.
        View().MouseDown(40, 40);
        View().MouseDrag(90, 80);
        View().MouseDrag(140, 120);
        View().MouseUp(140, 120);
        tool = Window().GetCurrentTool();
        dragChecked = IsDlgButtonChecked(d, ctl::kPathToolDragPoint) == BST_CHECKED;
        auto* path = dynamic_cast<VCBezierCurveModel*>(View().GetPathModel());
        // A missing or different path model counts as 0 segments, which fails the check for 4
        // without using a null pointer.
        segments = path != nullptr ? path->GetSegmentCount() : 0;
    }});
    EXPECT_EQ(tool, kToolDragPoint);
    EXPECT_TRUE(dragChecked);
    EXPECT_EQ(segments, 4) << "a rectangle's five points give four corner segments";
}

} // namespace
