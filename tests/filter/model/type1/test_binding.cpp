// The font manager's binding and the Type 1 font set, driven by scripted font
// managers: what the real one never does.
#include "model/fonts/FontList.h"
#include "model/fonts/KType1Fonts.h"
#include "scripted_fixture.h"

#include <string>
#include <vector>

namespace {

using Binding = ScriptedFontManager;

// Binds scripted font managers and checks what the binding and KType1Fonts make of their answers:
// font flags, a failed enumeration, a failed start, a missing entry point and paths that do not
// load. The wrapper calls are expected to answer -6 while nothing is bound and -5 when the bound
// manager lacks the entry point; other answers come from the script. Type1Names lists entries in
// the set's own order, which the merged font list does not keep.
std::vector<std::string> Type1Names(const KType1Fonts& set) {
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < set.GetFilled(); ++i) names.push_back(set.GetEntry(i)->name);
    return names;
}

TEST_F(Binding, FlagsNameTheEntriesAndAFontWithoutFlagsIsLeftOut) {
    // One font can give two entries: 0x100 yields the "(Type 1)" name and 0x400 the "(MM
    // Instance)" name, so 0x500 yields both, in that order.
    AddFont("Alpha", 0x100 | 0x400);
    AddFont("Beta", 0x200);        // neither flag
    AddFont("Gamma", 0xFFFF0100u); // only the low half counts
    ASSERT_TRUE(Bind());
    KType1Fonts set(true);
    ASSERT_TRUE(set.IsBound());
    ASSERT_TRUE(set.IsEnumerated());
    EXPECT_EQ(Type1Names(set), (std::vector<std::string>{"Alpha (Type 1)", "Alpha (MM Instance)",
                                                         "Gamma (Type 1)"}));
    EXPECT_EQ(set.GetEntry(0)->flags, 0x500);
    // 0xFFFF0100 is stored as 0x100, its low 16 bits.
    EXPECT_EQ(set.GetEntry(2)->flags, 0x100);
    EXPECT_STREQ(set.GetEntry(1)->logicalFont.lfFaceName, "Alpha");

    // Merged into the list, byte-sorted among the TrueType styles.
    KWinTTFonts none(nullptr);
    // Built without a context, this set adds no TrueType entries, so the three below all come from
    // the Type 1 set.
    std::uint32_t current = 0;
    BuildFontListFrom(none, set, &current);
    KList* list = GetFontList();
    ASSERT_EQ(list->GetCount(), 3u);
    const char* expected[] = {"Alpha (MM Instance)", "Alpha (Type 1)", "Gamma (Type 1)"};
    // Positions in the Type 1 set, not in the list: "Alpha (MM Instance)" is entry 1 there but
    // sorts first, as M comes before T.
    const std::uint16_t sources[] = {1, 0, 2};
    for (std::uint32_t p = 1; p <= 3; ++p) {
        const auto* e = static_cast<FontListEntry*>(list->GetAt(p));
        EXPECT_STREQ(e->name, expected[p - 1]);
        EXPECT_EQ(e->kind, 2);
        EXPECT_EQ(e->sourceIndex[0], sources[p - 1]);
    }
    FreeFontList();
}

TEST_F(Binding, AFailedEnumerationGivesNoType1EntriesAndIsTriedAgain) {
    for (std::int32_t failure : {-224, -8}) {
        SCOPED_TRACE(failure);
        // Loading again finishes the binding of the previous round and zeroes the script, so each
        // failure code starts from a clean state with one font.
        Load(SCRIPTED_FONT_MANAGER);
        AddFont("Alpha", 0x100);
        fScript->enumResult = failure;
        ASSERT_TRUE(Bind());
        KType1Fonts set(true);
        EXPECT_TRUE(set.IsBound());
        EXPECT_FALSE(set.IsEnumerated());
        EXPECT_EQ(set.GetFilled(), 0u);
        KWinTTFonts none(nullptr);
        BuildFontListFrom(none, set, nullptr);
        EXPECT_EQ(GetFontList()->GetCount(), 0u);
        // The next list build enumerates again.
        fScript->enumResult = 0;
        BuildFontListFrom(none, set, nullptr);
        EXPECT_TRUE(set.IsEnumerated());
        EXPECT_EQ(GetFontList()->GetCount(), 1u);
        FreeFontList();
    }
}

