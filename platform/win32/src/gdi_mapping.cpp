// Win32 stand-in: mapping modes and the logical-to-device transformation.
//
// The fixed modes take their extents from the screen: its size in
// millimetres (GetDeviceCaps HORZSIZE, VERTSIZE) in the mode's units as
// the window extent, its size in pixels as the viewport extent, y turned
// upwards. MM_ISOTROPIC keeps the smaller of the two scales on both axes.
#include "gdi_objects.h"
#include "win32/win_gdi_dc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace w32 {
namespace {

DeviceContext *context_or_fail(HDC hdc) {
    DeviceContext *dc = gdi_device_context(hdc);
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

bool scalable(const DeviceContext *dc) {
    return dc->mapMode == MM_ISOTROPIC || dc->mapMode == MM_ANISOTROPIC;
}

// Logical units per millimetre of a fixed mode, as a fraction.
bool fixed_units(int mode, long *numerator, long *denominator) {
    switch (mode) {
    case MM_LOMETRIC: *numerator = 10, *denominator = 1; return true;
    case MM_HIMETRIC: *numerator = 100, *denominator = 1; return true;
    case MM_LOENGLISH: *numerator = 1000, *denominator = 254; return true;
    case MM_HIENGLISH: *numerator = 10000, *denominator = 254; return true;
    case MM_TWIPS: *numerator = 14400, *denominator = 254; return true;
    }
    return false;
}

// Shrinks one viewport extent so that a logical unit covers as many
// millimetres across as down.
void make_isotropic(HDC hdc, DeviceContext *dc) {
    const double mmPerPixelX = double(GetDeviceCaps(hdc, HORZSIZE)) / GetDeviceCaps(hdc, HORZRES);
    const double mmPerPixelY = double(GetDeviceCaps(hdc, VERTSIZE)) / GetDeviceCaps(hdc, VERTRES);
    const double across = std::fabs(double(dc->viewportExt.cx) * mmPerPixelX / dc->windowExt.cx);
    const double down = std::fabs(double(dc->viewportExt.cy) * mmPerPixelY / dc->windowExt.cy);
    if (across > down)
        dc->viewportExt.cx = LONG(std::lround(dc->viewportExt.cx * down / across));
    else if (down > across)
        dc->viewportExt.cy = LONG(std::lround(dc->viewportExt.cy * across / down));
    if (dc->viewportExt.cx == 0)
        dc->viewportExt.cx = 1;
    if (dc->viewportExt.cy == 0)
        dc->viewportExt.cy = 1;
}

long scale(long value, long from, long to) {
    return std::lround(double(value) * double(to) / double(from));
}

} // namespace

bool gdi_maps_identity(const DeviceContext *dc) {
    return dc->windowOrg.x == 0 && dc->windowOrg.y == 0 && dc->viewportOrg.x == 0 && dc->viewportOrg.y == 0 &&
           dc->windowExt.cx == dc->viewportExt.cx && dc->windowExt.cy == dc->viewportExt.cy;
}

// Device coordinates are held within +-(2^30 - 1): far past any surface,
// and close enough to zero that the width or height between two of them
// is an int. A point mapped past that range is held at its edge.
static LONG device_coordinate(long v) {
    constexpr long limit = (1L << 30) - 1;
    return LONG(std::clamp(v, -limit, limit));
}

POINT gdi_to_device(const DeviceContext *dc, long x, long y) {
    return POINT{
        device_coordinate(scale(x - dc->windowOrg.x, dc->windowExt.cx, dc->viewportExt.cx) + dc->viewportOrg.x),
        device_coordinate(scale(y - dc->windowOrg.y, dc->windowExt.cy, dc->viewportExt.cy) + dc->viewportOrg.y)};
}

POINT gdi_to_logical(const DeviceContext *dc, long x, long y) {
    return POINT{LONG(scale(x - dc->viewportOrg.x, dc->viewportExt.cx, dc->windowExt.cx) + dc->windowOrg.x),
                 LONG(scale(y - dc->viewportOrg.y, dc->viewportExt.cy, dc->windowExt.cy) + dc->windowOrg.y)};
}

RECT gdi_rect_to_device(const DeviceContext *dc, long x, long y, long width, long height, bool *mirrorX,
                        bool *mirrorY) {
    const POINT a = gdi_to_device(dc, x, y), b = gdi_to_device(dc, x + width, y + height);
    if (mirrorX)
        *mirrorX = b.x < a.x;
    if (mirrorY)
        *mirrorY = b.y < a.y;
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

} // namespace w32

using namespace w32;

extern "C" INT SetMapMode(HDC hdc, INT mode) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc)
        return 0;
    long numerator = 1, denominator = 1;
    const bool fixed = fixed_units(mode, &numerator, &denominator);
    if (!fixed && mode != MM_TEXT && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const INT previous = dc->mapMode;
    dc->mapMode = mode;
    if (mode == MM_TEXT) {
        dc->windowExt = SIZE{1, 1};
        dc->viewportExt = SIZE{1, 1};
    } else if (fixed) {
        dc->windowExt = SIZE{LONG(GetDeviceCaps(hdc, HORZSIZE) * numerator / denominator),
                             LONG(GetDeviceCaps(hdc, VERTSIZE) * numerator / denominator)};
        dc->viewportExt = SIZE{GetDeviceCaps(hdc, HORZRES), -GetDeviceCaps(hdc, VERTRES)};
    } else if (mode == MM_ISOTROPIC) { // the scalable modes keep the extents they find
        make_isotropic(hdc, dc);
    }
    return previous;
}

