/*
 * Builds, cuts, searches and converts short texts, mostly length-prefixed strings. The append
 * routines raise the length byte and store at the new length, so a target must already hold a
 * valid length, and one that reaches 255 takes no more. The number writers format into a local C
 * buffer and hand it to SetCounted; ParamText composes in a local string and copies it back. No
 * buffer size is passed for a counted string: its routines count on 256 bytes.
 */
#include "app/host/CountedStrings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// With 255 characters the NUL would land on index 256, past the buffer, so a full string goes
// without one.
void Terminate(std::uint8_t* s) {
    if (s[0] < kCountedMax) s[s[0] + 1] = 0;
}

bool IsBlank(std::uint8_t c) {
    return c == ' ' || c == '\t';
}

} // namespace

// The source comes first, unlike in memcpy, and memmove lets the two ranges overlap.
void CopyBytes(const void* from, void* to, std::size_t count) {
    if (from == nullptr || to == nullptr || count == 0) return;
    std::memmove(to, from, count);
}

void SetCounted(std::uint8_t* target, const char* text) {
    // A null text gives length 0, so CopyBytes does nothing and the target becomes an empty
    // string.
    const std::size_t length = text != nullptr ? strnlen(text, kCountedMax) : 0;
    target[0] = static_cast<std::uint8_t>(length);
    CopyBytes(text, target + 1, length);
    Terminate(target);
}

void CountedToC(const std::uint8_t* counted, char* buffer, std::size_t size) {
    if (size == 0) return;
    const std::size_t length = counted != nullptr ? std::min<std::size_t>(counted[0], size - 1) : 0;
    if (length != 0) std::memcpy(buffer, counted + 1, length);
    buffer[length] = '\0';
}

void AppendChar(std::uint8_t* target, char c) {
    if (target[0] >= kCountedMax) return;
    target[++target[0]] = static_cast<std::uint8_t>(c);
    Terminate(target);
}

void AppendCounted(std::uint8_t* target, const std::uint8_t* source, int first, int count) {
    if (source == nullptr || first < 1 || count <= 0) return;
    for (int i = first; i < first + count && i <= source[0] && target[0] < kCountedMax; ++i)
        target[++target[0]] = source[i];
    Terminate(target);
}

void SplitAtLastDot(std::uint8_t* name, std::uint8_t* suffix) {
    suffix[0] = 0;
    int dot = name[0];
    while (dot > 0 && name[dot] != '.') --dot;
    if (dot == 0) {
        Terminate(suffix);
        return;
    }
    // The suffix is copied before the name is shortened, because AppendCounted stops at the name's
    // length byte. For "a.b.tif" dot is 4: three characters from 5 give "tif", then the length
    // becomes 3, leaving "a.b".
    AppendCounted(suffix, name, dot + 1, name[0] - dot);
    name[0] = static_cast<std::uint8_t>(dot - 1);
    Terminate(name);
}

char ToLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int FindText(const char* text, const char* pattern, bool ignoreCase) {
    if (text == nullptr || pattern == nullptr) return -1;
    const std::size_t length = strnlen(text, 256);
    const std::size_t wanted = std::strlen(pattern);
    if (wanted == 0) return 0;
    // Every start is tried in turn: after a mismatch the scan goes on one
    // past the start it tried, so "ab" is found in "aab".
    for (std::size_t start = 0; start + wanted <= length; ++start) {
        std::size_t k = 0;
        while (k < wanted) {
            const char a = ignoreCase ? ToLowerAscii(text[start + k]) : text[start + k];
            const char b = ignoreCase ? ToLowerAscii(pattern[k]) : pattern[k];
            if (a != b) break;
            ++k;
        }
        if (k == wanted) return static_cast<int>(start);
    }
    return -1;
}

bool AppendAfterText(char* text, std::size_t size, const char* marker, const char* appendix) {
    if (text == nullptr || size == 0 || appendix == nullptr) return false;
    const int at = FindText(text, marker, false);
    if (at < 0) return false;
    std::size_t to = static_cast<std::size_t>(at) + std::strlen(marker);
    // The bound keeps the last byte of the buffer for the NUL. Whatever followed the marker is
    // overwritten or cut off.
    for (const char* p = appendix; *p != '\0' && to + 1 < size; ++p) text[to++] = *p;
    text[std::min(to, size - 1)] = '\0';
    return true;
}

void NumberToCountedString(std::int32_t value, std::uint8_t* out) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    SetCounted(out, digits);
}

