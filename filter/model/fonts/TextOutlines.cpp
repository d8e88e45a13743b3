#include "model/fonts/TextOutlines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "framework/WList.h"
#include "model/fonts/CurveFlattening.h"
#include "model/fonts/FontList.h"
#include "model/fonts/GlyphOutlines.h"
#include "model/fonts/KType1GlyphString.h"
#include "model/fonts/KWinTTGlyphString.h"
#include "model/fonts/TextCharacters.h"

namespace {

// Native coordinates are device units of an em of 32, as 16.16 fixed values.
constexpr float kDeviceUnitsPerEm = 32.0f;

float FixedValue(const FIXED& f) {
    std::int32_t raw;
    std::memcpy(&raw, &f, sizeof raw);
    return static_cast<float>(raw) / 65536.0f / kDeviceUnitsPerEm;
}

ContourPoint Convert(const POINTFX& p) { return {FixedValue(p.x), -FixedValue(p.y)}; }

// Appends item to list, which then owns it; false, with item deleted, when
// the list cannot grow.
template <typename T>
bool AppendOwned(KList& list, T* item) {
    try {
        list.Append(item);
    } catch (std::int32_t) {
        delete item;
        return false;
    }
    return true;
}

// The raw contour of one native polygon: the start point, line points as
// outline points, and each quadratic record as its control points with the
// implied on-curve midpoints between them made explicit. So no two control
// points follow each other and the contour starts with an outline point.
CharContour* BuildContour(const KWinTTGlyphChar::Polygon& polygon) {
    std::uint32_t count = 1;
    for (std::uint32_t r = 0; r < polygon.curveCount; ++r) {
        const TTPOLYCURVE* c = polygon.curves[r];
        if (c->wType == TT_PRIM_LINE) count += c->cpfx;
        else if (c->wType == TT_PRIM_QSPLINE && c->cpfx >= 2) count += 2u * c->cpfx - 2u;
    }
    auto* contour = new (std::nothrow) CharContour;
    if (!contour) return nullptr;
    if (!contour->Allocate(count)) {
        delete contour;
        return nullptr;
    }
    std::uint32_t n = 0;
    auto put = [&](ContourPoint p, std::uint16_t flag) {
        contour->points[n] = p;
        contour->controlFlags[n] = flag;
        ++n;
    };
    put(Convert(polygon.header->pfxStart), kOutlinePoint);
    for (std::uint32_t r = 0; r < polygon.curveCount; ++r) {
        const TTPOLYCURVE* c = polygon.curves[r];
        const POINTFX* apfx = c->apfx;
        if (c->wType == TT_PRIM_LINE) {
            for (std::uint32_t k = 0; k < c->cpfx; ++k) put(Convert(apfx[k]), kOutlinePoint);
        } else if (c->wType == TT_PRIM_QSPLINE && c->cpfx >= 2) {
            for (std::uint32_t k = 0; k + 1 < c->cpfx; ++k) {
                const ContourPoint a = Convert(apfx[k]);
                put(a, kControlPoint);
                const ContourPoint b = Convert(apfx[k + 1]);
                if (k + 2 < c->cpfx) put({(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f}, kOutlinePoint);
                else put(b, kOutlinePoint);
            }
        }
    }
    // A contour that closes with a curve ends on its start point; the walk
    // closes every contour itself, so the repeat would only add a
    // zero-length edge.
    if (n > 1 && contour->controlFlags[n - 1] == kOutlinePoint && contour->points[n - 1].x == contour->points[0].x &&
        contour->points[n - 1].y == contour->points[0].y)
        --n;
    contour->count = n;
    return contour;
}

// The advance of the missing-glyph box that stands in for a character of a
// font that cannot be read: the box and as much room again as its left
// bearing on its right.
constexpr float kUnreadAdvance = 0.6f;

// A control character draws nothing and takes no room; any other character
// is the glyph the operating system answers with, the font's missing-glyph
// box for a character the font lacks. A character whose outline the system
// cannot read at all (the font's file gone, emptied or no longer a font
// since the font list was made) is the box of AddMissingGlyphBox, marked
// unread, so the text keeps its letters and the person can be told.
CharContours* BuildCharacter(const KWinTTGlyphChar& glyph) {
    auto* chars = new (std::nothrow) CharContours;
    if (!chars) return nullptr;
    chars->code = static_cast<std::int32_t>(glyph.GetCharacter());
    if (IsControlCharacter(glyph.GetCharacter())) return chars;
    if (glyph.IsUnread()) {
        chars->unread = true;
        chars->advance = kUnreadAdvance;
        if (!AddMissingGlyphBox(chars->contours)) {
            delete chars;
            return nullptr;
        }
        return chars;
    }
    chars->advance = static_cast<float>(glyph.GetMetrics().gmCellIncX) / kDeviceUnitsPerEm;
    for (std::uint32_t i = 0; const KWinTTGlyphChar::Polygon* polygon = glyph.GetPolygon(i); ++i) {
        CharContour* contour = BuildContour(*polygon);
        if (!contour || !AppendOwned(chars->contours, contour)) {
            delete chars;
            return nullptr;
        }
    }
    return chars;
}

// One captured Type 1 contour as a raw contour in em units (16.16 / 65536),
// y as the capture turned it. A contour that ends with a curve back onto its
// start point repeats that point; the walk closes every contour itself, so
// the repeat is left out, as for TrueType contours.
CharContour* BuildType1Contour(const KGlyphPointList& captured) {
    std::uint32_t n = captured.count;
    if (n > 1 && captured.points[n - 1].kind == kGlyphOutlinePoint &&
        captured.points[n - 1].x == captured.points[0].x &&
        captured.points[n - 1].y == captured.points[0].y)
        --n;
    auto* contour = new (std::nothrow) CharContour;
    if (!contour) return nullptr;
    if (!contour->Allocate(n)) {
        delete contour;
        return nullptr;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const KGlyphPoint& p = captured.points[i];
        contour->points[i] = {static_cast<float>(p.x) / 65536.0f,
                              static_cast<float>(p.y) / 65536.0f};
        contour->controlFlags[i] = p.kind == kGlyphOutlinePoint ? kOutlinePoint : kControlPoint;
    }
    contour->count = n;
    return contour;
}

// The advance of a Type 1 glyph w em wide (its box from the origin on):
// 1.1 times the width, a quarter em for a glyph without width.
float Type1Advance(float w) {
    return std::fabs(w) >= 1.1920929e-07f ? w + 0.1f * w : 0.25f;
}

// The raw contours of one captured glyph, reversed; null when memory runs
// out. A control character draws nothing and takes no room; a character the
// font manager has no glyph for is the missing-glyph box.
CharContours* BuildType1Character(const KType1Glyph& glyph) {
    auto* chars = new (std::nothrow) CharContours;
    if (!chars) return nullptr;
    chars->code = static_cast<std::int32_t>(glyph.GetCharacter());
    if (IsControlCharacter(glyph.GetCharacter())) return chars;
    if (!glyph.IsValid()) {
        if (!AddMissingGlyphBox(chars->contours)) {
            delete chars;
            return nullptr;
        }
        float right = 0.0f;
        for (std::uint32_t j = 1; j <= chars->contours.GetCount(); ++j) {
            const auto* c = static_cast<const CharContour*>(chars->contours.GetAt(j));
            for (std::uint32_t i = 0; i < c->count; ++i) right = std::max(right, c->points[i].x);
        }
        chars->advance = Type1Advance(right);
    } else {
        chars->advance = Type1Advance(static_cast<float>(glyph.GetSize().x) / 65536.0f);
        for (std::uint32_t i = 0; const KGlyphPointList* captured = glyph.GetContour(i); ++i) {
            CharContour* contour = BuildType1Contour(*captured);
            if (!contour || !AppendOwned(chars->contours, contour)) {
                delete chars;
                return nullptr;
            }
        }
    }
    ReverseCharContours(chars->contours);
    return chars;
}

// The distance from one line to the next in a TrueType style, em units: its
// cell height and external leading, as the operating system measures them
// at the em of 32 device units the outlines come in; one em when the style
// is not in the set.
float TrueTypeLineSpacing(const char* fullName) {
    const KWinTTFont* font = GetTrueTypeFontSet().Find(fullName);
    if (!font) return 1.0f;
    const NEWTEXTMETRICA& m = font->GetMetrics();
    const float spacing = static_cast<float>(m.tmHeight + m.tmExternalLeading) / kDeviceUnitsPerEm;
    return spacing > 0.0f ? spacing : 1.0f;
}

struct LineItem {
    float width;
    GlyphOutline* previousEnd;  // the glyph that ended the line before, null for the first
};

} // namespace

bool BuildTrueTypeCharacters(const char* fullName, const char* text, KList& characters) {
    return BuildTrueTypeCharacters(GetTrueTypeFontSet(), fullName, text, characters);
}

bool BuildTrueTypeCharacters(const KWinTTFonts& fonts, const char* fullName, const char* text,
                             KList& characters) {
    const KWinTTFont* font = fonts.Find(fullName);
    if (!font) return true;
    KWinTTGlyphString string(fonts.GetContext(), font->GetDescription(), text);
    if (!string.IsValid()) return false;
    for (std::uint32_t i = 0; i < string.GetCount(); ++i) {
        CharContours* chars = BuildCharacter(*string.GetGlyph(i));
        if (!chars || !AppendOwned(characters, chars)) return false;
    }
    return true;
}

bool BuildType1Characters(std::uint16_t tableIndex, const char* text, KList& characters) {
    const KType1FontEntry* font = GetType1FontSet().GetEntry(tableIndex);
    if (!font) return false;
    // The TrueType set's information context; a set that found no TrueType
    // font has none, and the Type 1 fonts still draw on one made for the
    // purpose.
    HDC context = GetTrueTypeFontSet().GetContext();
    std::unique_ptr<HDC__, decltype(&DeleteDC)> own(nullptr, &DeleteDC);
    if (context == nullptr) {
        own.reset(CreateICA("DISPLAY", nullptr, nullptr, nullptr));
        context = own.get();
    }
    KType1GlyphString string(context, *font, text);
    if (!string.IsValid()) return false;
    for (std::uint32_t i = 0; i < string.GetCount(); ++i) {
        CharContours* chars = BuildType1Character(*string.GetGlyph(i));
        if (!chars || !AppendOwned(characters, chars)) return false;
    }
    return true;
}

void ReverseCharContours(KList& contours) {
    for (std::uint32_t j = 1; j <= contours.GetCount(); ++j) {
        auto* c = static_cast<CharContour*>(contours.GetAt(j));
        std::reverse(c->points, c->points + c->count);
        std::reverse(c->controlFlags, c->controlFlags + c->count);
    }
}

void AlignTextLines(int alignment, GlyphOutline* head, float lineSpacing) {
    if (!head) return;
    try {
        WList lines(sizeof(LineItem));
        float width = 0.0f;
        GlyphOutline* previousEnd = nullptr;
        for (GlyphOutline* g = head; g; g = g->next) {
            // CR LF is one line break, which the CR makes; the LF takes no
            // room and ends no line.
            if (g->code == 10 && previousEnd && previousEnd->next == g && previousEnd->code == 13) {
                g->advance = 0.0f;
                continue;
            }
            const bool lineBreak = IsLineBreak(static_cast<std::uint32_t>(g->code));
            if (!lineBreak) {
                width += g->advance;
                width += g->extraSpacing1;
                width += g->extraSpacing2;
            }
            if (lineBreak || !g->next) {
                const LineItem item{width, previousEnd};
                lines.InsertItems(1, kListEnd, &item);
                previousEnd = g;
                width = 0.0f;
            }
        }
        for (std::uint32_t k = 2; k <= lines.GetCount(); ++k) {
            LineItem before{}, line{};
            lines.GetItem(k - 1, &before);
            lines.GetItem(k, &line);
            GlyphOutline* end = line.previousEnd;
            switch (alignment) {
            case kAlignLeft: end->advance = -before.width; break;
            case kAlignRight: end->advance = -line.width; break;
            case kAlignCentred: end->advance = -line.width - (before.width - line.width) / 2.0f; break;
            default:
                continue;
            }
            end->verticalAdvance = -lineSpacing; // y up: the next line lies below
        }
    } catch (std::int32_t) {
        // Without a line list nothing is aligned.
    }
}

bool BuildTextOutlines(const char* text, int smoothness, int, int, float, int alignment, GlyphOutline** head) {
    // The level becomes current first, whatever the font: the flattening
    // reads it for every contour until the next build sets it again.
    if (!SetSmoothnessLevel(smoothness)) {
        *head = nullptr;
        return false;
    }
    const FontListEntry* font = GetCurrentFontEntry();
    const std::int32_t kind = GetCurrentFontKind();
    if (!font || (kind != kFontKindTrueType && kind != kFontKindType1)) return false;
    const float lineSpacing =
        kind == kFontKindTrueType ? TrueTypeLineSpacing(font->name) : kType1LineSpacing;
    KList* characters = nullptr;
    bool ok = false;
    try {
        characters = new KList();
        if (kind == kFontKindTrueType)
            ok = BuildTrueTypeCharacters(font->name, text, *characters) &&
                 BuildGlyphOutlines(*characters, kFontKindTrueType, head);
        else
            ok = BuildType1Characters(font->sourceIndex[0], text, *characters) &&
                 BuildGlyphOutlines(*characters, kFontKindType1, head);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        *head = nullptr;
    } else if (*head) {
        AlignTextLines(alignment, *head, lineSpacing);
        ComputeGlyphBounds(*head);
    }
    FreeCharContoursList(characters);
    return ok;
}
