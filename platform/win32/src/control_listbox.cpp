// Win32 stand-in: list boxes, single and multiple selection.
//
// Painting: the items from the top index down on the window colour, the
// selected ones in the highlight colours, the caret item outlined while
// focused; the view scrolls to keep the item a user moves to in sight, and
// the vertical scroll bar (WS_VSCROLL) follows the view. A double click on
// an item tells the parent (LBN_DBLCLK, with LBS_NOTIFY).
#include "control_paint.h"
#include "string_list.h"
#include "user_state.h"

#include <algorithm>
#include <cstring>

namespace w32 {
namespace {

// Answers a list box's messages against one per-window state: the items with their selected flags,
// the current index and the top index. Program messages edit that state directly and send no
// notification, while clicks, arrow keys and kUserSelect go through choose, which may tell the
// parent. Changes to the items, selection or scroll position then pass through fit_view, which
// brings the top index back in range and invalidates the window, so drawing waits for WM_PAINT. A
// notification can run parent code that destroys the window, so alive must be checked before the
// window or its state is used again.
struct ListBoxState : Control {
    StringList items;
    int current = -1; // the selection (single) or the caret item (multiple)
    int top = 0;      // the first item shown
};

// Extended selection is treated exactly like plain multiple selection.
bool multiple(const Window *w) {
    return (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

// Counts whole rows only, so a height of 70 with 13-pixel lines gives 5. The minimum of 1 keeps
// paging and the view arithmetic working in a box shorter than one line.
int rows_of(const Window *w) {
    return std::max(1, client_height(w) / control_line_height(w));
}

// Keeps the top index within the items, and `show` (when valid) in sight;
// the scroll bar follows.
void fit_view(Window *w, int show) {
    ListBoxState &l = ControlState<ListBoxState>(w);
    const int rows = rows_of(w);
    // Scrolls no further than needed. With 5 rows and top 0, showing item 7 gives max(min(0, 7), 7
    // - 5 + 1) = 3, so items 3 to 7 are visible; an item already in view leaves top alone.
    if (show >= 0 && show < l.items.Count())
        l.top = std::max(std::min(l.top, show), show - rows + 1);
    // Runs after the step above and also when `show` is -1, since deletions and scrolling can
    // leave top out of range. With fewer items than rows the difference is negative and the outer
    // max gives 0.
    l.top = std::max(0, std::min(l.top, l.items.Count() - rows));
    if (w->style & WS_VSCROLL) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // The range is inclusive and the page is taken off it, so the furthest thumb position is
        // nMax - nPage + 1, which equals the largest top allowed above.
        info.nMax = std::max(0, l.items.Count() - 1);
        info.nPage = UINT(rows);
        info.nPos = l.top;
        SetScrollInfo(handle_of(w), SB_VERT, &info, FALSE);
    }
    InvalidateRect(handle_of(w), nullptr, TRUE);
}

void paint(Window *w, const ListBoxState &l) {
    ControlPaint p(w, WM_CTLCOLORLISTBOX, COLOR_WINDOWTEXT, COLOR_WINDOW);
    if (!p.dc())
        return;
    p.FillBackground(p.client());
    // A focused list with no valid current item outlines item 0, so the focus stays visible; the
    // call below turns this into -1 when the list is empty.
    const int focusItem = p.focused() ? (l.items.Valid(l.current) ? l.current : 0) : -1;
    paint_list_items(p.dc(), l.items, l.top, p.client(), control_line_height(w), l.current, true,
                     l.items.Count() ? focusItem : -1, p.disabled());
}

// The path for user choices. An invalid index is ignored, which lets callers pass current + 1 at
// the end of the list or a row below the last item.
void choose(Window *w, int index) {
    ListBoxState &l = ControlState<ListBoxState>(w);
    if (!l.items.Valid(index))
        return;
    if (multiple(w)) {
        l.items.At(index).selected = !l.items.At(index).selected;
    } else {
        // Choosing the selected item again sends no second LBN_SELCHANGE.
        if (l.current == index)
            return;
        if (l.items.Valid(l.current))
            l.items.At(l.current).selected = false;
        l.items.At(index).selected = true;
    }
    l.current = index;
    fit_view(w, index);
    // Comes last, once the state is complete, because the parent may query the list or destroy it
    // from its handler.
    if (w->style & LBS_NOTIFY)
        notify_parent_command(w, LBN_SELCHANGE);
}

} // namespace

LRESULT listbox_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find_window(hwnd);
    if (!w)
        return 0;
    ListBoxState &l = ControlState<ListBoxState>(w);
    // The narrowing keeps -1 intact. LB_SETSEL is the exception: its wParam is the on/off flag and
    // its index comes in lParam.
    INT index = INT(wParam);
    switch (message) {
    case WM_PAINT: paint(w, l); return 0;
    case WM_SIZE: fit_view(w, -1); return 0;
    // The cases move top without checking limits; fit_view clamps the result, so a page up from 2
    // with 5 rows goes to -3 and ends at 0.
    case WM_VSCROLL: {
        const int rows = rows_of(w);
        switch (LOWORD(wParam)) {
        case SB_LINEUP: l.top--; break;
        case SB_LINEDOWN: l.top++; break;
        case SB_PAGEUP: l.top -= rows; break;
        case SB_PAGEDOWN: l.top += rows; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: l.top = SHORT(HIWORD(wParam)); break;
        }
        fit_view(w, -1);
        return 0;
    }
    case LB_ADDSTRING: {
        int at = l.items.Insert(-1, reinterpret_cast<LPCSTR>(lParam), (w->style & LBS_SORT) != 0);
        fit_view(w, -1);
        return at;
    }
    case LB_INSERTSTRING: {
        int at = l.items.Insert((long long)index, reinterpret_cast<LPCSTR>(lParam), false);
        // Compares with the position actually used, not the one asked for. With item 2 current, an
        // insertion at 1 moves current to 3, so it still names the same item.
        if (at >= 0 && l.current >= at)
            l.current++;
        fit_view(w, -1);
        return at < 0 ? LB_ERR : at;
    }
    case LB_DELETESTRING:
        if (!l.items.Valid(index))
            return LB_ERR;
        l.items.Erase(index);
        // Current follows its item: deleting item 1 while 4 is current makes it 3, and deleting
        // the current item leaves none.
        if (l.current == index)
            l.current = -1;
        else if (l.current > index)
            l.current--;
        fit_view(w, -1);
        return l.items.Count();
    case LB_RESETCONTENT:
        l.items.Clear();
        l.current = -1;
        fit_view(w, -1);
        return LB_OKAY;
    case LB_GETCOUNT: return l.items.Count();
    case LB_GETTEXT: {
        if (!l.items.Valid(index) || !lParam)
            return LB_ERR;
        const std::string &t = l.items.At(index).text;
        // Copies the terminating NUL too, so the caller's buffer must hold LB_GETTEXTLEN + 1
        // bytes; the returned length leaves the NUL out.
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
        // Index -1 sets or clears the flag on the whole list and leaves the caret item and scroll
        // position where they were.
        if (at == -1) {
            for (int i = 0; i < l.items.Count(); ++i)
                l.items.At(i).selected = wParam != 0;
            fit_view(w, -1);
            return LB_OKAY;
        }
        if (!l.items.Valid(at))
            return LB_ERR;
        l.items.At(at).selected = wParam != 0;
        l.current = at;
        fit_view(w, at);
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
        // An invalid index, -1 included, clears the selection and returns LB_ERR, so that result
        // does not mean nothing changed.
        l.current = l.items.Valid(index) ? index : -1;
        if (l.current >= 0)
            l.items.At(l.current).selected = true;
        fit_view(w, l.current);
        return l.current < 0 ? LB_ERR : l.current;
    case LB_GETCURSEL: return l.current;
    case LB_FINDSTRINGEXACT: return l.items.Find((long long)index, reinterpret_cast<LPCSTR>(lParam), false);
    case kUserSelect: choose(w, index); return 0;
    case WM_KEYDOWN:
        // Down with nothing current starts at item 0.
        if (wParam == VK_DOWN)
            choose(w, l.current < 0 ? 0 : l.current + 1);
        else if (wParam == VK_UP && l.current > 0)
            choose(w, l.current - 1);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        const int y = SHORT(HIWORD(lParam));
        // Setting the focus runs other handlers that may destroy the window, hence the alive test.
        // Negative y is refused because division truncates toward zero and -5 / 13 would hit the
        // top row. With top 3, y 30 and 13-pixel lines the item is 3 + 2 = 5.
        if (alive(w) && y >= 0)
            choose(w, l.top + y / control_line_height(w));
        return 0;
    }
    case WM_LBUTTONDBLCLK: { // the second press of a double click: the item under it, told to the parent
        const int y = SHORT(HIWORD(lParam)), item = y >= 0 ? l.top + y / control_line_height(w) : -1;
        if (!l.items.Valid(item))
            return 0;
        // In a multiple-selection list the first press has already toggled the item, and choosing
        // it again would undo that.
        if (!multiple(w))
            choose(w, item);
        if (alive(w) && (w->style & LBS_NOTIFY))
            notify_parent_command(w, LBN_DBLCLK);
        return 0;
    }
    }
    return control_default_proc(hwnd, message, wParam, lParam);
}

} // namespace w32
