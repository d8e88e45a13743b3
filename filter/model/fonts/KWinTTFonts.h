// KWinTTFonts: the TrueType font set, every TrueType style the system
// reports for the display, sorted by full name.
//
// The set is filled by the two-pass family enumeration: the first pass
// visits every family (enumerating its styles) and remembers the first
// family's name; the next pass meets that name at once and ends the loop. A
// set that found no style holds no information context. Full names are
// sorted and searched with the same comparison (lstrcmpA), so Find always
// finds what the sort placed.
#pragma once

#include <cstdint>

#include "model/fonts/KWinTTFont.h"

class KWinTTFonts {
public:
    // Creates its own "DISPLAY" information context and enumerates on it.
    KWinTTFonts();
    // Enumerates on the given context, which the set then owns.
    explicit KWinTTFonts(HDC context);
    KWinTTFonts(const KWinTTFonts&) = delete;
    KWinTTFonts& operator=(const KWinTTFonts&) = delete;
    virtual ~KWinTTFonts();

    bool IsValid() const { return fValid != 0; }
    HDC GetContext() const { return fContext; }
    std::uint32_t GetCount() const { return fCount; }
    // The font at a 0-based position of the sorted array, null out of range.
    const KWinTTFont* GetFont(std::uint32_t index) const { return index < fCount ? fFonts[index] : nullptr; }

    // Binary search by full name; null when absent.
    const KWinTTFont* Find(const char* fullName) const;

    // Appends a copy of the font, growing the array by 20 when full; false
    // when memory runs out. The set is not sorted again (see SortByFullName).
    bool Add(const KWinTTFont& font);
    void SortByFullName();

private:
    void Enumerate();
    bool Resize(std::uint32_t capacity);
    void Clear();
    static INT FamilyCallback(const ENUMLOGFONTA* description, const NEWTEXTMETRICA* metrics, DWORD fontType,
                              LPARAM set);
    static INT StyleCallback(const ENUMLOGFONTA* description, const NEWTEXTMETRICA* metrics, DWORD fontType,
                             LPARAM set);

    std::int32_t fValid = 0;
    HDC fContext = nullptr;
    std::uint32_t fCount = 0;
    std::uint32_t fCapacity = 0;
    KWinTTFont** fFonts = nullptr;
};
