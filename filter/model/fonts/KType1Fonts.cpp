/*
 * Binds the font manager, counts its fonts in one enumeration pass and copies them into a table in
 * a second. The callbacks are static and reach the set through the pointer handed to the
 * enumeration. The count from the first pass both sizes the table and limits what the second may
 * store.
 */
#include "model/fonts/KType1Fonts.h"

#include <cstring>
#include <new>
#include <string>

#include "model/fonts/FontManagerBinding.h"

KType1Fonts::KType1Fonts(bool enumerateNow) {
    if (BindFontManager()) {
        fBound = 1;
        if (enumerateNow) Enumerate();
    }
}

KType1Fonts::~KType1Fonts() {
    // FinishFontManager is called only to match a bind that succeeded.
    if (fBound) FinishFontManager();
    FreeTables();
}

bool KType1Fonts::Enumerate() {
    if (fEnumerated) return true;
    // A failed pass leaves fEnumerated at 0, so a later call may count again and must start from
    // zero.
    fCounted = 0;
    const std::int32_t counted = FontManagerEnumFonts(4, CountCallback, this);
    if (counted == kFontManagerEnumFailed || counted == kFontManagerEnumFailedOld) return false;
    fEnumerated = 1;
    fTable = new (std::nothrow) KType1FontEntry[fCounted ? fCounted : 1];
    // The second and third tables are allocated with their counts, which
    // no pass raises: they stay empty.
    fSecondTable = new (std::nothrow) KType1FontEntry[fSecondCounted ? fSecondCounted : 1];
    fThirdTable = new (std::nothrow) KType1FontEntry[fThirdCounted ? fThirdCounted : 1];
    // Without a table, a count of 0 makes Store turn every font away before it touches fTable.
    if (!fTable) fCounted = 0;
    fFilled = 0;
    fLastResult = FontManagerEnumFonts(4, FillCallback, this);
    return true;
}

int KType1Fonts::CountCallback(const LOGFONTA*, const char*, std::uint32_t flags, void* set) {
    auto* self = static_cast<KType1Fonts*>(set);
    if (flags & kFontManagerType1) ++self->fCounted;
    // A font with both flags needs two entries because FillCallback stores it once under each
    // suffix.
    if (flags & kFontManagerMMInstance) ++self->fCounted;
    return 1;
}

int KType1Fonts::FillCallback(const LOGFONTA* font, const char* faceName, std::uint32_t flags, void* set) {
    auto* self = static_cast<KType1Fonts*>(set);
    const auto low = static_cast<std::uint16_t>(flags & 0xFFFF);
    if (low & kFontManagerType1) self->Store(*font, faceName, " (Type 1)", low);
    if (low & kFontManagerMMInstance) self->Store(*font, faceName, " (MM Instance)", low);
    return 1;
}

// Only the counted number of entries is stored; a font reported beyond that
// by the filling pass is left out.
void KType1Fonts::Store(const LOGFONTA& font, const char* faceName, const char* suffix, std::uint16_t flags) {
    if (fFilled >= fCounted) return;
    const std::string name = std::string(faceName ? faceName : "") + suffix;
    KType1FontEntry& e = fTable[fFilled];
    e.logicalFont = font;
    e.name = new (std::nothrow) char[name.size() + 1];
    // An entry whose name cannot be allocated is still kept, with a null name.
    if (e.name) std::memcpy(e.name, name.c_str(), name.size() + 1);
    e.flags = flags;
    ++fFilled;
}

void KType1Fonts::FreeTables() {
    // Only the filled entries own a name, and the names must go before the array that holds their
    // pointers.
    for (std::uint32_t i = 0; i < fFilled; ++i) delete[] fTable[i].name;
    delete[] fTable;
    delete[] fSecondTable;
    delete[] fThirdTable;
    fTable = fSecondTable = fThirdTable = nullptr;
    fFilled = fCounted = 0;
    fSecondFilled = fSecondCounted = fThirdFilled = fThirdCounted = 0;
}
