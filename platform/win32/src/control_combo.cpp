// Win32 stand-in: combo boxes (simple, drop-down with an edit part, and
// drop-down lists).
//
// The edit part is kept inside the combo's record rather than in a child
// edit window: the combo takes the focus and the typing itself and answers
// WM_GETDLGCODE as its edit would.
#include "string_list.h"
#include "text_field.h"
#include "user_state.h"

#include <cstring>

namespace w32 {
namespace {

struct ComboState : Control {
    StringList items;
    int current = -1;
    TextField edit;
    bool dropped = false;
    int droppedWidth = 0;
};

DWORD kind_of(const Window *w) {
    return w->style & 0x3;
}
bool has_edit(const Window *w) {
    return kind_of(w) != CBS_DROPDOWNLIST;
}

void show_item(ComboState &c) {
    c.edit.SetText(c.items.Valid(c.current) ? c.items.At(c.current).text.c_str() : "");
    c.edit.Select(0, -1);
}

void set_dropped(Window *w, bool dropped) {
    ComboState &c = ControlState<ComboState>(w);
    if (c.dropped == dropped || kind_of(w) == CBS_SIMPLE)
        return;
    if (dropped) {
        notify_parent_command(w, CBN_DROPDOWN);
        if (alive(w))
            ControlState<ComboState>(w).dropped = true;
    } else {
        c.dropped = false;
        notify_parent_command(w, CBN_CLOSEUP);
    }
}

// A user's choice of an item (keys or the headless select step).
void choose(Window *w, int index, bool fromList) {
    ComboState &c = ControlState<ComboState>(w);
    if (!c.items.Valid(index))
        return;
    if (fromList)
        set_dropped(w, true);
    if (!alive(w))
        return;
    ComboState &s = ControlState<ComboState>(w);
    bool change = s.current != index;
    s.current = index;
    show_item(s);
    w->text = s.edit.text;
    if (change)
        notify_parent_command(w, CBN_SELCHANGE);
    if (fromList && alive(w)) {
        notify_parent_command(w, CBN_SELENDOK);
        if (alive(w))
            set_dropped(w, false);
    }
}

LRESULT copy_item(const ComboState &c, WPARAM index, LPARAM buffer) {
    if (!c.items.Valid((long long)(INT(index))) || !buffer)
        return CB_ERR;
    const std::string &t = c.items.At(INT(index)).text;
    std::memcpy(reinterpret_cast<char *>(buffer), t.c_str(), t.size() + 1);
    return LRESULT(t.size());
}

} // namespace

LRESULT combo_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find_window(hwnd);
    if (!w)
        return 0;
    ComboState &c = ControlState<ComboState>(w);
    bool sorted = (w->style & CBS_SORT) != 0;
    switch (message) {
    case WM_CREATE:
        c.edit.SetText(has_edit(w) ? w->text.c_str() : "");
        w->text = c.edit.text;
        return 0;
    case CB_ADDSTRING: return c.items.Insert(-1, reinterpret_cast<LPCSTR>(lParam), sorted);
    case CB_INSERTSTRING: {
        int at = c.items.Insert((long long)(INT(wParam)), reinterpret_cast<LPCSTR>(lParam), false);
        if (at >= 0 && c.current >= at)
            c.current++;
        return at < 0 ? CB_ERR : at;
    }
    case CB_DELETESTRING: {
        int i = INT(wParam);
        if (!c.items.Valid(i))
            return CB_ERR;
        c.items.Erase(i);
        if (c.current == i)
            c.current = -1;
        else if (c.current > i)
            c.current--;
        return c.items.Count();
    }
    case CB_RESETCONTENT:
        c.items.Clear();
        c.current = -1;
        if (!has_edit(w))
            show_item(c);
        return CB_OKAY;
    case CB_GETCOUNT: return c.items.Count();
    case CB_GETCURSEL: return c.current;
    case CB_SETCURSEL: {
        INT i = INT(wParam);
        c.current = c.items.Valid(i) ? i : -1;
        show_item(c);
        w->text = c.edit.text;
        return c.current < 0 ? CB_ERR : c.current;
    }
    case CB_GETLBTEXT: return copy_item(c, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return c.items.Valid((long long)(INT(wParam))) ? LRESULT(c.items.At(INT(wParam)).text.size()) : CB_ERR;
    case CB_SETITEMDATA:
        if (!c.items.Valid((long long)(INT(wParam))))
            return CB_ERR;
        c.items.At(INT(wParam)).data = lParam;
        return TRUE;
    case CB_GETITEMDATA: return c.items.Valid((long long)(INT(wParam))) ? c.items.At(INT(wParam)).data : CB_ERR;
    case CB_FINDSTRINGEXACT: return c.items.Find((long long)(INT(wParam)), reinterpret_cast<LPCSTR>(lParam), false);
    case CB_FINDSTRING: return c.items.Find((long long)(INT(wParam)), reinterpret_cast<LPCSTR>(lParam), true);
    case CB_SELECTSTRING: {
        int i = c.items.Find((long long)(INT(wParam)), reinterpret_cast<LPCSTR>(lParam), true);
        if (i < 0)
            return CB_ERR;
        c.current = i;
        show_item(c);
        w->text = c.edit.text;
        return i;
    }
    case CB_SHOWDROPDOWN: set_dropped(w, wParam != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return c.dropped;
    case CB_SETDROPPEDWIDTH: c.droppedWidth = INT(wParam); return c.droppedWidth;
    case CB_GETDROPPEDWIDTH: return c.droppedWidth > client_width(w) ? c.droppedWidth : client_width(w);
    case CB_LIMITTEXT: c.edit.SetLimit(size_t(wParam)); return TRUE;
    case CB_SETEDITSEL:
        if (!has_edit(w))
            return CB_ERR;
        c.edit.Select((long long)SHORT(LOWORD(lParam)), (long long)SHORT(HIWORD(lParam)));
        return TRUE;
    case CB_GETEDITSEL:
        if (!has_edit(w))
            return CB_ERR;
        if (wParam)
            *reinterpret_cast<DWORD *>(wParam) = DWORD(c.edit.selStart);
        if (lParam)
            *reinterpret_cast<DWORD *>(lParam) = DWORD(c.edit.selEnd);
        return MAKELRESULT(WORD(c.edit.selStart), WORD(c.edit.selEnd));
    case WM_SETTEXT: {
        LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
        if (!has_edit(w)) {
            int i = c.items.Find(-1, text ? text : "", false);
            if (i < 0)
                return CB_ERR;
            c.current = i;
            show_item(c);
        } else {
            c.edit.SetText(text);
        }
        w->text = c.edit.text;
        return TRUE;
    }
    case WM_GETTEXT: {
        INT copied;
        copy_text(c.edit.text, reinterpret_cast<LPSTR>(lParam), INT(wParam), &copied);
        return copied;
    }
    case WM_GETTEXTLENGTH: return LRESULT(c.edit.text.size());
    case WM_CHAR: {
        if (!has_edit(w)) {
            // A drop-down list jumps to the next item starting with the letter.
            char prefix[2] = {char(wParam), 0};
            int i = c.items.Find(c.current, prefix, true);
            if (i >= 0)
                choose(w, i, false);
            return 0;
        }
        TextField::Typed r = c.edit.Type(UINT(wParam), false);
        if (r == TextField::Typed::Changed) {
            w->text = c.edit.text;
            notify_parent_command(w, CBN_EDITUPDATE);
            if (alive(w))
                notify_parent_command(w, CBN_EDITCHANGE);
        }
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_DOWN: choose(w, c.current < 0 ? 0 : c.current + 1, false); return 0;
        case VK_UP:
            if (c.current > 0)
                choose(w, c.current - 1, false);
            return 0;
        case VK_F4: // opens and closes the list
            set_dropped(w, !c.dropped);
            return 0;
        case VK_DELETE:
            if (has_edit(w) && c.edit.DeleteForward()) {
                w->text = c.edit.text;
                notify_parent_command(w, CBN_EDITUPDATE);
                if (alive(w))
                    notify_parent_command(w, CBN_EDITCHANGE);
            }
            return 0;
        }
        return 0;
    case kUserSelect: choose(w, INT(wParam), true); return 0;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS | (has_edit(w) ? DLGC_HASSETSEL : 0);
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        if (alive(w))
            set_dropped(w, !ControlState<ComboState>(w).dropped);
        return 0;
    case WM_SETFOCUS: notify_parent_command(w, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS:
        if (c.dropped) {
            notify_parent_command(w, CBN_SELENDCANCEL);
            if (alive(w))
                set_dropped(w, false);
        }
        if (alive(w))
            notify_parent_command(w, CBN_KILLFOCUS);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace w32
