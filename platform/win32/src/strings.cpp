// Win32 stand-in: UTF-8 to UTF-16 conversion and the font name order.
//
// The decoder accepts exactly well-formed UTF-8 (no overlong forms, no
// surrogate code points, nothing above U+10FFFF); each maximal ill-formed
// subsequence becomes one U+FFFD, or fails the call under
// MB_ERR_INVALID_CHARS.
#include "win32/win_strings.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at s[0..n); answers the bytes consumed (at least
// 1) and stores the code point, or kReplacement with *bad set.
size_t decode_utf8(const unsigned char* s, size_t n, char32_t* out, bool* bad) {
    *bad = false;
    unsigned char b0 = s[0];
    if (b0 < 0x80) {
        *out = b0;
        return 1;
    }
    size_t need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        *bad = true;
        *out = kReplacement;
        return 1;
    }
    size_t i = 1;
    for (; i <= need; ++i) {
        if (i >= n) break;
        unsigned char b = s[i];
        unsigned char l = (i == 1) ? lo : 0x80, h = (i == 1) ? hi : 0xBF;
        if (b < l || b > h) break;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (i <= need) {
        *bad = true;
        *out = kReplacement;
        return i;
    }
    *out = cp;
    return need + 1;
}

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
        size_t units = cp >= 0x10000 ? 2 : 1;
        if (cchWideChar > 0) {
            if (written + units > static_cast<size_t>(cchWideChar)) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            if (units == 2) {
                char32_t v = cp - 0x10000;
                lpWideCharStr[written] = static_cast<WCHAR>(0xD800 + (v >> 10));
                lpWideCharStr[written + 1] = static_cast<WCHAR>(0xDC00 + (v & 0x3FF));
            } else {
                lpWideCharStr[written] = static_cast<WCHAR>(cp);
            }
        }
        written += units;
        if (written > 0x7FFFFFFF) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    }
    return static_cast<INT>(written);
}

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
