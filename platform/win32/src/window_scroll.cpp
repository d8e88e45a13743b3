// Win32 stand-in: a window's own scroll bars and scrolling its contents.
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

int clamp_pos(const ScrollBar &b, int pos) {
    int top = b.max - std::max<int>(int(b.page) - 1, 0);
    return std::max(b.min, std::min(pos, std::max(top, b.min)));
}

} // namespace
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
    return 2; // SIMPLEREGION
}
