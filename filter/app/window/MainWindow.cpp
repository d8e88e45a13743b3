/*
 * Runs the main dialog in a message loop of its own and handles the 3D view's child window inside
 * it. RunMainWindow creates the dialog, disables the host window, pumps messages until WM_QUIT and
 * turns the quit code into a WindowOutcome. ViewWindowProc passes paint and mouse messages to
 * gMainView, with gViewCapturing marking a press in progress. The globals are shared by the loop,
 * the view and the panels, and TearDown resets the view's state on each way out.
 */
#include "app/window/MainWindow.h"

#include "app/host/ImageParameters.h"
#include "app/resources/ResourceIds.h"
#include "app/scene/VKestrelView.h"
#include "app/window/FilterProc.h"
#include "app/window/ToolTips.h"
#include "app/window/VKestrelWindow_Win.h"
#include "framework/ApplicationServices.h"
#include "host/filter_record.h"

VKestrelWindow_Win* gWindowObject = nullptr;
VKestrelView* gMainView = nullptr;
std::uint8_t gViewCapturing = 0;
std::uint8_t gAcceleratorUsed = 0;
HWND gNumericPanel = nullptr;
HWND gHelpWindow = nullptr;

namespace {

// CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK; without it the double-click branch of
// ViewWindowProc would never run.
constexpr UINT kViewClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC; // 0x2B
constexpr DWORD kViewWindowStyle = WS_CHILD | WS_VISIBLE | 0x0B;
constexpr WPARAM kQuitRendered = 1;
constexpr WPARAM kQuitInterrupted = 3;

void RegisterViewClass(HINSTANCE instance) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = kViewClassStyle;
    wc.lpfnWndProc = ViewWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kViewWindowClass;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    RegisterClassExA(&wc); // a repeated registration fails harmlessly
}

// Ctrl, Shift and Alt as the tool handler's modifier bits 1, 2 and 4.
void SetModifiers(VKestrelView& view) {
    view.SetModifier(1, GetKeyState(VK_CONTROL));
    view.SetModifier(2, GetKeyState(VK_SHIFT));
    view.SetModifier(4, GetKeyState(VK_MENU));
}

// Disables or enables the dialog together with its open panels, so that none of them takes input
// while a double click is being handled.
void EnablePanels(HWND dialog, BOOL enable) {
    EnableWindow(dialog, enable);
    if (gNumericPanel) EnableWindow(gNumericPanel, enable);
    if (gHelpWindow) EnableWindow(gHelpWindow, enable);
}

// The sign must be kept: during capture the pointer can lie left of or above the view, and 0xFFFF
// then has to read as -1, not 65535.
std::int16_t LowWord(LPARAM value) {
    return static_cast<std::int16_t>(LOWORD(value));
}

std::int16_t HighWord(LPARAM value) {
    return static_cast<std::int16_t>(HIWORD(value));
}

// Everything a main dialog leaves behind, whichever way it ended.
void TearDown(HWND host, HWND dialog) {
    DestroyToolTips();
    // The host is enabled before the dialog is destroyed, because Windows would otherwise find it
    // disabled and could activate another program's window.
    if (host) EnableWindow(host, TRUE);
    DestroyWindowObject();
    if (gNumericPanel && IsWindow(gNumericPanel)) DestroyWindow(gNumericPanel);
    gNumericPanel = nullptr;
    if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
    gViewCapturing = 0;
}

struct AcceleratorTable {
    HACCEL handle;
    explicit AcceleratorTable(HACCEL h) : handle(h) {}
    ~AcceleratorTable() {
        if (handle) DestroyAcceleratorTable(handle);
    }
    // A copy would destroy the same handle twice.
    AcceleratorTable(const AcceleratorTable&) = delete;
    AcceleratorTable& operator=(const AcceleratorTable&) = delete;
};

} // namespace

// The globals are set only after the window exists, so messages sent during CreateWindowExA reach
// ViewWindowProc with a null view. A second call returns the existing object and ignores its
// arguments; a failed creation returns null and leaves the globals alone.
VKestrelWindow_Win* CreateViewWindow(HWND dialog, HINSTANCE instance) {
    if (gWindowObject) return gWindowObject;
    const int width = gReduced ? gPreviewWidth : gImageWidth;
    const int height = gReduced ? gPreviewHeight : gImageHeight;
    RegisterViewClass(instance);
    HWND window = CreateWindowExA(0, kViewWindowClass, "", kViewWindowStyle, 0, 0, width, height,
                                  dialog, nullptr, instance, nullptr);
    if (!window) return nullptr;
    auto* object = new VKestrelWindow_Win(window);
    gWindowObject = object;
    gMainView = object->GetView();
    gMainView->CreateText("");
    gMainView->SelectTool(12);
    return object;
}