TEST_F(Binding, AManagerThatDidNotStartLeavesItUnavailable) {
    fScript->properlyLoaded = 0;
    // A value unlike the -6 expected below, so an answer passed on from the manager would show.
    fScript->finishAnswer = 17;
    EXPECT_FALSE(Bind());
    EXPECT_EQ(fScript->finishCalls, 1); // finished on the way out
    EXPECT_EQ(FinishFontManager(), -6);
    // Still 1: with nothing bound, finishing answers -6 by itself and does not reach the manager a
    // second time.
    EXPECT_EQ(fScript->finishCalls, 1);
    EXPECT_EQ(FontManagerEnumFonts(4, nullptr, nullptr), -6);
    const std::int32_t matrix[6] = {65536, 0, 0, -65536, 0, 0};
    EXPECT_EQ(
        FontManagerGetOutline(nullptr, 'a', matrix, nullptr, nullptr, nullptr, nullptr, nullptr),
        -6);
    EXPECT_EQ(
        FontManagerGetOutlineW(nullptr, 'a', matrix, nullptr, nullptr, nullptr, nullptr, nullptr),
        -6);
}

TEST_F(Binding, FinishingAnswersTheManagersAnswerAndABindingCanBeMadeAgain) {
    fScript->finishAnswer = 3;
    ASSERT_TRUE(Bind());
    EXPECT_TRUE(BindFontManager()); // bound: nothing more happens
    EXPECT_EQ(FinishFontManager(), 3);
    // The first finish ended the binding, so the second no longer gets the scripted 3.
    EXPECT_EQ(FinishFontManager(), -6);
    ASSERT_TRUE(Bind());
    // The script has no fonts, so the callback is not run; the 0 is the zeroed enumResult and
    // shows that the new binding reaches the manager.
    EXPECT_EQ(FontManagerEnumFonts(
                  4, [](const LOGFONTA*, const char*, std::uint32_t, void*) { return 1; }, nullptr),
              0);
}

TEST_F(Binding, AnEntryPointTheManagerDoesNotExportAnswersMinusFiveWhileBound) {
    Load(SCRIPTED_FONT_MANAGER_NO_WIDE);
    // With no events scripted, the outline call answers this 9 directly, which tells a real call
    // from the binding's own negative answers.
    fScript->outlineA.result = 9;
    ASSERT_TRUE(Bind());
    const std::int32_t matrix[6] = {65536, 0, 0, -65536, 0, 0};
    auto move = [](const FontManagerPoint*, void*) { return 1; };
    auto curve = [](const FontManagerPoint*, const FontManagerPoint*, const FontManagerPoint*,
                    void*) { return 1; };
    auto close = [](void*) { return 1; };
    EXPECT_EQ(FontManagerGetOutlineW(nullptr, 'a', matrix, move, move, curve, close, nullptr), -5);
    EXPECT_EQ(FontManagerGetOutline(nullptr, 'a', matrix, move, move, curve, close, nullptr), 9);
    FinishFontManager();
    // The same call that gave -5 gives -6 once the manager is finished: being unbound is reported
    // ahead of the missing entry point.
    EXPECT_EQ(FontManagerGetOutlineW(nullptr, 'a', matrix, move, move, curve, close, nullptr), -6);
}

TEST(BindingPaths, ABareOrRelativeNameOrAMissingLibraryDoesNotBind) {
    FinishFontManager();
    for (const char* path :
         {"ATMLIB", "libATMLIB.so", "./libATMLIB.so", "/nonexistent/libATMLIB.so"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(BindFontManagerFrom(path));
        // The -6 shows that the failed attempt left nothing bound.
        EXPECT_EQ(FontManagerEnumFonts(4, nullptr, nullptr), -6);
    }
    EXPECT_FALSE(BindFontManagerFrom(nullptr));
}

} // namespace
