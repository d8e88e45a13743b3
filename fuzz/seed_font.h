// seed_font.h: a small valid TrueType font for the font target's seeds:
// glyphs with holes, quadratic curves and one composite-free empty glyph.
#pragma once

#include <cstdint>
#include <vector>

// The bytes of the font, family "Seed Sans", style "Regular".
std::vector<std::uint8_t> seed_font();
