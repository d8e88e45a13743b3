// UTF-8 text in the command's messages: counted in characters and cut
// between them, never inside one.
#pragma once

#include "win32/win_strings.h"

#include <cstddef>
#include <string>

namespace emberline {

// The characters of a UTF-8 text (an ill-formed sequence counts as one).
inline std::size_t character_count(const std::string &text) {
    std::size_t n = 0;
    for (const char *p = text.c_str(); *p != '\0'; p = CharNextA(p))
        ++n;
    return n;
}

// The longest beginning of the text of whole characters within `maxBytes`.
inline std::string whole_characters(const std::string &text, std::size_t maxBytes) {
    return text.substr(0, W32WholeCharacterBytes(text.c_str(), maxBytes));
}

// The text cut between characters to about `maxBytes`, "..." marking a cut.
inline std::string shortened(const std::string &text, std::size_t maxBytes) {
    const std::string kept = whole_characters(text, maxBytes);
    return kept.size() < text.size() ? kept + "..." : kept;
}

// "N bytes", or "1 byte"; "N characters", or "1 character".
inline std::string bytes_said(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}
inline std::string characters_said(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " character" : " characters");
}

// "N bytes" with, when they differ, "(M characters)".
inline std::string bytes_and_characters(const std::string &text) {
    const std::size_t characters = character_count(text);
    std::string said = bytes_said(text.size());
    if (characters != text.size())
        said += " (" + characters_said(characters) + ")";
    return said;
}

// "K of <whose> N bytes", with, when they differ from the bytes, "(k of
// <its> n characters)": how much of `whole` its beginning `part` is.
inline std::string part_of(const std::string &part, const std::string &whole, const char *whose, const char *its) {
    std::string said = std::to_string(part.size()) + " of " + whose + " " + bytes_said(whole.size());
    const std::size_t characters = character_count(whole);
    if (characters != whole.size())
        said += " (" + std::to_string(character_count(part)) + " of " + its + " " + characters_said(characters) + ")";
    return said;
}

} // namespace emberline
