// Win32 stand-in: logical palettes and the system palette.
//
// The screen is true colour unless a test asks for a palette display
// (w32::headless::SetScreenFormat): then GetDeviceCaps reports 8 bits,
// RC_PALETTE, the palette size and the reserved (static) entries, and the
// system palette holds the static colours in its first and last
// NUMRESERVED / 2 entries. Surfaces stay true colour: a palette index
// (PALETTEINDEX colours, DIB_PAL_COLORS colour tables) is resolved through
// the palette selected in the context that draws.
//
// RealizePalette puts a logical palette into the system palette: a palette
// as large as the system palette at the same indices, a smaller one from
// the first free index on. Static entries stay unless SetSystemPaletteUse
// gave them up (SYSPAL_NOSTATIC).
#pragma once

#include "win32/win_gdi_bitmaps.h"

typedef struct HPALETTE__ *HPALETTE;

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY;

// palNumEntries entries follow palVersion (0x300).
typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE;

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

// Colours naming a palette index, or an RGB matched in the palette.
#define PALETTEINDEX(i) ((COLORREF)(0x01000000u | (DWORD)(WORD)(i)))
#define PALETTERGB(r, g, b) (0x02000000u | RGB(r, g, b))

#define DIB_PAL_COLORS 1
#define SYSPAL_STATIC 1
#define SYSPAL_NOSTATIC 2
#define DEFAULT_PALETTE 15

extern "C" {
// Null without entries, with more than 256 or a version other than 0x300.
HPALETTE CreatePalette(const LOGPALETTE *palette);
// Answers the palette it replaces (the default palette of a new context).
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
// The number of entries mapped into the system palette; GDI_ERROR for a bad
// context.
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY *entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY *entries);
// 0 on a true-colour screen.
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY *entries);
// Answers the previous use, SYSPAL_ERROR (0) on a true-colour screen.
UINT SetSystemPaletteUse(HDC hdc, UINT use);
UINT GetSystemPaletteUse(HDC hdc);
}

#define GDI_ERROR 0xFFFFFFFFu
