// Win32 stand-in: up-down controls (spin buttons).
//
// "Up" moves toward the upper limit, whichever way the range runs; the
// range starts as lower 100, upper 0, so that up decreases until a range is
// set. Each step is one UDN_DELTAPOS question to the parent; the parent may
// refuse it (non-zero answer) or change its delta.
//
// Painting: two raised buttons with arrows, one above the other (side by
// side with UDS_HORZ); the one a click is holding looks pushed in.
#include "control_paint.h"
#include "user_state.h"

#include <algorithm>
#include <cstdio>

namespace w32 {
namespace {

struct UpDownState : Control {
    int lower = 100;
    int upper = 0;
    int pos = 0;
    HWND buddy = nullptr;
    int held = 0; // the button held down: 1 up, -1 down, 0 none
};

void paint(Window *w, const UpDownState &u) {
    ControlPaint p(w, 0, COLOR_BTNTEXT, COLOR_BTNFACE);
    if (!p.dc())
        return;
    const RECT r = p.client();
    const bool horizontal = (w->style & UDS_HORZ) != 0;
    const LONG half = horizontal ? r.right / 2 : r.bottom / 2;
    // Up is the upper button, or the right one across.
    const RECT up = horizontal ? RECT{half, 0, r.right, r.bottom} : RECT{0, 0, r.right, half};
    const RECT down = horizontal ? RECT{0, 0, half, r.bottom} : RECT{0, half, r.right, r.bottom};
    const COLORREF ink = system_colour(p.disabled() ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    for (int side : {1, -1}) {
        const RECT &button = side == 1 ? up : down;
        paint_fill(p.dc(), button, system_colour(COLOR_BTNFACE));
        RECT face = paint_edge(p.dc(), button, u.held == side ? Edge::Pushed : Edge::Raised);
        if (u.held == side)
            face = RECT{face.left + 1, face.top + 1, face.right + 1, face.bottom + 1};
        const ArrowDirection d = horizontal ? (side == 1 ? ArrowDirection::Right : ArrowDirection::Left)
                                            : (side == 1 ? ArrowDirection::Up : ArrowDirection::Down);
        paint_arrow(p.dc(), face, d, ink);
    }
}

int clamp(const UpDownState &u, int v) {
    return std::max(std::min(u.lower, u.upper), std::min(v, std::max(u.lower, u.upper)));
}

void step(Window *w, bool up) {
    if (w->style & WS_DISABLED)
        return;
    UpDownState &u = ControlState<UpDownState>(w);
    int toward = u.upper >= u.lower ? 1 : -1;
    NMUPDOWN nm{};
    nm.iPos = u.pos;
    nm.iDelta = up ? toward : -toward;
    if (notify_parent(w, UDN_DELTAPOS, &nm.hdr))
        return; // the parent stopped the move
    if (!alive(w))
        return;
    UpDownState &v = ControlState<UpDownState>(w);
    int lo = std::min(v.lower, v.upper), hi = std::max(v.lower, v.upper);
    long long target = (long long)v.pos + nm.iDelta;
    int next;
    if (target > hi)
        next = (w->style & UDS_WRAP) ? lo : hi;
    else if (target < lo)
        next = (w->style & UDS_WRAP) ? hi : lo;
    else
        next = int(target);
    v.pos = next;
    if ((w->style & UDS_SETBUDDYINT) && find_window(v.buddy)) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", next);
        SetWindowTextA(v.buddy, text);
    }
    if (!alive(w))
        return;
    Window *parent = w->parent ? w->parent : w->owner;
    if (parent)
        SendMessageA(handle_of(parent), (w->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                     MAKEWPARAM(SB_THUMBPOSITION, WORD(SHORT(next))), LPARAM(handle_of(w)));
}

} // namespace

LRESULT updown_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find_window(hwnd);
    if (!w)
        return 0;
    UpDownState &u = ControlState<UpDownState>(w);
    switch (message) {
    case UDM_SETRANGE:
        u.upper = SHORT(LOWORD(lParam));
        u.lower = SHORT(HIWORD(lParam));
        u.pos = clamp(u, u.pos);
        return 0;
    case UDM_GETRANGE: return MAKELRESULT(WORD(SHORT(u.upper)), WORD(SHORT(u.lower)));
    case UDM_SETPOS: {
        int old = u.pos;
        u.pos = clamp(u, SHORT(LOWORD(lParam)));
        return MAKELRESULT(WORD(SHORT(old)), 0);
    }
    case UDM_GETPOS: return MAKELRESULT(WORD(SHORT(u.pos)), 0);
    case UDM_SETBUDDY: {
        HWND old = u.buddy;
        u.buddy = reinterpret_cast<HWND>(wParam);
        return LRESULT(old);
    }
    case UDM_GETBUDDY: return LRESULT(u.buddy);
    case kUserSpin: {
        long long steps = (long long)(INT(wParam));
        for (long long i = 0; i < (steps < 0 ? -steps : steps) && alive(w); ++i)
            step(w, steps > 0);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_RIGHT)
            step(w, true);
        else if (wParam == VK_DOWN || wParam == VK_LEFT)
            step(w, false);
        return 0;
    case WM_LBUTTONDOWN: {
        // The upper (right with UDS_HORZ) half steps up.
        int x = SHORT(LOWORD(lParam)), y = SHORT(HIWORD(lParam));
        bool up = (w->style & UDS_HORZ) ? x >= client_width(w) / 2 : y < client_height(w) / 2;
        u.held = up ? 1 : -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        SetCapture(hwnd);
        step(w, up);
        return 0;
    }
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        u.held = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: paint(w, u); return 0;
    }
    return control_default_proc(hwnd, message, wParam, lParam);
}

} // namespace w32
