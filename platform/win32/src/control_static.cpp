// Win32 stand-in: static controls: text, and pictures set by STM_SETIMAGE
// (an SS_BITMAP static's text names its bitmap resource).
#include "user_state.h"

namespace w32 {
namespace {

struct StaticState : Control {
    HANDLE image = nullptr;
    HANDLE icon = nullptr;
};

} // namespace

LRESULT static_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find_window(hwnd);
    if (!w)
        return 0;
    StaticState &s = ControlState<StaticState>(w);
    switch (message) {
    case STM_SETIMAGE: {
        HANDLE old = s.image;
        s.image = reinterpret_cast<HANDLE>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return LRESULT(old);
    }
    case STM_GETIMAGE: return LRESULT(s.image);
    case STM_SETICON: {
        HANDLE old = s.icon;
        s.icon = reinterpret_cast<HANDLE>(wParam);
        return LRESULT(old);
    }
    case STM_GETICON: return LRESULT(s.icon);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        if (w->style & SS_NOTIFY)
            notify_parent_command(w, 0); // STN_CLICKED
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace w32
