// KType1Fonts: the Type 1 font set, every font the Type 1 font manager
// reports, in enumeration order.
//
// Enumeration runs in two passes: one that counts (a font flagged both as a
// Type 1 font and as a multiple-master instance counts twice), and one that
// fills a table of exactly that many entries, named "<face> (Type 1)" and
// "<face> (MM Instance)". The second and third tables of the record are
// never raised above zero entries; they are kept because the set's record
// has them.
#pragma once

#include <cstdint>

#include "win32/win32.h"

struct KType1FontEntry {
    LOGFONTA logicalFont{};
    char* name = nullptr;       // owned
    std::uint16_t flags = 0;    // 0x100 Type 1, 0x400 multiple-master instance
};

class KType1Fonts {
public:
    // Binds the font manager and, when asked and bound, enumerates at once.
    explicit KType1Fonts(bool enumerateNow);
    KType1Fonts(const KType1Fonts&) = delete;
    KType1Fonts& operator=(const KType1Fonts&) = delete;
    ~KType1Fonts();

    // Runs the two passes once; answers whether the set is enumerated.
    bool Enumerate();

    bool IsBound() const { return fBound != 0; }
    bool IsEnumerated() const { return fEnumerated != 0; }
    std::int32_t GetLastResult() const { return fLastResult; }
    std::uint32_t GetFilled() const { return fFilled; }
    // The entry at a 0-based index of the filled table, null out of range.
    const KType1FontEntry* GetEntry(std::uint32_t index) const { return index < fFilled ? &fTable[index] : nullptr; }

private:
    static int CountCallback(const LOGFONTA* font, const char* faceName, std::uint32_t flags, void* set);
    static int FillCallback(const LOGFONTA* font, const char* faceName, std::uint32_t flags, void* set);
    void Store(const LOGFONTA& font, const char* faceName, const char* suffix, std::uint16_t flags);
    void FreeTables();

    KType1FontEntry* fTable = nullptr;
    KType1FontEntry* fSecondTable = nullptr;
    KType1FontEntry* fThirdTable = nullptr;
    std::uint8_t fBound = 0;
    std::uint8_t fEnumerated = 0;
    std::int32_t fLastResult = 0;
    std::uint32_t fCounted = 0;
    std::uint32_t fFilled = 0;
    std::uint32_t fSecondCounted = 0, fSecondFilled = 0;
    std::uint32_t fThirdCounted = 0, fThirdFilled = 0;
};
