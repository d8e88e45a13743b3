/*
 * Moves and resizes a window by reading its current rectangle from Windows each time instead of
 * storing one. RectInParent supplies the coordinates, and ResizeTo and MoveBy do nothing when it
 * fails. Refresh calls Draw at once rather than invalidating the window.
 */
#include "framework/WView.h"

#include "win32/win_windows.h"

void WView::Refresh(bool) {
    Draw();
}

void WView::SizeChanged(std::int16_t, std::int16_t, bool) {}

bool WView::RectInParent(RECT& out) const {
    if (fWindow == nullptr || !GetWindowRect(fWindow, &out)) return false;
    HWND parent = GetParent(fWindow);
    if (parent != nullptr) {
        // GetWindowRect answers in screen coordinates, while MoveWindow takes a child's position
        // in its parent's client area.
        POINT topLeft{out.left, out.top};
        POINT bottomRight{out.right, out.bottom};
        ScreenToClient(parent, &topLeft);
        ScreenToClient(parent, &bottomRight);
        out = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    }
    return true;
}

void WView::ResizeTo(std::int16_t width, std::int16_t height, bool) {
    RECT r{};
    if (!RectInParent(r)) return;
    MoveWindow(fWindow, r.left, r.top, width, height, FALSE);
}

void WView::MoveBy(std::int16_t dx, std::int16_t dy, bool repaint) {
    RECT r{};
    if (!RectInParent(r)) return;
    MoveWindow(fWindow, r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top,
               repaint ? TRUE : FALSE);
}

bool WView::CalcLocalFrame(RECT& out) const {
    RECT r{};
    // The screen corners only give the size: (100, 50) to (300, 200) yields 0, 0, 200, 150.
    if (fWindow != nullptr && GetWindowRect(fWindow, &r))
        out = {0, 0, r.right - r.left, r.bottom - r.top};
    return true;
}
