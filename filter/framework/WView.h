// WView: the framework's window view, a child window with attachments and a
// click kind, and the operations that redraw, move and resize it. KView is
// the 3D kit's name for it. The window is given after construction.
#pragma once

#include <cstdint>

#include "framework/WAttachment.h"
#include "win32/win_base.h"

class WView : public WAttachable {
public:
    WView() = default;

    // Does nothing here; a view that draws overrides it.
    virtual void Draw() {}
    virtual void SetWindow(HWND window) { fWindow = window; }
    HWND GetWindow() const { return fWindow; }

    // 1 single click, 2 double click.
    std::int16_t GetClickCount() const { return fClickCount; }
    void SetClickCount(std::int16_t kind) { fClickCount = kind; }

    // Draw; the flag is not used. Redraw is Refresh(false).
    void Refresh(bool flag);
    void Redraw() { Refresh(false); }
    // Nothing to focus on this platform.
    void FocusDraw() {}
    void SizeChanged(std::int16_t width, std::int16_t height, bool flag);
    // Resizes the window in place (its position in the parent kept).
    void ResizeTo(std::int16_t width, std::int16_t height, bool flag);
    // Moves the window by (dx, dy) in its parent, its size kept.
    void MoveBy(std::int16_t dx, std::int16_t dy, bool repaint);
    // (0, 0, window height, window width) as top, left, bottom, right; out
    // is untouched without a window. Always true.
    bool CalcLocalFrame(RECT& out) const;

private:
    // The window's rectangle in its parent's client coordinates; false
    // without a window.
    bool RectInParent(RECT& out) const;

    std::int16_t fClickCount = 1;
    HWND fWindow = nullptr;
};

class KView : public WView {};
