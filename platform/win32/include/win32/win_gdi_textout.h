// Win32 stand-in: drawing text and its metrics.
//
// Glyphs come from the installed font the context's logical font resolves
// to (a font naming no face or height: the first sans-serif style at 16
// pixels), drawn in the text colour where FreeType's coverage is at least
// one half; in OPAQUE mode the cell is first filled with the background
// colour. Without installed fonts text has the metrics of an 8 x 16 cell
// and draws nothing.
#pragma once

#include "win32/win_gdi_text.h"
#include "win32/win_gdi_bitmaps.h"

typedef struct tagTEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA;

#define TRANSPARENT 1
#define OPAQUE 2

#define TA_LEFT 0
#define TA_TOP 0
#define TA_UPDATECP 1
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_BOTTOM 8
#define TA_BASELINE 24

extern "C" {
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA *metrics);
// Advance widths of the characters first..last, in pixels.
BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, INT *widths);
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, INT count, SIZE *size);
BOOL TextOutA(HDC hdc, INT x, INT y, LPCSTR text, INT count);
UINT SetTextAlign(HDC hdc, UINT align);
INT SetBkMode(HDC hdc, INT mode);
}
