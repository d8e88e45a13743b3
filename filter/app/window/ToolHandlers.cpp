// The view's 21 tools through the 18 tool buttons, the letter keys and the
// accelerators; the arrow keys for the active text tool, the delete key and
// the options of the polygon and star tools.
//
// Every choice of a tool checks its button first and selects the tool only
// when the button is enabled. A text tool needs a path: without one the
// draw-path tool is chosen instead.
#include "app/resources/ResourceIds.h"
#include "app/scene/KestrelTools.h"
#include "app/scene/VKestrelView.h"
#include "app/scene/ViewPathTools.h"
#include "app/window/ControlSetup.h"
#include "app/window/DialogControls.h"
#include "app/window/MainWindow.h"
#include "app/window/Panels.h"
#include "app/window/VKestrelWindow_Win.h"
#include "model/curvetools/ShapeTools.h"

#include <algorithm>

namespace {

// The button of each tool (0: tools 4 to 6 have none).
constexpr int kToolButton[VC3DView::kToolCount] = {
    ctl::kToolCameraOrbit,
    ctl::kToolCameraPan,
    ctl::kToolCameraRoll,
    ctl::kToolCameraTruck,
    0,
    0,
    0,
    ctl::kToolLightAdd,
    ctl::kToolTextMove,
    ctl::kToolTextScale,
    ctl::kToolTextDepth,
    ctl::kToolTextRotate,
    ctl::kToolLightMove,
    ctl::kPathToolDragPoint,
    ctl::kPathToolDragHandle,
    ctl::kPathToolDraw,
    ctl::kPathToolEllipse,
    ctl::kPathToolPolygon,
    ctl::kPathToolStar,
    ctl::kPathToolAddPoint,
    ctl::kPathToolDeletePoint,
};

// Commands 2000 to 2009 choose the tools of buttons 1001 to 1010.
constexpr int kCommandTool[10] = {kToolSelect,    kToolLight,     kToolSlideText, kToolRotateText,
                                  kToolScaleText, kToolDepthText, kToolPan,       kToolTruck,
                                  kToolRoll,      kToolOrbit};

// These numbers arrive as accelerator commands and follow the tool commands and the delete command
// at 2010, so the groups do not overlap.
enum Command : int {
    kUp = 2011,
    kDown = 2012,
    kShiftUp = 2013,
    kShiftDown = 2014,
    kCtrlUp = 2015,
    kCtrlDown = 2016,
    kLeft = 2017,
    kRight = 2018,
    kShiftLeft = 2019,
    kShiftRight = 2020,
    kCtrlLeft = 2021,
    kCtrlRight = 2022,
};

constexpr int kDeleteCommand = 2010;

// Named one by one because the tools that draw a path lie between them in the tool order.
bool IsPointTool(int tool) {
    return tool == kToolDragPoint || tool == kToolDragHandle || tool == kToolAddPoint ||
           tool == kToolDeletePoint;
}

bool IsDrawingTool(int tool) {
    return tool >= kToolDrawPath && tool <= kToolStarPath;
}

// A range test that relies on the four text tools being numbered in a row: move, scale, depth,
// rotate.
bool IsTextTool(int tool) {
    return tool >= kToolSlideText && tool <= kToolRotateText;
}

} // namespace

// Makes the buttons of both groups act as one set with a single one checked. When the wanted
// button is disabled nothing changes and the answer is false; the caller must then not select its
// tool.
bool VKestrelWindow_Win::CheckToolButton(int button) {
    HWND dialog = GetDialog();
    if (!IsItemEnabled(dialog, button)) return false;
    for (int id = ctl::kToolLightMove; id <= ctl::kToolCameraOrbit; ++id) UncheckItem(dialog, id);
    for (int id = ctl::kPathToolDragPoint; id <= ctl::kPathToolStar; ++id) UncheckItem(dialog, id);
    CheckItem(dialog, button);
    return true;
}

