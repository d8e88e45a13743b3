// Win32 stand-in: push buttons, check boxes, radio buttons and group boxes.
//
// Painting: a push button is a raised face (pushed in while held, inside a
// black frame when it is the dialog's default), its picture (BS_BITMAP with
// an image) or its text centred; a check box or radio button is its mark
// then its text or picture (BS_PUSHLIKE ones look like push buttons held
// down while checked); a group box is an etched frame with its caption on
// the top line and leaves its inside to the windows beneath.
#include "control_paint.h"
#include "user_state.h"

#include <algorithm>

namespace w32 {
namespace {

// Keeps the state of a push button, check box, radio button or group box and turns mouse, key and
// BM_ messages into changes of it, a repaint and a notice to the parent. button_proc is the entry:
// a press sets `pushed`, the release clears it and calls click, which updates `check` and sends
// BN_CLICKED. WM_PAINT goes through paint, which picks a painter from the style's type bits and
// reads the same two fields. Calls that can run other windows' code may destroy the button, so
// alive is asked before it is touched again.
struct ButtonState : Control {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    HANDLE image = nullptr;
};

DWORD type_of(const Window *w) {
    return w->style & BS_TYPEMASK;
}

// Push buttons, group boxes and owner-drawn buttons are left out: BM_GETCHECK answers
// BST_UNCHECKED for them and BM_SETCHECK stores nothing from its argument.
bool has_check(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE ||
           type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

void repaint(Window *w) {
    InvalidateRect(handle_of(w), nullptr, TRUE);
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
    // A group runs from the nearest WS_GROUP window at or before `w` up to, not including, the
    // next one after it; the ends of the child list bound it too. With children A (WS_GROUP), B,
    // C, D (WS_GROUP) and `w` being C, `first` is 0 and `last` is 3, so D is left alone.
    size_t first = i;
    while (first > 0 && !(items[first]->style & WS_GROUP))
        --first;
    size_t last = i + 1;
    while (last < items.size() && !(items[last]->style & WS_GROUP))
        ++last;
    for (size_t k = first; k < last; ++k) {
        Window *o = items[k];
        // The class is compared first: the type bits and ButtonState mean something only for a
        // window of the button class, and the group may hold other controls.
        if (o != w && o->cls == w->cls && type_of(o) == BS_AUTORADIOBUTTON &&
            ControlState<ButtonState>(o).check != BST_UNCHECKED) {
            ControlState<ButtonState>(o).check = BST_UNCHECKED;
            repaint(o);
        }
    }
}

// Shared by mouse, space key and BM_CLICK. Plain check boxes, radio buttons and BS_3STATE fall
// through the switch unchanged: their parent sets the mark on BN_CLICKED.
void click(Window *w) {
    if (w->style & WS_DISABLED)
        return;
    ButtonState &b = ControlState<ButtonState>(w);
    switch (type_of(w)) {
    case BS_AUTOCHECKBOX: b.check = b.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
    // Cycles unchecked 0, checked 1, indeterminate 2, then back to 0.
    case BS_AUTO3STATE: b.check = (b.check + 1) % 3; break;
    case BS_AUTORADIOBUTTON:
        b.check = BST_CHECKED;
        uncheck_group(w);
        break;
    case BS_GROUPBOX: return;
    }
    repaint(w);
    // Comes last, once the marks of the whole group are settled, so the parent reads the new
    // state; the parent may also destroy the button here.
    notify_parent_command(w, BN_CLICKED);
}

bool inside(const Window *w, LPARAM point) {
    // The halves are read as signed, since a captured mouse reports points left of or above the
    // window as negative: 0xFFFB is -5, not 65531.
    int x = SHORT(LOWORD(point)), y = SHORT(HIWORD(point));
    return x >= 0 && y >= 0 && x < client_width(w) && y < client_height(w);
}

// The default button of its dialog: BS_DEFPUSHBUTTON, or the dialog's
// default id while the focus is on no other push button.
bool is_default(const Window *w) {
    if (type_of(w) == BS_DEFPUSHBUTTON)
        return true;
    const Window *dialog = w->parent;
    if (type_of(w) != BS_PUSHBUTTON || !dialog || !dialog->dialog || int(w->id) != dialog->dialog->defaultId)
        return false;
    // Another push button of the same dialog that has the focus takes the default look away; focus
    // on an edit, a check box or nothing leaves it here.
    const Window *focus = user().focus;
    return !focus || focus == w || focus->parent != dialog || focus->cls != w->cls ||
           (type_of(focus) != BS_PUSHBUTTON && type_of(focus) != BS_DEFPUSHBUTTON);
}

// The picture or the text of a button in `area`.
void paint_label(const ControlPaint &p, const Window *w, const ButtonState &b, const RECT &area, UINT format) {
    if ((w->style & BS_BITMAP) && b.image)
        paint_bitmap(p.dc(), b.image, area, (format & DT_CENTER) != 0);
    else
        p.Text(w->text, area, format | DT_SINGLELINE | DT_VCENTER);
}

void paint_push(Window *w, const ButtonState &b, bool held) {
    ControlPaint p(w, WM_CTLCOLORBTN, COLOR_BTNTEXT, COLOR_BTNFACE);
    if (!p.dc())
        return;
    HDC dc = p.dc();
    RECT r = p.client();
    paint_fill(dc, r, system_colour(COLOR_BTNFACE));
    if (is_default(w)) {
        paint_frame(dc, r, system_colour(COLOR_WINDOWFRAME));
        // Steps inside the default frame so that the edge does not paint over it.
        r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    RECT inside = paint_edge(dc, r, held ? Edge::Pushed : Edge::Raised);
    if (held) // the face moves down and right while held
        inside = RECT{inside.left + 1, inside.top + 1, inside.right + 1, inside.bottom + 1};
    paint_label(p, w, b, inside, DT_CENTER);
    // Measured from `r`, not from the shifted `inside`, so the focus frame stays put while the
    // label moves.
    if (p.focused())
        paint_focus(dc, RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
}

void paint_check(Window *w, const ButtonState &b, bool radio) {
    ControlPaint p(w, WM_CTLCOLORSTATIC, COLOR_WINDOWTEXT, COLOR_BTNFACE);
    if (!p.dc())
        return;
    const RECT r = p.client();
    p.FillBackground(r);
    const bool leftText = (w->style & BS_LEFTTEXT) != 0;
    const int markX = leftText ? int(r.right) - kCheckSize : 0;
    const int markY = (int(r.bottom) - kCheckSize) / 2;
    paint_check_mark(p.dc(), markX, markY, b.check, radio, p.disabled());
    RECT label = leftText ? RECT{0, 0, r.right - kCheckSize - 4, r.bottom} : RECT{kCheckSize + 4, 0, r.right, r.bottom};
    paint_label(p, w, b, label, leftText ? DT_RIGHT : DT_LEFT);
    // The focus frame hugs the text, so the text is measured first; a picture gets none. In a
    // client 20 high with text 13 high, `top` is 3 and the frame spans 2 to 17.
    if (p.focused() && !((w->style & BS_BITMAP) && b.image)) {
        RECT text = label;
        DrawTextA(p.dc(), w->text.c_str(), INT(w->text.size()), &text, DT_CALCRECT | DT_SINGLELINE);
        const LONG h = text.bottom - text.top, top = (r.bottom - h) / 2;
        const LONG left = leftText ? label.right - (text.right - text.left) : label.left;
        if (!w->text.empty())
            paint_focus(p.dc(), RECT{left - 1, top - 1, left + (text.right - text.left) + 1, top + h + 1});
    }
}

void paint_group(Window *w) {
    ControlPaint p(w, WM_CTLCOLORSTATIC, COLOR_WINDOWTEXT, COLOR_BTNFACE);
    if (!p.dc())
        return;
    const RECT r = p.client();
    TEXTMETRICA m{};
    GetTextMetricsA(p.dc(), &m);
    const LONG lineY = w->text.empty() ? 0 : m.tmHeight / 2;
    // The etched frame; the inside is left to the windows beneath.
    const RECT frame{r.left, r.top + lineY, r.right, r.bottom};
    // The light frame lies one pixel down and right of the dark one, which is drawn second and
    // wins where they cross.
    paint_frame(p.dc(), RECT{frame.left + 1, frame.top + 1, frame.right, frame.bottom},
                system_colour(COLOR_BTNHIGHLIGHT));
    paint_frame(p.dc(), RECT{frame.left, frame.top, frame.right - 1, frame.bottom - 1}, system_colour(COLOR_BTNSHADOW));
    // Set before the return for an empty caption, so both cases get it. The top clears the whole
    // caption row: with a text height of 16 the line is at 8, and the opening starts at 16 rather
    // than 10.
    w->seeThrough =
        RECT{frame.left + 2, std::max(frame.top + 2, r.top + m.tmHeight), frame.right - 2, frame.bottom - 2};
    if (w->text.empty())
        return;
    RECT caption{8, 0, r.right - 8, m.tmHeight};
    DrawTextA(p.dc(), w->text.c_str(), INT(w->text.size()), &caption, DT_CALCRECT | DT_SINGLELINE);
    // DT_CALCRECT has set `right` to the text's end. For a 40-pixel caption in a box 100 wide, 48
    // becomes 52 (the cap is 94) and the cleared strip runs from 6 to 52, breaking the frame line
    // already drawn there.
    caption.right = std::min(caption.right + 4, r.right - 6);
    caption.left -= 2;
    p.FillBackground(caption);
    p.Text(w->text, RECT{caption.left + 2, 0, caption.right, m.tmHeight}, DT_LEFT | DT_SINGLELINE);
}

void paint(Window *w) {
    ButtonState &b = ControlState<ButtonState>(w);
    // Reset on each paint, because BM_SETSTYLE can turn a group box into another type; only
    // paint_group sets it again.
    w->seeThrough = RECT{};
    const DWORD type = type_of(w);
    switch (type) {
    case BS_GROUPBOX: paint_group(w); return;
    case BS_OWNERDRAW: paint_owner_drawn(w, ODT_BUTTON, b.pushed ? ODS_SELECTED : 0); return;
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON: paint_push(w, b, b.pushed); return;
    }
    if (w->style & BS_PUSHLIKE)
        paint_push(w, b, b.pushed || b.check != BST_UNCHECKED);
    else
        paint_check(w, b, type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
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
        // A button with no third state shows an indeterminate request as checked.
        if (b.check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
            b.check = BST_CHECKED;
        repaint(w);
        return 0;
    case BM_GETSTATE: return b.check | (b.pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
        b.pushed = wParam != 0;
        repaint(w);
        return 0;
    case BM_SETSTYLE:
        // The low 16 bits hold the button's own styles; the WS_ bits above them are kept.
        w->style = (w->style & ~0xFFFFu) | (DWORD(wParam) & 0xFFFF);
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_CLICK: click(w); return 0;
    case BM_SETIMAGE: {
        // The handle is only stored; the previous one goes back to the caller.
        HANDLE old = b.image;
        b.image = reinterpret_cast<HANDLE>(lParam);
        repaint(w);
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
        // Without BS_NOTIFY, other types treat the second press of a double click as an ordinary
        // press, so quick clicking counts every click.
        if ((w->style & BS_NOTIFY) || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
            notify_parent_command(w, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX)
            return 0;
        // Capture brings the release back even from outside the window. Both this and SetFocus can
        // run handlers that destroy the button, hence the checks before `b` is written.
        SetCapture(hwnd);
        if (alive(w))
            SetFocus(hwnd);
        if (alive(w)) {
            b.pushed = true;
            repaint(w);
        }
        return 0;
    case WM_LBUTTONUP:
        // A release without the capture did not begin as a press here and is ignored.
        if (GetCapture() != hwnd)
            return 0;
        b.pushed = false;
        repaint(w);
        ReleaseCapture();
        // Letting go outside the button cancels the click.
        if (alive(w) && inside(w, lParam))
            click(w);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            b.pushed = true;
            repaint(w);
        }
        return 0;
    case WM_KEYUP:
        // Requires a press seen by this button and not cancelled since, so a space released after
        // the focus arrived from elsewhere does not click.
        if (wParam == VK_SPACE && b.pushed) {
            b.pushed = false;
            repaint(w);
            click(w);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Drops a space press still held, so its later WM_KEYUP finds nothing to finish.
        if (message == WM_KILLFOCUS)
            b.pushed = false;
        // The dialog's default look may move with the focus.
        if (w->parent)
            for (Window *o : w->parent->children)
                if (o->cls == w->cls && (type_of(o) == BS_PUSHBUTTON || type_of(o) == BS_DEFPUSHBUTTON))
                    repaint(o);
        repaint(w);
        return 0;
    case WM_PAINT: paint(w); return 0;
    }
    return control_default_proc(hwnd, message, wParam, lParam);
}

} // namespace w32
