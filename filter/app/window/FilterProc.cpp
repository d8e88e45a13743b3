// The main dialog procedure and its table of controls, menu commands, keys
// and notifications. Cancel, a confirmed Esc and Exit end the window at
// once; every other command is followed by the double-click handling of the
// tool buttons.
#include "app/window/FilterProc.h"

#include "app/host/FilterParameterBlock.h"
#include "app/resources/ResourceIds.h"
#include "app/window/AboutBox.h"
#include "app/window/Alerts.h"
#include "app/window/ControlSetup.h"
#include "app/window/DialogControls.h"
#include "app/window/DialogUtilities.h"
#include "app/window/MainWindow.h"
#include "app/window/ToolTips.h"
#include "app/window/VKestrelWindow_Win.h"
#include "framework/FailureCodes.h"

#include <optional>
#include <utility>

HWND gMainDialog = nullptr;

namespace {

using Window = VKestrelWindow_Win;

// Buttons' caption strings.
constexpr std::pair<int, int> kCaptions[] = {
    {ctl::kControls, str::kControlsCaption}, {ctl::kOptions, str::kOptionsCaption},
    {ctl::kHelp, str::kHelpCaption},         {ctl::kPreview, str::kPreviewCaption},
    {ctl::kCancel, str::kCancelCaption},     {ctl::kOk, str::kOkCaption},
};

// Tool buttons 1001 to 1010 and the view's tool each selects; the letter of
// the key that selects it.
struct ToolButton {
    int button;
    int tool;
    char key;
};
constexpr ToolButton kToolButtons[] = {
    {1001, 12, 'V'}, {1002, 7, 'L'}, {1003, 8, 'W'}, {1004, 11, 'R'}, {1005, 9, 'S'},
    {1006, 10, 'D'}, {1007, 1, 'M'}, {1008, 3, 'T'}, {1009, 2, 'C'},  {1010, 0, 'O'},
};

// Path tool buttons 1063 to 1070 and their tools.
constexpr int kPathTools[] = {13, 14, 19, 20, 15, 16, 17, 18};

// Menu commands that only select a tool.
struct CommandTool {
    int command;
    int tool;
    bool pathEditing;
};
constexpr CommandTool kCommandTools[] = {
    {40001, 0, false},  {40002, 1, false},  {40003, 2, false},  {40004, 3, false},
    {40016, 4, false},  {40017, 5, false},  {40018, 6, false},  {40009, 8, false},
    {40005, 9, false},  {40006, 10, false}, {40008, 11, false}, {40010, 7, false},
    {40011, 12, false}, {40019, 13, true},  {40020, 14, true},  {40021, 15, true},
    {40022, 16, true},  {40023, 17, true},  {40025, 18, true},  {40026, 19, true},
    {40027, 20, true},
};

// The wait cursor for a render; the previous one (or the arrow) comes back.
class WaitCursor {
public:
    WaitCursor() : fPrevious(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(fPrevious ? fPrevious : LoadCursorA(nullptr, IDC_ARROW)); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR fPrevious;
};

void EndWindow(HWND dialog, WPARAM outcome) {
    DestroyWindowObject();
    PostMessageA(dialog, WM_QUIT, outcome, 0);
}

// Stores the workspace, renders into the host image and ends the window.
// Settings that could not be saved are told in an alert and the render goes
// on, the settings files left as they were. A render that could not run
// (the host had no memory for the image) keeps the window open; false then.
// An interrupted render ends the window as interrupted, the host image
// untouched. A host that holds the settings files' replacements puts them
// in place with its own files, once nothing can stop the run.
bool RenderAndQuit(HWND dialog, Window& window) {
    bool interrupted = false;
    {
        WaitCursor wait;
        window.StoreWorkspace();
        if (!window.OnRender()) return false;
        interrupted = window.WasRenderInterrupted();
        if (!interrupted) ClearRunState();
        DestroyWindowObject();
    }
    PostMessageA(dialog, WM_QUIT, interrupted ? kQuitAfterInterrupt : kQuitAfterRender, 0);
    return true;
}

// The about box shown while the main window is being set up; it goes when
// the set-up ends, however it ends.
class Splash {
public:
    explicit Splash(HWND dialog) : fWindow(ShowSplash(dialog)) {}
    ~Splash() {
        if (fWindow && IsWindow(fWindow)) DestroyWindow(fWindow);
    }
    Splash(const Splash&) = delete;
    Splash& operator=(const Splash&) = delete;

private:
    HWND fWindow;
};

void InitDialog(HWND dialog, LPARAM parameter) {
    gMainDialog = dialog;
    const auto runState = static_cast<std::int16_t>(LOWORD(parameter));
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    std::optional<Splash> splash;
    if (runState == 1) splash.emplace(dialog);

    char title[81] = {};
    LoadDialogString(dialog, str::kFilterTitle, title, sizeof title);
    SetWindowTextA(dialog, title);
    for (const auto& [button, caption] : kCaptions) SetItemTextFromString(dialog, button, caption);

    Window* window = CreateViewWindow(dialog, instance);
    FailIfNil(window);
    window->InitMainDialog(dialog);
    window->ApplyWorkspace();
    window->LayoutViewArea(dialog);
    window->SyncShowChecks(dialog);

    if (runState == 0) {
        // Without a window to return to, a render that cannot run ends the
        // run as cancelled.
        if (!RenderAndQuit(dialog, *window)) EndWindow(dialog, kQuitAfterCancel);
    } else {
        CenterDialog(dialog, GetWindow(dialog, GW_OWNER));
        CreateToolTips(dialog);
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
    }
}

void OnKey(WPARAM key) {
    Window* window = gWindowObject;
    if (!window) return;
    if (key == VK_BACK) {
        window->OnDeleteKey();
        return;
    }
    for (const ToolButton& t : kToolButtons)
        if (key == static_cast<WPARAM>(t.key) || key == static_cast<WPARAM>(t.key + 0x20)) {
            window->ChooseTool(t.tool);
            return;
        }
}

void OnNotify(HWND dialog, const NMHDR& header) {
    Window* window = gWindowObject;
    if (!window) return;
    const int id = static_cast<int>(header.idFrom);
    if (header.code == static_cast<UINT>(TCN_SELCHANGE)) {
        window->OnTabChanged(dialog, id);
    } else if (header.code == static_cast<UINT>(UDN_DELTAPOS)) {
        auto* change = reinterpret_cast<NMUPDOWN*>(const_cast<NMHDR*>(&header));
        if (id == ctl::kPathValue1Spin)
            window->OnPathValueDelta(dialog, id, change, 1);
        else if (id == ctl::kPathValue2Spin)
            window->OnPathValueDelta(dialog, id, change, 2);
        else if (id == ctl::kTransparencySpin || id == ctl::kIntensitySpin)
            window->OnValueDelta(dialog, id, change);
    }
}

void OnOk(HWND dialog, Window& window, int code) {
    HWND focus = GetFocus();
    if (code == BN_CLICKED && focus == GetItem(dialog, ctl::kOk)) {
        char text[Window::kMaxTextLength + 1] = {};
        GetItemText(dialog, ctl::kTextEdit, text, sizeof text);
        // A text of blanks draws nothing, as an empty one does; the view's
        // outlines follow the field with every change of it.
        if (text[0] != '\0' && window.HasTextToDraw()) {
            if (window.HasPathModel()) {
                window.NoteUndrawnCharacters(dialog);
                if (RenderAndQuit(dialog, window)) return;
            }
        } else {
            window.OnTextChanged(dialog, true);
            ShowAlert(str::kNothingToRender, dialog);
        }
    }
    if (GetFocus() == GetItem(dialog, ctl::kTextEdit)) {
        window.OnTextChanged(dialog, true);
    } else {
        window.HidePreview(false);
        window.Redraw();
    }
}

// Value fields: a pick from the list, typing, and leaving the field.
void OnValueField(HWND dialog, Window& window, int id, int code) {
    if (code == CBN_SELENDOK)
        window.OnValuePick(dialog, id);
    else if (code == CBN_EDITCHANGE)
        window.OnValueEdit(dialog, id, false);
    else if (code == CBN_KILLFOCUS)
        window.OnValueEdit(dialog, id, true);
}

void OnPathValueField(HWND dialog, Window& window, int id, int code, int which) {
    if (code == CBN_SELENDOK)
        window.OnPathValuePick(dialog, id, which);
    else if (code == CBN_EDITCHANGE)
        window.OnPathValueEdit(dialog, id, which, false);
    else if (code == CBN_KILLFOCUS)
        window.OnPathValueEdit(dialog, id, which, true);
}

// The commands that end the window; true when the command was one of them.
bool OnEndingCommand(HWND dialog, int id, int code) {
    switch (id) {
    case IDCANCEL:
        if (AskYesNo(str::kConfirmQuit, nullptr) != IDYES) return true;
        [[fallthrough]];
    case ctl::kCancel:
        if (id == ctl::kCancel && code != BN_CLICKED) return true;
        ClearRunState();
        EndWindow(dialog, kQuitAfterCancel);
        return true;
    case ctl::kCommandExit:
        // The loop ends only on a quit message: Exit posts one as a cancel.
        DestroyWindowObject();
        EndDialog(dialog, ctl::kCommandExit);
        PostMessageA(dialog, WM_QUIT, kQuitAfterCancel, 0);
        return true;
    default:
        return false;
    }
}

void OnControlCommand(HWND dialog, Window& window, int id, int code) {
    const bool click = code == BN_CLICKED;
    if (id >= ctl::kToolLightMove && id <= ctl::kToolCameraOrbit) {
        if (click) window.ChooseTool(kToolButtons[id - ctl::kToolLightMove].tool);
        return;
    }
    if (id >= ctl::kPathToolDragPoint && id <= ctl::kPathToolStar) {
        if (click && window.ChooseTool(kPathTools[id - ctl::kPathToolDragPoint]))
            window.StartPathEditing();
        return;
    }
    if (id >= ctl::kShowPath && id <= ctl::kShowGrid) {
        if (click) window.OnShowCheck(dialog, id);
        return;
    }
    if (id >= ctl::kFirstAccelerator && id <= ctl::kLastAccelerator) {
        window.OnAccelerator(dialog, id);
        return;
    }
    for (const CommandTool& c : kCommandTools)
        if (c.command == id) {
            if (click && window.ChooseTool(c.tool) && c.pathEditing) window.StartPathEditing();
            return;
        }
    switch (id) {
    case ctl::kCommandConfigureRenderer:
    case ctl::kRendererOptions:
        if (id == ctl::kCommandConfigureRenderer || click) window.ConfigureRenderer(dialog);
        break;
    case IDOK:
    case ctl::kOk:
        OnOk(dialog, window, code);
        break;
    case ctl::kLogo:
        if (click) window.OnAbout(dialog);
        break;
    case ctl::kPreview:
        if (click) window.OnPreview();
        // An interrupted preview ends the run as a cancel would.
        if (click && window.WasRenderInterrupted()) EndWindow(dialog, kQuitAfterInterrupt);
        break;
    case ctl::kOptions:
        if (click) window.OnOptions(dialog);
        break;
    case ctl::kControls:
        if (click) window.ShowNumericPanel(dialog);
        break;
    case ctl::kHelp:
        if (click) window.ShowHelpWindow(dialog);
        break;
    case ctl::kViewCombo:
        if (code == CBN_DROPDOWN)
            window.SetCustomViewEntry(dialog, id, true);
        else if (code == CBN_CLOSEUP)
            window.SetCustomViewEntry(dialog, id, false);
        else if (code == CBN_SELCHANGE)
            window.OnViewChanged(dialog, id);
        break;
    case ctl::kTextEdit:
        if (code == EN_CHANGE) {
            window.OnTextChanged(dialog, false);
        } else if (code == EN_MAXTEXT) {
            ShowAlert(str::kTextCut, dialog);
        } else if (code == EN_KILLFOCUS) {
            window.HidePreview(false);
            window.Redraw();
        }
        break;
    case ctl::kFontCombo:
        if (code == CBN_SELCHANGE) window.OnFontChanged(dialog, id);
        break;
    case ctl::kPathCombo:
        if (code == CBN_SELCHANGE) window.OnPathChanged(dialog, id);
        break;
    case ctl::kPathValue1:
        OnPathValueField(dialog, window, id, code, 1);
        break;
    case ctl::kPathValue2:
        OnPathValueField(dialog, window, id, code, 2);
        break;
    case ctl::kConvertPath:
        if (click) window.OnConvertPath(dialog);
        break;
    case ctl::kSurfaceCombo:
        if (code == CBN_SELCHANGE) window.OnSurfaceChanged(dialog, id);
        break;
    case ctl::kFacesColor:
        if (click) window.OnFacesColor(dialog);
        break;
    case ctl::kSidesColor:
        if (click) window.OnSidesColor(dialog);
        break;
    case ctl::kLinkColors:
        if (click) window.OnLinkColors(dialog);
        break;
    case ctl::kTransparency:
    case ctl::kIntensity:
        OnValueField(dialog, window, id, code);
        break;
    case ctl::kAmbienceColor:
        if (click) window.OnAmbienceColor(dialog, id);
        break;
    case ctl::kRendererCombo:
        if (code == CBN_SELCHANGE) window.OnRendererChanged(dialog, id);
        break;
    case ctl::kCommandResetDefaults:
        if (click) window.ResetToDefaults();
        break;
    case ctl::kCommandOpen3DMF:
        window.OnOpen3DMF();
        break;
    case ctl::kCommandLoadTexture: {
        char path[MAX_PATH + 1] = {};
        window.LoadTexture(path);
        break;
    }
    default:
        break;
    }
}

// A double click on a text or camera tool opens the numeric panel on its
// tab; on the polygon and star tools it asks for their options.
void OnDoubleClick(HWND dialog, Window& window, int id) {
    int tab = -1;
    if (id >= ctl::kToolTextMove && id <= ctl::kToolTextDepth)
        tab = 0;
    else if (id >= ctl::kToolCameraPan && id <= ctl::kToolCameraOrbit)
        tab = 1;
    if (tab >= 0) {
        if (HWND panel = window.ShowNumericPanel(dialog))
            window.SelectNumericTab(panel, ctl::kNumericTabs, tab);
    } else if (id == ctl::kPathToolPolygon || id == ctl::kPathToolStar) {
        window.OnPolygonOptions(dialog);
    }
}

void OnCommand(HWND dialog, int id, int code) {
    if (OnEndingCommand(dialog, id, code)) return;
    Window* window = gWindowObject;
    if (!window) return;
    OnControlCommand(dialog, *window, id, code);
    // A handler may have ended the window (OK renders and quits).
    if (code == BN_DOUBLECLICKED && gWindowObject == window) OnDoubleClick(dialog, *window, id);
}

} // namespace

void ClearRunState() {
    if (gParameterBlock) gParameterBlock->runState = 0;
}

INT_PTR FilterProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(dialog, lParam);
        return TRUE;
    case WM_KEYDOWN:
        OnKey(wParam);
        return TRUE;
    case WM_NOTIFY:
        if (lParam) OnNotify(dialog, *reinterpret_cast<const NMHDR*>(lParam));
        return TRUE;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        ReleaseButtonBitmaps(dialog, {1001,
                                      1002,
                                      1003,
                                      1004,
                                      1005,
                                      1006,
                                      1007,
                                      1008,
                                      1009,
                                      1010,
                                      1063,
                                      1064,
                                      1065,
                                      1066,
                                      1067,
                                      1068,
                                      1069,
                                      1070,
                                      ctl::kFacesColor,
                                      ctl::kSidesColor,
                                      ctl::kAmbienceColor});
        ReleaseStaticBitmaps(dialog, {ctl::kLogo});
        if (gMainDialog == dialog) gMainDialog = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}
