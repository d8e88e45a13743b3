// Win32 stand-in: single- and multi-line edit controls.
//
// Painting: the text on the window colour (the face colour when read-only
// or disabled, greyed when disabled), aligned by ES_LEFT, ES_CENTER or
// ES_RIGHT, a single line centred in the height; the selection is shown in
// the highlight colours while the edit has the focus, and the view scrolls
// sideways to keep the caret, which the edit owns while focused, in sight.
#include "control_paint.h"
#include "text_field.h"
#include "user_state.h"

#include "win32/win_carets.h"

#include <algorithm>

namespace w32 {
namespace {

constexpr int kMargin = 2; // pixels between the border and the text

struct EditState : Control {
    TextField field;
    LONG scroll = 0; // pixels of a single line scrolled out on the left
};

void repaint(Window *w) {
    InvalidateRect(handle_of(w), nullptr, TRUE);
}

void changed(Window *w) {
    repaint(w);
    notify_parent_command(w, EN_UPDATE);
    if (alive(w))
        notify_parent_command(w, EN_CHANGE);
}

LONG width_of(HDC dc, const std::string &text, size_t count) {
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.data(), INT(std::min(count, text.size())), &size);
    return size.cx;
}

void paint_multiline(const ControlPaint &p, const TextField &f, const Window *w) {
    const RECT r = p.client();
    const UINT align = (w->style & ES_CENTER) ? DT_CENTER : (w->style & ES_RIGHT) ? DT_RIGHT : DT_LEFT;
    RECT text{r.left + kMargin, r.top + 1, r.right - kMargin, r.bottom};
    if (p.disabled())
        p.TextIn(f.text, text, align | DT_NOPREFIX | DT_WORDBREAK, system_colour(COLOR_GRAYTEXT));
    else
        DrawTextA(p.dc(), f.text.c_str(), INT(f.text.size()), &text, align | DT_NOPREFIX | DT_WORDBREAK);
}

void paint(Window *w, EditState &e) {
    const bool plain = (w->style & ES_READONLY) || (w->style & WS_DISABLED);
    ControlPaint p(w, plain ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, COLOR_WINDOWTEXT,
                   plain ? COLOR_BTNFACE : COLOR_WINDOW);
    if (!p.dc())
        return;
    HDC dc = p.dc();
    const RECT r = p.client();
    const TextField &f = e.field;
    p.FillBackground(r);
    if (w->style & ES_MULTILINE) {
        paint_multiline(p, f, w);
        return;
    }
    const int lineHeight = control_line_height(w);
    const LONG room = std::max<LONG>(1, r.right - 2 * kMargin);
    const LONG full = width_of(dc, f.text, f.text.size());
    LONG left = kMargin;
    if (full < room && (w->style & (ES_CENTER | ES_RIGHT))) {
        left += (w->style & ES_CENTER) ? (room - full) / 2 : room - full;
        e.scroll = 0;
    } else {
        // Keep the caret in sight, and no more scrolled than needed.
        const LONG caret = width_of(dc, f.text, f.selEnd);
        if (caret - e.scroll > room - 1)
            e.scroll = caret - (room - 1);
        if (caret < e.scroll)
            e.scroll = caret;
        e.scroll = std::max<LONG>(0, std::min(e.scroll, std::max<LONG>(0, full - (room - 1))));
        left -= e.scroll;
    }
    const LONG top = (r.bottom - lineHeight) / 2;
    const COLORREF ink = p.disabled() ? system_colour(COLOR_GRAYTEXT) : GetTextColor(dc);
    const COLORREF old = SetTextColor(dc, ink);
    TextOutA(dc, INT(left), INT(top), f.text.data(), INT(f.text.size()));
    const size_t a = std::min(f.selStart, f.selEnd), b = std::max(f.selStart, f.selEnd);
    if (p.focused() && a < b) {
        const LONG x0 = left + width_of(dc, f.text, a), x1 = left + width_of(dc, f.text, b);
        paint_fill(dc, RECT{x0, top, x1, top + lineHeight}, system_colour(COLOR_HIGHLIGHT));
        SetTextColor(dc, system_colour(COLOR_HIGHLIGHTTEXT));
        TextOutA(dc, INT(x0), INT(top), f.text.data() + a, INT(b - a));
    }
    SetTextColor(dc, old);
    if (p.focused())
        SetCaretPos(INT(left + width_of(dc, f.text, f.selEnd)), INT(top));
}

} // namespace

LRESULT edit_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find_window(hwnd);
    if (!w)
        return 0;
    TextField &f = ControlState<EditState>(w).field;
    switch (message) {
    case WM_CREATE: f.SetText(w->text.c_str()); return 0;
    case WM_SETTEXT:
        f.SetText(reinterpret_cast<LPCSTR>(lParam));
        w->text = f.text;
        changed(w);
        return TRUE;
    case WM_GETTEXT: {
        INT copied;
        copy_text(f.text, reinterpret_cast<LPSTR>(lParam), INT(wParam), &copied);
        return copied;
    }
    case WM_GETTEXTLENGTH: return LRESULT(f.text.size());
    case EM_LIMITTEXT: f.SetLimit(size_t(wParam)); return 0;
    case EM_GETLIMITTEXT: return LRESULT(f.limit);
    case EM_SETSEL:
        f.Select((long long)(INT(wParam)), (long long)(INT(lParam)));
        repaint(w);
        return 0;
    case EM_GETSEL:
        if (wParam)
            *reinterpret_cast<DWORD *>(wParam) = DWORD(f.selStart);
        if (lParam)
            *reinterpret_cast<DWORD *>(lParam) = DWORD(f.selEnd);
        return MAKELRESULT(WORD(f.selStart), WORD(f.selEnd));
    case EM_REPLACESEL:
        f.ReplaceSelection(reinterpret_cast<LPCSTR>(lParam));
        w->text = f.text;
        changed(w);
        return 0;
    case WM_CHAR: {
        if (w->style & ES_READONLY) {
            MessageBeep(0);
            return 0;
        }
        TextField::Typed r = f.Type(UINT(wParam), (w->style & ES_NUMBER) != 0);
        if (r == TextField::Typed::Changed) {
            w->text = f.text;
            changed(w);
        } else if (r == TextField::Typed::Full) {
            notify_parent_command(w, EN_MAXTEXT);
        }
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_DELETE:
            if (!(w->style & ES_READONLY) && f.DeleteForward()) {
                w->text = f.text;
                changed(w);
            }
            break;
        case VK_LEFT: f.StepCaret(-1); break;
        case VK_RIGHT: f.StepCaret(1); break;
        case VK_HOME: f.MoveCaret(0); break;
        case VK_END: f.MoveCaret((long long)f.text.size()); break;
        }
        repaint(w);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (w->style & ES_MULTILINE)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETFOCUS:
        CreateCaret(hwnd, nullptr, 1, control_line_height(w));
        ShowCaret(hwnd);
        repaint(w);
        notify_parent_command(w, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        DestroyCaret();
        repaint(w);
        notify_parent_command(w, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_PAINT: paint(w, ControlState<EditState>(w)); return 0;
    }
    return control_default_proc(hwnd, message, wParam, lParam);
}

} // namespace w32
