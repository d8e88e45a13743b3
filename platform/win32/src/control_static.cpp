// Win32 stand-in: static controls: text, and pictures set by STM_SETIMAGE
// (an SS_BITMAP static made with text loads the bitmap resource it names,
// and deletes it when it goes unless STM_SETIMAGE gave it back).
//
// Painting: text statics fill with the parent's colour and draw their text
// aligned by SS_LEFT (words wrapped), SS_CENTER, SS_RIGHT or
// SS_LEFTNOWORDWRAP; pictures sit at the top left (centred with
// SS_CENTERIMAGE); the rectangle and frame styles are drawn in their
// colours. A text static without text, like a picture static without a
// picture, paints nothing and lets what lies beneath show.
#include "control_paint.h"
#include "user_state.h"

namespace w32 {
namespace {

struct StaticState : Control {
    HANDLE image = nullptr;
    HANDLE icon = nullptr;
    HANDLE loaded = nullptr; // the bitmap an SS_BITMAP static loaded itself, its own

    ~StaticState() override {
        if (loaded)
            DeleteObject(loaded);
    }
};

UINT text_format(DWORD type, DWORD style) {
    UINT f = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    switch (type) {
    case SS_CENTER: return f | DT_CENTER | DT_WORDBREAK;
    case SS_RIGHT: return f | DT_RIGHT | DT_WORDBREAK;
    case SS_LEFTNOWORDWRAP:
    case SS_SIMPLE: return f | DT_LEFT;
    }
    return f | DT_LEFT | DT_WORDBREAK;
}

// The rectangle and frame styles: a fill or an outline in a system colour,
// or an etched line.
bool paint_shape(const ControlPaint &p, DWORD type) {
    const RECT r = p.client();
    HDC dc = p.dc();
    switch (type) {
    case SS_BLACKRECT: paint_fill(dc, r, system_colour(COLOR_WINDOWFRAME)); return true;
    case SS_GRAYRECT: paint_fill(dc, r, system_colour(COLOR_BTNSHADOW)); return true;
    case SS_WHITERECT: paint_fill(dc, r, system_colour(COLOR_BTNHIGHLIGHT)); return true;
    case SS_BLACKFRAME: paint_frame(dc, r, system_colour(COLOR_WINDOWFRAME)); return true;
    case SS_GRAYFRAME: paint_frame(dc, r, system_colour(COLOR_BTNSHADOW)); return true;
    case SS_WHITEFRAME: paint_frame(dc, r, system_colour(COLOR_BTNHIGHLIGHT)); return true;
    case SS_ETCHEDFRAME: paint_edge(dc, r, Edge::Etched); return true;
    case SS_ETCHEDHORZ:
        paint_fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, system_colour(COLOR_BTNSHADOW));
        paint_fill(dc, RECT{r.left, r.top + 1, r.right, r.top + 2}, system_colour(COLOR_BTNHIGHLIGHT));
        return true;
    case SS_ETCHEDVERT:
        paint_fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, system_colour(COLOR_BTNSHADOW));
        paint_fill(dc, RECT{r.left + 1, r.top, r.left + 2, r.bottom}, system_colour(COLOR_BTNHIGHLIGHT));
        return true;
    }
    return false;
}

void paint(Window *w, const StaticState &s) {
    const DWORD type = w->style & SS_TYPEMASK;
    const RECT all{0, 0, client_width(w), client_height(w)};
    if (type == SS_OWNERDRAW) {
        w->seeThrough = RECT{};
        paint_owner_drawn(w, ODT_STATIC, 0);
        return;
    }
    const bool picture = type == SS_BITMAP || type == SS_ICON;
    const HANDLE image = type == SS_ICON ? (s.icon ? s.icon : s.image) : s.image;
    const bool empty =
        picture ? !image : (type <= SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) && w->text.empty();
    w->seeThrough = empty ? all : RECT{};
    ControlPaint p(w, WM_CTLCOLORSTATIC, COLOR_WINDOWTEXT, COLOR_BTNFACE);
    if (!p.dc() || empty || paint_shape(p, type))
        return;
    p.FillBackground(all);
    if (picture)
        paint_bitmap(p.dc(), image, all, (w->style & SS_CENTERIMAGE) != 0);
    else
        p.Text(w->text, all, text_format(type, w->style));
}

} // namespace

LRESULT static_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = find_window(hwnd);
    if (!w)
        return 0;
    StaticState &s = ControlState<StaticState>(w);
    switch (message) {
    case WM_CREATE:
        if ((w->style & SS_TYPEMASK) == SS_BITMAP && !w->text.empty())
            s.image = s.loaded = LoadImageA(w->instance, w->text.c_str(), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
        return 0;
    case STM_SETIMAGE: {
        HANDLE old = s.image;
        if (old == s.loaded)
            s.loaded = nullptr; // given back: the caller's now
        s.image = reinterpret_cast<HANDLE>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return LRESULT(old);
    }
    case STM_GETIMAGE: return LRESULT(s.image);
    case STM_SETICON: {
        HANDLE old = s.icon;
        s.icon = reinterpret_cast<HANDLE>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return LRESULT(old);
    }
    case STM_GETICON: return LRESULT(s.icon);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        if (w->style & SS_NOTIFY)
            notify_parent_command(w, 0); // STN_CLICKED
        return 0;
    case WM_PAINT: paint(w, s); return 0;
    }
    return control_default_proc(hwnd, message, wParam, lParam);
}

} // namespace w32
