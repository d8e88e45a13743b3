// Counted strings and the number and text routines of the host utility
// layer. A counted string is a length byte followed by up to 255
// characters (Str255); the routines keep a NUL after the last character
// whenever there is room for one, so the text can also be read as a C
// string. Nothing here ever writes past 256 bytes.
#pragma once

#include "host/filter_record.h"

#include <cstddef>
#include <cstdint>

inline constexpr int kCountedMax = 255;

// A byte copy; nothing when either pointer is missing.
void CopyBytes(const void* from, void* to, std::size_t count);

// Sets `target` from a C string (cut at 255 characters).
void SetCounted(std::uint8_t* target, const char* text);
// The text of a counted string as a C string in `buffer` (`size` bytes).
void CountedToC(const std::uint8_t* counted, char* buffer, std::size_t size);

void AppendChar(std::uint8_t* target, char c);
// Appends `count` characters of `source` from its character `first`
// (1-based), never past the source's length nor 255 characters.
void AppendCounted(std::uint8_t* target, const std::uint8_t* source, int first, int count);
// Cuts `name` at its last full stop: what follows goes to `suffix` (empty
// without a full stop), the name keeps what precedes it.
void SplitAtLastDot(std::uint8_t* name, std::uint8_t* suffix);

char ToLowerAscii(char c);
// The index of the first occurrence of `pattern` in `text` (both NUL-
// terminated; at most 256 characters of the text are searched), or -1.
int FindText(const char* text, const char* pattern, bool ignoreCase);
// Writes `appendix` into `text` (a buffer of `size` bytes) right after the
// first occurrence of `marker`, ending the text there; false when the marker
// is missing. The result is cut to the buffer.
bool AppendAfterText(char* text, std::size_t size, const char* marker, const char* appendix);

void NumberToCountedString(std::int32_t value, std::uint8_t* out);
// The integer part, a full stop and up to `digits` fraction digits (0 to
// 9), rounded half up with the carry taken into the integer part; trailing
// zeros after the first fraction digit are dropped (1.50 -> "1.5",
// 0.96 at 1 digit -> "1.0").
void RealToCountedString(double value, int digits, std::uint8_t* out);
double PowerOf(double base, int exponent);
// Leading blanks, an optional minus and digits, then optional blanks; any
// other text (a blank between digits included) is refused (false, value 0).
// A number beyond 32 bits saturates by its sign and still answers true.
bool CountedStringToInt(const std::uint8_t* text, std::int32_t* value);

// Replaces every "^0", "^1", "^2" of `text` by the matching counted string,
// or by nothing when it is missing; the result is cut at 255 characters.
void ParamText(std::uint8_t* text, const std::uint8_t* p0, const std::uint8_t* p1,
               const std::uint8_t* p2);

void CodeToBytes(std::uint32_t code, std::uint8_t bytes[4]);
std::uint32_t BytesToCode(const std::uint8_t bytes[4]);

// (a << 16) / b in 16.16 fixed point, saturated; b = 0 gives -2147483647
// for a negative a, else 2147483647.
std::int32_t FixedRatio(std::int32_t a, std::int32_t b);
bool IsLineBreakCode(std::uint8_t c);
bool IsSmallCode(std::uint8_t c);
