// Win32 stand-in: list boxes, single and multiple selection.
#include "string_list.h"
#include "user_state.h"

#include <cstring>

namespace w32 {
namespace {

struct ListBoxState : Control {
    StringList items;
    int current = -1; // the selection (single) or the caret item (multiple)
};

bool multiple(const Window *w) {
    return (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

void choose(Window *w, int index) {
    ListBoxState &l = ControlState<ListBoxState>(w);
    if (!l.items.Valid(index))
        return;
    if (multiple(w)) {
        l.items.At(index).selected = !l.items.At(index).selected;
    } else {
        if (l.current == index)
            return;
        if (l.items.Valid(l.current))
            l.items.At(l.current).selected = false;
        l.items.At(index).selected = true;
    }
    l.current = index;
    if (w->style & LBS_NOTIFY)
        notify_parent_command(w, LBN_SELCHANGE);
}

} // namespace

LRESULT listbox_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find_window(hwnd);
    if (!w)
        return 0;
    ListBoxState &l = ControlState<ListBoxState>(w);
    INT index = INT(wParam);
    switch (message) {
    case LB_ADDSTRING: return l.items.Insert(-1, reinterpret_cast<LPCSTR>(lParam), (w->style & LBS_SORT) != 0);
    case LB_INSERTSTRING: {
        int at = l.items.Insert((long long)index, reinterpret_cast<LPCSTR>(lParam), false);
        if (at >= 0 && l.current >= at)
            l.current++;
        return at < 0 ? LB_ERR : at;
    }
    case LB_DELETESTRING:
        if (!l.items.Valid(index))
            return LB_ERR;
        l.items.Erase(index);
        if (l.current == index)
            l.current = -1;
        else if (l.current > index)
            l.current--;
        return l.items.Count();
    case LB_RESETCONTENT:
        l.items.Clear();
        l.current = -1;
        return LB_OKAY;
    case LB_GETCOUNT: return l.items.Count();
    case LB_GETTEXT: {
        if (!l.items.Valid(index) || !lParam)
            return LB_ERR;
        const std::string &t = l.items.At(index).text;
        std::memcpy(reinterpret_cast<char *>(lParam), t.c_str(), t.size() + 1);
        return LRESULT(t.size());
    }
    case LB_GETTEXTLEN: return l.items.Valid(index) ? LRESULT(l.items.At(index).text.size()) : LB_ERR;
    case LB_SETITEMDATA:
        if (!l.items.Valid(index))
            return LB_ERR;
        l.items.At(index).data = lParam;
        return LB_OKAY;
    case LB_GETITEMDATA: return l.items.Valid(index) ? l.items.At(index).data : LB_ERR;
    case LB_GETSEL: return l.items.Valid(index) ? (l.items.At(index).selected ? 1 : 0) : LB_ERR;
    case LB_SETSEL: {
        if (!multiple(w))
            return LB_ERR;
        INT at = INT(lParam);
        if (at == -1) {
            for (int i = 0; i < l.items.Count(); ++i)
                l.items.At(i).selected = wParam != 0;
            return LB_OKAY;
        }
        if (!l.items.Valid(at))
            return LB_ERR;
        l.items.At(at).selected = wParam != 0;
        l.current = at;
        return LB_OKAY;
    }
    case LB_GETSELCOUNT: {
        if (!multiple(w))
            return LB_ERR;
        int n = 0;
        for (int i = 0; i < l.items.Count(); ++i)
            n += l.items.At(i).selected;
        return n;
    }
    case LB_SETCURSEL:
        if (multiple(w))
            return LB_ERR;
        if (l.items.Valid(l.current))
            l.items.At(l.current).selected = false;
        l.current = l.items.Valid(index) ? index : -1;
        if (l.current >= 0)
            l.items.At(l.current).selected = true;
        return l.current < 0 ? LB_ERR : l.current;
    case LB_GETCURSEL: return l.current;
    case LB_FINDSTRINGEXACT: return l.items.Find((long long)index, reinterpret_cast<LPCSTR>(lParam), false);
    case kUserSelect: choose(w, index); return 0;
    case WM_KEYDOWN:
        if (wParam == VK_DOWN)
            choose(w, l.current < 0 ? 0 : l.current + 1);
        else if (wParam == VK_UP && l.current > 0)
            choose(w, l.current - 1);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace w32
