// Win32 stand-in: window rectangles, frames, coordinates, moving and the
// system metrics.
//
// Frame metrics are fixed: caption 18, dialog frame 3, sizing frame 4,
// border 1, client edge 2, scroll bars 16 pixels.
#include "display.h"
#include "user_state.h"

#include <algorithm>

namespace w32 {
namespace {

// A window's x and y are kept relative to its parent's client area, and everything else about its
// geometry is derived from them, its size and its style bits. frame_insets turns the styles into
// widths; client_origin, client_width and client_height take those off, and the rectangle and
// coordinate calls build on these. A change of place passes through offer_position and then
// move_to. Both send messages whose handlers may destroy the window, so alive must be asked again
// after each send before the window is touched.
constexpr int kCaption = 18;
constexpr int kDialogFrame = 3;
constexpr int kSizingFrame = 4;
constexpr int kBorder = 1;
constexpr int kEdge = 2;
constexpr int kScrollBar = 16;

void move_to(Window *w, int x, int y, int width, int height, bool repaint) {
    // Both are worked out before the fields are overwritten, as the old place is kept nowhere
    // else.
    bool sized = width != w->width || height != w->height;
    bool moved = x != w->x || y != w->y;
    w->x = x;
    w->y = y;
    // A negative size is stored as 0. The fields are set before any message goes out, so handlers
    // that query the window see its new place.
    w->width = std::max(width, 0);
    w->height = std::max(height, 0);
    HWND hwnd = handle_of(w);
    // WM_SIZE carries the client size, not the outer one, and goes out before WM_MOVE.
    if (sized)
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client_width(w), client_height(w)));
    if (moved && alive(w))
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(client_origin(w).x, client_origin(w).y));
    if (repaint && alive(w))
        InvalidateRect(hwnd, nullptr, TRUE);
    // What the screen shows follows the new place, repainted or not.
    if ((sized || moved) && alive(w) && (w->style & WS_VISIBLE))
        display_changed(w);
}

// Offers the new place to the window (WM_WINDOWPOSCHANGING), which may
// change it; false when the window went meanwhile.
bool offer_position(Window *w, WINDOWPOS &pos) {
    // The handler writes into pos itself, so callers must read the place from pos afterwards, not
    // from their own arguments.
    if (!(pos.flags & SWP_NOSENDCHANGING))
        SendMessageA(handle_of(w), WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    return alive(w);
}

} // namespace

// Only one kind of frame counts, the sizing frame first, and the client edge adds to it.
// WS_CAPTION contains WS_DLGFRAME, so WS_CAPTION with WS_VSCROLL gives left 3, top 3 + 18 = 21,
// right 3 + 16 = 19 and bottom 3.
RECT frame_insets(DWORD style, DWORD exStyle) {
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = kSizingFrame;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = kDialogFrame;
    else if (style & WS_BORDER)
        frame = kBorder;
    if (exStyle & WS_EX_CLIENTEDGE)
        frame += kEdge;
    int caption = (style & WS_CAPTION) == WS_CAPTION ? kCaption : 0;
    const RECT bars = scroll_bar_insets(style);
    return RECT{frame, frame + caption, frame + bars.right, frame + bars.bottom};
}

// The result holds thicknesses, not coordinates; left and top stay 0 because the bars sit at the
// right and the bottom.
RECT scroll_bar_insets(DWORD style) {
    return RECT{0, 0, (style & WS_VSCROLL) ? kScrollBar : 0, (style & WS_HSCROLL) ? kScrollBar : 0};
}

// Walks up the parents, adding each one's place and its left and top insets. A captioned top-level
// window at 100,100 with a dialog frame has its client area at 103,121, so a frameless child at
// 10,10 in it starts at 113,131.
POINT client_origin(const Window *w) {
    POINT p{w->x, w->y};
    if (w->parent) {
        POINT o = client_origin(w->parent);
        p.x += o.x;
        p.y += o.y;
    }
    RECT f = frame_insets(w->style, w->exStyle);
    p.x += f.left;
    p.y += f.top;
    return p;
}

