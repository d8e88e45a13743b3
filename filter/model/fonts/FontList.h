// The font list: every TrueType style and every Type 1 font of the two
// process-wide font sets, merged into one list sorted by name (byte order),
// with a default and a current entry and the current font kind.
//
// The two font sets are process-wide and are built on first use (the
// TrueType set first), then live until the process ends. Positions are
// 1-based and 0 while the list is empty; the default is the entry named
// exactly "Arial", else the first.
#pragma once

#include <cstdint>

#include "framework/KList.h"
#include "model/fonts/KType1Fonts.h"
#include "model/fonts/KWinTTFonts.h"

struct FontListEntry : KListEntry {
    // Position of the font in its set (the three fields hold the same value;
    // the first is the one read).
    std::uint16_t sourceIndex[3] = {0, 0, 0};
    char* name = nullptr;  // owned
    std::int32_t kind = 0; // 0 TrueType, 2 Type 1; 1, 3 and 4 reserved
    ~FontListEntry() override { delete[] name; }
};

// The process-wide font sets.
KWinTTFonts& GetTrueTypeFontSet();
KType1Fonts& GetType1FontSet();

// Builds the list from the process-wide sets (replacing a list built
// before), makes the default entry current and answers its position.
void BuildFontList(std::uint32_t* currentPosition);
// The same from the given sets.
void BuildFontListFrom(const KWinTTFonts& trueTypeFonts, KType1Fonts& type1Fonts, std::uint32_t* currentPosition);
void FreeFontList();

// The list (null when not built), its entries at 1-based positions.
KList* GetFontList();
// Makes the entry at a position from 1 to the count current; others are ignored.
void SelectFont(std::uint32_t position);
std::int32_t GetCurrentFontKind();
std::uint16_t GetCurrentFontSourceIndex();
std::uint32_t GetCurrentFontPosition();
std::uint32_t GetDefaultFontPosition();
// The current entry, or null.
const FontListEntry* GetCurrentFontEntry();
