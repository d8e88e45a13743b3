// Win32 stand-in: drawing text and its metrics.
//
// Glyphs come from the installed font the context's logical font resolves
// to (a font naming no face or height: the first sans-serif style at 16
// pixels), drawn in the text colour as FreeType's hinted monochrome
// rendering sets them (stems snapped whole to the pixel grid, as screen
// fonts of small sizes draw); in OPAQUE mode the cell is first filled with the background
// colour. Without installed fonts text has the metrics of an 8 x 16 cell
// and draws nothing. GetStockObject(DEFAULT_GUI_FONT) is the font controls
// draw with when given none: no face named, 11 pixels to the em (8 points).
// Text is UTF-8, counts are in bytes: each character draws and measures as
// one glyph; each ill-formed sequence as U+FFFD ('?' in a font without it).
// GetCharWidthA answers the code points first..last.
#pragma once

#include "win32/win_gdi_text.h"
#include "win32/win_gdi_bitmaps.h"

#define TRANSPARENT 1
#define OPAQUE 2

#define TA_LEFT 0
#define TA_TOP 0
#define TA_UPDATECP 1
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_BOTTOM 8
#define TA_BASELINE 24

// DrawTextA formats.
#define DT_LEFT 0x0000
#define DT_TOP 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_NOCLIP 0x0100
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

extern "C" {
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA *metrics);
// Advance widths of the characters first..last, in pixels.
BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, INT *widths);
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, INT count, SIZE *size);
BOOL TextOutA(HDC hdc, INT x, INT y, LPCSTR text, INT count);
UINT SetTextAlign(HDC hdc, UINT align);
INT SetBkMode(HDC hdc, INT mode);
// Text in a rectangle: lines broken at line feeds (and, with DT_WORDBREAK,
// between words that would pass the right edge), aligned left, centred or
// right; DT_VCENTER and DT_BOTTOM place a DT_SINGLELINE line. '&' marks a
// mnemonic and is not drawn ("&&" draws one) unless DT_NOPREFIX. Drawing
// stays inside the rectangle unless DT_NOCLIP. DT_CALCRECT draws nothing and
// sets the rectangle's right and bottom to the text's extent. Answers the
// text's height (0 on failure); count -1 means up to the terminating zero.
INT DrawTextA(HDC hdc, LPCSTR text, INT count, RECT *rect, UINT format);
}