void RealToCountedString(double value, int digits, std::uint8_t* out) {
    out[0] = 0;
    if (!std::isfinite(value)) {
        SetCounted(out, std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf"));
        return;
    }
    digits = std::clamp(digits, 0, 9);
    const double scale = PowerOf(10.0, digits);
    const double magnitude = std::fabs(value);
    // Rounded once as a whole, so a carry out of the fraction reaches the
    // integer part (0.96 at one digit gives 1.0, not "0.:").
    const double scaled = std::floor(magnitude * scale + 0.5);
    // Larger values don't go through the split into 64-bit integers below; a product that
    // overflowed to infinity also lands here.
    if (scaled >= 9.0e18) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", digits, value);
        SetCounted(out, text);
        return;
    }
    const auto whole = static_cast<std::uint64_t>(scaled);
    const auto unit = static_cast<std::uint64_t>(scale);
    std::uint64_t fraction = whole % unit;
    int kept = digits;
    // At 2 digits 1.5 gives whole 150 and fraction 50, cut to 5 with one digit kept: "1.5". For
    // 1.05 the fraction is 5 with two digits kept, and the zero padding below restores "05".
    while (kept > 1 && fraction % 10 == 0) {
        fraction /= 10;
        --kept;
    }
    char text[48];
    // The sign depends on the rounded number too, so -0.001 at 2 digits reads "0.0" and not
    // "-0.0".
    const bool negative = value < 0 && whole != 0;
    if (digits == 0)
        std::snprintf(text, sizeof text, "%s%llu.", negative ? "-" : "",
                      static_cast<unsigned long long>(whole));
    else
        std::snprintf(text, sizeof text, "%s%llu.%0*llu", negative ? "-" : "",
                      static_cast<unsigned long long>(whole / unit), kept,
                      static_cast<unsigned long long>(fraction));
    SetCounted(out, text);
}

double PowerOf(double base, int exponent) {
    double result = 1.0;
    for (int i = 0; i < exponent; ++i) result *= base;
    return result;
}

bool CountedStringToInt(const std::uint8_t* text, std::int32_t* value) {
    if (value != nullptr) *value = 0;
    if (text == nullptr || value == nullptr) return false;
    const int length = text[0];
    int i = 1;
    while (i <= length && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i <= length && text[i] == '-') {
        negative = true;
        ++i;
    }
    const int firstDigit = i;
    std::int64_t magnitude = 0;
    while (i <= length && text[i] >= '0' && text[i] <= '9') {
        // Growth stops once the value passes INT32_MAX, so 64 bits can't overflow however many
        // digits follow. Those digits are still consumed, and the clamp at the end saturates:
        // "99999999999" gives 2147483647.
        if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (text[i] - '0');
        ++i;
    }
    if (i == firstDigit) return false;
    while (i <= length && IsBlank(text[i])) ++i;
    if (i <= length) return false;
    const std::int64_t signed_ = negative ? -magnitude : magnitude;
    *value = static_cast<std::int32_t>(std::clamp<std::int64_t>(signed_, INT32_MIN, INT32_MAX));
    return true;
}

void ParamText(std::uint8_t* text, const std::uint8_t* p0, const std::uint8_t* p1,
               const std::uint8_t* p2) {
    const std::uint8_t* params[3] = {p0, p1, p2};
    std::uint8_t result[256] = {};
    const int length = text[0];
    for (int i = 1; i <= length; ++i) {
        if (text[i] == '^' && i < length && text[i + 1] >= '0' && text[i + 1] <= '2') {
            // Inserted text goes straight to the result and isn't scanned again, so a "^1" inside
            // a parameter stays as it is. A caret before other characters is copied like ordinary
            // text.
            const std::uint8_t* p = params[text[i + 1] - '0'];
            if (p != nullptr) AppendCounted(result, p, 1, p[0]);
            ++i;
            continue;
        }
        AppendChar(result, static_cast<char>(text[i]));
    }
    std::memcpy(text, result, static_cast<std::size_t>(result[0]) + 1);
    Terminate(text);
}

// The highest byte comes first whatever the machine's byte order: 0x01020304 gives 1, 2, 3, 4, and
// BytesToCode reverses it.
void CodeToBytes(std::uint32_t code, std::uint8_t bytes[4]) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(code >> (24 - 8 * i));
}

std::uint32_t BytesToCode(const std::uint8_t bytes[4]) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

std::int32_t FixedRatio(std::int32_t a, std::int32_t b) {
    if (b == 0) return a < 0 ? -INT32_MAX : INT32_MAX;
    // The 64-bit product can't overflow, and the division truncates toward zero: 3 and 2 give
    // 196608 / 2 = 98304, which is 1.5 in 16.16.
    const std::int64_t ratio = (static_cast<std::int64_t>(a) * 65536) / b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ratio, INT32_MIN, INT32_MAX));
}

bool IsLineBreakCode(std::uint8_t c) {
    return c >= 10 && c <= 12;
}

bool IsSmallCode(std::uint8_t c) {
    return c >= 1 && c <= 3;
}
