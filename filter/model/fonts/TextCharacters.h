// How the characters of a text become glyphs, one rule for TrueType and
// Type 1 fonts alike:
//
// - Each character is one glyph: a surrogate pair of the UTF-16 text is one
//   character, from U+10000 to U+10FFFF.
// - A control character (U+0000 to U+001F and U+007F to U+009F) draws
//   nothing and takes no room. Of them, a line break (LF, CR, or CR LF as
//   one) starts a new line below the last (TextOutlines.h).
// - A character the font has no glyph for draws the missing-glyph box, one
//   character wide: a TrueType font's own (the operating system answers
//   with it), and for a Type 1 font, whose font manager answers with no
//   glyph at all, the box of AddMissingGlyphBox.
#pragma once

#include <cstdint>

#include "framework/KList.h"
#include "win32/win32.h"

// The character that starts at text[0], reading a surrogate pair as one;
// *units is set to the code units it takes (1 or 2). text must hold a
// terminator after its last character.
std::uint32_t CharacterAt(const WCHAR* text, std::uint32_t* units);

// How many characters the first `units` code units of text hold.
std::uint32_t CountCharacters(const WCHAR* text, std::uint32_t units);

bool IsControlCharacter(std::uint32_t character);
inline bool IsLineBreak(std::uint32_t character) {
    return character == 10 || character == 13;
}

// The missing-glyph box as raw contours in em units, y down, as the Type 1
// builder delivers contours: an outer rectangle from x 0.05 to 0.55 and y 0
// to -0.7 (the baseline up to about a capital's height) and a hole 0.05 in
// from it. False when memory runs out.
bool AddMissingGlyphBox(KList& contours);

// The distance from one line to the next in a Type 1 font, em units: the
// font manager reports no line spacing, and 1.2 em is a Type 1 font's
// customary one.
inline constexpr float kType1LineSpacing = 1.2f;
