// Win32 stand-in: GDI pixels: colours, bitmaps, DIB sections, brushes,
// memory device contexts, blits and bitmap loading.
//
// Every bitmap is a pixel surface of 1 bit (monochrome), 24 or 32 bits per
// pixel, rows padded to 4 bytes. A window's device context draws into the
// window's own 32-bit surface of its client size; a memory context into the
// bitmap selected in it (a 1 x 1 monochrome bitmap until one is selected).
// Colours are COLORREF values 0x00BBGGRR; 32-bit pixels are 0x00RRGGBB
// words. Coordinates have row 0 on top whatever the storage order.
//
// Monochrome pixels meet colour ones as GDI has them meet: a 0 bit takes the
// destination's text colour and a 1 bit its background colour; a colour
// pixel becomes 1 when it equals the source's background colour.
#pragma once

#include "win32/win_gdi_dc.h"

typedef DWORD COLORREF;
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define CLR_INVALID 0xFFFFFFFFu

// Bitmap headers as stored in .bmp files and passed to DIB calls (40 bytes).
typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // negative: rows stored top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

// With BI_BITFIELDS the three colour masks follow the header as DWORDs.
typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO;

#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0

// Raster operations.
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define NOTSRCCOPY 0x00330008u
#define DSTINVERT 0x00550009u
#define PATCOPY 0x00F00021u
#define PATINVERT 0x005A0049u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define DEFAULT_GUI_FONT 17

// LoadImageA.
#define IMAGE_BITMAP 0
#define LR_DEFAULTCOLOR 0x0000
#define LR_LOADFROMFILE 0x0010
#define LR_CREATEDIBSECTION 0x2000

extern "C" {
HDC CreateCompatibleDC(HDC hdc);
// A bitmap like the context's pixels: monochrome for a memory context that
// holds its initial bitmap, else 32 bits.
HBITMAP CreateCompatibleBitmap(HDC hdc, INT width, INT height);
// 1 or 32 bits per pixel in one plane; `bits`, when given, holds rows padded
// to 2 bytes, top row first.
HBITMAP CreateBitmap(INT width, INT height, UINT planes, UINT bitCount, const void *bits);
// Header size 40, 24 or 32 bits, BI_RGB (or BI_BITFIELDS with the masks of
// 0x00RRGGBB words). *bits receives the pixels, which belong to the bitmap.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section, DWORD offset);
HBRUSH CreateSolidBrush(COLORREF color);
HGDIOBJ GetStockObject(INT index);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);

// Blits clip to both surfaces; they answer FALSE for a bad context or an
// operation they do not know.
BOOL PatBlt(HDC hdc, INT x, INT y, INT width, INT height, DWORD rop);
BOOL BitBlt(HDC dst, INT x, INT y, INT width, INT height, HDC src, INT srcX, INT srcY, DWORD rop);
// 24-bit BI_RGB or 32-bit BI_RGB / BI_BITFIELDS rows, scaled to the
// destination by nearest pixel; the source rectangle is in the stored
// image's own coordinates (origin at its lower left when bottom-up). Answers
// the number of source rows used, 0 on failure.
INT StretchDIBits(HDC hdc, INT dstX, INT dstY, INT dstWidth, INT dstHeight, INT srcX, INT srcY, INT srcWidth,
                  INT srcHeight, const void *bits, const BITMAPINFO *info, UINT usage, DWORD rop);
INT FillRect(HDC hdc, const RECT *rect, HBRUSH brush);
// CLR_INVALID outside the surface or for a context without pixels.
COLORREF GetPixel(HDC hdc, INT x, INT y);
COLORREF SetPixel(HDC hdc, INT x, INT y, COLORREF color);
BOOL GdiFlush(void);

// Bitmap resources of a module (a painted W32BitmapResource, or an RT_BITMAP
// data resource holding a .bmp file or a header and its pixels), or with
// LR_LOADFROMFILE a .bmp file: 1, 4, 8, 24 or 32 bits, either row order,
// BI_RGB or BI_BITFIELDS. A missing or malformed image answers null.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, INT width, INT height, UINT flags);

// Stand-in calls: the 32-bit pixels under a window's or memory context
// (0x00RRGGBB words, top row first), for drawing straight into them, and
// the notice that they changed (a visible window shows them again).
typedef struct W32Pixels {
    void *bits;
    INT width;
    INT height;
    INT rowBytes;
} W32Pixels;
BOOL W32GetDCPixels(HDC hdc, W32Pixels *pixels);
void W32DCPixelsChanged(HDC hdc);
}
