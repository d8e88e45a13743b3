/*
 * Captures one character's outline by letting the font manager call back for each move, line,
 * curve and close. Points gather in fCurrent; closing copies that contour into fContours and
 * empties fCurrent for the next. The constructor selects the font and runs Capture, which settles
 * validity, trims the contour list and then computes the bounds of a valid glyph. The callbacks
 * find the glyph through their last argument.
 */
#include "model/fonts/KType1Glyph.h"

#include <algorithm>

#include "model/fonts/FontManagerBinding.h"

namespace {

// x kept, y turned over.
constexpr std::int32_t kFlipY[6] = {0x10000, 0, 0, -0x10000, 0, 0};

KGlyphPoint Point(const FontManagerPoint& p, std::uint8_t kind) {
    KGlyphPoint g;
    g.Set(p.x, p.y, kind);
    return g;
}

} // namespace

KType1Glyph::KType1Glyph(HDC context, KType1FontEntry& font, std::uint32_t character)
    : fCharacter(character) {
    font.logicalFont.lfHeight = -1;
    if (character > 0xFFFF) {
        fOutlineResult = kType1CharacterUnnamed;
        // The unnamed character keeps no buffers, and its validity and box stay at their initial
        // zero.
        fContours.Resize(0);
        fCurrent.Release();
        return;
    }
    HFONT created = CreateFontIndirectA(&font.logicalFont);
    HGDIOBJ previous = created ? SelectObject(context, created) : nullptr;
    Capture(context, static_cast<std::uint16_t>(character));
    // A font must not be deleted while it is selected into a context, so the earlier object is
    // selected back first.
    if (previous) SelectObject(context, previous);
    if (created) DeleteObject(created);
}

void KType1Glyph::Capture(HDC context, std::uint16_t character) {
    try {
        fOutlineResult = FontManagerGetOutline(context, character, kFlipY, MoveTo, LineTo, CurveTo,
                                               ClosePath, this);
        // Any result other than 0 counts as failure and is replaced by that of the wide call,
        // which then decides validity.
        if (fOutlineResult != 0)
            fOutlineResult = FontManagerGetOutlineW(context, character, kFlipY, MoveTo, LineTo,
                                                    CurveTo, ClosePath, this);
        fValid = fOutlineResult == 0 ? 1 : 0;
        fContours.Resize(fContours.count);
        if (fValid) ComputeBounds();
    } catch (...) {
        fValid = 0;
        fContours.Release();
    }
    fCurrent.Release();
}

void KType1Glyph::ComputeBounds() {
    // Starting at 0 keeps the origin in the box: x values from 3 to 10 give a width of 10, and
    // values from -4 to -2 a width of 4.
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (std::uint32_t c = 0; c < fContours.count; ++c) {
        const KGlyphPointList& contour = fContours.contours[c];
        for (std::uint32_t i = 0; i < contour.count; ++i) {
            const KGlyphPoint& p = contour.points[i];
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    fMinimum.Set(x0, y0, 0);
    fMaximum.Set(x1, y1, 0);
    fSize.Set(x1 - x0, y1 - y0, 0);
}

// A point or contour that cannot be stored is dropped; the callbacks still
// go on. Only an exception stops the outline.
int KType1Glyph::MoveTo(const FontManagerPoint* point, void* glyph) {
    // No exception may pass through the font manager's own frames, so each callback turns one into
    // a result of 0.
    try {
        auto* self = static_cast<KType1Glyph*>(glyph);
        self->fCurrent.Release();
        self->fCurrent.Append(Point(*point, kGlyphOutlinePoint));
        return 1;
    } catch (...) {
        return 0;
    }
}

int KType1Glyph::LineTo(const FontManagerPoint* point, void* glyph) {
    try {
        static_cast<KType1Glyph*>(glyph)->fCurrent.Append(Point(*point, kGlyphOutlinePoint));
        return 1;
    } catch (...) {
        return 0;
    }
}

int KType1Glyph::CurveTo(const FontManagerPoint* control1, const FontManagerPoint* control2,
                         const FontManagerPoint* end, void* glyph) {
    try {
        KGlyphPointList& current = static_cast<KType1Glyph*>(glyph)->fCurrent;
        current.Append(Point(*control1, kGlyphControlPoint));
        current.Append(Point(*control2, kGlyphControlPoint));
        if (end) current.Append(Point(*end, kGlyphOutlinePoint));
        return 1;
    } catch (...) {
        return 0;
    }
}

int KType1Glyph::ClosePath(void* glyph) {
    try {
        auto* self = static_cast<KType1Glyph*>(glyph);
        // The flag is set before Append because Assign copies it into the stored contour along
        // with the points.
        self->fCurrent.trimmed = self->fCurrent.Resize(self->fCurrent.count) ? 1 : 0;
        self->fContours.Append(self->fCurrent);
        self->fCurrent.Release();
        return 1;
    } catch (...) {
        return 0;
    }
}
