// Win32 stand-in: what a device context has selected, and the description
// behind a GDI object handle (fonts so far).
#pragma once

#include "win32/win_gdi_text.h"

#define OBJ_FONT 6

extern "C" {
// The object of that type selected into the context (its default font when
// none was selected), or null for a bad context or an unknown type.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
// For a font: with no buffer the size of a LOGFONTA; otherwise copies at
// most size bytes of its LOGFONTA and answers how many. 0 on a bad handle.
INT GetObjectA(HGDIOBJ object, INT size, LPVOID buffer);
}
