// Win32 stand-in: visibility, enabling, focus, activation, capture, the
// keyboard state and the cursor.
#include "display.h"
#include "user_state.h"

namespace w32 {

// Focus, activation, capture, keys and cursor are single values in user() shared by all windows.
// The setters for focus, activation and capture store the new value before they send messages, so
// a handler sees the new state and may change it again or destroy a window; checks after a send
// depend on this. Focusing a window first activates its top-level window, and activating raises
// it. Hiding or disabling a window moves the focus off it and its descendants, to the parent if
// that is visible, enabled and not being destroyed, otherwise to no window.
void move_focus_out_of(Window *w) {
    UserState &s = user();
    if (!s.focus || !(s.focus == w || is_descendant(w, s.focus)))
        return;
    Window *parent = w->parent;
    if (parent && !parent->destroying && (parent->style & WS_VISIBLE) && !(parent->style & WS_DISABLED))
        SetFocus(handle_of(parent));
    else
        SetFocus(nullptr);
}

} // namespace w32

using namespace w32;

extern "C" BOOL ShowWindow(HWND hwnd, INT command) {
    Window *w = window_of(hwnd);
    if (!w || w == user().desktop)
        return FALSE;
    bool was = (w->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    // A command that leaves visibility as it is does nothing more, so SW_SHOW on a visible window
    // does not activate it. The result is the earlier visibility, not success.
    if (show == was)
        return was;
    // Sent before the style bit changes, so the handler still finds the old visibility.
    SendMessageA(hwnd, WM_SHOWWINDOW, show, 0);
    if (!alive(w))
        return was;
    if (show) {
        w->style |= WS_VISIBLE;
        w->invalid = true;
        // These three commands show a window without taking activation from the current one.
        bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINIMIZED;
        if (!w->parent && activate)
            SetActiveWindow(hwnd);
        display_shown(w);
    } else {
        w->style &= ~WS_VISIBLE;
        display_hidden(w);
        move_focus_out_of(w);
        if (user().active == w) {
            // Cleared first, so the SetActiveWindow below finds no previous window and sends the
            // hidden one no WM_ACTIVATE.
            user().active = nullptr;
            if (w->owner && alive(w->owner))
                SetActiveWindow(handle_of(w->owner));
        }
    }
    return was;
}

extern "C" BOOL IsWindowVisible(HWND hwnd) {
    Window *w = find_window(hwnd);
    if (!w)
        return FALSE;
    // One hidden ancestor is enough to make the window count as not visible, whatever its own bit
    // says.
    for (; w; w = w->parent)
        if (!(w->style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

extern "C" BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window *w = window_of(hwnd);
    if (!w)
        return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // Nothing is sent when the state already matches. The result tells whether the window was
    // disabled before the call.
    if (bool(enable) == !wasDisabled)
        return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        move_focus_out_of(w);
        // A disabled window, and every window in it, takes no mouse: a
        // capture there (an open list's) ends.
        if (Window *capture = user().capture; capture && (capture == w || is_descendant(w, capture)))
            ReleaseCapture();
    }
    // The focus and capture messages above may have destroyed the window.
    if (alive(w))
        SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

extern "C" BOOL IsWindowEnabled(HWND hwnd) {
    Window *w = find_window(hwnd);
    // Only the window's own bit counts here; unlike visibility, a disabled parent is not looked
    // at.
    return w && !(w->style & WS_DISABLED);
}

extern "C" HWND SetFocus(HWND hwnd) {
    UserState &s = user();
    Window *w = nullptr;
    if (hwnd) {
        w = window_of(hwnd);
        if (!w || w == s.desktop)
            return nullptr;
    }
    Window *old = s.focus;
    // Taken while the old window still exists, as a handler may destroy it before WM_SETFOCUS and
    // the result need the handle.
    HWND oldHandle = old ? handle_of(old) : nullptr;
    if (w == old)
        return oldHandle;
    if (w) {
        Window *top = top_level_of(w);
        if (top != s.active)
            SetActiveWindow(handle_of(top));
    }
    s.focus = w;
    if (old && alive(old))
        SendMessageA(oldHandle, WM_KILLFOCUS, WPARAM(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus on; this window is then neither remembered
    // nor sent WM_SETFOCUS.
    if (w && alive(w) && s.focus == w) {
        // The search starts at the parent, so the nearest enclosing dialog remembers the control,
        // and a dialog never remembers itself.
        for (Window *p = w->parent; p; p = p->parent)
            if (p->dialog) {
                p->dialog->lastFocus = hwnd;
                break;
            }
        SendMessageA(hwnd, WM_SETFOCUS, WPARAM(oldHandle), 0);
    }
    return oldHandle;
}

extern "C" HWND GetFocus(void) {
    Window *f = user().focus;
    return f ? handle_of(f) : nullptr;
}

extern "C" HWND SetActiveWindow(HWND hwnd) {
    UserState &s = user();
    Window *w = hwnd ? window_of(hwnd) : nullptr;
    if (hwnd && (!w || w == s.desktop))
        return nullptr;
    // A child stands for its top-level window, so active is never set to a child. A null hwnd
    // leaves no window active.
    if (w)
        w = top_level_of(w);
    Window *old = s.active;
    if (w == old)
        return old ? handle_of(old) : nullptr;
    s.active = w;
    if (old && alive(old))
        SendMessageA(handle_of(old), WM_ACTIVATE, 0, LPARAM(hwnd));
    if (w && alive(w)) {
        BringWindowToTop(handle_of(w));
        SendMessageA(handle_of(w), WM_ACTIVATE, 1, LPARAM(old ? handle_of(old) : nullptr));
    }
    return old && alive(old) ? handle_of(old) : nullptr;
}

extern "C" HWND GetActiveWindow(void) {
    Window *a = user().active;
    return a ? handle_of(a) : nullptr;
}

extern "C" HWND SetCapture(HWND hwnd) {
    UserState &s = user();
    Window *w = window_of(hwnd);
    if (!w)
        return nullptr;
    Window *old = s.capture;
    s.capture = w;
    // Taking the capture again for the same window sends nothing; another previous holder learns
    // of its loss after the new one is stored.
    if (old && old != w && alive(old))
        SendMessageA(handle_of(old), WM_CAPTURECHANGED, 0, LPARAM(hwnd));
    return old && alive(old) ? handle_of(old) : nullptr;
}

extern "C" BOOL ReleaseCapture(void) {
    UserState &s = user();
    Window *old = s.capture;
    // Cleared before the message, so a handler that calls ReleaseCapture again finds no holder and
    // the call ends there. TRUE is answered even when nothing was captured.
    s.capture = nullptr;
    if (old && alive(old))
        SendMessageA(handle_of(old), WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

extern "C" HWND GetCapture(void) {
    Window *c = user().capture;
    return c ? handle_of(c) : nullptr;
}

extern "C" SHORT GetKeyState(INT virtualKey) {
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    BYTE k = user().keys[virtualKey];
    // The down bit becomes the sign and bit 0 stays: 0x81 gives 0xFF81, a negative SHORT, and 0x01
    // gives 1.
    return SHORT(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

extern "C" SHORT GetAsyncKeyState(INT virtualKey) {
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    // Reads the same key table as GetKeyState but answers the down bit alone, without bit 0.
    return (user().keys[virtualKey] & 0x80) ? SHORT(0x8000) : 0;
}

namespace {

// The stock cursors: one object per id, their addresses the handles.
struct StockCursor {
    WORD id;
};
// Handles are addresses of these elements, so loading an id twice gives equal handles, and an icon
// and a cursor with the same id differ.
const StockCursor kCursors[] = {{32512}, {32513}, {32514}, {32515}};
const StockCursor kIcons[] = {{32512}, {32513}, {32514}, {32515}, {32516}};

} // namespace

extern "C" HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // Only a null instance with an integer id in place of a name pointer can match; the WORD cast
    // below recovers that id.
    if (instance || !IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND); // modules carry no cursors
        return nullptr;
    }
    for (const StockCursor &c : kCursors)
        if (c.id == WORD(ULONG_PTR(name)))
            return reinterpret_cast<HCURSOR>(const_cast<StockCursor *>(&c));
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

extern "C" HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (!instance && IS_INTRESOURCE(name))
        for (const StockCursor &c : kIcons)
            if (c.id == WORD(ULONG_PTR(name)))
                return reinterpret_cast<HICON>(const_cast<StockCursor *>(&c));
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

extern "C" HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = user().cursor;
    user().cursor = cursor;
    return old;
}

extern "C" HCURSOR GetCursor(void) {
    return user().cursor;
}

extern "C" BOOL GetCursorPos(POINT *point) {
    if (!point)
        return FALSE;
    *point = user().cursorPos;
    return TRUE;
}

extern "C" BOOL SetCursorPos(INT x, INT y) {
    // Only records the point: no mouse message is sent.
    user().cursorPos = POINT{x, y};
    return TRUE;
}

extern "C" HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    // Searches from the top of the stacking order, so the topmost match wins. A null argument
    // matches any window; the class name ignores case, while the title must match exactly.
    for (Window *w : user().topLevel) {
        if (className && (!w->cls || !same_text_ignoring_case(w->cls->name.c_str(), className)))
            continue;
        if (windowName && w->text != windowName)
            continue;
        return handle_of(w);
    }
    return nullptr;
}
