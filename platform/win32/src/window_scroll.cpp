// Win32 stand-in: a window's own scroll bars and scrolling its contents.
//
// A press on a scroll bar's arrow scrolls a line, on its trough a page
// toward the press, and a drag of its thumb tracks it (SB_THUMBTRACK while
// it moves, SB_THUMBPOSITION and SB_ENDSCROLL when it is let go), each a
// WM_VSCROLL or WM_HSCROLL posted to the window whose bar it is.
#include "display.h"
#include "user_state.h"

#include <algorithm>

namespace w32 {
namespace {

ScrollBar *bar_of(HWND hwnd, INT bar) {
    Window *w = window_of(hwnd);
    if (!w)
        return nullptr;
    if (bar == SB_HORZ)
        return &w->hscroll;
    if (bar == SB_VERT)
        return &w->vscroll;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

// The screen shows the bar as it now is.
void bar_changed(HWND hwnd) {
    if (Window *w = find_window(hwnd))
        display_changed(w);
}

int clamp_pos(const ScrollBar &b, int pos) {
    int top = b.max - std::max<int>(int(b.page) - 1, 0);
    return std::max(b.min, std::min(pos, std::max(top, b.min)));
}

// The thumb being dragged: its window, its bar and where on the thumb the
// pointer holds it.
struct ThumbDrag {
    Window *window = nullptr;
    bool vertical = false;
    LONG grip = 0;
    int pos = 0;
};
ThumbDrag g_drag;

struct BarPlace {
    ScrollBar *bar;
    bool vertical;
    LONG along, length, thickness; // the point's offset along the bar, the bar's size
};

// The scroll bar of `w` under `at` (client coordinates), if any.
bool bar_at(Window *w, POINT at, BarPlace *place) {
    const RECT bars = scroll_bar_insets(w->style);
    const LONG width = client_width(w), height = client_height(w);
    if (bars.right && at.x >= width && at.x < width + bars.right && at.y >= 0 && at.y < height) {
        *place = BarPlace{&w->vscroll, true, at.y, height, bars.right};
        return true;
    }
    if (bars.bottom && at.y >= height && at.y < height + bars.bottom && at.x >= 0 && at.x < width) {
        *place = BarPlace{&w->hscroll, false, at.x, width, bars.bottom};
        return true;
    }
    return false;
}

void post_scroll(Window *w, bool vertical, WORD code, int pos = 0) {
    PostMessageA(handle_of(w), vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, WORD(SHORT(pos))), 0);
}

// The thumb's position with the pointer `along` the bar.
int dragged_position(Window *w, LONG along) {
    ScrollBar &bar = g_drag.vertical ? w->vscroll : w->hscroll;
    const RECT bars = scroll_bar_insets(w->style);
    const LONG length = g_drag.vertical ? client_height(w) : client_width(w);
    const ScrollBarParts parts = scroll_bar_parts(bar, length, g_drag.vertical ? LONG(bars.right) : LONG(bars.bottom));
    if (parts.travel <= 0)
        return bar.pos;
    const LONG offset = std::clamp<LONG>(along - g_drag.grip - parts.button, 0, parts.travel);
    return bar.min + int((long long)offset * parts.positions / parts.travel);
}

} // namespace

bool scroll_bar_mouse(Window *w, UINT message, POINT at) {
    if (g_drag.window) {
        Window *dragged = g_drag.window;
        if (!alive(dragged)) {
            g_drag = ThumbDrag{};
            return false;
        }
        // The pointer's place in the dragged window's client coordinates.
        const POINT from = client_origin(w), to = client_origin(dragged);
        const LONG along = g_drag.vertical ? at.y + from.y - to.y : at.x + from.x - to.x;
        if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP) {
            const int pos = dragged_position(dragged, along);
            if (pos != g_drag.pos || message == WM_LBUTTONUP) {
                g_drag.pos = pos;
                (g_drag.vertical ? dragged->vscroll : dragged->hscroll).track = pos;
                post_scroll(dragged, g_drag.vertical, message == WM_LBUTTONUP ? SB_THUMBPOSITION : SB_THUMBTRACK, pos);
            }
            if (message == WM_LBUTTONUP) {
                post_scroll(dragged, g_drag.vertical, SB_ENDSCROLL);
                g_drag = ThumbDrag{};
            }
        }
        return true;
    }
    BarPlace place{};
    if (message != WM_LBUTTONDOWN || !bar_at(w, at, &place))
        return false;
    const ScrollBarParts parts = scroll_bar_parts(*place.bar, place.length, place.thickness);
    WORD code;
    if (place.along < parts.button)
        code = SB_LINEUP;
    else if (place.along >= place.length - parts.button)
        code = SB_LINEDOWN;
    else if (parts.thumbEnd <= parts.thumbStart)
        return true; // nothing to scroll
    else if (place.along < parts.thumbStart)
        code = SB_PAGEUP;
    else if (place.along >= parts.thumbEnd)
        code = SB_PAGEDOWN;
    else {
        g_drag = ThumbDrag{w, place.vertical, place.along - parts.thumbStart, place.bar->pos};
        return true;
    }
    post_scroll(w, place.vertical, code);
    post_scroll(w, place.vertical, SB_ENDSCROLL);
    return true;
}

} // namespace w32

