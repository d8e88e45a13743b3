/*
 * Collects the TrueType styles the system reports on a device context into a growable table of
 * owned font objects, sorted by full name for binary search. FamilyCallback starts a nested
 * enumeration for each TrueType family, and its StyleCallback appends the entries. The set takes
 * over the context it is given and deletes it in Clear. The remembered family name is shared by
 * all sets, so two must not enumerate at the same time.
 */
#include "model/fonts/KWinTTFonts.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t kInitialCapacity = 100;
constexpr std::uint32_t kGrowth = 20;

// The first family of the current enumeration pass; empty between passes.
char gRememberedFace[33];

} // namespace

KWinTTFonts::KWinTTFonts() : KWinTTFonts(CreateICA("DISPLAY", nullptr, nullptr, nullptr)) {}

KWinTTFonts::KWinTTFonts(HDC context) : fContext(context) {
    Resize(kInitialCapacity);
    Enumerate();
}

KWinTTFonts::~KWinTTFonts() { Clear(); }

void KWinTTFonts::Enumerate() {
    if (fContext) {
        // A pass that runs through all families ends with 1, so another starts; its first family
        // then matches the remembered one, which returns 0 and ends the loop before anything is
        // added twice.
        while (EnumFontFamiliesA(fContext, nullptr, FamilyCallback, reinterpret_cast<LPARAM>(this)) != 0) {
        }
    }
    if (fCount > 0) {
        fValid = 1;
        Resize(fCount);
    } else {
        // With no font found, the context and table are released at once; sorting the empty range
        // afterwards does nothing.
        Clear();
    }
    SortByFullName();
}

INT KWinTTFonts::FamilyCallback(const ENUMLOGFONTA* description, const NEWTEXTMETRICA*, DWORD fontType, LPARAM set) {
    auto* self = reinterpret_cast<KWinTTFonts*>(set);
    const char* face = description->elfLogFont.lfFaceName;
    char name[LF_FACESIZE + 1] = {};
    // The zero-filled buffer has one byte beyond LF_FACESIZE, so the name is terminated even when
    // the face fills its whole field.
    std::memcpy(name, face, strnlen(face, LF_FACESIZE));
    if (lstrcmpA(name, gRememberedFace) == 0) {
        std::memset(gRememberedFace, 0, sizeof gRememberedFace);
        return 0;
    }
    if (fontType & TRUETYPE_FONTTYPE)
        EnumFontFamiliesA(self->fContext, name, StyleCallback, set);
    if (gRememberedFace[0] == '\0') std::memcpy(gRememberedFace, name, sizeof name);
    return 1;
}

INT KWinTTFonts::StyleCallback(const ENUMLOGFONTA* description, const NEWTEXTMETRICA* metrics, DWORD fontType,
                               LPARAM set) {
    // Ends this family's enumeration at the first style that is not TrueType; FamilyCallback
    // ignores the result and goes on to the next family.
    if (!(fontType & TRUETYPE_FONTTYPE)) return 0;
    auto* self = reinterpret_cast<KWinTTFonts*>(set);
    auto* font = new (std::nothrow) KWinTTFont(*description, *metrics);
    if (!font) return 1;
    if (self->fCount == self->fCapacity && !self->Resize(self->fCapacity + kGrowth)) {
        delete font;
        return 0;
    }
    self->fFonts[self->fCount++] = font;
    return 1;
}

bool KWinTTFonts::Add(const KWinTTFont& font) {
    auto* copy = new (std::nothrow) KWinTTFont(font);
    if (!copy) return false;
    // Enumerate trims the table to its count, so the first font added after it makes room for 20
    // more.
    if (fCount == fCapacity && !Resize(fCapacity + kGrowth)) {
        delete copy;
        return false;
    }
    fFonts[fCount++] = copy;
    fValid = 1;
    return true;
}

bool KWinTTFonts::Resize(std::uint32_t capacity) {
    auto** fonts = new (std::nothrow) KWinTTFont*[capacity ? capacity : 1]();
    if (!fonts) return false;
    const std::uint32_t kept = std::min(fCount, capacity);
    std::copy(fFonts, fFonts + kept, fonts);
    // The table owns its fonts, so those past the new capacity are deleted before their pointers
    // go.
    for (std::uint32_t i = kept; i < fCount; ++i) delete fFonts[i];
    delete[] fFonts;
    fFonts = fonts;
    fCapacity = capacity;
    fCount = kept;
    return true;
}

void KWinTTFonts::Clear() {
    fValid = 0;
    if (fContext) DeleteDC(fContext);
    fContext = nullptr;
    for (std::uint32_t i = 0; i < fCount; ++i) delete fFonts[i];
    delete[] fFonts;
    fFonts = nullptr;
    fCount = 0;
    fCapacity = 0;
}

void KWinTTFonts::SortByFullName() {
    std::sort(fFonts, fFonts + fCount, [](const KWinTTFont* a, const KWinTTFont* b) {
        return lstrcmpA(a->GetFullName(), b->GetFullName()) < 0;
    });
}

const KWinTTFont* KWinTTFonts::Find(const char* fullName) const {
    if (fCount == 0 || !fullName) return nullptr;
    // The search needs the order SortByFullName gives, by the same lstrcmpA. With 5 fonts the
    // first mid is 2; a name sorting after that font moves low to 3 and mid to 4.
    std::uint32_t low = 0, high = fCount;  // search [low, high)
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        const int order = lstrcmpA(fullName, fFonts[mid]->GetFullName());
        if (order == 0) return fFonts[mid];
        if (order < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return nullptr;
}