extern "C" INT GetMapMode(HDC hdc) {
    DeviceContext *dc = context_or_fail(hdc);
    return dc ? dc->mapMode : 0;
}

namespace w32 {
namespace {

// The extents and origins are set and read alike; these do it for the
// field named.
BOOL set_extent(HDC hdc, SIZE DeviceContext::*extent, INT x, INT y, SIZE *previous) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->*extent;
    if (!scalable(dc))
        return TRUE;
    if (x == 0 || y == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    dc->*extent = SIZE{x, y};
    if (dc->mapMode == MM_ISOTROPIC)
        make_isotropic(hdc, dc);
    return TRUE;
}

BOOL set_origin(HDC hdc, POINT DeviceContext::*origin, INT x, INT y, POINT *previous) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->*origin;
    dc->*origin = POINT{x, y};
    return TRUE;
}

template <class T>
BOOL get_field(HDC hdc, T DeviceContext::*field, T *out) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->*field;
    return TRUE;
}

BOOL map_points(HDC hdc, POINT *points, INT count, POINT (*map)(const DeviceContext *, long, long)) {
    DeviceContext *dc = context_or_fail(hdc);
    if (!dc || (count > 0 && !points))
        return FALSE;
    for (INT i = 0; i < count; ++i)
        points[i] = map(dc, points[i].x, points[i].y);
    return TRUE;
}

} // namespace
} // namespace w32

extern "C" BOOL SetWindowExtEx(HDC hdc, INT x, INT y, SIZE *previous) {
    return set_extent(hdc, &DeviceContext::windowExt, x, y, previous);
}

extern "C" BOOL SetViewportExtEx(HDC hdc, INT x, INT y, SIZE *previous) {
    return set_extent(hdc, &DeviceContext::viewportExt, x, y, previous);
}

extern "C" BOOL GetWindowExtEx(HDC hdc, SIZE *size) {
    return get_field(hdc, &DeviceContext::windowExt, size);
}

extern "C" BOOL GetViewportExtEx(HDC hdc, SIZE *size) {
    return get_field(hdc, &DeviceContext::viewportExt, size);
}

extern "C" BOOL SetWindowOrgEx(HDC hdc, INT x, INT y, POINT *previous) {
    return set_origin(hdc, &DeviceContext::windowOrg, x, y, previous);
}

extern "C" BOOL SetViewportOrgEx(HDC hdc, INT x, INT y, POINT *previous) {
    return set_origin(hdc, &DeviceContext::viewportOrg, x, y, previous);
}

extern "C" BOOL GetWindowOrgEx(HDC hdc, POINT *point) {
    return get_field(hdc, &DeviceContext::windowOrg, point);
}

extern "C" BOOL GetViewportOrgEx(HDC hdc, POINT *point) {
    return get_field(hdc, &DeviceContext::viewportOrg, point);
}

extern "C" BOOL LPtoDP(HDC hdc, POINT *points, INT count) {
    return map_points(hdc, points, count, gdi_to_device);
}

extern "C" BOOL DPtoLP(HDC hdc, POINT *points, INT count) {
    return map_points(hdc, points, count, gdi_to_logical);
}
