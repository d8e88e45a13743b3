/*
 * Reads UTF-16 text by character and builds the box drawn in place of a missing glyph.
 * CountCharacters and CharacterAt split a terminated text alike, so a caller can size an array
 * with the one and step through it with the other. A surrogate without its partner counts as one
 * character in both.
 */
#include "model/fonts/TextCharacters.h"

#include <new>

#include "model/fonts/GlyphContours.h"

namespace {

bool IsHighSurrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A rectangle of outline points, (x0, y0) to (x1, y0) to (x1, y1) and
// back, appended.
bool AddRectangle(KList& contours, float x0, float y0, float x1, float y1) {
    auto* c = new (std::nothrow) CharContour;
    if (!c) return false;
    if (!c->Allocate(4)) {
        delete c;
        return false;
    }
    const ContourPoint corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        c->points[i] = corners[i];
        c->controlFlags[i] = kOutlinePoint;
    }
    try {
        // The list owns the contour only once Append succeeds; after a throw it must still be
        // deleted here.
        contours.Append(c);
    } catch (std::int32_t) {
        delete c;
        return false;
    }
    return true;
}

} // namespace

std::uint32_t CharacterAt(const WCHAR* text, std::uint32_t* units) {
    const std::uint32_t first = text[0];
    // text[1] is read only after a high surrogate, where at the latest the terminator stands.
    if (IsHighSurrogate(first) && IsLowSurrogate(text[1])) {
        *units = 2;
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return 0x10000 + ((first - 0xD800) << 10) + (std::uint32_t(text[1]) - 0xDC00);
    }
    *units = 1;
    return first;
}

std::uint32_t CountCharacters(const WCHAR* text, std::uint32_t units) {
    std::uint32_t characters = 0;
    for (std::uint32_t i = 0; i < units; ++characters)
        i += i + 1 < units && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]) ? 2 : 1;
    return characters;
}

bool IsControlCharacter(std::uint32_t character) {
    return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

// When the second rectangle fails, the first stays in contours, so the caller has to discard the
// list's content.
bool AddMissingGlyphBox(KList& contours) {
    constexpr float kLeft = 0.05f, kRight = 0.55f, kTop = -0.7f, kStroke = 0.05f;
    // The hole runs the other way round: the box is filled between the two.
    return AddRectangle(contours, kLeft, 0.0f, kRight, kTop) &&
           AddRectangle(contours, kRight - kStroke, -kStroke, kLeft + kStroke, kTop + kStroke);
}
