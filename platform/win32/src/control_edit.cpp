// Win32 stand-in: single- and multi-line edit controls.
//
// Painting: the text on the window colour (the face colour when read-only
// or disabled, greyed when disabled), aligned by ES_LEFT, ES_CENTER or
// ES_RIGHT, a single line centred in the height; the selection is shown in
// the highlight colours while the edit has the focus, and the view scrolls
// sideways to keep the caret, which the edit owns while focused, in sight.
//
// The user: the caret keys move the caret, selecting with Shift; a click
// places the caret at the character boundary nearest the pointer (Shift
// extends the selection to it) and a drag selects; Ctrl+A selects all and
// Ctrl+X, Ctrl+C and Ctrl+V cut, copy and paste through the clipboard.
//
// A single-line edit that keeps line breaks (W32ES_LINEBREAKS) types one
// with Ctrl+Return or Shift+Return and shows each break (CR LF, CR or LF)
// as a grey pilcrow in its line.
#include "control_paint.h"
#include "edit_commands.h"
#include "text_field.h"
#include "user_state.h"

#include "win32/win_carets.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace w32 {
namespace {

constexpr int kMargin = 2; // pixels between the border and the text

struct EditState : Control {
    TextField field;
    LONG scroll = 0;         // pixels of a single line scrolled out on the left
    LONG textLeft = kMargin; // where a single line's text starts, as last painted
    bool dragging = false;   // the left button went down in the field and selects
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

constexpr char kBreakMark[] = "\xC2\xB6"; // the pilcrow a line break shows as

// A single line as painted: the field's text with each line break shown as
// the mark, and where each byte of the text (and its end) lies in it.
struct ShownLine {
    std::string text;
    std::vector<size_t> at;                       // text.size() + 1 offsets into `text`
    std::vector<std::pair<size_t, size_t>> marks; // [start, end) of each mark in `text`

    explicit ShownLine(const TextField &f) {
        at.reserve(f.text.size() + 1);
        for (size_t i = 0; i < f.text.size();) {
            const size_t n = f.Step(i);
            const bool mark = f.keepsBreaks && (f.text[i] == '\r' || f.text[i] == '\n');
            for (size_t k = 0; k < n; ++k)
                at.push_back(text.size());
            if (mark) {
                marks.emplace_back(text.size(), text.size() + sizeof kBreakMark - 1);
                text += kBreakMark;
            } else {
                text.append(f.text, i, n);
            }
            i += n;
        }
        at.push_back(text.size());
    }

    // Pixels from the line's start to the text's byte `offset`.
    LONG Width(HDC dc, size_t offset) const { return width_of(dc, text, at[std::min(offset, at.size() - 1)]); }

    // Draws text[from, to) at x, the marks in `markInk`, the rest in the
    // context's text colour.
    void Draw(HDC dc, LONG x, LONG y, size_t from, size_t to, COLORREF markInk) const {
        const COLORREF ink = GetTextColor(dc);
        size_t run = from;
        auto flush = [&](size_t end) {
            if (end > run)
                TextOutA(dc, INT(x + width_of(dc, text, run) - width_of(dc, text, from)), INT(y), text.data() + run,
                         INT(end - run));
        };
        for (const auto &[start, end] : marks) {
            if (end <= from || start >= to)
                continue;
            flush(start);
            SetTextColor(dc, markInk);
            run = start;
            flush(end);
            SetTextColor(dc, ink);
            run = end;
        }
        flush(to);
    }
};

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
    const ShownLine line(f);
    const LONG full = line.Width(dc, f.text.size());
    LONG left = kMargin;
    if (full < room && (w->style & (ES_CENTER | ES_RIGHT))) {
        left += (w->style & ES_CENTER) ? (room - full) / 2 : room - full;
        e.scroll = 0;
    } else {
        // Keep the caret in sight, and no more scrolled than needed.
        const LONG caret = line.Width(dc, f.selEnd);
        if (caret - e.scroll > room - 1)
            e.scroll = caret - (room - 1);
        if (caret < e.scroll)
            e.scroll = caret;
        e.scroll = std::max<LONG>(0, std::min(e.scroll, std::max<LONG>(0, full - (room - 1))));
        left -= e.scroll;
    }
    e.textLeft = left;
    const LONG top = (r.bottom - lineHeight) / 2;
    const COLORREF ink = p.disabled() ? system_colour(COLOR_GRAYTEXT) : GetTextColor(dc);
    const COLORREF old = SetTextColor(dc, ink);
    line.Draw(dc, left, top, 0, line.text.size(), system_colour(COLOR_GRAYTEXT));
    const size_t a = std::min(f.selStart, f.selEnd), b = std::max(f.selStart, f.selEnd);
    if (p.focused() && a < b) {
        const LONG x0 = left + line.Width(dc, a), x1 = left + line.Width(dc, b);
        paint_fill(dc, RECT{x0, top, x1, top + lineHeight}, system_colour(COLOR_HIGHLIGHT));
        const COLORREF selected = system_colour(COLOR_HIGHLIGHTTEXT);
        SetTextColor(dc, selected);
        line.Draw(dc, x0, top, line.at[a], line.at[b], selected);
    }
    SetTextColor(dc, old);
    if (p.focused())
        SetCaretPos(INT(left + line.Width(dc, f.selEnd)), INT(top));
}

// The character boundary of a single line nearest to client x.
size_t boundary_at(Window *w, const EditState &e, LONG x) {
    const TextField &f = e.field;
    HDC dc = GetDC(handle_of(w));
    if (!dc)
        return f.selEnd;
    HGDIOBJ old = SelectObject(dc, control_font(w));
    const ShownLine line(f);
    size_t best = 0;
    LONG bestDistance = -1;
    for (size_t at = 0;; at += f.Step(at)) {
        const LONG distance = std::abs(e.textLeft + line.Width(dc, at) - x);
        if (bestDistance < 0 || distance < bestDistance) {
            best = at;
            bestDistance = distance;
        }
        if (at >= f.text.size())
            break;
    }
    SelectObject(dc, old);
    ReleaseDC(handle_of(w), dc);
    return best;
}

// Runs a clipboard command and tells the parent what it changed.
void run_command(Window *w, TextField &f, EditCommand command) {
    const EditOutcome outcome =
        run_edit_command(f, command, (w->style & ES_READONLY) != 0, (w->style & ES_NUMBER) != 0);
    switch (outcome) {
    case EditOutcome::Unchanged: repaint(w); return;
    case EditOutcome::Refused: MessageBeep(0); return;
    case EditOutcome::Changed:
    case EditOutcome::Full: break;
    }
    const bool full = outcome == EditOutcome::Full;
    w->text = f.text;
    changed(w);
    if (full && alive(w))
        notify_parent_command(w, EN_MAXTEXT);
}

// Return with Ctrl or Shift held: a line break where the edit keeps them.
bool is_break_key(const Window *w, UINT message, WPARAM key) {
    return (w->style & W32ES_LINEBREAKS) && !(w->style & ES_MULTILINE) && message == WM_KEYDOWN && key == VK_RETURN &&
           (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0);
}

// What typing did to the field, told to the parent.
void typed(Window *w, const TextField &f, TextField::Typed r) {
    if (r == TextField::Typed::Changed) {
        w->text = f.text;
        changed(w);
    } else if (r == TextField::Typed::Full) {
        notify_parent_command(w, EN_MAXTEXT);
    }
}

} // namespace

