// Win32 stand-in: combo boxes (simple, drop-down with an edit part, and
// drop-down lists).
//
// The edit part is kept inside the combo's record rather than in a child
// edit window: the combo takes the focus and the typing itself and answers
// WM_GETDLGCODE as its edit would.
//
// A drop-down combo's window is as tall as its selection field; the height
// it was made with is that of the field and the open list together, and its
// WS_VSCROLL belongs to the list. The field is painted with the current text
// (highlighted while a drop-down list has the focus) and the drop button;
// the open list is a picture over the windows below the combo (the
// window's popup) whose rows a click chooses. The open list captures the
// mouse, so that the next click, in the list or not, comes back to it.
// The list opens below the combo, or above it when the top-level window has
// more room there than below and too little below for the whole list; it
// shows the rows that room holds and scrolls (the wheel, and the arrows,
// the Page keys, Home and End, which move the highlight by one, by a page
// and to either end and keep it in sight). Moving the highlight chooses
// nothing: the items pass under it, and only Return or a click chooses;
// Escape closes the list with the choice as it was. A separator (a line of
// hyphens) is passed by the keys, open or closed: they never stop on it.
// Neither Return nor Escape reaches the dialog while the list is open.
// While a drop-down list is open its field shows the highlighted item
// (under the pointer, or reached by the keys); until the person highlights
// one, the value it showed as it opened, whatever the parent makes of the
// items meanwhile. A closed combo's Up and Down choose the item before or
// after the current one.
//
// A drop-down list takes characters only while it is open (they move the
// highlight to the next item they begin): closed, it answers WM_GETDLGCODE
// without DLGC_WANTCHARS, so that the window's letter keys reach the window
// whenever no text is being typed.
#include "control_paint.h"
#include "edit_commands.h"
#include "string_list.h"
#include "text_field.h"
#include "utf8.h"
#include "user_state.h"

#include <algorithm>
#include <cstring>

namespace w32 {
namespace {

struct ComboState : Control {
    StringList items;
    int current = -1;
    TextField edit;
    bool dropped = false;
    int droppedWidth = 0;
    int madeHeight = 0;     // the height asked for: the field and the list
    int listTop = 0;        // the first item shown in the open list
    int listY = 0;          // the open list's top in the combo's client coordinates
    int shownRows = 1;      // the rows the open list has room for
    bool chosen = false;    // an item was chosen from the open list: it shows no more while it closes
    int hover = -1;         // the highlighted item of the open list (the pointer's or the keys'), or -1
    std::string openedText; // what the field showed as the list opened
    HBITMAP list = nullptr; // the open list's picture
    std::string typed;      // the bytes typed so far of a character not yet whole

