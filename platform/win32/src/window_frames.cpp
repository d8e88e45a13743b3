// Win32 stand-in: the frames of child windows as the composed picture
// shows them: a border, a dialog or sizing frame, a sunken client edge and
// the window's own scroll bars with their arrows and thumb. Top-level
// frames are the X window manager's, but for their scroll bars, which show
// beside their client area.
#include "display.h"

#include <algorithm>

namespace w32 {
namespace {

// Everything here paints into a PixelCanvas through fill, which cuts each rectangle to the
// canvas's clip, so the other helpers may pass rectangles that lie partly or wholly outside it.
// draw_window_frame works from the outside in, each step leaving a smaller rectangle for the next,
// and finishes with draw_scroll_bars, which takes the client area's corner rather than the
// window's. The bars are laid out by scroll_bar_parts, which the mouse handling calls as well, so
// the parts drawn and the parts pressed agree.
uint32_t pixel(int systemColour) {
    return swap_red_blue(GetSysColor(systemColour));
}

// The clip must lie within the canvas: nothing else bounds the writes into its pixels.
void fill(PixelCanvas &c, RECT r, uint32_t colour) {
    r.left = std::max(r.left, c.clip.left);
    r.top = std::max(r.top, c.clip.top);
    r.right = std::min(r.right, c.clip.right);
    r.bottom = std::min(r.bottom, c.clip.bottom);
    // Only the width needs a test; with an empty height the loop below runs no rows.
    if (r.right <= r.left)
        return;
    for (LONG y = r.top; y < r.bottom; ++y)
        std::fill_n(c.pixels + size_t(y) * size_t(c.width) + size_t(r.left), r.right - r.left, colour);
}

// Two rings of an edge: top-left colours, then bottom-right; answers the inside.
RECT ring(PixelCanvas &c, RECT r, uint32_t topLeft, uint32_t bottomRight) {
    // The bottom and right strips run the full side and the other two stop a pixel short, so the
    // top-right and bottom-left corners take bottomRight. A 10 by 10 rectangle at 0,0 gets its top
    // strip on x 0 to 8 and answers {1, 1, 9, 9}.
    fill(c, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    fill(c, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    fill(c, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    fill(c, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

// Answers the face, two pixels in on each side, in which scroll_bar centres its arrow.
RECT raised(PixelCanvas &c, RECT r) {
    r = ring(c, r, pixel(COLOR_3DLIGHT), pixel(COLOR_3DDKSHADOW));
    r = ring(c, r, pixel(COLOR_BTNHIGHLIGHT), pixel(COLOR_BTNSHADOW));
    fill(c, r, pixel(COLOR_BTNFACE));
    return r;
}

// One of dx and dy is 1 or -1 and the other 0. With dy = -1 the first row is 7 pixels wide at cy +
// 2 and the last is 1 pixel at cy - 1, so the point is up.
void arrow(PixelCanvas &c, RECT r, int dx, int dy, uint32_t colour) {
    const LONG cx = (r.left + r.right - 1) / 2, cy = (r.top + r.bottom - 1) / 2;
    for (LONG i = 0; i < 4; ++i) {
        const LONG half = 3 - i, at = i - 2; // rows shrinking toward the point
        if (dy)
            fill(c, RECT{cx - half, cy + at * dy, cx + half + 1, cy + at * dy + 1}, colour);
        else
            fill(c, RECT{cx + at * dx, cy - half, cx + at * dx + 1, cy + half + 1}, colour);
    }
}

// A scroll bar in `r`: arrow buttons at both ends, the trough, and a thumb
// when the range is larger than a page.
void scroll_bar(PixelCanvas &c, RECT r, const ScrollBar &bar, bool vertical) {
    const LONG length = vertical ? r.bottom - r.top : r.right - r.left;
    const LONG thickness = vertical ? r.right - r.left : r.bottom - r.top;
    const ScrollBarParts parts = scroll_bar_parts(bar, length, thickness);
    fill(c, r, pixel(COLOR_3DLIGHT));
    const LONG button = parts.button;
    const RECT first =
        vertical ? RECT{r.left, r.top, r.right, r.top + button} : RECT{r.left, r.top, r.left + button, r.bottom};
    const RECT last = vertical ? RECT{r.left, r.bottom - button, r.right, r.bottom}
                               : RECT{r.right - button, r.top, r.right, r.bottom};
    const uint32_t ink = pixel(COLOR_BTNTEXT);
    arrow(c, raised(c, first), vertical ? 0 : -1, vertical ? -1 : 0, ink);
    arrow(c, raised(c, last), vertical ? 0 : 1, vertical ? 1 : 0, ink);
    if (parts.thumbEnd <= parts.thumbStart)
        return;
    // The parts are offsets from the bar's start, so the bar's own corner is added to place them
    // on the canvas.
    const LONG from = (vertical ? r.top : r.left) + parts.thumbStart, to = (vertical ? r.top : r.left) + parts.thumbEnd;
    raised(c, vertical ? RECT{r.left, from, r.right, to} : RECT{from, r.top, to, r.bottom});
}

} // namespace

// With length 100, thickness 16, min 0, max 99, page 10 and pos 45, the buttons take 16 each and
// the track 68. The thumb's share of 6 is raised to 8, leaving 60 pixels of travel for 90
// positions, so the thumb covers 46 to 54.
ScrollBarParts scroll_bar_parts(const ScrollBar &bar, LONG length, LONG thickness) {
    ScrollBarParts parts;
    // A bar too short for two square buttons splits between them: length 20 gives 10 each.
    parts.button = std::max<LONG>(0, std::min(thickness, length / 2));
    // Widened before subtracting, since the full span of int does not fit in an int.
    const long long range = (long long)bar.max - bar.min + 1;
    const LONG track = length - 2 * parts.button;
    if (range <= 0 || (bar.page && (long long)bar.page >= range) || track < 8)
        return parts;
    const long long page = bar.page ? bar.page : 1;
    const LONG thumb = std::max<LONG>(8, LONG(track * page / range));
    // A range of 1 with no page leaves 0 positions; the floor of 1 keeps the division below valid.
    const long long positions = std::max<long long>(1, range - page);
    const LONG offset = LONG((track - thumb) * std::clamp<long long>(bar.pos - bar.min, 0, positions) / positions);
    parts.thumbStart = parts.button + offset;
    parts.thumbEnd = parts.thumbStart + thumb;
    parts.positions = int(positions);
    parts.travel = track - thumb;
    return parts;
}

void draw_scroll_bars(const Window *w, PixelCanvas &c, int x, int y) {
    const RECT bars = scroll_bar_insets(w->style);
    const LONG right = x + client_width(w), bottom = y + client_height(w);
    if (bars.right)
        scroll_bar(c, RECT{right, y, right + bars.right, bottom}, w->vscroll, true);
    if (bars.bottom)
        scroll_bar(c, RECT{x, bottom, right, bottom + bars.bottom}, w->hscroll, false);
    // The square where both bars meet belongs to neither, so it is filled here.
    if (bars.right && bars.bottom)
        fill(c, RECT{right, bottom, right + bars.right, bottom + bars.bottom}, pixel(COLOR_BTNFACE));
}

void draw_window_frame(const Window *w, PixelCanvas &c, int x, int y) {
    const RECT in = frame_insets(w->style, w->exStyle);
    // The insets include the scroll bars, so a frameless window with a bar still goes on.
    if (in.left == 0 && in.top == 0 && in.right == 0 && in.bottom == 0)
        return;
    RECT r{x, y, x + w->width, y + w->height};
    if (w->style & WS_THICKFRAME || w->style & WS_DLGFRAME || (w->exStyle & WS_EX_DLGMODALFRAME)) {
        // These widths must match the sizing and dialog frames in frame_insets, or the frame and
        // the client area drift apart.
        const int thickness = (w->style & WS_THICKFRAME) ? 4 : 3;
        const RECT inside = raised(c, r);
        r = RECT{r.left + thickness, r.top + thickness, r.right - thickness, r.bottom - thickness};
        fill(c, RECT{inside.left, inside.top, inside.right, r.top}, pixel(COLOR_BTNFACE));
    } else if (w->style & WS_BORDER) {
        r = ring(c, r, pixel(COLOR_WINDOWFRAME), pixel(COLOR_WINDOWFRAME));
    }
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits are compared; either alone is
    // no caption.
    if ((w->style & WS_CAPTION) == WS_CAPTION) { // a child with a caption: its bar, untitled
        const RECT bar{r.left, r.top, r.right, y + in.top};
        fill(c, bar, pixel(COLOR_HIGHLIGHT));
        r.top = bar.bottom;
    }
    if (w->exStyle & WS_EX_CLIENTEDGE) {
        r = ring(c, r, pixel(COLOR_BTNSHADOW), pixel(COLOR_BTNHIGHLIGHT));
        r = ring(c, r, pixel(COLOR_3DDKSHADOW), pixel(COLOR_3DLIGHT));
    }
    draw_scroll_bars(w, c, x + in.left, y + in.top);
}

} // namespace w32
