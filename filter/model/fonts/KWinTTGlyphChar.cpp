/*
 * Fetches one character's native outline from GDI and indexes the returned bytes in place. The
 * constructor asks for the size first, then for the data, and Split turns the buffer into polygons
 * whose pointers lead back into it. Those pointers are good only while the glyph lives. GetPolygon
 * depends on Split having succeeded, so a partly built table is never handed out.
 */
#include "model/fonts/KWinTTGlyphChar.h"

#include <new>

#include "model/fonts/TextCharacters.h"

namespace {

constexpr std::uint32_t kHeaderSize = sizeof(TTPOLYGONHEADER);  // 16
constexpr std::uint32_t kRecordHead = 4;                        // wType and cpfx
constexpr std::uint32_t kPointSize = sizeof(POINTFX);           // 8

// Reads cpfx, so at least 4 bytes must remain at this position; a record of 3 points takes 4 + 8 *
// 3 = 28 bytes.
std::uint32_t RecordSize(const unsigned char* at) {
    return kRecordHead + kPointSize * reinterpret_cast<const TTPOLYCURVE*>(at)->cpfx;
}

} // namespace

KWinTTGlyphChar::KWinTTGlyphChar(HDC context, const ENUMLOGFONTA& style, const WCHAR* character)
    : fDescription(style) {
    std::uint32_t units = 0;
    fCharacter = CharacterAt(character, &units);
    fTransform.eM11.value = 1;
    fTransform.eM22.value = 1;
    HFONT font = CreateFontIndirectA(&fDescription.elfLogFont);
    HGDIOBJ previous = SelectObject(context, font);
    const DWORD size = GetGlyphOutlineA(context, fCharacter, GGO_NATIVE, &fMetrics, 0, nullptr, &fTransform);
    // A size of 0, as for a space, is not an error: the glyph has metrics but no polygons, and is
    // neither valid nor unread.
    fUnread = size == GDI_ERROR ? 1 : 0;
    if (size != GDI_ERROR && size != 0) {
        fBuffer = new (std::nothrow) unsigned char[size];
        if (fBuffer) {
            fBufferSize = size;
            if (GetGlyphOutlineA(context, fCharacter, GGO_NATIVE, &fMetrics, size, fBuffer, &fTransform) != GDI_ERROR)
                fValid = Split() ? 1 : 0;
        }
    }
    // The font must be out of the context before it is deleted.
    if (previous) SelectObject(context, previous);
    if (font) DeleteObject(font);
}

KWinTTGlyphChar::~KWinTTGlyphChar() {
    for (std::uint32_t i = 0; i < fPolygonCount; ++i) delete[] fPolygons[i].curves;
    delete[] fPolygons;
    delete[] fBuffer;
}

const KWinTTGlyphChar::Polygon* KWinTTGlyphChar::GetPolygon(std::uint32_t index) const {
    return fValid && index < fPolygonCount ? &fPolygons[index] : nullptr;
}

bool KWinTTGlyphChar::Split() {
    const unsigned char* const end = fBuffer + fBufferSize;
    // Count the polygons, checking each one's extent and records.
    std::uint32_t polygons = 0;
    for (const unsigned char* at = fBuffer; at < end;) {
        if (static_cast<std::size_t>(end - at) < kHeaderSize) return false;
        const std::uint32_t cb = reinterpret_cast<const TTPOLYGONHEADER*>(at)->cb;
        // The minimum of 16 + 4 = 20 bytes also guarantees that the walk moves forward.
        if (cb < kHeaderSize + kRecordHead || cb > static_cast<std::size_t>(end - at)) return false;
        const unsigned char* const polygonEnd = at + cb;
        for (const unsigned char* r = at + kHeaderSize; r < polygonEnd;) {
            // The head is checked first because RecordSize reads cpfx from it.
            if (static_cast<std::size_t>(polygonEnd - r) < kRecordHead ||
                RecordSize(r) > static_cast<std::size_t>(polygonEnd - r))
                return false;
            r += RecordSize(r);
        }
        ++polygons;
        at = polygonEnd;
    }
    fPolygons = new (std::nothrow) Polygon[polygons];
    if (!fPolygons) return false;
    // Set before the curve arrays exist, so the destructor frees whatever was built when one of
    // them cannot be allocated.
    fPolygonCount = polygons;
    bool ok = true;
    const unsigned char* at = fBuffer;
    for (std::uint32_t p = 0; p < polygons; ++p) {
        const auto* header = reinterpret_cast<const TTPOLYGONHEADER*>(at);
        const unsigned char* const polygonEnd = at + header->cb;
        std::uint32_t curves = 0;
        // A cb of 48 can hold records of 1 and 2 points, 16 + 12 + 20, which gives 2 curves.
        for (const unsigned char* r = at + kHeaderSize; r < polygonEnd; r += RecordSize(r)) ++curves;
        Polygon& polygon = fPolygons[p];
        polygon.header = header;
        polygon.curves = new (std::nothrow) const TTPOLYCURVE*[curves];
        if (polygon.curves) {
            polygon.curveCount = curves;
            std::uint32_t c = 0;
            for (const unsigned char* r = at + kHeaderSize; r < polygonEnd; r += RecordSize(r))
                polygon.curves[c++] = reinterpret_cast<const TTPOLYCURVE*>(r);
        } else {
            ok = false;
        }
        at = polygonEnd;
    }
    return ok;
}
