// Win32 stand-in: pens, lines, polygons, the polygon fill mode, the stretch
// mode and rectangular clip regions.
#include "gdi_objects.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace w32 {
namespace {

// Draws lines and polygons with the pen and brush selected in a device context, and keeps the
// drawing state that such calls depend on. Points arrive in logical units, are mapped to device
// pixels, and then go through a Painter, which carries the surface, the drawable rectangle and one
// colour. LineTo is a two-point Polyline starting at the context's current position. The setters
// swap a context field and hand back the old value, while pens and regions are registered on
// creation and returned as handles.
DeviceContext *context_or_fail(HDC hdc) {
    DeviceContext *dc = gdi_device_context(hdc);
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

// Pixels of one drawing call, clipped to the drawable rectangle.
struct Painter {
    // The rectangle's right and bottom edges are exclusive. Clipping happens per pixel, so a line
    // crossing the edge keeps exactly the steps it would have had unclipped.
    Surface *s;
    RECT r;
    uint32_t colour;
    void plot(long x, long y) const {
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            s->set(int(x), int(y), colour);
    }
};

// Bresenham from (x0, y0) up to but not including (x1, y1).
void line(const Painter &p, long x0, long y0, long x1, long y1) {
    // err weighs the steps along x against those along y. From (0, 0) to (3, 1) it starts at 2 and
    // the pixels are (0, 0), (1, 0) and (2, 1). Leaving out the end point lets joined segments
    // share a vertex without plotting it twice; a segment of no length draws nothing.
    const long dx = std::labs(x1 - x0), dy = std::labs(y1 - y0);
    const long sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    long err = dx - dy;
    long x = x0, y = y0;
    while (x != x1 || y != y1) {
        p.plot(x, y);
        const long e2 = 2 * err;
        if (e2 > -dy)
            err -= dy, x += sx;
        if (e2 < dx)
            err += dx, y += sy;
    }
}

bool pen_draws(const DeviceContext *dc) {
    return dc->pen->style != PS_NULL;
}

// Even-odd or winding fill of the pixels whose centres lie inside.
void fill_polygon(const Painter &p, const POINT *pts, int n, int mode) {
    long top = pts[0].y, bottom = pts[0].y;
    for (int i = 1; i < n; ++i)
        top = std::min<long>(top, pts[i].y), bottom = std::max<long>(bottom, pts[i].y);
    // Rows outside the drawable rectangle are dropped here, before any crossing is computed for
    // them.
    top = std::max<long>(top, p.r.top);
    bottom = std::min<long>(bottom, p.r.bottom);
    std::vector<std::pair<double, int>> crossings;
    for (long y = top; y < bottom; ++y) {
        // Vertices have whole coordinates, so a scanline through the pixel centres never passes
        // exactly through one.
        const double cy = double(y) + 0.5;
        crossings.clear();
        for (int i = 0; i < n; ++i) {
            const POINT a = pts[i], b = pts[(i + 1) % n];
            // A horizontal edge cannot cross the scanline, and it would make the division below
            // divide by zero.
            if (a.y == b.y)
                continue;
            const bool down = a.y < b.y;
            const double ya = down ? a.y : b.y, yb = down ? b.y : a.y;
            if (cy < ya || cy >= yb)
                continue;
            const double x = a.x + (cy - a.y) * double(b.x - a.x) / double(b.y - a.y);
            // The sign records whether the edge runs down or up, which is what the winding rule
            // adds up.
            crossings.emplace_back(x, down ? 1 : -1);
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        for (size_t k = 0; k + 1 < crossings.size(); ++k) {
            // Each step decides the gap between crossing k and the next. For two nested squares
            // drawn in the same direction the signs run +1, +1, -1, -1: the inner gap has winding
            // 2 and is filled under WINDING, but k is 1 there, so ALTERNATE leaves a hole.
            winding += crossings[k].second;
            const bool inside = mode == WINDING ? winding != 0 : (k % 2) == 0;
            if (!inside)
                continue;
            // Takes the pixels whose centres lie at or after the left crossing and before the
            // right one. Crossings at 2.5 and 5.2 give 2 and 5, so pixels 2, 3 and 4 are set, and
            // shapes meeting at an edge do not both claim a pixel.
            const long from = long(std::ceil(crossings[k].first - 0.5));
            const long to = long(std::ceil(crossings[k + 1].first - 0.5));
            for (long x = std::max<long>(from, p.r.left); x < std::min<long>(to, p.r.right); ++x)
                p.s->set(int(x), int(y), p.colour);
        }
    }
}

} // namespace
} // namespace w32

using namespace w32;

extern "C" HPEN CreatePen(INT style, INT width, COLORREF color) {
    if (style != PS_SOLID && style != PS_NULL && style != PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto *p = new (std::nothrow) PenObject;
    if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    p->style = style;
    p->width = width < 1 ? 1 : width;
    // A high byte of 1 or 2 marks a palette index or palette-relative colour and must survive
    // until the colour is resolved for drawing. Any other high byte is cleared: 0xFF102030 becomes
    // 0x102030.
    p->color = (color >> 24) == 0x01 || (color >> 24) == 0x02 ? color : color & 0xFFFFFF;
    gdi_register(p);
    return reinterpret_cast<HPEN>(static_cast<GdiObject *>(p));
}

extern "C" BOOL MoveToEx(HDC hdc, INT x, INT y, POINT *previous) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->position;
    // Kept in logical units; mapping waits until a line is drawn, so a mapping change in between
    // affects the starting point too.
    dc->position = POINT{x, y};
    return TRUE;
}

extern "C" BOOL LineTo(HDC hdc, INT x, INT y) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc)
        return FALSE;
    POINT pts[2] = {dc->position, POINT{x, y}};
    // Moved before drawing, so the position advances even when the pen is PS_NULL or there is no
    // surface to draw on.
    dc->position = pts[1];
    return Polyline(hdc, pts, 2);
}

