// Win32 stand-in: push buttons, check boxes, radio buttons and group boxes.
#include "user_state.h"

namespace w32 {
namespace {

struct ButtonState : Control {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    HANDLE image = nullptr;
};

DWORD type_of(const Window *w) {
    return w->style & BS_TYPEMASK;
}

bool has_check(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE ||
           type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

// An automatic radio button clears the other automatic radio buttons of
// its group.
void uncheck_group(Window *w) {
    Window *parent = w->parent;
    if (!parent)
        return;
    std::vector<Window *> &items = parent->children;
    size_t i = 0;
    while (i < items.size() && items[i] != w)
        ++i;
    if (i == items.size())
        return;
    size_t first = i;
    while (first > 0 && !(items[first]->style & WS_GROUP))
        --first;
    size_t last = i + 1;
    while (last < items.size() && !(items[last]->style & WS_GROUP))
        ++last;
    for (size_t k = first; k < last; ++k) {
        Window *o = items[k];
        if (o != w && o->cls == w->cls && type_of(o) == BS_AUTORADIOBUTTON)
            ControlState<ButtonState>(o).check = BST_UNCHECKED;
    }
}

void click(Window *w) {
    if (w->style & WS_DISABLED)
        return;
    ButtonState &b = ControlState<ButtonState>(w);
    switch (type_of(w)) {
    case BS_AUTOCHECKBOX: b.check = b.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
    case BS_AUTO3STATE: b.check = (b.check + 1) % 3; break;
    case BS_AUTORADIOBUTTON:
        b.check = BST_CHECKED;
        uncheck_group(w);
        break;
    case BS_GROUPBOX: return;
    }
    notify_parent_command(w, BN_CLICKED);
}

bool inside(const Window *w, LPARAM point) {
    int x = SHORT(LOWORD(point)), y = SHORT(HIWORD(point));
    return x >= 0 && y >= 0 && x < client_width(w) && y < client_height(w);
}

} // namespace

LRESULT button_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find_window(hwnd);
    if (!w)
        return 0;
    ButtonState &b = ControlState<ButtonState>(w);
    DWORD type = type_of(w);
    switch (message) {
    case BM_GETCHECK: return has_check(type) ? b.check : BST_UNCHECKED;
    case BM_SETCHECK:
        if (has_check(type))
            b.check = UINT(wParam) & 3;
        if (b.check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
            b.check = BST_CHECKED;
        return 0;
    case BM_GETSTATE: return b.check | (b.pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE: b.pushed = wParam != 0; return 0;
    case BM_SETSTYLE:
        w->style = (w->style & ~0xFFFFu) | (DWORD(wParam) & 0xFFFF);
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_CLICK: click(w); return 0;
    case BM_SETIMAGE: {
        HANDLE old = b.image;
        b.image = reinterpret_cast<HANDLE>(lParam);
        return LRESULT(old);
    }
    case BM_GETIMAGE: return LRESULT(b.image);
    case WM_GETDLGCODE:
        switch (type) {
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        }
        return DLGC_BUTTON;
    case WM_LBUTTONDBLCLK:
        if ((w->style & BS_NOTIFY) || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
            notify_parent_command(w, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX)
            return 0;
        SetCapture(hwnd);
        if (alive(w))
            SetFocus(hwnd);
        if (alive(w))
            b.pushed = true;
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() != hwnd)
            return 0;
        b.pushed = false;
        ReleaseCapture();
        if (alive(w) && inside(w, lParam))
            click(w);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
            b.pushed = true;
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && b.pushed) {
            b.pushed = false;
            click(w);
        }
        return 0;
    case WM_KILLFOCUS: b.pushed = false; return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace w32