    ~ComboState() override {
        if (list)
            DeleteObject(list);
    }
};

DWORD kind_of(const Window *w) {
    return w->style & 0x3;
}
bool has_edit(const Window *w) {
    return kind_of(w) != CBS_DROPDOWNLIST;
}

void repaint(Window *w) {
    InvalidateRect(handle_of(w), nullptr, TRUE);
}

void show_item(ComboState &c) {
    c.edit.SetText(c.items.Valid(c.current) ? c.items.At(c.current).text.c_str() : "");
    c.edit.Select(0, -1);
}

int field_height(const Window *w) {
    return control_line_height(w) + 8;
}

int item_height(const Window *w) {
    return control_line_height(w);
}

// Rows the open list shows: as many as the made height leaves room for.
int list_rows(const Window *w, const ComboState &c) {
    const int room = std::max(item_height(w), c.madeHeight - field_height(w) - 2);
    return std::max(1, std::min(c.items.Count(), room / item_height(w)));
}

// Where the open list goes: below the combo, or above it when the
// top-level window has more room there and too little below; the rows it
// shows are those the room holds.
void place_list(Window *w, ComboState &c) {
    const int wanted = list_rows(w, c), itemHeight = item_height(w);
    int below = wanted, above = 0;
    Window *top = top_level_of(w);
    if (top && top != w) {
        const POINT at = client_origin(w), topAt = client_origin(top);
        below = (topAt.y + client_height(top) - (at.y + client_height(w)) - 2) / itemHeight;
        above = (at.y - topAt.y - 2) / itemHeight;
    }
    const bool up = below < wanted && above > below;
    c.shownRows = std::max(1, std::min(wanted, up ? above : below));
    c.listY = up ? -(c.shownRows * itemHeight + 2) : client_height(w);
}

// The first item the open list shows, kept within the items.
void scroll_list(Window *w, ComboState &c, int top) {
    const int most = std::max(0, c.items.Count() - c.shownRows);
    const int next = std::max(0, std::min(top, most));
    if (next != c.listTop) {
        c.listTop = next;
        c.hover = -1;
        repaint(w);
    }
}

// The open list's highlight moves to `index` (kept within the items) and
// into sight; nothing is chosen.
// A separator item: a line of hyphens (three or more, nothing else), which
// divides the list's groups and is no choice.
bool is_separator(const ComboState &c, int index) {
    const std::string &text = c.items.At(index).text;
    return text.size() >= 3 && text.find_first_not_of('-') == std::string::npos;
}

// The item the keys reach from `index` going `step` (1 down, -1 up): the
// index in the list, past any separators on the way; when only separators
// lie that way, the nearest item the other way; -1 in an empty list.
int passing_separators(const ComboState &c, int index, int step) {
    const int count = c.items.Count();
    if (count == 0)
        return -1;
    const int from = std::clamp(index, 0, count - 1);
    for (int i = from; i >= 0 && i < count; i += step)
        if (!is_separator(c, i))
            return i;
    for (int i = from - step; i >= 0 && i < count; i -= step)
        if (!is_separator(c, i))
            return i;
    return from; // a list of separators alone
}

void highlight(Window *w, ComboState &c, int index) {
    if (c.items.Count() == 0)
        return;
    const int to = std::clamp(index, 0, c.items.Count() - 1);
    const int top = std::max(0, std::max(std::min(c.listTop, to), to - c.shownRows + 1));
    if (to != c.hover || top != c.listTop) {
        c.hover = to;
        c.listTop = top;
        repaint(w);
    }
}

// The item the open list's highlight is on: the pointer's or the keys',
// else the current one.
int highlighted(const ComboState &c) {
    return c.items.Valid(c.hover) ? c.hover : c.current;
}

// The drop-down kinds keep only the field's height.
void fit_to_field(Window *w) {
    if (kind_of(w) == CBS_SIMPLE)
        return;
    const RECT in = frame_insets(w->style, w->exStyle);
    const int height = field_height(w) + in.top + in.bottom;
    if (height != w->height)
        SetWindowPos(handle_of(w), nullptr, 0, 0, w->width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void set_dropped(Window *w, bool dropped) {
    ComboState &c = ControlState<ComboState>(w);
    if (c.dropped == dropped || kind_of(w) == CBS_SIMPLE)
        return;
    if (dropped) {
        c.openedText = c.edit.text;
        notify_parent_command(w, CBN_DROPDOWN);
        if (alive(w)) {
            ComboState &s = ControlState<ComboState>(w);
            s.dropped = true;
            s.hover = -1;
            place_list(w, s);
            s.listTop = std::max(0, std::min(s.current, s.items.Count() - s.shownRows));
            repaint(w);
            SetCapture(handle_of(w)); // the next click comes back, in the list or not
        }
    } else {
        c.dropped = false;
        c.chosen = false;
        w->popup = nullptr;
        if (GetCapture() == handle_of(w))
            ReleaseCapture();
        repaint(w);
        notify_parent_command(w, CBN_CLOSEUP);
    }
}

// Paints the open list into the combo's popup picture.
void paint_list(Window *w, ComboState &c) {
    const int width = std::max(c.droppedWidth, client_width(w));
    place_list(w, c);
    const int rows = c.shownRows, itemHeight = item_height(w);
    const int height = rows * itemHeight + 2;
    BITMAP info{};
    if (!c.list || !GetObjectA(c.list, sizeof info, &info) || info.bmWidth != width || info.bmHeight != height) {
        if (c.list)
            DeleteObject(c.list);
        c.list = CreateBitmap(width, height, 1, 32, nullptr);
        if (!c.list)
            return;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return;
    HGDIOBJ oldBitmap = SelectObject(dc, c.list);
    HGDIOBJ oldFont = SelectObject(dc, control_font(w));
    SetBkMode(dc, TRANSPARENT);
    const RECT all{0, 0, width, height};
    paint_fill(dc, all, system_colour(COLOR_WINDOW));
    paint_frame(dc, all, system_colour(COLOR_WINDOWFRAME));
    c.listTop = std::max(0, std::min(c.listTop, c.items.Count() - rows));
    const int shown = c.hover >= 0 ? c.hover : c.current;
    paint_list_items(dc, c.items, c.listTop, RECT{1, 1, width - 1, height - 1}, itemHeight, shown, false, -1, false);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    w->popup = c.list;
    w->popupAt = POINT{0, c.listY};
}

// What the field shows: an open drop-down list's highlighted item, else the
// current text.
const std::string &field_text(const Window *w, const ComboState &c) {
    if (has_edit(w) || !c.dropped)
        return c.edit.text;
    if (c.items.Valid(c.hover))
        return c.items.At(c.hover).text;
    return c.openedText;
}

void paint(Window *w, ComboState &c) {
    ControlPaint p(w, has_edit(w) ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX, COLOR_WINDOWTEXT,
                   (w->style & WS_DISABLED) ? COLOR_BTNFACE : COLOR_WINDOW);
    if (!p.dc())
        return;
    HDC dc = p.dc();
    const RECT r = p.client();
    const RECT inside = paint_edge(dc, r, Edge::Sunken);
    const int button = kind_of(w) == CBS_SIMPLE ? 0 : GetSystemMetrics(SM_CXVSCROLL);
    const RECT arrow{std::max(inside.left, inside.right - button), inside.top, inside.right, inside.bottom};
    const RECT field{inside.left, inside.top, arrow.left, inside.bottom};
    p.FillBackground(field);
    if (button) {
        paint_fill(dc, arrow, system_colour(COLOR_BTNFACE));
        RECT face = paint_edge(dc, arrow, c.dropped ? Edge::Pushed : Edge::Raised);
        if (c.dropped)
            face = RECT{face.left + 1, face.top + 1, face.right + 1, face.bottom + 1};
        paint_arrow(dc, face, ArrowDirection::Down, system_colour(p.disabled() ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    }
    const RECT text{field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
    const std::string &shown = field_text(w, c);
    const bool highlight = p.focused() && !c.dropped &&
                           (!has_edit(w) || (c.edit.selStart == 0 && c.edit.selEnd == shown.size() && !shown.empty()));
    if (highlight && !p.disabled()) {
        RECT band = text;
        if (has_edit(w)) { // the selected text only
            DrawTextA(dc, shown.c_str(), INT(shown.size()), &band, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            band = RECT{text.left + 1, text.top, std::min(text.right, band.right + 2), text.bottom};
        }
        paint_fill(dc, band, system_colour(COLOR_HIGHLIGHT));
        p.TextIn(shown, RECT{text.left + 2, text.top, text.right, text.bottom},
                 DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, system_colour(COLOR_HIGHLIGHTTEXT));
        if (!has_edit(w))
            paint_focus(dc, band);
    } else if (p.disabled()) {
        p.TextIn(shown, RECT{text.left + 2, text.top, text.right, text.bottom},
                 DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, system_colour(COLOR_GRAYTEXT));
    } else {
        p.Text(shown, RECT{text.left + 2, text.top, text.right, text.bottom},
               DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (c.dropped && !c.chosen)
        paint_list(w, c);
    else
        w->popup = nullptr;
}

// The item of the open list under a point of the combo's client area, or -1.
int item_at(const Window *w, const ComboState &c, LPARAM point) {
    const int x = SHORT(LOWORD(point)), y = SHORT(HIWORD(point)) - c.listY - 1;
    const int width = std::max(c.droppedWidth, client_width(w));
    if (x < 0 || x >= width || y < 0 || y >= c.shownRows * item_height(w))
        return -1;
    const int i = c.listTop + y / item_height(w);
    return c.items.Valid(i) ? i : -1;
}

// A user's choice of an item (a click or Return in the open list, a closed
// combo's arrows, or the headless select step).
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
    if (s.dropped) // the current item in sight
        s.listTop = std::max(0, std::max(std::min(s.listTop, index), index - s.shownRows + 1));
    show_item(s);
    w->text = s.edit.text;
    // A choice from the list hides it at once, so that a window the parent
    // opens for the choice does not show it open behind.
    s.chosen = fromList;
    repaint(w);
    if (fromList)
        UpdateWindow(handle_of(w));
    if (change && alive(w))
        notify_parent_command(w, CBN_SELCHANGE);
    if (fromList && alive(w)) {
        notify_parent_command(w, CBN_SELENDOK);
        if (alive(w))
            set_dropped(w, false);
    }
}

void edit_changed(Window *w) {
    w->text = ControlState<ComboState>(w).edit.text;
    repaint(w);
    notify_parent_command(w, CBN_EDITUPDATE);
    if (alive(w))
        notify_parent_command(w, CBN_EDITCHANGE);
}

// A clipboard command on the edit part.
void run_command(Window *w, ComboState &c, EditCommand command) {
    switch (run_edit_command(c.edit, command, false, false)) {
    case EditOutcome::Unchanged: repaint(w); return;
    case EditOutcome::Refused: MessageBeep(0); return;
    case EditOutcome::Changed:
    case EditOutcome::Full: edit_changed(w); return;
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
        c.madeHeight = w->height;
        if (kind_of(w) != CBS_SIMPLE) { // the scroll bars are the list's; the window keeps the field's height
            w->style &= ~DWORD(WS_VSCROLL | WS_HSCROLL);
            const RECT in = frame_insets(w->style, w->exStyle);
            w->height = field_height(w) + in.top + in.bottom;
        }
        return 0;
    case WM_SETFONT: {
        LRESULT r = control_default_proc(hwnd, message, wParam, lParam);
        fit_to_field(w);
        return r;
    }
    case WM_PAINT: paint(w, c); return 0;
    case CB_ADDSTRING:
        if (c.dropped)
            repaint(w);
        return c.items.Insert(-1, reinterpret_cast<LPCSTR>(lParam), sorted);
    case CB_INSERTSTRING: {
        int at = c.items.Insert((long long)(INT(wParam)), reinterpret_cast<LPCSTR>(lParam), false);
        if (at >= 0 && c.current >= at)
            c.current++;
        repaint(w);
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
        repaint(w);
        return c.items.Count();
    }
    case CB_RESETCONTENT:
        c.items.Clear();
        c.current = -1;
        if (!has_edit(w))
            show_item(c);
        repaint(w);
        return CB_OKAY;
    case CB_GETCOUNT: return c.items.Count();
    case CB_GETCURSEL: return c.current;
    case CB_SETCURSEL: {
        INT i = INT(wParam);
        c.current = c.items.Valid(i) ? i : -1;
        show_item(c);
        w->text = c.edit.text;
        repaint(w);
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
        repaint(w);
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
        repaint(w);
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
        repaint(w);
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
            // An open drop-down list highlights the next item starting with
            // the character, once its bytes (a WM_CHAR each) make it whole;
            // a closed one leaves characters to the window.
            if (!c.dropped) {
                c.typed.clear();
                return 0;
            }
            c.typed += char(wParam);
            int missing = utf8_missing(c.typed);
            if (missing < 0) { // a byte that cannot go on: it starts anew
                c.typed.assign(1, char(wParam));
                missing = utf8_missing(c.typed);
            }
            if (missing != 0) {
                if (missing < 0)
                    c.typed.clear();
                return 0;
            }
            const int i = c.items.Find(highlighted(c), c.typed.c_str(), true);
            c.typed.clear();
            if (i >= 0 && !is_separator(c, i))
                highlight(w, c, i);
            return 0;
        }
        if (EditCommand command = edit_command_of_char(UINT(wParam)); command != EditCommand::None) {
            run_command(w, c, command);
            return 0;
        }
        if (c.edit.Type(UINT(wParam), false) == TextField::Typed::Changed)
            edit_changed(w);
        return 0;
    }
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
        if (has_edit(w))
            run_command(w, c, edit_command_of_message(message));
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_DOWN:
        case VK_UP: {
            const int step = wParam == VK_DOWN ? 1 : -1;
            if (c.dropped) { // the highlight moves; nothing is chosen
                const int from = highlighted(c);
                highlight(w, c, passing_separators(c, from < 0 ? 0 : from + step, step));
            } else if (step > 0 || c.current > 0) { // a closed combo's choice
                const int to = passing_separators(c, c.current < 0 ? 0 : c.current + step, step);
                if (to != c.current)
                    choose(w, to, false);
            }
            return 0;
        }
        case VK_PRIOR:
        case VK_NEXT: // the page scrolls, and the highlight with it
            if (c.dropped && c.items.Count() > 0) {
                const int step = wParam == VK_NEXT ? c.shownRows : -c.shownRows;
                const int from = highlighted(c);
                scroll_list(w, c, c.listTop + step);
                highlight(w, c, passing_separators(c, from < 0 ? 0 : from + step, step > 0 ? 1 : -1));
            }
            return 0;
        case VK_HOME:
        case VK_END:
            if (c.dropped) {
                highlight(
                    w, c,
                    wParam == VK_HOME ? passing_separators(c, 0, 1) : passing_separators(c, c.items.Count() - 1, -1));
                return 0;
            }
            break;
        case VK_RETURN: // the highlighted item, and the list closes
            if (c.dropped) {
                const int shown = highlighted(c);
                if (c.items.Valid(shown)) {
                    choose(w, shown, true);
                } else {
                    notify_parent_command(w, CBN_SELENDCANCEL);
                    if (alive(w))
                        set_dropped(w, false);
                }
            }
            return 0;
        case VK_ESCAPE: // the list closes, nothing chosen
            if (c.dropped) {
                notify_parent_command(w, CBN_SELENDCANCEL);
                if (alive(w))
                    set_dropped(w, false);
            }
            return 0;
        case VK_F4: // opens and closes the list
            set_dropped(w, !c.dropped);
            return 0;
        case VK_DELETE:
            if (has_edit(w) && c.edit.DeleteForward())
                edit_changed(w);
            return 0;
        }
        if (has_edit(w) && c.edit.CaretKey(UINT(wParam), GetKeyState(VK_SHIFT) < 0))
            repaint(w);
        return 0;
    case kUserSelect: choose(w, INT(wParam), true); return 0;
    case WM_GETDLGCODE: {
        // Characters are for the edit, or for an open list's highlight.
        LRESULT code =
            DLGC_WANTARROWS | (has_edit(w) ? DLGC_HASSETSEL | DLGC_WANTCHARS : 0) | (c.dropped ? DLGC_WANTCHARS : 0);
        // Return and Escape belong to the open list, not to the dialog.
        const MSG *msg = reinterpret_cast<const MSG *>(lParam);
        if (c.dropped && msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
            (wParam == VK_RETURN || wParam == VK_ESCAPE)) // the characters '\r' and 27 alike
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_MOUSEWHEEL:
        if (c.dropped) {
            const int notches = SHORT(HIWORD(wParam)) / WHEEL_DELTA;
            scroll_list(w, c, c.listTop - notches * 3);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN: {
        const int x = SHORT(LOWORD(lParam)), y = SHORT(HIWORD(lParam));
        const bool inField = x >= 0 && y >= 0 && x < client_width(w) && y < client_height(w);
        if (c.dropped && !inField) { // a click in the open list chooses, elsewhere closes it
            const int item = item_at(w, c, lParam);
            if (item >= 0) {
                choose(w, item, true);
            } else {
                notify_parent_command(w, CBN_SELENDCANCEL);
                if (alive(w))
                    set_dropped(w, false);
            }
            return 0;
        }
        SetFocus(hwnd);
        if (!alive(w))
            return 0;
        set_dropped(w, !ControlState<ComboState>(w).dropped);
        return 0;
    }
    case WM_CAPTURECHANGED: // taken away: the list closes
        if (c.dropped && reinterpret_cast<HWND>(lParam) != hwnd)
            set_dropped(w, false);
        return 0;
    case WM_MOUSEMOVE:
        if (c.dropped) {
            const int item = item_at(w, c, lParam);
            if (item >= 0 && item != c.hover) {
                c.hover = item;
                repaint(w);
            }
        }
        return 0;
    case WM_SETFOCUS:
        repaint(w);
        notify_parent_command(w, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        repaint(w);
        if (c.dropped) {
            notify_parent_command(w, CBN_SELENDCANCEL);
            if (alive(w))
                set_dropped(w, false);
        }
        if (alive(w))
            notify_parent_command(w, CBN_KILLFOCUS);
        return 0;
    }
    return control_default_proc(hwnd, message, wParam, lParam);
}

} // namespace w32
