// Win32 stand-in: pens, lines, polygons and rectangular clipping.
//
// Lines follow GDI: from the first point up to but not including the last,
// one pixel wide, in the selected pen's colour (a null pen draws nothing).
// Polygons are filled with the selected brush under the polygon fill mode
// (ALTERNATE: even-odd) and outlined with the pen; an inside-frame pen
// draws like a solid one at width 1. A pixel is inside when its centre is.
// Every drawing call clips to the context's surface and to the clip
// rectangle selected with SelectClipRgn (the one kind of region here).
#pragma once

#include "win32/win_gdi_bitmaps.h"

typedef struct HPEN__ *HPEN;
typedef struct HRGN__ *HRGN;

#define PS_SOLID 0
#define PS_NULL 5
#define PS_INSIDEFRAME 6

#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8

#define ALTERNATE 1
#define WINDING 2

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

// Region kinds answered by SelectClipRgn and GetClipBox.
#define NULLREGION 1
#define SIMPLEREGION 2
#define ERROR_REGION 0

extern "C" {
HPEN CreatePen(INT style, INT width, COLORREF color);
BOOL MoveToEx(HDC hdc, INT x, INT y, POINT *previous);
BOOL LineTo(HDC hdc, INT x, INT y);
BOOL Polyline(HDC hdc, const POINT *points, INT count);
BOOL Polygon(HDC hdc, const POINT *points, INT count);
INT SetPolyFillMode(HDC hdc, INT mode);
INT SetStretchBltMode(HDC hdc, INT mode);
INT GetStretchBltMode(HDC hdc);

HRGN CreateRectRgn(INT left, INT top, INT right, INT bottom);
// A copy of the region becomes the clip rectangle; null removes clipping.
INT SelectClipRgn(HDC hdc, HRGN region);
// The clip rectangle, or the surface's bounds without one.
INT GetClipBox(HDC hdc, RECT *rect);
}
