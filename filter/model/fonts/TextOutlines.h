// From a text to its glyph outlines in the current font of the font list.
//
// Both branches read each character's native outline, turns it into
// raw contours in em units (native 16.16 device units / 65536 / 32, y turned
// over; advance = cell increment / 32), flattens them, resolves their fill
// into outer contours and holes (ContourUnion.h), aligns the lines of the text and computes each
// character's bounds. Characters become glyphs by the rules of
// TextCharacters.h. Lines end at a line break (LF, CR, or CR LF as one):
// the glyph that ends a line gets the advance that brings the next line
// to start (left), end (right) or be centred where the line before it does,
// and the vertical advance that lays it one line spacing below: the font's
// cell height and external leading for a TrueType style, 1.2 em for a Type
// 1 font.
#pragma once

#include <cstdint>

#include "framework/KList.h"
#include "model/fonts/GlyphContours.h"

class KWinTTFonts;

// Alignment modes.
inline constexpr int kAlignLeft = 1;
inline constexpr int kAlignRight = 2;
inline constexpr int kAlignCentred = 3;

// Builds the outlines of a text (system code page, terminated) at smoothness
// level 0, 1 or 2 in the current font; the reserved arguments have no
// effect. On failure *head is null and the answer false. A current font of a
// kind without builder answers false and leaves *head as it was. The caller
// frees the result with FreeGlyphOutlines.
bool BuildTextOutlines(const char* text, int smoothness, int reserved1, int reserved2, float reserved3,
                       int alignment, GlyphOutline** head);

// Appends one CharContours per character of the text in the TrueType style
// with that full name; a style missing from the font set adds nothing.
bool BuildTrueTypeCharacters(const char* fullName, const char* text, KList& characters);
// The same in the given font set rather than the system's.
bool BuildTrueTypeCharacters(const KWinTTFonts& fonts, const char* fullName, const char* text,
                             KList& characters);

// Appends one CharContours per character of the text in the Type 1 font at
// that index of the Type 1 font table, captured from the font manager: the
// contours reversed, the advance 1.1 times the glyph's width (0.25 without
// width); a character without glyph is the missing-glyph box. False when
// the capture fails to build.
bool BuildType1Characters(std::uint16_t tableIndex, const char* text, KList& characters);

// Reverses the point order (and control flags) of every contour of a list.
void ReverseCharContours(KList& contours);

// Sets the advance of each line-ending glyph for the alignment mode (1, 2
// or 3; any other changes nothing) and its vertical advance to minus the
// line spacing (em units), so that each line lies below the last.
void AlignTextLines(int alignment, GlyphOutline* head, float lineSpacing);
