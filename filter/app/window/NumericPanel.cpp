// The numeric controls panel (dialog 146, modeless): value fields for the
// text's eight settings and the camera, each with its arrows. The window
// object that fills and reads it is the panel's creation parameter.
#include "app/resources/ResourceIds.h"
#include "app/window/ControlSetup.h"
#include "app/window/DialogControls.h"
#include "app/window/MainWindow.h"
#include "app/window/Panels.h"
#include "app/window/VKestrelWindow_Win.h"

namespace {

// Reads back the pointer that WM_INITDIALOG stored. Messages sent before that find null here, so
// every caller tests the result.
VKestrelWindow_Win* WindowOf(HWND panel) {
    return reinterpret_cast<VKestrelWindow_Win*>(GetWindowLongPtrA(panel, DWLP_USER));
}

bool IsTextField(int id) {
    return id >= ctl::kSlide && id <= ctl::kDepth;
}

bool IsCameraField(int id) {
    return id >= ctl::kMoveX && id <= ctl::kOrbitY;
}

// The camera arrows are numbered the other way round from their fields: the range starts at orbit
// Y and ends at move X. Written in the fields' order it would match nothing.
bool IsSpin(int id) {
    return (id >= ctl::kSlideSpin && id <= ctl::kDepthSpin) ||
           (id >= ctl::kOrbitYSpin && id <= ctl::kMoveXSpin);
}

void OnPanelCommand(HWND panel, VKestrelWindow_Win& window, int id, int code) {
    if (id == ctl::kResetText && code == BN_CLICKED) {
        // A click can be reported while another control has the focus, as when Enter presses a
        // default button. The values are then kept and only the preview goes.
        if (GetFocus() == GetItem(panel, id)) {
            window.ResetTextValues();
        } else {
            window.HidePreview(false);
            window.Redraw();
        }
    } else if (id == ctl::kResetCamera && code == BN_CLICKED) {
        // The same test as for the text. Without the focus on the button the click counts as the
        // end of an edit in the angle field, and the camera is not reset.
        if (GetFocus() == GetItem(panel, id))
            window.ResetCameraValues();
        else
            window.OnValueEdit(panel, ctl::kAngle, true);
    } else if (IsTextField(id) || IsCameraField(id)) {
        // A pick from the list is complete at once. Typing reports each change as not final, and
        // leaving the field sends the final edit.
        if (code == CBN_SELENDOK)
            window.OnValuePick(panel, id);
        else if (code == CBN_EDITCHANGE)
            window.OnValueEdit(panel, id, false);
        else if (code == CBN_KILLFOCUS && gWindowObject)
            window.OnValueEdit(panel, id, true);
    }
}

} // namespace

INT_PTR NumericPanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // Stored before the fields are filled, so that a notification raised by the filling
        // already finds its window object.
        SetWindowLongPtrA(panel, DWLP_USER, lParam);
        SetDialogTitle(panel, str::kNumericControls);
        if (auto* window = reinterpret_cast<VKestrelWindow_Win*>(lParam))
            window->InitNumericPanel(panel);
        ShowWindow(panel, SW_SHOW);
        return TRUE;
    }
    case WM_NOTIFY: {
        VKestrelWindow_Win* window = WindowOf(panel);
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!window || !header) return FALSE;
        const int id = static_cast<int>(header->idFrom);
        // NMUPDOWN begins with the NMHDR, so the same lParam can be read as either once the code
        // is known.
        if (header->code == static_cast<UINT>(UDN_DELTAPOS) && IsSpin(id))
            window->OnValueDelta(panel, id, reinterpret_cast<NMUPDOWN*>(lParam));
        else if (header->code == static_cast<UINT>(TCN_SELCHANGE))
            window->OnNumericTabChanged(panel, id);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        VKestrelWindow_Win* window = WindowOf(panel);
        // The panel is modeless, so it has to be destroyed; EndDialog would only serve a modal
        // one.
        if ((id == IDOK || id == IDCANCEL) && code == BN_CLICKED) {
            if (window)
                window->CloseNumericPanel();
            else
                DestroyWindow(panel);
            return TRUE;
        }
        // Pointers are only compared here. A panel whose window object is no longer the current
        // one must not call into it.
        if (!window || window != gWindowObject) return FALSE;
        OnPanelCommand(panel, *window, id, code);
        return FALSE;
    }
    case WM_DESTROY:
        // The child controls still exist during WM_DESTROY, so their bitmaps can still be reached.
        ReleaseStaticBitmaps(
            panel, {ctl::kTextMovePicture, ctl::kTextRotatePicture, ctl::kTextScalePicture,
                    ctl::kTextDepthPicture, ctl::kCameraPanPicture, ctl::kCameraTruckPicture,
                    ctl::kCameraRollPicture, ctl::kCameraOrbitPicture});
        // Cleared only when it names this panel, so the handle of another one is kept.
        if (gNumericPanel == panel) gNumericPanel = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}