extern "C" BOOL Polyline(HDC hdc, const POINT *points, INT count) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc || !points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Surface *s = gdi_target(dc);
    if (!s)
        return FALSE;
    // An invisible pen is a success with nothing changed, so gdi_changed is not called.
    if (!pen_draws(dc))
        return TRUE;
    const Painter p{s, gdi_drawable(dc, s), gdi_pixel_of(dc, dc->pen->color)};
    POINT a = gdi_to_device(dc, points[0].x, points[0].y);
    for (INT i = 0; i + 1 < count; ++i) {
        const POINT b = gdi_to_device(dc, points[i + 1].x, points[i + 1].y);
        line(p, a.x, a.y, b.x, b.y);
        a = b;
    }
    gdi_changed(dc);
    return TRUE;
}

extern "C" BOOL Polygon(HDC hdc, const POINT *points, INT count) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc || !points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Surface *s = gdi_target(dc);
    if (!s)
        return FALSE;
    const RECT r = gdi_drawable(dc, s);
    const POINT *device = points;
    std::vector<POINT> mapped;
    // Under an identity mapping the caller's array is used directly, saving a copy. Otherwise
    // mapped owns the points, and it is declared outside this block because device points into it
    // until the end.
    if (!gdi_maps_identity(dc)) {
        mapped.resize(size_t(count));
        for (INT i = 0; i < count; ++i)
            mapped[size_t(i)] = gdi_to_device(dc, points[i].x, points[i].y);
        device = mapped.data();
    }
    // The fill comes first so that the outline, drawn over its edge pixels, stays visible.
    if (!dc->brush->hollow)
        fill_polygon(Painter{s, r, gdi_pixel_of(dc, dc->brush->color)}, device, count, dc->polyFillMode);
    if (pen_draws(dc)) {
        const Painter p{s, r, gdi_pixel_of(dc, dc->pen->color)};
        for (INT i = 0; i < count; ++i) {
            // The modulo joins the last point to the first, closing the outline without the caller
            // repeating a point.
            const POINT a = device[i], b = device[(i + 1) % count];
            line(p, a.x, a.y, b.x, b.y);
        }
    }
    gdi_changed(dc);
    return TRUE;
}

extern "C" INT SetPolyFillMode(HDC hdc, INT mode) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc || (mode != ALTERNATE && mode != WINDING))
        return 0;
    const INT previous = dc->polyFillMode;
    dc->polyFillMode = mode;
    return previous;
}

extern "C" INT SetStretchBltMode(HDC hdc, INT mode) {
    DeviceContext *dc = context_or_fail(hdc);
    // The stretch modes are consecutive numbers starting at 1, so a range test covers them and 0
    // stays free to mean failure.
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    const INT previous = dc->stretchMode;
    dc->stretchMode = mode;
    return previous;
}

extern "C" INT GetStretchBltMode(HDC hdc) {
    DeviceContext *dc = context_or_fail(hdc);
    return dc ? dc->stretchMode : 0;
}

extern "C" HRGN CreateRectRgn(INT left, INT top, INT right, INT bottom) {
    auto *r = new (std::nothrow) RegionObject;
    if (!r) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Corners may come in any order: (10, 10, 2, 5) is stored as (2, 5, 10, 10).
    r->rect = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    gdi_register(r);
    return reinterpret_cast<HRGN>(static_cast<GdiObject *>(r));
}

extern "C" INT SelectClipRgn(HDC hdc, HRGN region) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc)
        return ERROR_REGION;
    if (!region) {
        // Only the flag is cleared and the old rectangle stays in clip, so clip has meaning only
        // while clipped is true.
        dc->clipped = false;
        return SIMPLEREGION;
    }
    RegionObject *r = gdi_region(region);
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR_REGION;
    }
    dc->clipped = true;
    // The rectangle is copied in device coordinates, without mapping, and the context keeps no
    // link to the region. An empty one is still applied and is reported as NULLREGION.
    dc->clip = r->rect;
    return r->rect.right > r->rect.left && r->rect.bottom > r->rect.top ? SIMPLEREGION : NULLREGION;
}

extern "C" INT GetClipBox(HDC hdc, RECT *rect) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc || !rect)
        return ERROR_REGION;
    Surface *s = gdi_target(dc);
    RECT box = s ? gdi_drawable(dc, s) : dc->clipped ? dc->clip : RECT{0, 0, 0, 0};
    // The box is in device pixels and the answer in logical units. An axis that runs the other way
    // swaps the corners, so they are put in order again below.
    const POINT a = gdi_to_logical(dc, box.left, box.top), b = gdi_to_logical(dc, box.right, box.bottom);
    *rect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return rect->right > rect->left && rect->bottom > rect->top ? SIMPLEREGION : NULLREGION;
}
