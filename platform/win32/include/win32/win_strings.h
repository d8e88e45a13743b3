// Win32 stand-in: code page conversion and string comparison.
//
// Stands in for MultiByteToWideChar, CharNextA, CharPrevA and lstrcmpA of
// the Win32 API.
//
// Code pages: the system code page (CP_ACP) is UTF-8 on this platform, so a
// typed text in any language reaches the glyph lookup as UTF-16 code units;
// CP_UTF8 is the same conversion. Malformed UTF-8 becomes U+FFFD unless
// MB_ERR_INVALID_CHARS is given, in which case the call fails. Other code
// pages are refused with ERROR_INVALID_PARAMETER.
//
// lstrcmpA is one total order, used both to sort font names and to search
// them: strings are compared byte by byte with ASCII letters folded to lower
// case; strings equal under that folding are then ordered by their plain
// bytes. It answers 0 only for identical strings, so sorting and binary
// search can never disagree. A null pointer compares as the empty string.
#pragma once

#include "win32/win_base.h"

#define CP_ACP 0
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008

extern "C" {
// Converts cbMultiByte bytes of lpMultiByteStr (-1: up to and including its
// terminator) into UTF-16. With cchWideChar 0 it only answers the number of
// code units needed; otherwise it writes at most cchWideChar units and
// answers how many it wrote, or 0 with ERROR_INSUFFICIENT_BUFFER.
INT MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, INT cbMultiByte,
                        LPWSTR lpWideCharStr, INT cchWideChar);

// The next character of a UTF-8 text and the start of the one before:
// characters as MultiByteToWideChar reads them (a maximal ill-formed
// sequence is one). CharNextA answers lpsz itself at the terminator (or for
// null); CharPrevA answers lpszStart when lpszCurrent is not past it.
LPSTR CharNextA(LPCSTR lpsz);
LPSTR CharPrevA(LPCSTR lpszStart, LPCSTR lpszCurrent);

// The bytes of the longest beginning of `text` that holds whole characters
// only and at most `maxBytes` bytes: where a UTF-8 text may be cut.
SIZE_T W32WholeCharacterBytes(LPCSTR text, SIZE_T maxBytes);

// Negative, zero or positive as lpString1 sorts before, equal to or after
// lpString2 in the order described above.
INT lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
}
