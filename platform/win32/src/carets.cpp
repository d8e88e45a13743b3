// Win32 stand-in: the thread's one caret.
#include "user_state.h"
#include "win32/win_carets.h"

namespace {

struct Caret {
    bool exists = false;
    HWND owner = nullptr;
    INT x = 0, y = 0, width = 0, height = 0;
    int hidden = 1; // shows at 0
};

Caret &caret() {
    static Caret c;
    return c;
}

bool owns(HWND hwnd) {
    const Caret &c = caret();
    return c.exists && (!hwnd || hwnd == c.owner);
}

} // namespace

extern "C" BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, INT width, INT height) {
    (void)bitmap;
    if (!IsWindow(hwnd))
        return FALSE;
    Caret &c = caret();
    c = Caret{};
    c.exists = true;
    c.owner = hwnd;
    c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    c.height = height > 0 ? height : GetSystemMetrics(SM_CXBORDER);
    return TRUE;
}

extern "C" BOOL DestroyCaret(void) {
    Caret &c = caret();
    if (!c.exists)
        return FALSE;
    c = Caret{};
    return TRUE;
}

extern "C" BOOL ShowCaret(HWND hwnd) {
    if (!owns(hwnd))
        return FALSE;
    Caret &c = caret();
    if (c.hidden > 0)
        --c.hidden;
    return TRUE;
}

extern "C" BOOL HideCaret(HWND hwnd) {
    if (!owns(hwnd))
        return FALSE;
    ++caret().hidden;
    return TRUE;
}

extern "C" BOOL SetCaretPos(INT x, INT y) {
    Caret &c = caret();
    if (!c.exists)
        return FALSE;
    c.x = x, c.y = y;
    return TRUE;
}

extern "C" BOOL GetCaretPos(POINT *point) {
    const Caret &c = caret();
    if (!c.exists || !point)
        return FALSE;
    *point = POINT{c.x, c.y};
    return TRUE;
}

extern "C" BOOL W32GetCaret(W32Caret *out) {
    const Caret &c = caret();
    if (!c.exists || !out)
        return FALSE;
    if (!IsWindow(c.owner)) // the window went: so did its caret
        return FALSE;
    *out = W32Caret{c.owner, c.x, c.y, c.width, c.height, c.hidden == 0};
    return TRUE;
}
