// Win32 stand-in: reading UTF-8 a character at a time.
#include "utf8.h"

namespace w32 {

// Reads and writes UTF-8 and finds where characters begin and end, with decode_utf8 as the judge
// of how many bytes one takes. It gets the number of following bytes and the second byte's range
// from the lead byte, then shifts in six bits per byte. utf8_step asks it for a length, utf8_floor
// adds up such steps, utf8_ceil builds on utf8_floor, and utf8_missing tries a partial character
// on it. It reads s[0] unchecked, so n must not be 0.
size_t decode_utf8(const unsigned char *s, size_t n, char32_t *out, bool *bad) {
    *bad = false;
    const unsigned char b0 = s[0];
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
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        // F0 with a second byte below 90 would give a value under 0x10000, which three bytes can
        // hold; F4 with 90 would already give 0x110000.
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        *bad = true;
        *out = kReplacementCharacter;
        return 1;
    }
    size_t i = 1;
    for (; i <= need; ++i) {
        if (i >= n)
            break;
        const unsigned char b = s[i];
        const unsigned char l = (i == 1) ? lo : 0x80, h = (i == 1) ? hi : 0xBF;
        if (b < l || b > h)
            break;
        cp = (cp << 6) | (b & 0x3F);
    }
    // i counts the bytes that fitted, without the one that did not, so the next step starts on
    // that one: E2 82 41 takes 2 bytes, then 41 is read as "A".
    if (i <= need) {
        *bad = true;
        *out = kReplacementCharacter;
        return i;
    }
    *out = cp;
    return need + 1;
}

size_t utf8_step(const std::string &s, size_t at) {
    if (at >= s.size())
        return 1;
    char32_t cp;
    bool bad;
    return decode_utf8(reinterpret_cast<const unsigned char *>(s.data()) + at, s.size() - at, &cp, &bad);
}

size_t utf8_floor(const std::string &s, size_t at) {
    if (at >= s.size())
        return s.size();
    // Ill-formed bytes make the steps depend on what came before: walk from
    // the text's start (an edit's text is short).
    size_t i = 0;
    while (i + utf8_step(s, i) <= at)
        i += utf8_step(s, i);
    return i;
}

size_t utf8_ceil(const std::string &s, size_t at) {
    if (at >= s.size())
        return s.size();
    const size_t start = utf8_floor(s, at);
    return start == at ? at : start + utf8_step(s, start);
}

int utf8_missing(const std::string &partial) {
    if (partial.empty())
        return -1;
    const auto lead = static_cast<unsigned char>(partial[0]);
    const int length = lead < 0x80                    ? 1
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
    if (length == 0 || partial.size() > size_t(length))
        return -1;
    char32_t cp;
    bool bad;
    const size_t took = decode_utf8(reinterpret_cast<const unsigned char *>(partial.data()), partial.size(), &cp, &bad);
    // A character merely cut short is also reported as bad, so the byte count decides: E2 82 takes
    // 2 of 2 and still needs 1, while E2 41 takes 1 of 2.
    if (took != partial.size())
        return -1; // a byte that cannot continue it
    return length - int(partial.size());
}

void append_utf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // The shift binds before the |: U+00E9 gives C0 | 3 = C3, then 80 | 29 = A9.
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace w32
