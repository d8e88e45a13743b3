// Win32 stand-in: GDI fonts and glyph outlines.
//
// Stands in for the font part of Win32 GDI: an information context, the
// family and style enumeration of the installed fonts, logical fonts
// selected into the context, and the native outline of a glyph. Underneath,
// fontconfig says which fonts are installed and FreeType reads them.
//
// Which fonts: every installed font whose outlines are TrueType quadratic
// curves (an sfnt with a 'glyf' table). A font file that FreeType cannot open,
// whose tables run past the end of the file, or whose first glyphs do not
// load is skipped; fonts are untrusted input. Each family holds at most one
// style per (weight, italic) pair, as a GDI family does: styles of other
// widths (Condensed, ...) form families of their own under their legacy
// family names.
//
// Scale: every logical font that the enumeration reports has lfHeight = -32,
// so one em is 32 device units. Glyph outlines then come in device units of
// 1/32 em, and a caller that divides them by 32 gets em units; that matches
// fonts read at one em through other routes. A logical font made by the
// caller with a negative lfHeight has an em of -lfHeight device units, a
// positive lfHeight is the cell height (ascent + descent), and 0 asks for the
// enumeration's em of 32.
//
// Matching: CreateFontIndirectA only records the logical font; when a glyph
// is asked for, the font is resolved in the context's font list by
// lfFaceName (case-insensitive; family name first, then full name), then by
// the nearest lfWeight, preferring the asked-for lfItalic. There is no
// substitution of another family: an unknown face answers GDI_ERROR.
// lfWidth, lfEscapement, lfOrientation, underline, strike-out and quality are
// recorded but not applied.
//
// Characters are UTF-16 code units; one without a glyph in the font gets the
// font's missing-glyph outline (glyph 0), as GDI does, except a control
// character below U+0020 (a line break), which is blank: no outline and no
// advance.
#pragma once

#include "win32/win_base.h"

#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64

// Values of LOGFONTA fields and font types.
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_STROKE_PRECIS 3
#define CLIP_STROKE_PRECIS 2
#define DRAFT_QUALITY 1
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

// NEWTEXTMETRICA ntmFlags and tmPitchAndFamily bits.
#define NTM_ITALIC 0x00000001
#define NTM_BOLD 0x00000020
#define NTM_REGULAR 0x00000040
#define TMPF_FIXED_PITCH 0x01 // set for variable-pitch fonts, as in GDI
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

// GetGlyphOutlineA formats and results.
#define GGO_NATIVE 2
#define GDI_ERROR 0xFFFFFFFFu
#define TT_POLYGON_TYPE 24
#define TT_PRIM_LINE 1
#define TT_PRIM_QSPLINE 2

typedef struct tagLOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA;

typedef struct tagENUMLOGFONTA {
    LOGFONTA elfLogFont;
    BYTE elfFullName[LF_FULLFACESIZE];
    BYTE elfStyle[LF_FACESIZE];
} ENUMLOGFONTA;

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

// The enumeration's metrics: a font's text metrics and four more fields.
typedef struct tagNEWTEXTMETRICA : TEXTMETRICA {
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
} NEWTEXTMETRICA;

// A 16.16 fixed-point number: read as one signed 32-bit value it is
// value * 65536 + fract.
typedef struct tagFIXED {
    WORD fract;
    SHORT value;
} FIXED;

typedef struct tagPOINTFX {
    FIXED x;
    FIXED y;
} POINTFX;

// The 2x2 transform applied to an outline: x' = eM11 x + eM21 y,
// y' = eM12 x + eM22 y.
typedef struct tagMAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
} MAT2;

typedef struct tagGLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin;
    SHORT gmCellIncX;
    SHORT gmCellIncY;
} GLYPHMETRICS;

// GGO_NATIVE buffer: per contour a TTPOLYGONHEADER (cb counts the header and
// every record of the contour), then TTPOLYCURVE records of 4 + 8 * cpfx
// bytes. Coordinates are device units with y up. A QSPLINE record lists
// off-curve points with implied on-curve midpoints between consecutive ones;
// its last point is on the curve. A contour closes implicitly from its last
// point back to pfxStart.
typedef struct tagTTPOLYGONHEADER {
    DWORD cb;
    DWORD dwType;
    POINTFX pfxStart;
} TTPOLYGONHEADER;

typedef struct tagTTPOLYCURVE {
    WORD wType;
    WORD cpfx;
    POINTFX apfx[1];
} TTPOLYCURVE;

// Family pass: one call per family; style pass: one call per style of the
// named family. A zero answer ends the enumeration.
typedef INT (*FONTENUMPROCA)(const ENUMLOGFONTA* font, const NEWTEXTMETRICA* metrics,
                             DWORD fontType, LPARAM lParam);

extern "C" {
// Only the "DISPLAY" driver exists; the context lists the installed fonts as
// fontconfig reports them at the moment of the call (fontconfig's own
// configuration, FONTCONFIG_FILE included, decides which folders).
HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* initData);
BOOL DeleteDC(HDC hdc);

// With a null face: the family pass; with a face: the style pass of that
// family. Answers the last callback's answer, and 0 when no callback was made.
INT EnumFontFamiliesA(HDC hdc, LPCSTR face, FONTENUMPROCA proc, LPARAM lParam);

HFONT CreateFontIndirectA(const LOGFONTA* font);
// Selecting a font answers the one it replaces (the context's default font
// the first time); null on a bad handle.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Deleting a font that is still selected into a context fails.
BOOL DeleteObject(HGDIOBJ object);

// GGO_NATIVE only. uChar is the character's Unicode code point, up to
// U+10FFFF. With cbBuffer 0 or no buffer: the size in bytes of the
// outline, metrics filled. Otherwise the outline is written and its size
// answered. 0 for a glyph without outline (metrics still valid); GDI_ERROR on
// failure (metrics zeroed), also when the buffer is too small.
DWORD GetGlyphOutlineA(HDC hdc, UINT uChar, UINT fuFormat, GLYPHMETRICS* lpgm, DWORD cbBuffer,
                       LPVOID lpvBuffer, const MAT2* lpmat2);
}