using namespace w32;

extern "C" INT SetScrollInfo(HWND hwnd, INT bar, const SCROLLINFO *info, BOOL redraw) {
    (void)redraw;
    ScrollBar *b = bar_of(hwnd, bar);
    if (!b || !info)
        return 0;
    if (info->fMask & SIF_RANGE) {
        b->min = info->nMin;
        b->max = info->nMax;
    }
    if (info->fMask & SIF_PAGE) {
        int range = b->max - b->min + 1;
        b->page = UINT(std::min<long long>(info->nPage, std::max(range, 0)));
    }
    if (info->fMask & SIF_POS)
        b->pos = info->nPos;
    b->pos = clamp_pos(*b, b->pos);
    bar_changed(hwnd);
    return b->pos;
}

extern "C" BOOL GetScrollInfo(HWND hwnd, INT bar, SCROLLINFO *info) {
    ScrollBar *b = bar_of(hwnd, bar);
    if (!b || !info)
        return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = b->min;
        info->nMax = b->max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = b->page;
    if (info->fMask & SIF_POS)
        info->nPos = b->pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = b->track;
    return TRUE;
}

extern "C" INT SetScrollPos(HWND hwnd, INT bar, INT pos, BOOL redraw) {
    (void)redraw;
    ScrollBar *b = bar_of(hwnd, bar);
    if (!b)
        return 0;
    int old = b->pos;
    b->pos = clamp_pos(*b, pos);
    bar_changed(hwnd);
    return old;
}

extern "C" INT GetScrollPos(HWND hwnd, INT bar) {
    ScrollBar *b = bar_of(hwnd, bar);
    return b ? b->pos : 0;
}

extern "C" BOOL SetScrollRange(HWND hwnd, INT bar, INT minPos, INT maxPos, BOOL redraw) {
    (void)redraw;
    ScrollBar *b = bar_of(hwnd, bar);
    if (!b)
        return FALSE;
    b->min = minPos;
    b->max = maxPos;
    b->pos = clamp_pos(*b, b->pos);
    bar_changed(hwnd);
    return TRUE;
}

extern "C" INT ScrollWindowEx(HWND hwnd, INT dx, INT dy, const RECT *scroll, const RECT *clip, void *updateRegion,
                              RECT *update, UINT flags) {
    (void)scroll;
    (void)clip;
    (void)updateRegion;
    Window *w = window_of(hwnd);
    if (!w)
        return 0; // ERROR
    if (flags & SW_SCROLLCHILDREN)
        for (Window *c : w->children)
            MoveWindow(handle_of(c), c->x + dx, c->y + dy, c->width, c->height, FALSE);
    if (update)
        *update = RECT{0, 0, client_width(w), client_height(w)};
    if (flags & SW_INVALIDATE)
        InvalidateRect(hwnd, nullptr, (flags & SW_ERASE) != 0);
    display_changed(w);
    return 2; // SIMPLEREGION
}
