// Whether an installed font has glyphs for the characters of a text: the
// fonts fontconfig lists under the name, read through their Unicode maps
// with FreeType, as the window reads them.
#pragma once

#include <string>

namespace emberline {

enum class GlyphCoverage {
    Unknown, // no installed font goes by that name, or no character to look for
    None,    // the font maps none of the text's characters (blanks aside)
    Some,    // it maps at least one of them
};

// `fontName` as the window's font menu shows it: a family ("DejaVu Sans"),
// a full name, or a Type 1 face's full name followed by " (Type 1)". The
// text is UTF-8, read as the filter reads it (UTF-16 code units, an
// ill-formed sequence as U+FFFD); blanks and control characters are not
// looked for, as they draw nothing.
GlyphCoverage FontCoverage(const std::string &fontName, const std::string &text);

} // namespace emberline
