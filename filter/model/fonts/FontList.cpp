/*
 * Merges the fonts of both sets into one sorted list and keeps track of which entry is current.
 * BuildFontListFrom drops the old list, appends the TrueType fonts and then the Type 1 fonts,
 * sorts them, and makes the default entry current. The selection lives in gFontList as a position,
 * so the getters that need an entry look it up afresh through EntryAt and find none once the list
 * is freed.
 */
#include "model/fonts/FontList.h"

#include <cstring>
#include <new>

namespace {

struct FontListState {
    KList* list = nullptr;
    std::uint32_t defaultPosition = 0;
    std::uint32_t currentPosition = 0;
    // A copy of the current entry's kind, which must be updated together with currentPosition.
    std::int32_t currentKind = 0;
};

FontListState gFontList;

FontListEntry* EntryAt(std::uint32_t position) {
    return gFontList.list ? static_cast<FontListEntry*>(gFontList.list->GetAt(position)) : nullptr;
}

// Appends an entry; an entry or a name that cannot be allocated is left out.
void AppendEntry(KList& list, std::uint32_t sourceIndex, const char* name, std::int32_t kind) {
    if (!name) return;
    auto* e = new (std::nothrow) FontListEntry;
    if (!e) return;
    const std::size_t n = std::strlen(name);
    e->name = new (std::nothrow) char[n + 1];
    if (!e->name) {
        delete e;
        return;
    }
    std::memcpy(e->name, name, n + 1);
    // This index counts from 0 within the font's own set, unlike list positions, which count from
    // 1 and change with sorting.
    const auto index = static_cast<std::uint16_t>(sourceIndex);
    e->sourceIndex[0] = e->sourceIndex[1] = e->sourceIndex[2] = index;
    e->kind = kind;
    try {
        list.Append(e);
    } catch (std::int32_t) {
        // The list did not take the entry, so it is still owned here; its destructor frees the
        // name too.
        delete e;
    }
}

} // namespace

KWinTTFonts& GetTrueTypeFontSet() {
    static KWinTTFonts set;
    return set;
}

KType1Fonts& GetType1FontSet() {
    static KType1Fonts& set = [] () -> KType1Fonts& {
        GetTrueTypeFontSet();  // built first, so that it is destroyed last
        static KType1Fonts type1(true);
        return type1;
    }();
    return set;
}

void BuildFontList(std::uint32_t* currentPosition) {
    BuildFontListFrom(GetTrueTypeFontSet(), GetType1FontSet(), currentPosition);
}

void BuildFontListFrom(const KWinTTFonts& trueTypeFonts, KType1Fonts& type1Fonts, std::uint32_t* currentPosition) {
    FreeFontList();
    gFontList = {};
    gFontList.list = new (std::nothrow) KList();
    if (!gFontList.list) {
        if (currentPosition) *currentPosition = 0;
        return;
    }
    KList& list = *gFontList.list;
    for (std::uint32_t i = 0; i < trueTypeFonts.GetCount(); ++i)
        AppendEntry(list, i, trueTypeFonts.GetFont(i)->GetFullName(), 0);
    // Without a bound font manager, or when enumeration fails, the list is simply built from
    // TrueType fonts alone.
    if (type1Fonts.IsBound() && (type1Fonts.IsEnumerated() || type1Fonts.Enumerate())) {
        for (std::uint32_t i = 0; i < type1Fonts.GetFilled(); ++i) AppendEntry(list, i, type1Fonts.GetEntry(i)->name, 2);
    }
    // A stable exchange sort in byte order: equal names keep their order.
    const std::uint32_t count = list.GetCount();
    // Pass i carries the smallest remaining name down to position i - 1. For B, C, A the first
    // pass swaps A with C and then with B, giving A, B, C. Only a strictly smaller name moves, so
    // a TrueType font stays ahead of a Type 1 font of the same name.
    for (std::uint32_t i = 2; i <= count; ++i) {
        for (std::uint32_t j = count; j >= i; --j) {
            auto* a = static_cast<FontListEntry*>(list.GetAt(j - 1));
            auto* b = static_cast<FontListEntry*>(list.GetAt(j));
            if (std::strcmp(b->name, a->name) < 0) {
                list.SetItem(j - 1, &b);
                list.SetItem(j, &a);
            }
        }
    }
    std::uint32_t defaultPosition = count > 0 ? 1 : 0;
    for (std::uint32_t p = 1; p <= count; ++p) {
        if (std::strcmp(static_cast<FontListEntry*>(list.GetAt(p))->name, "Arial") == 0) {
            // The first match wins, which is the TrueType entry when both sets have the name.
            defaultPosition = p;
            break;
        }
    }
    gFontList.defaultPosition = defaultPosition;
    gFontList.currentPosition = defaultPosition;
    gFontList.currentKind = defaultPosition ? EntryAt(defaultPosition)->kind : 0;
    if (currentPosition) *currentPosition = defaultPosition;
}

void FreeFontList() {
    if (!gFontList.list) return;
    gFontList.list->DeleteAll();  // each entry frees its name
    delete gFontList.list;
    // Clearing the pointer makes a second call harmless and lets EntryAt answer null; the
    // positions and the kind keep their values until the next build.
    gFontList.list = nullptr;
}

KList* GetFontList() { return gFontList.list; }

void SelectFont(std::uint32_t position) {
    const FontListEntry* e = EntryAt(position);
    if (!e) return;
    gFontList.currentPosition = position;
    gFontList.currentKind = e->kind;
}

std::int32_t GetCurrentFontKind() { return gFontList.currentKind; }

std::uint16_t GetCurrentFontSourceIndex() {
    const FontListEntry* e = GetCurrentFontEntry();
    // 0 is also the index of a set's first font, so a caller that must tell the two apart has to
    // test GetCurrentFontEntry for null.
    return e ? e->sourceIndex[0] : 0;
}

std::uint32_t GetCurrentFontPosition() { return gFontList.currentPosition; }

std::uint32_t GetDefaultFontPosition() { return gFontList.defaultPosition; }

const FontListEntry* GetCurrentFontEntry() { return EntryAt(gFontList.currentPosition); }
