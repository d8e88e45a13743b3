/*
 * Builds the list of glyph outlines for a text from its raw character contours, measures it and
 * frees it. For each character, BuildCharacter flattens the contours into a temporary vector,
 * checks their cost, and has UniteContours write the final outlines into the glyph. The temporary
 * polygons are freed whether or not that works. A glyph joins the list before its outlines are
 * built, so a failure at any point can be cleaned up by freeing the list from its head.
 */
#include "model/fonts/GlyphOutlines.h"

#include <new>
#include <vector>

#include "model/fonts/ContourUnion.h"
#include "model/fonts/CurveFlattening.h"
#include "model/fonts/GlyphWork.h"
#include "model/fonts/TextCharacters.h"

namespace {

bool FlattenInto(const CharContour& c, int fontKind, FlatContour& out) {
    // Every kind other than Type 1 takes the quadratic walk.
    return fontKind == kFontKindType1 ? FlattenCubicContour(c, &out.points, &out.kinds, &out.count)
                                      : FlattenQuadraticContour(c, &out.points, &out.kinds, &out.count);
}

// The pointers are left as they were, so the record must be dropped or deleted right after.
void FreeFlat(FlatContour& c) {
    delete[] c.points;
    delete[] c.kinds;
}

// Flattens each raw contour of the list into flat; false on failure.
bool FlattenAll(const KList& contours, int fontKind, std::vector<FlatContour>& flat) {
    const std::uint32_t n = contours.GetCount();
    try {
        // New records start with null arrays, so after an early stop FreeAll can run over the
        // whole vector, including contours that were never reached.
        flat.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    bool ok = true;
    for (std::uint32_t j = 1; j <= n && ok; ++j)
        ok =
            FlattenInto(*static_cast<const CharContour*>(contours.GetAt(j)), fontKind, flat[j - 1]);
    return ok;
}

void FreeAll(std::vector<FlatContour>& flat) {
    for (FlatContour& c : flat) FreeFlat(c);
    flat.clear();
}

// Builds the outlines of one character into g: every contour flattened as
// the font runs it, then their fill resolved into outer contours and holes.
// A glyph past the work a glyph may cost (GlyphWork.h) is refused: the
// missing-glyph box stands in for it, its advance kept. False on failure,
// with whatever was built already linked into g for the caller to free.
bool BuildCharacter(const CharContours& chars, int fontKind, GlyphOutline& g) {
    // A character without contours, such as a space, succeeds with no outlines and keeps its
    // advance.
    if (chars.contours.GetCount() == 0) return true;
    std::vector<FlatContour> flat;
    bool ok = FlattenAll(chars.contours, fontKind, flat);
    if (ok && !WithinGlyphWork(flat.data(), flat.size())) {
        // The first polygons must be freed before the vector is filled again, because flattening
        // overwrites the array pointers and would leak them.
        FreeAll(flat);
        g.refused = true;
        KList box;
        ok = AddMissingGlyphBox(box) && FlattenAll(box, fontKind, flat);
    }
    ok = ok && UniteContours(flat.data(), flat.size(), &g.outlines);
    FreeAll(flat);
    return ok;
}

// The two tests on each axis are independent, without an else, because the first point has to set
// both the minimum and the maximum.
void Extend(const FlatContour& c, float& minX, float& maxX, float& minY, float& maxY) {
    for (std::uint32_t i = 0; i < c.count; ++i) {
        const ContourPoint p = c.points[i];
        if (p.x < minX) minX = p.x;
        if (p.x > maxX) maxX = p.x;
        if (p.y < minY) minY = p.y;
        if (p.y > maxY) maxY = p.y;
    }
}

} // namespace

// The caller's pointer stays null until the whole list is built, so after a failure there is
// nothing for the caller to free.
bool BuildGlyphOutlines(const KList& characters, int fontKind, GlyphOutline** head) {
    *head = nullptr;
    GlyphOutline* first = nullptr;
    GlyphOutline* last = nullptr;
    const std::uint32_t count = characters.GetCount();
    for (std::uint32_t k = 1; k <= count; ++k) {
        const auto* chars = static_cast<const CharContours*>(characters.GetAt(k));
        auto* g = new (std::nothrow) GlyphOutline;
        if (!g) {
            FreeGlyphOutlines(first);
            return false;
        }
        g->code = chars->code;
        g->advance = chars->advance;
        g->unread = chars->unread;
        (last ? last->next : first) = g;
        last = g;
        // A failure here may leave some outlines in g; as g is already linked, freeing from first
        // releases them as well.
        if (!BuildCharacter(*chars, fontKind, *g)) {
            FreeGlyphOutlines(first);
            return false;
        }
    }
    *head = first;
    return true;
}

void ComputeGlyphBounds(GlyphOutline* head) {
    for (GlyphOutline* g = head; g; g = g->next) {
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        bool any = false;
        for (const OutlineContour* o = g->outlines; o; o = o->next) {
            any = any || o->count > 0;
            Extend(*o, minX, maxX, minY, maxY);
            for (const HoleContour* h = o->holes; h; h = h->next) {
                any = any || h->count > 0;
                Extend(*h, minX, maxX, minY, maxY);
            }
        }
        // Without a point the start values would remain, giving an empty glyph a minimum of 1e30
        // and a maximum of -1e30; it gets a zero box instead.
        if (!any) minX = maxX = minY = maxY = 0.0f;
        g->minX = minX;
        g->maxX = maxX;
        g->minY = minY;
        g->maxY = maxY;
    }
}

// Each next pointer is read before its owner is deleted. A null head is accepted, which covers a
// failure on the very first glyph.
void FreeGlyphOutlines(GlyphOutline* head) {
    while (head) {
        GlyphOutline* nextGlyph = head->next;
        OutlineContour* o = head->outlines;
        while (o) {
            OutlineContour* nextOutline = o->next;
            HoleContour* h = o->holes;
            while (h) {
                HoleContour* nextHole = h->next;
                FreeFlat(*h);
                delete h;
                h = nextHole;
            }
            FreeFlat(*o);
            delete o;
            o = nextOutline;
        }
        delete head;
        head = nextGlyph;
    }
}

void FreeCharContoursList(KList* characters) {
    if (!characters) return;
    // The entries go first, while the list can still reach them.
    characters->DeleteAll();
    delete characters;
}
