// Win32 stand-in: comparing UTF-8 texts without regard to case, character
// by character (as the "A" calls' searches and sorts do), with the case
// mappings of Unicode rather than of ASCII only.
#pragma once

#include <string_view>

namespace w32 {

// The lower-case form of a character (itself when it has none).
char32_t fold_case(char32_t c);

// Compares `a` with `b` by folded characters: below 0, 0 or above 0. With
// `prefixOnly`, 0 when `a` begins with `b`. An ill-formed sequence is one
// character, U+FFFD.
int compare_ignoring_case(std::string_view a, std::string_view b, bool prefixOnly = false);

} // namespace w32
