// The TrueType font set, the Type 1 font set without a font manager (this
// program has no libATMLIB.so beside it), and the merged font list.
#include "model/fonts/FontList.h"
#include "model/fonts/FontManagerBinding.h"
#include "model/fonts/CurveFlattening.h"
#include "model/fonts/TextOutlines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#include "support/test_paths.h"

namespace {

KWinTTFont Style(const char* fullName) {
    ENUMLOGFONTA d{};
    std::strncpy(reinterpret_cast<char*>(d.elfFullName), fullName, LF_FULLFACESIZE - 1);
    return KWinTTFont(d, NEWTEXTMETRICA{});
}

std::vector<std::string> ListNames() {
    std::vector<std::string> names;
    KList* list = GetFontList();
    for (std::uint32_t p = 1; list && p <= list->GetCount(); ++p)
        names.push_back(static_cast<FontListEntry*>(list->GetAt(p))->name);
    return names;
}

TEST(FontManagerBinding,
     WithoutALibraryBesideTheProgramItIsUnavailableAndEveryServiceAnswersMinusSix) {
    EXPECT_FALSE(BindFontManager());
    EXPECT_EQ(FinishFontManager(), -6);
    EXPECT_EQ(FontManagerEnumFonts(4, nullptr, nullptr), -6);
    const std::int32_t matrix[6] = {65536, 0, 0, -65536, 0, 0};
    EXPECT_EQ(FontManagerGetOutline(nullptr, 'a', matrix, nullptr, nullptr, nullptr, nullptr, nullptr), -6);
    EXPECT_EQ(FontManagerGetOutlineW(nullptr, 'a', matrix, nullptr, nullptr, nullptr, nullptr, nullptr), -6);
    KType1Fonts type1(true);
    EXPECT_FALSE(type1.IsBound());
    EXPECT_EQ(type1.GetFilled(), 0u);
}

struct ListCase {
    const char* name;
    std::vector<const char*> styles;
    std::vector<std::string> sorted;  // byte order
    std::uint32_t defaultPosition;
};

TEST(FontList, MergesSortsByBytesAndDefaultsToArial) {
    const ListCase cases[] = {
        {"Arial present",
         {"arial", "Zeta", "Arial Bold", "Arial", "DejaVu Sans Bold", "DejaVu Sans", "AAA"},
         {"AAA", "Arial", "Arial Bold", "DejaVu Sans", "DejaVu Sans Bold", "Zeta", "arial"},
         2},
        {"no Arial: the first", {"zebra", "Mono", "Bold"}, {"Bold", "Mono", "zebra"}, 1},
        {"empty", {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KWinTTFonts set(static_cast<HDC>(nullptr));
        for (const char* s : c.styles) ASSERT_TRUE(set.Add(Style(s)));
        set.SortByFullName();
        KType1Fonts type1(false);
        std::uint32_t current = 99;
        BuildFontListFrom(set, type1, &current);
        EXPECT_EQ(ListNames(), c.sorted);
        EXPECT_EQ(current, c.defaultPosition);
        EXPECT_EQ(GetDefaultFontPosition(), c.defaultPosition);
        EXPECT_EQ(GetCurrentFontKind(), 0);
        // Every entry's source index leads back to its style in the set.
        KList* list = GetFontList();
        for (std::uint32_t p = 1; p <= list->GetCount(); ++p) {
            const auto* e = static_cast<FontListEntry*>(list->GetAt(p));
            EXPECT_EQ(e->kind, 0);
            EXPECT_STREQ(set.GetFont(e->sourceIndex[0])->GetFullName(), e->name);
            // Sorting and finding use one order: every style is found.
            EXPECT_EQ(set.Find(e->name), set.GetFont(e->sourceIndex[0]));
        }
        EXPECT_EQ(set.Find("Not There"), nullptr);
        EXPECT_EQ(set.Find("ARIAL"), nullptr);
        if (c.sorted.empty()) {
            GlyphOutline* head = nullptr;
            EXPECT_FALSE(BuildTextOutlines("abc", 1, 0, 0, 1.0f, kAlignLeft, &head));
            EXPECT_EQ(head, nullptr);
        }
        FreeFontList();
        EXPECT_EQ(GetFontList(), nullptr);
    }
}

TEST(FontList, SelectFontTakesTheEntrysKindAndIgnoresBadPositions) {
    KWinTTFonts set(static_cast<HDC>(nullptr));
    ASSERT_TRUE(set.Add(Style("B")));
    ASSERT_TRUE(set.Add(Style("A")));
    set.SortByFullName();
    KType1Fonts type1(false);
    std::uint32_t current = 0;
    BuildFontListFrom(set, type1, &current);
    SelectFont(2);
    EXPECT_EQ(GetCurrentFontPosition(), 2u);
    EXPECT_STREQ(GetCurrentFontEntry()->name, "B");
    EXPECT_EQ(GetCurrentFontSourceIndex(), 1);
    SelectFont(3);
    SelectFont(0);
    EXPECT_EQ(GetCurrentFontPosition(), 2u);
    FreeFontList();
}

// The smoothness level a text build is given becomes current before the
// font is looked at: with no current font the build fails, yet the level it
// was asked for is the one the flattening uses from then on. A level outside
// 0..2 is refused and leaves the current one alone.
TEST(FontList, ATextBuildWithoutAFontStillSetsItsSmoothnessLevel) {
    KWinTTFonts set(static_cast<HDC>(nullptr));
    KType1Fonts type1(false);
    std::uint32_t current = 9;
    BuildFontListFrom(set, type1, &current);
    ASSERT_EQ(GetCurrentFontEntry(), nullptr);
    const struct {
        int asked;
        int before;
        int after;
    } cases[] = {{2, 0, 2}, {0, 1, 0}, {3, 1, 1}, {-1, 2, 2}};
    for (const auto& c : cases) {
        ASSERT_TRUE(SetSmoothnessLevel(c.before));
        GlyphOutline* head = nullptr;
        EXPECT_FALSE(BuildTextOutlines("abc", c.asked, 0, 0, 1.0f, kAlignLeft, &head)) << c.asked;
        EXPECT_EQ(head, nullptr);
        EXPECT_EQ(GetSmoothnessLevel(), c.after) << c.asked;
    }
    SetSmoothnessLevel(1);
    FreeFontList();
}

// With no font installed (a font folder that is empty) the enumeration ends
// at once, the set holds nothing and the font list is empty but usable.
TEST(KWinTTFonts, WithoutInstalledFontsTheSetAndTheListAreEmpty) {
    const std::filesystem::path dir = std::filesystem::path(cvtest::test_tmp_dir()) / "no_fonts";
    std::filesystem::create_directories(dir);
    const std::string conf = (dir / "fonts.conf").string();
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (dir / "none").string()
                        << "</dir><cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>\n";
    const char* old = std::getenv("FONTCONFIG_FILE");
    const std::string previous = old ? old : "";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    {
        KWinTTFonts set;
        EXPECT_FALSE(set.IsValid());
        EXPECT_EQ(set.GetCount(), 0u);
        EXPECT_EQ(set.GetContext(), nullptr);
        EXPECT_EQ(set.Find("DejaVu Sans"), nullptr);
        KType1Fonts type1(true);
        std::uint32_t current = 7;
        BuildFontListFrom(set, type1, &current);
        ASSERT_NE(GetFontList(), nullptr);
        EXPECT_EQ(GetFontList()->GetCount(), 0u);
        EXPECT_EQ(current, 0u);
        EXPECT_EQ(GetCurrentFontEntry(), nullptr);
        FreeFontList();
    }
    if (old)
        setenv("FONTCONFIG_FILE", previous.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
}

// The installed fonts: the set holds exactly the styles the family and style
// passes report, sorted, each findable by its full name.
INT CountStyles(const ENUMLOGFONTA* f, const NEWTEXTMETRICA*, DWORD, LPARAM names) {
    reinterpret_cast<std::multiset<std::string>*>(names)->insert(reinterpret_cast<const char*>(f->elfFullName));
    return 1;
}

INT CollectFamilies(const ENUMLOGFONTA* f, const NEWTEXTMETRICA*, DWORD, LPARAM families) {
    reinterpret_cast<std::vector<std::string>*>(families)->push_back(f->elfLogFont.lfFaceName);
    return 1;
}

TEST(KWinTTFonts, HoldsEveryInstalledStyleSortedAndFindable) {
    HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    std::vector<std::string> families;
    EnumFontFamiliesA(dc, nullptr, CollectFamilies, reinterpret_cast<LPARAM>(&families));
    std::multiset<std::string> expected;
    for (const auto& f : families) EnumFontFamiliesA(dc, f.c_str(), CountStyles, reinterpret_cast<LPARAM>(&expected));
    DeleteDC(dc);

    KWinTTFonts set;
    ASSERT_TRUE(set.IsValid());
    ASSERT_NE(set.GetContext(), nullptr);
    std::multiset<std::string> held;
    for (std::uint32_t i = 0; i < set.GetCount(); ++i) {
        held.insert(set.GetFont(i)->GetFullName());
        if (i > 0) {
            EXPECT_LT(lstrcmpA(set.GetFont(i - 1)->GetFullName(), set.GetFont(i)->GetFullName()), 0);
        }
        EXPECT_EQ(set.Find(set.GetFont(i)->GetFullName()), set.GetFont(i));
    }
    EXPECT_EQ(held, expected);
    EXPECT_NE(set.Find("DejaVu Sans"), nullptr);
    // The default constructor of a style enumerates the "Arial" family.
    EXPECT_EQ(KWinTTFont().IsValid(), set.Find("Arial") != nullptr);
}

} // namespace
