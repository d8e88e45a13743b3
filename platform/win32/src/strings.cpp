// Win32 stand-in: UTF-8 to UTF-16 conversion and the font name order.
//
// The decoder accepts exactly well-formed UTF-8 (no overlong forms, no
// surrogate code points, nothing above U+10FFFF); each maximal ill-formed
// subsequence becomes one U+FFFD, or fails the call under
// MB_ERR_INVALID_CHARS.
#include "win32/win_strings.h"

#include "utf8.h"

#include <cstddef>
#include <cstring>
#include <string>

using w32::decode_utf8;

namespace {

// Converts UTF-8 to UTF-16, steps through UTF-8 text by whole characters and compares strings with
// ASCII case folded. Conversion and stepping share decode_utf8, so both divide ill-formed text
// alike, and CharPrevA is built on CharNextA. The comparison works on bytes and does not decode.
unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

} // namespace

extern "C" INT MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                                   INT cbMultiByte, LPWSTR lpWideCharStr, INT cchWideChar) {
    if (CodePage != CP_ACP && CodePage != CP_UTF8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((dwFlags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS)) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (lpMultiByteStr == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && lpWideCharStr == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    // With -1 the terminating null is converted and counted too: "ab" gives 3. With an explicit
    // length, nulls are ordinary characters.
    size_t n = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    const bool strict = (dwFlags & MB_ERR_INVALID_CHARS) != 0;

    size_t written = 0;
    for (size_t i = 0; i < n;) {
        char32_t cp;
        bool bad;
        i += decode_utf8(s + i, n - i, &cp, &bad);
        if (bad && strict) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        // Characters from U+10000 up need a surrogate pair.
        size_t units = cp >= 0x10000 ? 2 : 1;
        // With a size of 0 nothing is written, and the result is the number of units needed.
        if (cchWideChar > 0) {
            // Checked for the whole character, so a pair is never split. Units written before the
            // failure stay in the buffer.
            if (written + units > static_cast<size_t>(cchWideChar)) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            if (units == 2) {
                // U+1F600 leaves 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten,
                // 0x200, give 0xDE00.
                char32_t v = cp - 0x10000;
                lpWideCharStr[written] = static_cast<WCHAR>(0xD800 + (v >> 10));
                lpWideCharStr[written + 1] = static_cast<WCHAR>(0xDC00 + (v & 0x3FF));
            } else {
                lpWideCharStr[written] = static_cast<WCHAR>(cp);
            }
        }
        written += units;
        // The result is an INT, so a larger count cannot be returned.
        if (written > 0x7FFFFFFF) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    }
    return static_cast<INT>(written);
}

extern "C" LPSTR CharNextA(LPCSTR lpsz) {
    if (lpsz == nullptr || *lpsz == '\0')
        return const_cast<LPSTR>(lpsz);
    char32_t cp;
    bool bad;
    const auto *s = reinterpret_cast<const unsigned char *>(lpsz);
    // A UTF-8 character has at most 4 bytes, and strnlen keeps the decoder from reading past the
    // terminating null.
    return const_cast<LPSTR>(lpsz) + decode_utf8(s, strnlen(lpsz, 4), &cp, &bad);
}

extern "C" LPSTR CharPrevA(LPCSTR lpszStart, LPCSTR lpszCurrent) {
    if (lpszStart == nullptr || lpszCurrent == nullptr || lpszCurrent <= lpszStart)
        return const_cast<LPSTR>(lpszStart);
    // Ill-formed bytes make the steps depend on what came before: walk from
    // the start.
    LPCSTR p = lpszStart;
    // The test against `p` ends the walk at the terminating null, where CharNextA stays put. For
    // "a" and a two-byte character with the current position 3, `p` stops at 1.
    for (LPCSTR next = CharNextA(p); next < lpszCurrent && next != p; next = CharNextA(p))
        p = next;
    return const_cast<LPSTR>(p);
}

extern "C" SIZE_T W32WholeCharacterBytes(LPCSTR text, SIZE_T maxBytes) {
    return text == nullptr ? 0 : w32::utf8_floor(text, maxBytes);
}

// Null counts as an empty string. Case decides only between strings that are otherwise equal:
// "arial" comes before "Bold", and "Arial" before "arial".
extern "C" INT lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) {
    const auto* a = reinterpret_cast<const unsigned char*>(lpString1 ? lpString1 : "");
    const auto* b = reinterpret_cast<const unsigned char*>(lpString2 ? lpString2 : "");
    size_t i = 0;
    for (;; ++i) {
        unsigned char fa = fold(a[i]), fb = fold(b[i]);
        if (fa != fb) return fa < fb ? -1 : 1;
        if (fa == 0) break;
    }
    int plain = std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
    return plain < 0 ? -1 : (plain > 0 ? 1 : 0);
}