int client_width(const Window *w) {
    RECT f = frame_insets(w->style, w->exStyle);
    // A window smaller than its own frame has a client width of 0, never a negative one.
    return std::max(0, w->width - f.left - f.right);
}

int client_height(const Window *w) {
    RECT f = frame_insets(w->style, w->exStyle);
    return std::max(0, w->height - f.top - f.bottom);
}

} // namespace w32

using namespace w32;

extern "C" BOOL GetWindowRect(HWND hwnd, RECT *rect) {
    Window *w = window_of(hwnd);
    if (!w || !rect)
        return FALSE;
    if (w == user().desktop) {
        display_desktop();
        *rect = RECT{0, 0, user().desktopWidth, user().desktopHeight};
        return TRUE;
    }
    // The place is relative to the parent's client area, so the parent's client origin, not its
    // outer corner, is added.
    POINT o{w->x, w->y};
    if (w->parent) {
        POINT p = client_origin(w->parent);
        o.x += p.x;
        o.y += p.y;
    }
    *rect = RECT{o.x, o.y, o.x + w->width, o.y + w->height};
    return TRUE;
}

extern "C" BOOL GetClientRect(HWND hwnd, RECT *rect) {
    Window *w = window_of(hwnd);
    if (!w || !rect)
        return FALSE;
    if (w == user().desktop) {
        display_desktop();
        *rect = RECT{0, 0, user().desktopWidth, user().desktopHeight};
    } else {
        *rect = RECT{0, 0, client_width(w), client_height(w)};
    }
    return TRUE;
}

extern "C" BOOL AdjustWindowRectEx(RECT *rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect)
        return FALSE;
    // Scroll bars are masked out, so a caller that wants room for them must add it. For WS_CAPTION
    // without a menu, a client rectangle {0, 0, 200, 100} becomes {-3, -21, 203, 103}.
    RECT f = frame_insets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle);
    rect->left -= f.left;
    rect->top -= f.top + (menu ? kCaption + 1 : 0);
    rect->right += f.right;
    rect->bottom += f.bottom;
    return TRUE;
}

extern "C" BOOL AdjustWindowRect(RECT *rect, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rect, style, menu, 0);
}