LRESULT edit_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find_window(hwnd);
    if (!w)
        return 0;
    TextField &f = ControlState<EditState>(w).field;
    switch (message) {
    case WM_CREATE:
        f.SetText(w->text.c_str());
        f.keepsBreaks = (w->style & W32ES_LINEBREAKS) && !(w->style & ES_MULTILINE);
        return 0;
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
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR: run_command(w, f, edit_command_of_message(message)); return 0;
    case WM_CHAR: {
        if (EditCommand command = edit_command_of_char(UINT(wParam)); command != EditCommand::None) {
            run_command(w, f, command);
            return 0;
        }
        if (w->style & ES_READONLY) {
            MessageBeep(0);
            return 0;
        }
        typed(w, f, f.Type(UINT(wParam), (w->style & ES_NUMBER) != 0));
        return 0;
    }
    case WM_KEYDOWN:
        if (is_break_key(w, message, wParam)) {
            if (w->style & ES_READONLY)
                MessageBeep(0);
            else
                typed(w, f, f.TypeBreak());
            return 0;
        }
        switch (wParam) {
        case VK_DELETE:
            if (!(w->style & ES_READONLY) && f.DeleteForward()) {
                w->text = f.text;
                changed(w);
            }
            break;
        default: f.CaretKey(UINT(wParam), GetKeyState(VK_SHIFT) < 0); break;
        }
        repaint(w);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        const MSG *asked = reinterpret_cast<const MSG *>(lParam);
        if ((w->style & ES_MULTILINE) || (asked && is_break_key(w, asked->message, asked->wParam)))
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
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        if (!alive(w) || (w->style & ES_MULTILINE))
            return 0;
        EditState &e = ControlState<EditState>(w);
        e.field.MoveCaret((long long)boundary_at(w, e, SHORT(LOWORD(lParam))), (wParam & MK_SHIFT) != 0);
        e.dragging = true;
        SetCapture(hwnd);
        repaint(w);
        return 0;
    }
    case WM_MOUSEMOVE: {
        EditState &e = ControlState<EditState>(w);
        if (e.dragging && (wParam & MK_LBUTTON)) {
            const size_t at = boundary_at(w, e, SHORT(LOWORD(lParam)));
            if (at != e.field.selEnd) {
                e.field.MoveCaret((long long)at, true);
                repaint(w);
            }
        }
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (ControlState<EditState>(w).dragging) {
            ControlState<EditState>(w).dragging = false;
            if (message == WM_LBUTTONUP && GetCapture() == hwnd)
                ReleaseCapture();
        }
        return 0;
    case WM_PAINT: paint(w, ControlState<EditState>(w)); return 0;
    }
    return control_default_proc(hwnd, message, wParam, lParam);
}

} // namespace w32
