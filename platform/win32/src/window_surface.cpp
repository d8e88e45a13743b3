// Win32 stand-in: the pixels of windows and what a context draws into.
//
// A window's surface is 32 bits, of its client size, made on first use and
// remade (keeping the overlap) when the client size changes; new pixels take
// the class background colour. A visible window is shown as its surface
// with its visible children composed over it in Z order, each with its
// frame and cut to its parent's client area, and the popups last.
#include "display.h"
#include "gdi_objects.h"

#include <algorithm>
#include <cstring>

namespace w32 {
namespace {

// Keeps one 32-bit surface per window and flattens a window tree into a single pixel array.
// Drawing reaches a surface through gdi_target, and gdi_changed then marks the window for the
// display. compose_window lays down the window's own pixels, then its children, then the popups in
// a second pass, while canvas.clip narrows level by level; compose_shown widens that result for
// the scroll bars. Composing runs no paint handlers, so paint_pending has to come first where
// fresh pixels are wanted.
uint32_t background_of(const Window *w) {
    HBRUSH b = w->cls ? w->cls->background : nullptr;
    if (BrushObject *brush = gdi_brush(b))
        return swap_red_blue(brush->color);
    // With no brush object behind the handle, its value may itself be the colour: COLOR_WINDOW + 1
    // is 6 and asks for system colour 5. Zero, a class without a brush, falls through to white.
    auto index = reinterpret_cast<uintptr_t>(b);
    if (index >= 1 && index <= 31) // a system colour index + 1
        return swap_red_blue(GetSysColor(INT(index - 1)));
    return 0xFFFFFF;
}

// Rectangles that do not meet give right <= left or bottom <= top; the pixel loops then run zero
// times, so callers need no test for empty.
RECT intersect(const RECT &a, const RECT &b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// The right and bottom edges are outside, so a rectangle of zero size holds no point and makes no
// hole.
bool inside(const RECT &r, LONG x, LONG y) {
    return x >= r.left && y >= r.top && x < r.right && y < r.bottom;
}

// A child's client pixels at (ox, oy): its surface, or its background before
// it has painted; its see-through part keeps what is beneath.
void compose_client(const Window *c, PixelCanvas &canvas, int ox, int oy) {
    // The canvas is indexed below without a bounds check; staying within canvas.clip is what keeps
    // the writes inside it.
    const RECT area = intersect(canvas.clip, RECT{ox, oy, ox + client_width(c), oy + client_height(c)});
    const RECT hole{ox + c->seeThrough.left, oy + c->seeThrough.top, ox + c->seeThrough.right,
                    oy + c->seeThrough.bottom};
    const uint32_t bg = background_of(c);
    for (LONG y = area.top; y < area.bottom; ++y)
        for (LONG x = area.left; x < area.right; ++x) {
            if (inside(hole, x, y))
                continue;
            const int sx = int(x - ox), sy = int(y - oy);
            const Surface *s = c->surface.get();
            // A child's surface is not remade here, so after a resize it can be smaller than the
            // client area; pixels beyond it take the background.
            canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)] =
                s && s->contains(sx, sy) ? s->get(sx, sy) : bg;
        }
}

void compose_children(const Window *parent, PixelCanvas &canvas, int baseX, int baseY) {
    const RECT parentClip = canvas.clip;
    // The list runs bottom to top, as a later child overwrites an earlier one. Skipping a hidden
    // child skips its whole subtree.
    for (Window *c : parent->children) {
        if (!(c->style & WS_VISIBLE))
            continue;
        RECT inset = frame_insets(c->style, c->exStyle);
        const int wx = baseX + c->x, wy = baseY + c->y;
        const int ox = wx + inset.left, oy = wy + inset.top;
        // The previous child left the clip cut to its own client area, so it is widened again
        // before the next frame is drawn.
        canvas.clip = parentClip;
        draw_window_frame(c, canvas, wx, wy);
        compose_client(c, canvas, ox, oy);
        canvas.clip = intersect(parentClip, RECT{ox, oy, ox + client_width(c), oy + client_height(c)});
        compose_children(c, canvas, ox, oy);
    }
    canvas.clip = parentClip;
}

// Popups of visible windows go over everything else, deepest last.
void compose_popups(const Window *w, PixelCanvas &canvas, int ox, int oy) {
    // The clip is not narrowed on the way down, so a popup may reach past its window's client
    // area, up to the canvas edge.
    if (BitmapObject *b = gdi_bitmap(w->popup)) {
        const Surface &s = b->surface;
        const int px = ox + w->popupAt.x, py = oy + w->popupAt.y;
        const RECT area = intersect(canvas.clip, RECT{px, py, px + s.width, py + s.height});
        for (LONG y = area.top; y < area.bottom; ++y)
            for (LONG x = area.left; x < area.right; ++x)
                canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)] = s.get(int(x - px), int(y - py));
    }
    for (Window *c : w->children) {
        if (!(c->style & WS_VISIBLE))
            continue;
        RECT inset = frame_insets(c->style, c->exStyle);
        compose_popups(c, canvas, ox + c->x + inset.left, oy + c->y + inset.top);
    }
}

Window *window_of_context(DeviceContext *dc) {
    return dc->window && !dc->screen ? find_window(dc->window) : nullptr;
}

} // namespace

// Gives null for an empty client area or a failed allocation. The window owns the result and
// replaces it when its size changes, so fetch it again rather than keep the pointer.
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
        // Going from 100x50 to 80x60 copies 50 rows of 80 * 4 = 320 bytes; the 10 new rows keep
        // the fill made above.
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
    PixelCanvas canvas{pixels.data(), width, height, RECT{0, 0, width, height}};
    compose_children(w, canvas, 0, 0);
    compose_popups(w, canvas, 0, 0);
}

void compose_shown(Window *w, std::vector<uint32_t> &pixels, int &width, int &height) {
    compose_window(w, pixels, width, height);
    const RECT bars = scroll_bar_insets(w->style);
    if (!bars.right && !bars.bottom)
        return;
    const int clientWidth = width;
    width += bars.right;
    height += bars.bottom;
    std::vector<uint32_t> client;
    client.swap(pixels);
    pixels.assign(size_t(width) * size_t(height), background_of(w));
    // The rows grow longer, so they are copied one by one: with a 300 pixel client and a 16 pixel
    // bar, row 1 moves from index 300 to 316.
    for (int y = 0; y < height - bars.bottom; ++y)
        std::memcpy(&pixels[size_t(y) * size_t(width)], &client[size_t(y) * size_t(clientWidth)],
                    size_t(clientWidth) * 4);
    PixelCanvas canvas{pixels.data(), width, height, RECT{0, 0, width, height}};
    draw_scroll_bars(w, canvas, 0, 0);
}

void paint_pending(Window *w) {
    if (!alive(w) || !(w->style & WS_VISIBLE))
        return;
    update_window(w);
    if (!alive(w))
        return;
    // Paint handlers may destroy or move windows, so this walks a copy of the list and passes over
    // children that died or changed parent.
    for (Window *c : std::vector<Window *>(w->children))
        if (alive(c) && c->parent == w)
            paint_pending(c);
}

// Null means there is nothing to draw into: a memory context without a bitmap, a screen context, a
// window that is gone or one with an empty client area.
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

// Hands out the surface's own pixels, not a copy; a caller that writes to them reports it with
// W32DCPixelsChanged so that the window is shown again.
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