// The way in for a tool known by its number. A tool without a button clears all the buttons and is
// still selected; a tool whose button is disabled is refused.
bool VKestrelWindow_Win::ChooseTool(int tool) {
    if (tool < 0 || tool >= VC3DView::kToolCount) return false;
    const int button = kToolButton[tool];
    if (button == 0) {
        HWND dialog = GetDialog();
        for (int id = ctl::kToolLightMove; id <= ctl::kToolCameraOrbit; ++id)
            UncheckItem(dialog, id);
        for (int id = ctl::kPathToolDragPoint; id <= ctl::kPathToolStar; ++id)
            UncheckItem(dialog, id);
    } else if (!CheckToolButton(button)) {
        return false;
    }
    SelectTool(tool);
    return true;
}

// Switches the view to a tool and prepares path display and path editing for it. Buttons are the
// caller's task, apart from the change to draw-path below. It may be called for the tool already
// current, as OnPathChanged does after a change of path.
void VKestrelWindow_Win::SelectTool(int tool) {
    if (tool < 0 || tool >= VC3DView::kToolCount) return;
    // A drag belongs to the tool that started it.
    EndViewCapture();
    HWND dialog = GetDialog();
    fCurrentTool = tool;
    fView->SetPreviewShown(false);
    fView->SetPathSelectable(false);
    if (IsTextTool(tool)) {
        if (!HasPathModel()) {
            // The inner call goes no deeper, since draw-path is not a text tool; it also does the
            // rest of the work, hence the return.
            if (CheckToolButton(ctl::kPathToolDraw)) SelectTool(kToolDrawPath);
            return;
        }
        fView->LeavePathEditing(false);
    } else if (IsPointTool(tool)) {
        // Points can only be worked on while the path is visible, so the check box and the view
        // are switched on together.
        SetCheckBox(dialog, ctl::kShowPath, true);
        fView->SetShowPath(true);
        fView->SetPathSelectable(true);
        fView->EnterPathEditing();
    } else if (IsDrawingTool(tool)) {
        SetCheckBox(dialog, ctl::kShowPath, true);
        fView->SetShowPath(true);
        fView->LeavePathEditing(false);
    } else if (kToolButton[tool] != 0) {
        // Tools 4 to 6, which have no button, leave path editing as it stands.
        fView->LeavePathEditing(false);
    }
    fView->SelectTool(static_cast<std::int16_t>(tool));
    Redraw();
}

void VKestrelWindow_Win::StartPathEditing() {
    fView->EnterPathEditing();
    HidePreview(false);
    Redraw();
}

