// Win32 stand-in: what a device context has selected, and the description
// behind a GDI object handle (fonts, bitmaps and brushes).
#pragma once

#include "win32/win_gdi_bitmaps.h"
#include "win32/win_gdi_lines.h"
#include "win32/win_gdi_text.h"

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7

// A bitmap's description. bmBits is the pixels of a DIB section, else null.
typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN;

#define BS_SOLID 0
#define BS_NULL 1

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH;

extern "C" {
// The object of that type selected into the context (its default font when
// none was selected), or null for a bad context or an unknown type.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
// With no buffer the size of the object's description (LOGFONTA, BITMAP or
// LOGBRUSH); otherwise copies at most size bytes of it and answers how many.
// 0 on a bad handle.
INT GetObjectA(HGDIOBJ object, INT size, LPVOID buffer);
}
