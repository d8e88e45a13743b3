// Filling the main dialog and the numeric controls panel, switching the
// controls of their tabs, placing the 3D view in its frame and opening the
// modeless panels.
#include "app/resources/ResourceIds.h"
#include "app/scene/VKestrelView.h"
#include "app/window/ControlSetup.h"
#include "app/window/DialogControls.h"
#include "app/window/MainWindow.h"
#include "app/window/Panels.h"
#include "app/window/ToolTips.h"
#include "app/window/VKestrelWindow_Win.h"

namespace {

// Value fields of the main dialog: the menu of their list, the entry first
// selected, their range and their up-down control.
struct ValueField {
    int combo;
    int menu;
    int entry; // -1: the field shows `value`
    int minimum;
    int maximum;
    int spin;
};

// Each row gives combo, menu, entry, minimum, maximum and up-down control, so kIntensity starts on
// entry 8 of kPercentMenu and takes 0 to 100. InitMainDialog loops over the table, so a new row
// needs no further code there.
constexpr ValueField kMainFields[] = {
    {ctl::kIntensity, res::kPercentMenu, 8, 0, 100, ctl::kIntensitySpin},
    {ctl::kTransparency, res::kPercentMenu, 0, 0, 100, ctl::kTransparencySpin},
    {ctl::kPathValue1, res::kPercentMenu, 0, 0, 100, ctl::kPathValue1Spin},
    {ctl::kPathValue2, res::kPercentMenu, 0, 0, 100, ctl::kPathValue2Spin},
};

// The entries are a starting selection: InitNumericPanel calls RefreshCameraFields straight after
// filling these fields.
constexpr ValueField kCameraFields[] = {
    {ctl::kMoveX, res::kSignedPercentMenu, 5, -100, 100, ctl::kMoveXSpin},
    {ctl::kMoveY, res::kSignedPercentMenu, 5, -100, 100, ctl::kMoveYSpin},
    {ctl::kTruck, res::kSignedPercentMenu, 5, -100, 100, ctl::kTruckSpin},
    {ctl::kRoll, res::kTurnMenu, 0, 0, 359, ctl::kRollSpin},
    {ctl::kOrbitX, res::kTurnMenu, 0, 0, 359, ctl::kOrbitXSpin},
    {ctl::kOrbitY, res::kOrbitYMenu, 0, 0, 359, ctl::kOrbitYSpin},
    {ctl::kAngle, res::kFieldOfViewMenu, 0, 25, 175, ctl::kAngleSpin},
};

struct Picture {
    int control;
    int bitmap;
};

constexpr Picture kToolPictures[] = {
    {1001, res::kBitmapLightMove},     {1002, res::kBitmapLightAdd},
    {1003, res::kBitmapTextMove},      {1004, res::kBitmapTextRotate},
    {1005, res::kBitmapTextScale},     {1006, res::kBitmapTextDepth},
    {1007, res::kBitmapCameraPan},     {1008, res::kBitmapCameraTruck},
    {1009, res::kBitmapCameraRoll},    {1010, res::kBitmapCameraOrbit},
    {1063, res::kBitmapPathDragPoint}, {1064, res::kBitmapPathDragHandle},
    {1065, res::kBitmapPathAddPoint},  {1066, res::kBitmapPathDeletePoint},
    {1067, res::kBitmapPathDraw},      {1068, res::kBitmapPathEllipse},
    {1069, res::kBitmapPathPolygon},   {1070, res::kBitmapPathStar},
};

constexpr Picture kSectionPictures[] = {
    {ctl::kTextMovePicture, res::kBitmapTextMove},
    {ctl::kTextRotatePicture, res::kBitmapTextRotate},
    {ctl::kTextScalePicture, res::kBitmapTextScale},
    {ctl::kTextDepthPicture, res::kBitmapTextDepth},
    {ctl::kCameraPanPicture, res::kBitmapCameraPan},
    {ctl::kCameraTruckPicture, res::kBitmapCameraTruck},
    {ctl::kCameraRollPicture, res::kBitmapCameraRoll},
    {ctl::kCameraOrbitPicture, res::kBitmapCameraOrbit},
};

// An entry of 0 or more selects that line of the menu, while -1 makes the field show `value`. The
// same limits go to the combo and to its up-down control, so a change of range must reach both;
// SetSpinRange takes the maximum first.
void FillValueField(HWND dialog, const ValueField& f, int value = 0) {
    FillComboFromMenu(dialog, f.combo, f.menu, f.entry, value);
    SetComboValueRange(dialog, f.combo, f.minimum, f.maximum);
    SetSpinRange(dialog, f.spin, f.maximum, f.minimum);
}

// The ids of the main dialog's tabs: Text, Path, Surface, Scene.
struct TabRange {
    int first;
    int last;
};
// Indexed by tab number, so the rows must stay in the order of the tabs. The Path row ends at
// kPathCombo: showing that tab reveals only this part, and UpdatePathControls is called for the
// rest.
constexpr TabRange kMainTabRanges[] = {
    {ctl::kTextLabel, ctl::kFontCombo},
    {ctl::kPathLabel, ctl::kPathCombo},
    {ctl::kSurfaceLabel, ctl::kTransparencySpin},
    {ctl::kAmbienceLabel, ctl::kRendererOptions},
};
// Used for hiding, where the Path tab has to lose its tool buttons as well as the controls its own
// row in kMainTabRanges covers.
constexpr TabRange kAllPathControls{ctl::kPathLabel, ctl::kPathToolStar};
constexpr int kPathTab = 1;

// Works on consecutive ids, so a control added to a tab needs an id inside that tab's range and
// outside the others. Ids the dialog does not have are skipped.
void ShowRange(HWND dialog, TabRange range, int command) {
    for (int id = range.first; id <= range.last; ++id)
        if (HWND item = GetDlgItem(dialog, id)) ShowWindow(item, command);
}

// A modeless panel of the main dialog: made once, brought to the top later.
HWND ShowPanel(HWND dialog, HWND& panel, int templateId, DLGPROC procedure, LPARAM parameter) {
    // The handle alone is not enough, since it may outlast its window; IsWindow sends a stale one
    // on to the creation below.
    if (panel && IsWindow(panel)) {
        SetWindowPos(panel, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetFocus(panel);
        // Only a panel that was already open gets this message; a new one receives `parameter`
        // through WM_INITDIALOG instead.
        SendMessageA(panel, WM_USER + 2, 0, 0);
        return panel;
    }
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    // `panel` refers to the caller's global, so the handle is kept for the next call, and a failed
    // creation leaves null there, which makes the next call try again.
    panel =
        CreateDialogParamA(instance, MAKEINTRESOURCEA(templateId), dialog, procedure, parameter);
    return panel;
}

} // namespace

// Fills the controls with their starting contents while redrawing is suspended. The earlier
// suspend state is saved and put back at the end, so a caller that had already suspended redrawing
// keeps it suspended.
void VKestrelWindow_Win::InitMainDialog(HWND dialog) {
    const bool wasSuspended = IsRedrawSuspended();
    SetRedrawSuspended(true);
    char text[VKestrelDocument::kMaxTextLength + 1] = {};
    LoadDialogString(dialog, str::kDefaultText, text, sizeof text);
    SetEditTextLimited(dialog, ctl::kTextEdit, fMaxTextLength, text);

    FillComboFromMenu(dialog, ctl::kViewCombo, res::kViewMenu, 0, 0);
    SetCustomViewEntry(dialog, ctl::kViewCombo, false);
    FillComboFromMenu(dialog, ctl::kPathCombo, res::kPathMenu, 0, 0);
    FillComboFromMenu(dialog, ctl::kSurfaceCombo, res::kSurfaceMenu, 0, 0);
    for (const ValueField& f : kMainFields) FillValueField(dialog, f);

    FillFontCombo(dialog, ctl::kFontCombo, fDefaultFontIndex);

    RECT logo{};
    // A client rectangle starts at 0,0, so right and bottom are the width and height, and the
    // bitmap is loaded scaled to the control.
    GetClientRect(GetItem(dialog, ctl::kLogo), &logo);
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    HANDLE picture = LoadImageA(instance, MAKEINTRESOURCEA(res::kBitmapLogo), IMAGE_BITMAP,
                                logo.right, logo.bottom, LR_CREATEDIBSECTION);
    SendMessageA(GetItem(dialog, ctl::kLogo), STM_SETIMAGE, IMAGE_BITMAP,
                 reinterpret_cast<LPARAM>(picture));

    // The last argument is true for the light move button alone, the same button OnTabChanged
    // falls back to when it leaves a path tool.
    for (const Picture& p : kToolPictures)
        SetButtonBitmap(dialog, p.control, p.bitmap, p.control == ctl::kToolLightMove);

    const VColour16 black{};
    SetColorSwatch(dialog, ctl::kAmbienceColor, black, false);
    SetColorSwatch(dialog, ctl::kFacesColor, black, false);
    SetColorSwatch(dialog, ctl::kSidesColor, black, false);

    FillTabsFromMenu(dialog, ctl::kMainTabs, res::kMainTabsMenu);
    FillRendererCombo(dialog, ctl::kRendererCombo);
    SetRedrawSuspended(wasSuspended);
}

// Fits the 3D view into its frame with a margin of 2 pixels on each side: a frame 300 wide gives a
// view area 296 wide, placed 2 pixels in. The view window must exist already, because fView is
// used without a check.
void VKestrelWindow_Win::LayoutViewArea(HWND dialog) {
    CheckItem(dialog, ctl::kViewFrame);
    RECT frame{};
    GetWindowRect(GetItem(dialog, ctl::kViewFrame), &frame);
    fViewAreaWidth = frame.right - frame.left - 4;
    fViewAreaHeight = frame.bottom - frame.top - 4;
    // GetWindowRect answers in screen coordinates, but a child window is placed in its parent's
    // client coordinates. The count of 2 converts both corners of the rectangle.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
    SetWindowPos(fView->GetWindow(), nullptr, frame.left + 2, frame.top + 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    PrepareViewForHost(false);
    // The view's shape is known now: a fresh Home view frames the text in it.
    if (fFrameAtLayout) fView->FrameText();
    // Cleared after the first use, so a later layout does not frame the text again unless the flag
    // is set anew.
    fFrameAtLayout = 0;
    LayoutControls(dialog);
    CreateToolTips(dialog);
    ActivateToolTips(fShowToolTips != 0);
}

// Shows the controls of the selected tab and hides those of the other three, returning the tab
// that ended up selected. Without a path model every choice is turned back to the Path tab, so the
// result can differ from what was clicked.
int VKestrelWindow_Win::OnTabChanged(HWND dialog, int tabControl) {
    HWND tabs = GetItem(dialog, tabControl);
    int tab = static_cast<int>(SendMessageA(tabs, TCM_GETCURSEL, 0, 0));
    if (tab != kPathTab && !HasPathModel()) {
        tab = kPathTab;
        // TCM_SETCURSEL sends no change notification, so this does not call the handler again; the
        // code below carries on with the corrected `tab`.
        SendMessageA(tabs, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
    }
    // With no selection (-1) and a path model present, all four ranges are hidden and none is
    // shown.
    for (int t = 0; t < 4; ++t)
        if (t != tab)
            ShowRange(dialog, t == kPathTab ? kAllPathControls : kMainTabRanges[t], SW_HIDE);
    if (tab >= 0 && tab < 4) ShowRange(dialog, kMainTabRanges[tab], SW_SHOW);
    if (tab == kPathTab) {
        UpdatePathControls(dialog, ctl::kPathCombo);
    } else {
        // The path tool buttons are hidden on the other tabs, so a path tool still checked would
        // stay active with no visible button. The light move button and tool 12, the tool
        // CreateViewWindow starts with, take its place.
        for (int id = ctl::kPathToolDragPoint; id <= ctl::kPathToolStar; ++id)
            if (IsItemChecked(dialog, id)) {
                UncheckItem(dialog, id);
                CheckItem(dialog, ctl::kToolLightMove);
                SelectTool(12);
                break;
            }
    }
    return tab;
}

// Fills the text fields from the view's current values and the camera fields from their table,
// refreshes both groups, and finally shows the controls of the selected tab. The view must exist
// before the panel is opened.
void VKestrelWindow_Win::InitNumericPanel(HWND panel) {
    for (const Picture& p : kSectionPictures) SetStaticBitmap(panel, p.control, p.bitmap);
    // The view's getters answer the values as the fields show them.
    const struct {
        ValueField field;
        float value;
    } textFields[] = {
        {{ctl::kSlide, res::kPercentMenu, -1, 0, 100, 1117}, fView->GetSlide()},
        {{ctl::kSpacing, res::kSignedPercentMenu, -1, -100, 100, 1118}, fView->GetSpacing()},
        {{ctl::kRotate, res::kAngleMenu, -1, -180, 180, 1119}, fView->GetRotate()},
        {{ctl::kRevolve, res::kAngleMenu, -1, -180, 180, 1120}, fView->GetRevolve()},
        {{ctl::kTilt, res::kAngleMenu, -1, -180, 180, 1121}, fView->GetTilt()},
        {{ctl::kWidth, res::kPercentMenu, -1, 0, 100, 1122}, fView->GetWidth()},
        {{ctl::kHeight, res::kPercentMenu, -1, 0, 100, 1123}, fView->GetHeight()},
        {{ctl::kDepth, res::kPercentMenu, -1, 0, 100, 1124}, fView->GetDepth()},
    };
    // The cast drops the fraction towards zero: 12.7 shows as 12 and -12.7 as -12.
    for (const auto& t : textFields) FillValueField(panel, t.field, static_cast<int>(t.value));
    for (const auto& t : textFields) RefreshTextFields(panel, t.field.combo);
    for (const ValueField& f : kCameraFields) FillValueField(panel, f);
    RefreshCameraFields(panel);
    FillTabsFromMenu(panel, ctl::kNumericTabs, res::kNumericTabsMenu);
    OnNumericTabChanged(panel, ctl::kNumericTabs);
}

// Tab 1 is the camera tab; any other index, including -1 for no selection, shows the text
// controls. The reset button of the visible tab becomes both the default button and the focus, so
// neither stays on a hidden control.
void VKestrelWindow_Win::OnNumericTabChanged(HWND panel, int tabControl) {
    const int tab = static_cast<int>(SendMessageA(GetItem(panel, tabControl), TCM_GETCURSEL, 0, 0));
    const TabRange text{ctl::kFirstTextTabItem, ctl::kResetText};
    const TabRange camera{ctl::kFirstCameraTabItem, ctl::kResetCamera};
    const bool cameraTab = tab == 1;
    ShowRange(panel, cameraTab ? text : camera, SW_HIDE);
    ShowRange(panel, cameraTab ? camera : text, SW_SHOW);
    const int reset = cameraTab ? ctl::kResetCamera : ctl::kResetText;
    SetDefaultButton(panel, reset);
    SetFocus(GetItem(panel, reset));
}

void VKestrelWindow_Win::SelectNumericTab(HWND panel, int tabControl, int index) {
    HWND tabs = GetItem(panel, tabControl);
    // Without this return, asking for the tab already shown would still move the focus to its
    // reset button.
    if (SendMessageA(tabs, TCM_GETCURSEL, 0, 0) == index) return;
    SendMessageA(tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    // Setting the selection from code sends no notification, so the controls have to be switched
    // by hand.
    OnNumericTabChanged(panel, tabControl);
}

HWND VKestrelWindow_Win::ShowNumericPanel(HWND dialog) {
    return ShowPanel(dialog, gNumericPanel, res::kNumericPanelDialog, NumericPanelProc,
                     reinterpret_cast<LPARAM>(this));
}

void VKestrelWindow_Win::CloseNumericPanel() {
    if (gNumericPanel && IsWindow(gNumericPanel)) DestroyWindow(gNumericPanel);
    // Cleared even when the window was already gone, so other code does not go on using the old
    // handle.
    gNumericPanel = nullptr;
}

HWND VKestrelWindow_Win::ShowHelpWindow(HWND dialog) {
    // The help window gets the address of its own global handle, whereas the numeric panel gets
    // the window object.
    return ShowPanel(dialog, gHelpWindow, res::kHelpDialog, HelpWindowProc,
                     reinterpret_cast<LPARAM>(&gHelpWindow));
}

void VKestrelWindow_Win::DropPreview() {
    fView->EndPreview();
}
