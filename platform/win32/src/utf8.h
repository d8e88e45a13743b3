// Win32 stand-in: the UTF-8 of the "A" calls (the system code page).
//
// Characters are read as the decoder steps: exactly well-formed UTF-8 (no
// overlong forms, no surrogate code points, nothing above U+10FFFF); each
// maximal ill-formed subsequence is one character, U+FFFD. Text is drawn,
// measured, cut and edited at these steps, never inside one.
#pragma once

#include <cstddef>
#include <string>

namespace w32 {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes one character at s[0..n) (n > 0); answers the bytes it takes (at
// least 1) and stores its code point, or U+FFFD with *bad set.
size_t decode_utf8(const unsigned char *s, size_t n, char32_t *out, bool *bad);

// The bytes of the character at s[at] (1 at or past the end).
size_t utf8_step(const std::string &s, size_t at);

// The start of the character holding byte `at` (the size at or past the end).
size_t utf8_floor(const std::string &s, size_t at);

// The end of the character holding byte `at - 1`: `at` itself when a
// character starts there (the size at or past the end).
size_t utf8_ceil(const std::string &s, size_t at);

// The bytes a partial character typed so far needs to be whole: 0 when it
// is whole, -1 when it can never be.
int utf8_missing(const std::string &partial);

// Appends the UTF-8 of a code point (at most U+10FFFF).
void append_utf8(std::string &out, char32_t c);

} // namespace w32
