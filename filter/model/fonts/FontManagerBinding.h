// The run-time binding of the Type 1 font manager: availability, the end of
// use, font enumeration and glyph outlines through callbacks.
//
// The font manager is a library loaded at run time and never linked against:
// libATMLIB.so, found by an absolute path in the folder of the library (or
// program) that holds this binding, never by a bare name that a search path
// could answer. Its entry points are resolved by name. Without it, or when it
// reports that it did not start, binding fails after finishing: every
// service answers kFontManagerUnbound (-6), and the font list has only
// TrueType fonts. An entry point it does not export answers
// kFontManagerNoEntry (-5) while the binding stands.
#pragma once

#include <cstdint>

#include "win32/win32.h"

// Results of the binding's services.
inline constexpr std::int32_t kFontManagerUnbound = -6;       // not bound, or no entry point while unbound
inline constexpr std::int32_t kFontManagerNoEntry = -5;       // entry point missing while bound
inline constexpr std::int32_t kFontManagerEnumFailed = -224;  // enumeration failed
inline constexpr std::int32_t kFontManagerEnumFailedOld = -8; // enumeration failed (older managers)

// Flag bits of an enumerated font (low 16 bits).
inline constexpr std::uint32_t kFontManagerType1 = 0x100;
inline constexpr std::uint32_t kFontManagerMMInstance = 0x400;

// A point as two 16.16 fixed values, passed by address.
struct FontManagerPoint {
    std::int32_t x;
    std::int32_t y;
};

// Callbacks answer non-zero to go on.
using FontManagerEnumProc = int (*)(const LOGFONTA* font, const char* faceName, std::uint32_t flags, void* context);
using FontManagerMoveProc = int (*)(const FontManagerPoint* point, void* context);
using FontManagerLineProc = int (*)(const FontManagerPoint* point, void* context);
using FontManagerCurveProc = int (*)(const FontManagerPoint* control1, const FontManagerPoint* control2,
                                     const FontManagerPoint* end, void* context);
using FontManagerCloseProc = int (*)(void* context);

// True when the font manager is available (bound).
bool BindFontManager();
// The same with the library at that absolute path (the tests bind scripted
// font managers); a null path fails.
bool BindFontManagerFrom(const char* libraryPath);
// The font manager's answer to ending its use, or -6 without that entry point.
std::int32_t FinishFontManager();
// Calls the callback once per font; -224 or -8 mean the enumeration failed.
std::int32_t FontManagerEnumFonts(std::uint32_t flags, FontManagerEnumProc callback, void* context);
// Delivers every contour of the glyph (move to ... close path); 0 on success.
std::int32_t FontManagerGetOutline(HDC context, std::uint16_t character, const std::int32_t matrix[6],
                                   FontManagerMoveProc moveTo, FontManagerLineProc lineTo,
                                   FontManagerCurveProc curveTo, FontManagerCloseProc closePath, void* data);
std::int32_t FontManagerGetOutlineW(HDC context, std::uint16_t character, const std::int32_t matrix[6],
                                    FontManagerMoveProc moveTo, FontManagerLineProc lineTo,
                                    FontManagerCurveProc curveTo, FontManagerCloseProc closePath, void* data);
