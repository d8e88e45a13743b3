// Win32 stand-in: device contexts of windows and the screen's capabilities.
//
// A window's device context carries the window and the screen's figures;
// its pixels come with the drawing part of GDI. A class with CS_OWNDC keeps
// one context for each window's life (ReleaseDC leaves it alone); other
// windows get a fresh context from GetDC that ReleaseDC deletes.
#pragma once

#include "win32/win_windows.h"

// GetDeviceCaps indices.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define RC_PALETTE 0x0100

extern "C" {
// A null window gives a context of the screen.
HDC GetDC(HWND hwnd);
// Answers 1 when released, 0 for a context that is not the window's.
INT ReleaseDC(HWND hwnd, HDC hdc);
HWND WindowFromDC(HDC hdc);
// The screen: the desktop's size in pixels, 32 bits per pixel in one plane,
// 96 pixels per inch, no palette.
INT GetDeviceCaps(HDC hdc, INT index);
}