void DestroyWindowObject() {
    VKestrelWindow_Win* object = gWindowObject;
    // Both globals are cleared before the delete, so a message arriving during destruction finds
    // null and not a half-destroyed object.
    gWindowObject = nullptr;
    gMainView = nullptr;
    delete object;
}

void EndViewCapture() {
    if (gViewCapturing != 1) return;
    // Cleared first, so that the button's later WM_LBUTTONUP is ignored and the drag ends once.
    gViewCapturing = 0;
    ReleaseCapture();
    if (gMainView) gMainView->EndDrag();
}

LRESULT ViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    VKestrelView* view = gMainView;
    switch (message) {
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        // BeginPaint is needed even without a view: it validates the window, and Windows would
        // otherwise keep sending WM_PAINT.
        BeginPaint(window, &paint);
        if (view) view->Refresh(false);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!view) break;
        const bool twice = message == WM_LBUTTONDBLCLK;
        HWND dialog = GetParent(window);
        view->SetClickCount(twice ? 2 : 1);
        if (twice) EnablePanels(dialog, FALSE);
        if (gWindowObject) gWindowObject->DropPreview();
        gViewCapturing = 1;
        // Capture keeps the moves and the button up coming when the pointer leaves the view.
        SetCapture(window);
        SetFocus(window);
        view->ClearModifiers();
        SetModifiers(*view);
        view->MouseDown(LowWord(lParam), HighWord(lParam));
        if (twice) {
            // A double click is a whole click: the tool has its button up
            // at once, so nothing it started at the press stays on.
            gViewCapturing = 0;
            ReleaseCapture();
            // MouseDown may have led to the window object being destroyed, so the local pointer is
            // used again only if it is still the current view. The real button up that follows
            // finds gViewCapturing at 0 and does nothing.
            if (gMainView == view) {
                SetModifiers(*view);
                view->MouseUp(LowWord(lParam), HighWord(lParam));
                view->Refresh(false);
            }
            EnablePanels(dialog, TRUE);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (!view || gViewCapturing != 1) return 0;
        SetModifiers(*view);
        view->MouseDrag(LowWord(lParam), HighWord(lParam));
        return 0;
    case WM_LBUTTONUP:
        if (!view || gViewCapturing != 1) return 0;
        gViewCapturing = 0;
        ReleaseCapture();
        SetModifiers(*view);
        view->MouseUp(LowWord(lParam), HighWord(lParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

WindowOutcome RunMainWindow(void* platformData, std::int16_t runState) {
    HWND host = nullptr;
    if (platformData) host = reinterpret_cast<HWND>(static_cast<PlatformData*>(platformData)->hwnd);
    HWND dialog = nullptr;
    MSG msg{};
    try {
        dialog = CreateDialogParamA(gFilterModuleInstance, res::kMainDialog, host, FilterProc,
                                    static_cast<LPARAM>(runState));
        if (!dialog) {
            TearDown(nullptr, nullptr);
            return WindowOutcome::Closed;
        }
        if (host) EnableWindow(host, FALSE);
        const AcceleratorTable table(
            LoadAcceleratorsA(gFilterModuleInstance, MAKEINTRESOURCEA(res::kAccelerators)));
        HACCEL accelerators = table.handle;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            gAcceleratorUsed = 0;
            // TranslateAcceleratorA reports success even if the handler chose not to act. Only a
            // flag of 1 consumes the key; otherwise the message goes on to the dialogs and the
            // focused control.
            if (accelerators && TranslateAcceleratorA(dialog, accelerators, &msg) &&
                gAcceleratorUsed == 1)
                continue;
            if (IsDialogMessageA(dialog, &msg)) continue;
            if (gNumericPanel && IsDialogMessageA(gNumericPanel, &msg)) continue;
            if (gHelpWindow && IsDialogMessageA(gHelpWindow, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    } catch (...) {
        // If the exception comes out of CreateDialogParamA, `dialog` is still null, so gMainDialog
        // names the window to destroy.
        TearDown(host, dialog ? dialog : gMainDialog);
        gMainDialog = nullptr;
        throw;
    }
    TearDown(host, dialog);
    gMainDialog = nullptr;
    // GetMessageA also ends the loop on an error, where there is no quit code to read. Of the
    // codes, 1 gives Rendered, 3 gives Interrupted and any other, such as 2 for a cancel, gives
    // Closed.
    if (msg.message != WM_QUIT) return WindowOutcome::Closed;
    if (msg.wParam == kQuitRendered) return WindowOutcome::Rendered;
    return msg.wParam == kQuitInterrupted ? WindowOutcome::Interrupted : WindowOutcome::Closed;
}
