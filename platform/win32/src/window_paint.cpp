// Win32 stand-in: invalid windows, painting, window device contexts and the
// screen's device capabilities.
#include "display.h"
#include "gdi_objects.h"
#include "user_state.h"

#include "win32/win_carets.h"
#include "win32/win_gdi_dc.h"

#include <algorithm>

namespace w32 {
namespace {

// Each window has one invalid flag in place of an update region, so a repaint covers the whole
// client area. InvalidateRect sets the flag, update_window sends WM_PAINT while it is set, and
// BeginPaint or ValidateRect clears it. Contexts come from GetDC and go back through ReleaseDC;
// the window records those made for it in ownDC or commonDCs, so that reset_dc_of can delete what
// is still held.
HDC as_handle(DeviceContext *dc) {
    return reinterpret_cast<HDC>(static_cast<GdiObject *>(dc));
}

HDC new_window_context(HWND hwnd, bool screen) {
    DeviceContext *dc = gdi_new_context();
    if (!dc) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    dc->window = hwnd;
    dc->screen = screen;
    return as_handle(dc);
}

} // namespace

// Handles that no longer resolve to a context are skipped. Both records are emptied, so a later
// GetDC makes a new context instead of handing out a deleted one.
void reset_dc_of(Window *w) {
    if (w->ownDC)
        if (DeviceContext *dc = gdi_device_context(w->ownDC))
            gdi_delete_context(dc);
    w->ownDC = nullptr;
    for (HDC h : w->commonDCs)
        if (DeviceContext *dc = gdi_device_context(h))
            gdi_delete_context(dc);
    w->commonDCs.clear();
}

} // namespace w32

using namespace w32;

extern "C" BOOL InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase) {
    (void)rect;
    (void)erase;
    if (!hwnd) { // every window
        for (const void *p : user().live)
            static_cast<Window *>(const_cast<void *>(p))->invalid = true;
        return TRUE;
    }
    Window *w = window_of(hwnd);
    if (!w)
        return FALSE;
    w->invalid = true;
    return TRUE;
}

extern "C" BOOL ValidateRect(HWND hwnd, const RECT *rect) {
    (void)rect;
    Window *w = window_of(hwnd);
    if (!w)
        return FALSE;
    w->invalid = false;
    return TRUE;
}

namespace w32 {
namespace {
int g_painting = 0; // WM_PAINT sent by update_window and not yet answered
}

void update_window(Window *w) {
    if (w->invalid && (w->style & WS_VISIBLE)) {
        // A count and not a flag, because a WM_PAINT handler may call UpdateWindow for another
        // window; only the outermost call may flush.
        ++g_painting;
        SendMessageA(handle_of(w), WM_PAINT, 0, 0);
        --g_painting;
        // Cleared even if the handler never called BeginPaint, so the next update does not send
        // the same WM_PAINT again. An invalidation made on this window inside the handler ends
        // here too.
        if (alive(w))
            w->invalid = false;
    }
}

} // namespace w32

// What it painted reaches the screen at once, as drawing on a window does;
// inside another window's paint, with that paint.
extern "C" BOOL UpdateWindow(HWND hwnd) {
    Window *w = window_of(hwnd);
    if (!w)
        return FALSE;
    update_window(w);
    if (g_painting == 0)
        display_flush();
    return TRUE;
}

extern "C" BOOL GetUpdateRect(HWND hwnd, RECT *rect, BOOL erase) {
    (void)erase;
    Window *w = window_of(hwnd);
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->invalid ? RECT{0, 0, client_width(w), client_height(w)} : RECT{0, 0, 0, 0};
    // The answer is the flag itself, so it is right with a null rect as well.
    return w->invalid;
}

extern "C" HDC BeginPaint(HWND hwnd, PAINTSTRUCT *paint) {
    Window *w = window_of(hwnd);
    if (!w || !paint)
        return nullptr;
    *paint = PAINTSTRUCT{};
    HideCaret(hwnd); // fails, changing nothing, unless the window owns the caret
    paint->hdc = GetDC(hwnd);
    // Always TRUE, since InvalidateRect keeps no record of its erase argument.
    paint->fErase = TRUE;
    paint->rcPaint = RECT{0, 0, client_width(w), client_height(w)};
    w->invalid = false;
    return paint->hdc;
}

extern "C" BOOL EndPaint(HWND hwnd, const PAINTSTRUCT *paint) {
    if (!paint)
        return FALSE;
    // Undoes BeginPaint in reverse: the context goes back first, then the caret returns.
    ReleaseDC(hwnd, paint->hdc);
    ShowCaret(hwnd);
    return TRUE;
}

extern "C" HDC GetDC(HWND hwnd) {
    if (!hwnd)
        return new_window_context(nullptr, true);
    Window *w = window_of(hwnd);
    if (!w)
        return nullptr;
    // A CS_OWNDC window gets its context on the first call and the same handle on each later one,
    // so settings made on it last between calls.
    if (w->cls && (w->cls->style & CS_OWNDC)) {
        if (!w->ownDC)
            w->ownDC = new_window_context(hwnd, false);
        return w->ownDC;
    }
    HDC dc = new_window_context(hwnd, false);
    // Recorded so that ReleaseDC can recognise the handle as this window's.
    if (dc)
        w->commonDCs.push_back(dc);
    return dc;
}

extern "C" INT ReleaseDC(HWND hwnd, HDC hdc) {
    DeviceContext *dc = gdi_device_context(hdc);
    // The handle must be given back with the window it was made for; a screen context has a null
    // window and so needs a null hwnd.
    if (!dc || dc->window != hwnd)
        return 0;
    if (dc->screen) {
        gdi_delete_context(dc);
        return 1;
    }
    Window *w = find_window(hwnd);
    if (!w)
        return 0;
    if (w->ownDC == hdc)
        return 1; // a class's own context stays with its window
    auto it = std::find(w->commonDCs.begin(), w->commonDCs.end(), hdc);
    // A context that names this window but is not in its list is left alone, and 0 is answered.
    if (it == w->commonDCs.end())
        return 0;
    w->commonDCs.erase(it);
    gdi_delete_context(dc);
    return 1;
}

extern "C" HWND WindowFromDC(HDC hdc) {
    DeviceContext *dc = gdi_device_context(hdc);
    return dc ? dc->window : nullptr;
}

extern "C" INT GetDeviceCaps(HDC hdc, INT index) {
    if (!gdi_device_context(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    UserState &s = user();
    switch (index) {
    case HORZRES: return s.desktopWidth;
    case VERTRES: return s.desktopHeight;
    // The factor is 25.4 / 96 in whole numbers: 1920 pixels give 508 millimetres.
    case HORZSIZE: return s.desktopWidth * 254 / 960; // millimetres at 96 pixels per inch
    case VERTSIZE: return s.desktopHeight * 254 / 960;
    case BITSPIXEL: return gdi_screen().bits;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case RASTERCAPS: return gdi_screen().paletteSize ? RC_PALETTE : 0;
    case SIZEPALETTE: return gdi_screen().paletteSize;
    case NUMRESERVED: return gdi_screen().paletteSize ? gdi_screen().reserved : 0;
    }
    return 0;
}