extern "C" BOOL ScreenToClient(HWND hwnd, POINT *point) {
    Window *w = window_of(hwnd);
    if (!w || !point)
        return FALSE;
    // The desktop's client area starts at the screen's 0,0, so its points need no change.
    if (w == user().desktop)
        return TRUE;
    POINT o = client_origin(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

extern "C" BOOL ClientToScreen(HWND hwnd, POINT *point) {
    Window *w = window_of(hwnd);
    if (!w || !point)
        return FALSE;
    if (w == user().desktop)
        return TRUE;
    POINT o = client_origin(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

extern "C" INT MapWindowPoints(HWND from, HWND to, POINT *points, UINT count) {
    // A null handle stands for the screen and keeps the origin 0,0.
    POINT a{0, 0}, b{0, 0};
    if (from && !ClientToScreen(from, &a))
        return 0;
    if (to && !ClientToScreen(to, &b))
        return 0;
    // The shift is the source origin less the target's: from 103,121 to 113,131 it is -10,-10,
    // which takes the point 10,10 to 0,0.
    LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // Windows with equal origins return 0, the same value as a failure, so success clears the last
    // error.
    SetLastError(ERROR_SUCCESS);
    return MAKELONG(WORD(SHORT(dx)), WORD(SHORT(dy)));
}

extern "C" BOOL MoveWindow(HWND hwnd, INT x, INT y, INT width, INT height, BOOL repaint) {
    Window *w = window_of(hwnd);
    if (!w || w == user().desktop)
        return FALSE;
    WINDOWPOS pos{
        hwnd, nullptr, x, y, width, height, UINT(SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW))};
    // TRUE is answered even when the handler destroyed the window; the move is then skipped.
    if (offer_position(w, pos))
        move_to(w, pos.x, pos.y, pos.cx, pos.cy, repaint);
    return TRUE;
}

extern "C" BOOL BringWindowToTop(HWND hwnd) {
    Window *w = window_of(hwnd);
    if (!w || w == user().desktop)
        return FALSE;
    std::vector<Window *> &list = w->parent ? w->parent->children : user().topLevel;
    if (!w->parent) {
        // The front of topLevel is the top of the stacking order, which is also the order in which
        // FindWindowA searches.
        list.erase(std::remove(list.begin(), list.end(), w), list.end());
        list.insert(list.begin(), w);
    }
    // Children keep their creation order: it is the dialog's tab order.
    return TRUE;
}

extern "C" BOOL SetWindowPos(HWND hwnd, HWND insertAfter, INT x, INT y, INT cx, INT cy, UINT flags) {
    Window *w = window_of(hwnd);
    if (!w || w == user().desktop)
        return FALSE;
    // With SWP_NOMOVE or SWP_NOSIZE the handler is shown the current values instead of the unused
    // arguments.
    WINDOWPOS pos{hwnd,
                  insertAfter,
                  (flags & SWP_NOMOVE) ? w->x : x,
                  (flags & SWP_NOMOVE) ? w->y : y,
                  (flags & SWP_NOSIZE) ? w->width : cx,
                  (flags & SWP_NOSIZE) ? w->height : cy,
                  flags};
    if (!offer_position(w, pos))
        return TRUE;
    // A part the caller excluded is read from the window again, so what the handler wrote there in
    // pos is ignored, while a move it made itself is kept. Its changes to pos.flags have no effect
    // either.
    move_to(w, (flags & SWP_NOMOVE) ? w->x : pos.x, (flags & SWP_NOMOVE) ? w->y : pos.y,
            (flags & SWP_NOSIZE) ? w->width : pos.cx, (flags & SWP_NOSIZE) ? w->height : pos.cy,
            !(flags & SWP_NOREDRAW));
    if (!alive(w))
        return TRUE;
    // HWND_TOP is null, so a null insertAfter raises the window unless SWP_NOZORDER is given. Any
    // other insertAfter leaves the order as it is.
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST))
        BringWindowToTop(hwnd);
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

extern "C" INT GetSystemMetrics(INT index) {
    UserState &s = user();
    switch (index) {
    case SM_CXSCREEN: display_desktop(); return s.desktopWidth;
    case SM_CYSCREEN: display_desktop(); return s.desktopHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return kScrollBar;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return kSizingFrame;
    case SM_CXEDGE:
    case SM_CYEDGE: return kEdge;
    }
    // An index not listed answers 0.
    return 0;
}

// Callers that write pixels must swap red and blue first, as the frame drawing does: navy
// 0x00800000 becomes 0x00000080.
extern "C" DWORD GetSysColor(INT index) {
    switch (index) { // COLORREF values, 0x00BBGGRR
    case COLOR_WINDOW:
    case COLOR_BTNHIGHLIGHT:
    case COLOR_HIGHLIGHTTEXT: return 0x00FFFFFF;
    case COLOR_WINDOWTEXT:
    case COLOR_WINDOWFRAME:
    case COLOR_BTNTEXT:
    case COLOR_3DDKSHADOW:
    case COLOR_INFOTEXT: return 0x00000000;
    case COLOR_BTNFACE: return 0x00C0C0C0;
    case COLOR_3DLIGHT: return 0x00DFDFDF;
    case COLOR_HIGHLIGHT: return 0x00800000; // navy
    case COLOR_INFOBK: return 0x00E1FFFF;    // pale yellow
    }
    return 0x00808080; // COLOR_BTNSHADOW, COLOR_GRAYTEXT and the rest
}

extern "C" BOOL SetRect(RECT *rect, INT left, INT top, INT right, INT bottom) {
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

extern "C" BOOL PtInRect(const RECT *rect, POINT point) {
    // Right and bottom are exclusive: {0, 0, 10, 10} holds 9,9 but not 10,10.
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}
