// Win32 stand-in: the dialog keyboard interface (IsDialogMessageA) and the
// tab and group order of dialog items.
//
// Items are in creation order, which is the template's order. Tab stops are
// visible, enabled items with WS_TABSTOP; a group runs from an item with
// WS_GROUP to the item before the next one with WS_GROUP.
#include "user_state.h"

#include <algorithm>

namespace w32 {
namespace {

// Looks at the window's own style bits only, not at those of its parents.
bool usable(const Window *w) {
    return (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// The direct child of the dialog that holds `w`.
Window *item_of(Window *dialog, Window *w) {
    // A window nested inside an item resolves to that item. The result is null for a null window,
    // for the dialog itself and for a window outside it.
    while (w && w->parent != dialog)
        w = w->parent;
    return w;
}

Window *next_tab_item(Window *dialog, Window *from, bool previous) {
    const std::vector<Window *> &items = dialog->children;
    size_t n = items.size();
    if (n == 0)
        return nullptr;
    size_t start;
    auto it = from ? std::find(items.begin(), items.end(), from) : items.end();
    if (it == items.end())
        start = previous ? 0 : n - 1; // so that the first step lands on an end
    else
        start = size_t(it - items.begin());
    // The search wraps around and tries the starting item last, at k == n, so a sole tab stop is
    // its own successor. Adding n before subtracting k keeps the unsigned index from wrapping:
    // with n = 4, start = 0 and k = 1, previous gives 3.
    for (size_t k = 1; k <= n; ++k) {
        size_t i = previous ? (start + n - k) % n : (start + k) % n;
        Window *c = items[i];
        if ((c->style & WS_TABSTOP) && usable(c))
            return c;
    }
    return nullptr;
}

// First and one-past-last index of the group holding index i.
void group_bounds(const std::vector<Window *> &items, size_t i, size_t *first, size_t *last) {
    // Items before the first WS_GROUP form a group that starts at 0. With WS_GROUP on items 0 and
    // 3 of five, index 1 gives 0 to 3 and index 3 gives 3 to 5.
    size_t a = i;
    while (a > 0 && !(items[a]->style & WS_GROUP))
        --a;
    // Starts after i, so that the WS_GROUP of item i itself does not end its own group.
    size_t b = i + 1;
    while (b < items.size() && !(items[b]->style & WS_GROUP))
        ++b;
    *first = a;
    *last = b;
}

Window *next_group_item(Window *dialog, Window *from, bool previous) {
    const std::vector<Window *> &items = dialog->children;
    auto it = std::find(items.begin(), items.end(), from);
    if (it == items.end())
        return nullptr;
    size_t first, last;
    group_bounds(items, size_t(it - items.begin()), &first, &last);
    // Positions are counted within the group, so that the step wraps there and not over the whole
    // dialog: in a group from 3 to 6, one step forward from item 5 gives 3.
    size_t n = last - first, at = size_t(it - items.begin()) - first;
    for (size_t k = 1; k <= n; ++k) {
        size_t i = first + (previous ? (at + n - k) % n : (at + k) % n);
        if (usable(items[i]))
            return items[i];
    }
    // Getting the starting item back means there was nowhere to move; IsDialogMessageA compares
    // for that.
    return from;
}

bool is_class(const Window *w, const char *name) {
    return w && w->cls && w->cls->name == name;
}

void focus_item(Window *item) {
    HWND h = handle_of(item);
    SetFocus(h);
    // Focus handlers may destroy the item, so it is checked before it is used again. Items that
    // report DLGC_HASSETSEL get their whole text selected.
    if (alive(item) && (SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
        SendMessageA(h, EM_SETSEL, 0, -1);
}

void send_command(Window *dialog, int id) {
    HWND item = GetDlgItem(handle_of(dialog), id);
    Window *w = find_window(item);
    // A hidden or disabled item beeps and sends nothing. An id without an item still sends
    // WM_COMMAND, with a null lParam, so Escape works in a dialog that has no cancel button.
    if (w && !usable(w)) {
        MessageBeep(0);
        return;
    }
    SendMessageA(handle_of(dialog), WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), LPARAM(item));
}

} // namespace
} // namespace w32

using namespace w32;

extern "C" HWND GetNextDlgTabItem(HWND dialogHandle, HWND control, BOOL previous) {
    Window *dialog = window_of(dialogHandle);
    if (!dialog)
        return nullptr;
    Window *from = control ? item_of(dialog, find_window(control)) : nullptr;
    Window *next = next_tab_item(dialog, from, previous != FALSE);
    return next ? handle_of(next) : nullptr;
}

extern "C" HWND GetNextDlgGroupItem(HWND dialogHandle, HWND control, BOOL previous) {
    Window *dialog = window_of(dialogHandle);
    if (!dialog)
        return nullptr;
    Window *from = item_of(dialog, find_window(control));
    // Unlike the tab search, which can begin at an end of the list, a group search needs an item
    // to start from.
    if (!from)
        return nullptr;
    Window *next = next_group_item(dialog, from, previous != FALSE);
    return next ? handle_of(next) : nullptr;
}

// TRUE means the message has been dealt with, dispatch included, and the caller must not dispatch
// it again. FALSE leaves a message for a window outside the dialog to the caller.
extern "C" BOOL IsDialogMessageA(HWND dialogHandle, MSG *msg) {
    Window *dialog = find_window(dialogHandle);
    if (!dialog || !msg)
        return FALSE;
    Window *target = find_window(msg->hwnd);
    if (!target || (target != dialog && !is_descendant(dialog, target)))
        return FALSE;

    if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
        LRESULT code = SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, LPARAM(msg));
        // The handler of WM_GETDLGCODE may have destroyed either window, and then nothing is left
        // to deliver to.
        if (!alive(dialog) || !alive(target))
            return TRUE;
        bool wantsAll = (code & DLGC_WANTALLKEYS) != 0;
        UINT key = UINT(msg->wParam);
        if (msg->message == WM_CHAR) {
            // The characters of the keys handled below never reach a control
            // that does not ask for them.
            if (!wantsAll && (key == '\t' || key == '\r' || key == 27)) {
                if (key != '\t' || !(code & DLGC_WANTTAB))
                    return TRUE;
            }
        } else if (!wantsAll) {
            // Moves start from the item with the focus, which need not be the message's target.
            Window *focus = find_window(GetFocus());
            Window *item = focus ? item_of(dialog, focus) : nullptr;
            switch (key) {
            case VK_TAB:
                // Leaving the switch sends the key on to the control through the normal dispatch
                // below.
                if (code & DLGC_WANTTAB)
                    break;
                if (Window *next = next_tab_item(dialog, item, GetKeyState(VK_SHIFT) < 0))
                    focus_item(next);
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: {
                if ((code & DLGC_WANTARROWS) || !item)
                    break;
                Window *next = next_group_item(dialog, item, key == VK_LEFT || key == VK_UP);
                if (next && next != item) {
                    focus_item(next);
                    // Arrow keys select an automatic radio button as well as focus it, hence the
                    // click. The focus change may have destroyed it, so it is checked first.
                    if (alive(next) && is_class(next, WC_BUTTONA) && (next->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                        SendMessageA(handle_of(next), BM_CLICK, 0, 0);
                }
                return TRUE;
            }
            case VK_RETURN: {
                int id;
                DWORD type = item ? item->style & BS_TYPEMASK : 0;
                // Enter presses the push button that has the focus, and otherwise the dialog's
                // default. The class is tested because the same style bits mean other things in
                // other classes, and the item because BS_PUSHBUTTON is 0, the value type has
                // without one.
                if (item && is_class(item, WC_BUTTONA) && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON))
                    id = int(item->id);
                else
                    id = LOWORD(SendMessageA(dialogHandle, DM_GETDEFID, 0, 0));
                send_command(dialog, id);
                return TRUE;
            }
            case VK_ESCAPE: send_command(dialog, IDCANCEL); return TRUE;
            }
        }
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}
