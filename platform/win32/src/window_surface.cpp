// Win32 stand-in: the pixels of windows and what a context draws into.
//
// A window's surface is 32 bits, of its client size, made on first use and
// remade (keeping the overlap) when the client size changes; new pixels take
// the class background colour. A visible window is shown as its surface
// with its visible children composed over it in Z order, controls drawn
// plainly (face colour and a border) since they paint nothing themselves.
#include "display.h"
#include "gdi_objects.h"

#include <algorithm>
#include <cstring>

namespace w32 {
namespace {

uint32_t background_of(const Window *w) {
    HBRUSH b = w->cls ? w->cls->background : nullptr;
    if (BrushObject *brush = gdi_brush(b))
        return swap_red_blue(brush->color);
    auto index = reinterpret_cast<uintptr_t>(b);
    if (index >= 1 && index <= 31) // a system colour index + 1
        return swap_red_blue(GetSysColor(INT(index - 1)));
    return 0xFFFFFF;
}

void draw_control(const Window *w, std::vector<uint32_t> &out, int outWidth, int outHeight, int ox, int oy, int cw,
                  int ch) {
    const uint32_t face = swap_red_blue(GetSysColor(COLOR_BTNFACE));
    const uint32_t edge = 0x404040;
    (void)w;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            int px = ox + x, py = oy + y;
            if (px < 0 || py < 0 || px >= outWidth || py >= outHeight)
                continue;
            bool border = x == 0 || y == 0 || x == cw - 1 || y == ch - 1;
            out[size_t(py) * size_t(outWidth) + size_t(px)] = border ? edge : face;
        }
}

void compose_children(const Window *parent, std::vector<uint32_t> &out, int outWidth, int outHeight, int baseX,
                      int baseY) {
    for (Window *c : parent->children) {
        if (!(c->style & WS_VISIBLE))
            continue;
        RECT inset = frame_insets(c->style, c->exStyle);
        int ox = baseX + c->x + inset.left, oy = baseY + c->y + inset.top;
        int cw = client_width(c), ch = client_height(c);
        if (c->cls && c->cls->builtin) {
            draw_control(c, out, outWidth, outHeight, ox, oy, cw, ch);
        } else if (c->surface) {
            const Surface &s = *c->surface;
            for (int y = 0; y < std::min(ch, s.height); ++y)
                for (int x = 0; x < std::min(cw, s.width); ++x) {
                    int px = ox + x, py = oy + y;
                    if (px >= 0 && py >= 0 && px < outWidth && py < outHeight)
                        out[size_t(py) * size_t(outWidth) + size_t(px)] = s.get(x, y);
                }
        } else {
            uint32_t bg = background_of(c);
            for (int y = std::max(0, oy); y < std::min(outHeight, oy + ch); ++y)
                for (int x = std::max(0, ox); x < std::min(outWidth, ox + cw); ++x)
                    out[size_t(y) * size_t(outWidth) + size_t(x)] = bg;
        }
        compose_children(c, out, outWidth, outHeight, ox, oy);
    }
}

Window *window_of_context(DeviceContext *dc) {
    return dc->window && !dc->screen ? find_window(dc->window) : nullptr;
}

} // namespace

Surface *window_surface(Window *w) {
    int cw = client_width(w), ch = client_height(w);
    if (cw <= 0 || ch <= 0)
        return nullptr;
    if (w->surface && w->surface->width == cw && w->surface->height == ch)
        return w->surface.get();
    auto next = std::make_shared<Surface>();
    if (!surface_allocate(*next, cw, ch, 32))
        return nullptr;
    surface_fill(*next, background_of(w));
    if (w->surface) {
        const Surface &old = *w->surface;
        int rows = std::min(old.height, ch), bytes = std::min(old.width, cw) * 4;
        for (int y = 0; y < rows; ++y)
            std::memcpy(next->row(y), old.row(y), size_t(bytes));
    }
    w->surface = std::move(next);
    return w->surface.get();
}

void compose_window(Window *w, std::vector<uint32_t> &pixels, int &width, int &height) {
    width = std::max(0, client_width(w));
    height = std::max(0, client_height(w));
    pixels.assign(size_t(width) * size_t(height), background_of(w));
    if (Surface *s = window_surface(w))
        for (int y = 0; y < height; ++y)
            std::memcpy(&pixels[size_t(y) * size_t(width)], s->row(y), size_t(width) * 4);
    compose_children(w, pixels, width, height, 0, 0);
}

Surface *gdi_target(DeviceContext *dc) {
    if (dc->memory)
        return dc->bitmap ? &dc->bitmap->surface : nullptr;
    Window *w = window_of_context(dc);
    return w ? window_surface(w) : nullptr;
}

void gdi_changed(DeviceContext *dc) {
    if (Window *w = window_of_context(dc))
        display_changed(w);
}

} // namespace w32

using namespace w32;

extern "C" BOOL W32GetDCPixels(HDC hdc, W32Pixels *pixels) {
    DeviceContext *dc = gdi_device_context(hdc);
    Surface *s = dc ? gdi_target(dc) : nullptr;
    if (!s || !pixels || s->bits != 32 || !s->topDown) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *pixels = W32Pixels{s->pixels, s->width, s->height, s->rowBytes};
    return TRUE;
}

extern "C" void W32DCPixelsChanged(HDC hdc) {
    if (DeviceContext *dc = gdi_device_context(hdc))
        gdi_changed(dc);
}