// gAcceleratorUsed reports whether the key was taken. It is cleared first, so each early return
// leaves the key to the focused control.
void VKestrelWindow_Win::OnAccelerator(HWND dialog, int command) {
    gAcceleratorUsed = 0;
    // A field that takes characters keeps its keys ("s" typed into the text).
    HWND focus = GetFocus();
    if (focus != nullptr && (SendMessageA(focus, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) != 0)
        return;
    // A key acts on the scene as it stands after the press it interrupts.
    EndViewCapture();
    // Command 2003 gives k = 3, the rotate tool.
    if (command >= ctl::kFirstAccelerator && command < ctl::kFirstAccelerator + 10) {
        const int k = command - ctl::kFirstAccelerator;
        ChooseTool(kCommandTool[k]);
    } else if (command == kDeleteCommand) {
        OnDeleteKey();
    } else if (!NudgeTextValue(dialog, command)) {
        return;
    }
    // Set for a tool command even when its button was disabled and the tool did not change.
    gAcceleratorUsed = 1;
}

// Changes a value of the active text tool by one key press: 1 per step, or 5 for the angles. It
// returns false only when no text tool is active; OnAccelerator then lets the key go on to the
// focused control.
bool VKestrelWindow_Win::NudgeTextValue(HWND, int command) {
    VKestrelView& v = *fView;
    const int tool = fCurrentTool;
    if (!IsTextTool(tool)) return false;
    bool changed = true;
    if (tool == kToolSlideText) {
        if (command == kUp || command == kRight)
            v.SetSlide(v.GetSlide() + 1.0f, true, true);
        else if (command == kDown || command == kLeft)
            v.SetSlide(v.GetSlide() - 1.0f, true, true);
        else if (command == kCtrlUp || command == kCtrlRight)
            v.SetSpacing(v.GetSpacing() + 1.0f, true, true);
        else if (command == kCtrlDown || command == kCtrlLeft)
            v.SetSpacing(v.GetSpacing() - 1.0f, true, true);
        else
            changed = false;
    } else if (tool == kToolScaleText) {
        // Shift changes width and height by the same step. Only the second of the two calls passes
        // true as its first flag, like the single changes, so the pair finishes once.
        const bool both = command == kShiftUp || command == kShiftRight || command == kShiftDown ||
                          command == kShiftLeft;
        const float step = (command == kShiftDown || command == kShiftLeft) ? -1.0f : 1.0f;
        if (command == kUp)
            v.SetHeight(v.GetHeight() + 1.0f, true, true);
        else if (command == kDown)
            v.SetHeight(v.GetHeight() - 1.0f, true, true);
        else if (command == kRight)
            v.SetWidth(v.GetWidth() + 1.0f, true, true);
        else if (command == kLeft)
            v.SetWidth(v.GetWidth() - 1.0f, true, true);
        else if (both) {
            v.SetWidth(v.GetWidth() + step, false, true);
            v.SetHeight(v.GetHeight() + step, true, true);
        } else
            changed = false;
    } else if (tool == kToolDepthText) {
        if (command == kUp || command == kRight)
            v.SetDepth(v.GetDepth() + 1.0f, true, true);
        else if (command == kDown || command == kLeft)
            v.SetDepth(v.GetDepth() - 1.0f, true, true);
        else
            changed = false;
    } else {
        // The rotate tool is what remains. Up and down revolve, left and right rotate, and Ctrl
        // with left or right tilts.
        if (command == kUp)
            v.SetRevolve(v.GetRevolve() + 5.0f, true, true);
        else if (command == kDown)
            v.SetRevolve(v.GetRevolve() - 5.0f, true, true);
        else if (command == kRight)
            v.SetRotate(v.GetRotate() + 5.0f, true, true);
        else if (command == kLeft)
            v.SetRotate(v.GetRotate() - 5.0f, true, true);
        else if (command == kCtrlRight)
            v.SetTilt(v.GetTilt() + 5.0f, true, true);
        else if (command == kCtrlLeft)
            v.SetTilt(v.GetTilt() - 5.0f, true, true);
        else
            changed = false;
    }
    // Other keys with a text tool are taken and change nothing.
    if (changed) {
        HidePreview(false);
        Redraw();
    }
    return true;
}

// Tries the narrowest deletion first: with a point tool, the selected path point. If no point was
// deleted, Ctrl decides between the lights and the selection.
void VKestrelWindow_Win::OnDeleteKey() {
    // No drag outlives what it holds: the press ends before the deletion.
    EndViewCapture();
    K3DView::SetCurrent(fView.get());
    bool deleted = false;
    if (IsPointTool(fCurrentTool)) deleted = VNurbsCurDelPtManipulator::DeleteSelectedPoint(*fView);
    if (!deleted) {
        // A negative key state means that the key is held down.
        if (GetKeyState(VK_CONTROL) < 0) {
            fView->LeavePathEditing(false);
            DeleteLights();
        } else {
            DeleteSelection();
        }
    }
    Redraw();
}

void VKestrelWindow_Win::OnPolygonOptions(HWND dialog) {
    // The dialog starts from the count of the active shape tool. With any other tool the count is
    // 0 and is raised to 4.
    int count = 0;
    if (fCurrentTool == kToolPolygonPath)
        count = ShapeToolSettings::polygonSides;
    else if (fCurrentTool == kToolStarPath)
        count = ShapeToolSettings::starPoints;
    count = std::max(count, 4);
    bool polygon = fPolygonNotStar != 0;
    if (!AskPolygonOptions(dialog, polygon, count)) return;
    // The flag is set before the tools are shown, since it decides which shape button appears, and
    // the tool is chosen last, when its button is there.
    if (polygon != (fPolygonNotStar != 0)) {
        fPolygonNotStar = polygon ? 1 : 0;
        const int tool = polygon ? kToolPolygonPath : kToolStarPath;
        ShowPathEditTools(dialog, true);
        ChooseTool(tool);
    }
    // Only the chosen shape takes the count: 7 entered for a star leaves the polygon's sides
    // alone.
    if (polygon)
        ShapeToolSettings::polygonSides = count;
    else
        ShapeToolSettings::starPoints = count;
}
