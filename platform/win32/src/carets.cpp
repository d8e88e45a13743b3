// Win32 stand-in: the thread's one caret.
//
// A shown caret is drawn by inverting its rectangle in the owner's client
// pixels (through the window's context, so an own context's mapping
// applies); taking it away inverts it again. It does not blink.
#include "user_state.h"
#include "win32/win_carets.h"
#include "win32/win_gdi_dc.h"

namespace {

struct Caret {
    bool exists = false;
    HWND owner = nullptr;
    INT x = 0, y = 0, width = 0, height = 0;
    int hidden = 1; // shows at 0
    bool drawn = false;
};

Caret &caret() {
    static Caret c;
    return c;
}

void invert(const Caret &c) {
    HDC dc = GetDC(c.owner);
    if (!dc)
        return;
    PatBlt(dc, c.x, c.y, c.width, c.height, DSTINVERT);
    ReleaseDC(c.owner, dc);
}

// Draws the caret or takes it away so that it shows exactly when it should.
void redraw(Caret &c) {
    const bool alive = c.exists && IsWindow(c.owner);
    const bool wanted = alive && c.hidden == 0;
    if (wanted != c.drawn && alive)
        invert(c);
    c.drawn = wanted;
}

// Takes the caret away while it changes place or size.
void undraw(Caret &c) {
    if (c.drawn && c.exists && IsWindow(c.owner))
        invert(c);
    c.drawn = false;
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
    undraw(c);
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
    undraw(c);
    c = Caret{};
    return TRUE;
}

extern "C" BOOL ShowCaret(HWND hwnd) {
    if (!owns(hwnd))
        return FALSE;
    Caret &c = caret();
    if (c.hidden > 0)
        --c.hidden;
    redraw(c);
    return TRUE;
}

extern "C" BOOL HideCaret(HWND hwnd) {
    if (!owns(hwnd))
        return FALSE;
    ++caret().hidden;
    redraw(caret());
    return TRUE;
}

extern "C" BOOL SetCaretPos(INT x, INT y) {
    Caret &c = caret();
    if (!c.exists)
        return FALSE;
    undraw(c);
    c.x = x, c.y = y;
    redraw(c);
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
