// The Type 1 font manager stand-in (libATMLIB.so): its exported entry points
// and the values it exchanges with its callers.
//
// Callers bind it at run time by name and never link against it. It lists
// the Type 1 fonts that fontconfig knows and reads their outlines with
// FreeType:
//
// - ATMProperlyLoaded starts FreeType and fontconfig and answers non-zero
//   when both started; ATMFinish ends their use (answers ATM_NOERR).
// - ATMEnumFontsA reports every Type 1 face once, sorted by full name, as a
//   LOGFONTA whose lfFaceName is the full name (at most 31 bytes), with the
//   face's weight and italic, that name again as the face name and the flags
//   ATM_FLAG_TYPE1. A callback answering 0 ends the enumeration; failing to
//   list the fonts answers ATM_ENUM_FAILED.
// - ATMGetOutlineA and ATMGetOutlineW read the glyph of one UTF-16 code unit
//   through the font's Unicode map, in the face named by the lfFaceName of
//   the font selected into the device context. The unhinted outline is
//   scaled so that one em is 65536 x (-lfHeight) in 16.16 fixed point (a
//   positive lfHeight counts the same; 0 is one em of 1.0), the matrix is
//   applied, and each contour is delivered as move to, line to and curve to
//   (two control points, then the end) and close path; the segment that
//   closes a contour back to its start point is left to close path. A glyph
//   without contours answers ATM_NOERR without a callback.
#pragma once

#include <cstdint>

#include "win32/win_gdi_text.h"

// Results.
#define ATM_NOERR 0
#define ATM_NO_FONT (-201)     // no face of that name, or no font selected
#define ATM_NO_GLYPH (-202)    // the face has no glyph for the character
#define ATM_BAD_GLYPH (-203)   // the glyph does not load, or its points overflow 16.16 at the size asked
#define ATM_CANCELLED (-204)   // a callback answered 0
#define ATM_NOT_STARTED (-205) // FreeType or fontconfig did not start
#define ATM_BAD_ARGUMENT (-206)
#define ATM_ENUM_FAILED (-224)

// Flags of an enumerated font (low 16 bits).
#define ATM_FLAG_TYPE1 0x100
#define ATM_FLAG_MM_INSTANCE 0x400

// A point: x and y as 16.16 fixed values.
typedef struct ATMFixedPoint {
    int32_t x;
    int32_t y;
} ATMFixedPoint;

// A transform in 16.16 fixed values: x' = a x + c y + tx, y' = b x + d y + ty.
typedef struct ATMFixedMatrix {
    int32_t a, b, c, d, tx, ty;
} ATMFixedMatrix;

// Callbacks answer non-zero to go on.
typedef int (*ATMEnumFontsProc)(const LOGFONTA *font, const char *faceName, uint32_t flags, void *context);
typedef int (*ATMMoveToProc)(const ATMFixedPoint *point, void *context);
typedef int (*ATMLineToProc)(const ATMFixedPoint *point, void *context);
typedef int (*ATMCurveToProc)(const ATMFixedPoint *control1, const ATMFixedPoint *control2, const ATMFixedPoint *end,
                              void *context);
typedef int (*ATMClosePathProc)(void *context);

#define ATM_API __attribute__((visibility("default")))

extern "C" {
ATM_API int ATMProperlyLoaded(void);
ATM_API int ATMFinish(void);
ATM_API int ATMEnumFontsA(ATMEnumFontsProc callback, void *context);
ATM_API int ATMGetOutlineA(HDC hdc, uint16_t character, const ATMFixedMatrix *matrix, ATMMoveToProc moveTo,
                           ATMLineToProc lineTo, ATMCurveToProc curveTo, ATMClosePathProc closePath, void *context);
ATM_API int ATMGetOutlineW(HDC hdc, uint16_t character, const ATMFixedMatrix *matrix, ATMMoveToProc moveTo,
                           ATMLineToProc lineTo, ATMCurveToProc curveTo, ATMClosePathProc closePath, void *context);
}
