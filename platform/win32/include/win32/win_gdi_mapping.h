// Win32 stand-in: mapping modes, window and viewport origins and extents.
//
// A context maps a logical point to a device pixel as
//   device = (logical - window origin) * viewport extent / window extent
//            + viewport origin,
// rounded to the nearest pixel. MM_TEXT (the default) is the identity; the
// metric and English modes follow the screen's size in millimetres with y
// growing upwards; MM_ISOTROPIC and MM_ANISOTROPIC take the extents set
// through SetWindowExtEx and SetViewportExtEx (isotropic shrinks one
// viewport extent so that a unit is as long across as down). Drawing calls
// take logical coordinates (blits stretch to the mapped rectangle, taking
// the nearest source pixel; glyphs and pen widths keep their size in
// pixels); clip regions and a window's client rectangle are in device
// pixels.
#pragma once

#include "win32/win_gdi_bitmaps.h"

#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

extern "C" {
// The previous mode, or 0 for an unknown mode or context.
INT SetMapMode(HDC hdc, INT mode);
INT GetMapMode(HDC hdc);
// Extents are ignored (TRUE) outside the two scalable modes; a zero extent
// answers FALSE. Each call answers the previous value through `previous`.
BOOL SetWindowExtEx(HDC hdc, INT x, INT y, SIZE *previous);
BOOL SetViewportExtEx(HDC hdc, INT x, INT y, SIZE *previous);
BOOL GetWindowExtEx(HDC hdc, SIZE *size);
BOOL GetViewportExtEx(HDC hdc, SIZE *size);
BOOL SetWindowOrgEx(HDC hdc, INT x, INT y, POINT *previous);
BOOL SetViewportOrgEx(HDC hdc, INT x, INT y, POINT *previous);
BOOL GetWindowOrgEx(HDC hdc, POINT *point);
BOOL GetViewportOrgEx(HDC hdc, POINT *point);
BOOL LPtoDP(HDC hdc, POINT *points, INT count);
BOOL DPtoLP(HDC hdc, POINT *points, INT count);
}
