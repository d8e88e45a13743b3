// The font manager stand-in: its start and the fonts it reports.
#include "atm/atm.h"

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

// One callback's answer, copied out so the tests can examine it after the enumeration has
// returned.
struct Reported {
    LOGFONTA font;
    std::string face;
    std::uint32_t flags;
};

// `out` must be the vector that Enumerate passes. The constant 1 keeps the enumeration going,
// since an answer of 0 ends it.
int Collect(const LOGFONTA *font, const char *face, std::uint32_t flags, void *out) {
    static_cast<std::vector<Reported> *>(out)->push_back({*font, face, flags});
    return 1;
}

// Uses EXPECT rather than ASSERT because a fatal gtest assertion needs a function returning void;
// after a failure the caller still gets whatever was collected.
std::vector<Reported> Enumerate() {
    std::vector<Reported> fonts;
    EXPECT_EQ(ATMEnumFontsA(Collect, &fonts), ATM_NOERR);
    return fonts;
}

TEST(AtmFonts, EveryUrwFaceOnceSortedByFullNameWithItsStyle) {
    ASSERT_NE(ATMProperlyLoaded(), 0);
    const std::vector<Reported> fonts = Enumerate();
    std::set<std::string> names;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        const Reported &r = fonts[i];
        EXPECT_TRUE(names.insert(r.face).second) << r.face; // each face once, though installed twice
        if (i > 0) {
            // Strictly below zero, so neighbours must be in byte order and may not be equal.
            EXPECT_LT(std::strcmp(fonts[i - 1].face.c_str(), r.face.c_str()), 0);
        }
        EXPECT_EQ(r.flags, 0x100u);
        EXPECT_STREQ(r.font.lfFaceName, r.face.c_str());
        // lfFaceName has 32 chars including the terminating zero, so the longest name that fits
        // whole is 31.
        EXPECT_LT(r.face.size(), 32u);
        const bool italic = r.face.find("Italic") != std::string::npos || r.face.find("Oblique") != std::string::npos;
        EXPECT_EQ(r.font.lfItalic, italic ? 1 : 0) << r.face;
        const bool bold = r.face.find("Bold") != std::string::npos;
        const bool regular = r.face.find("Regular") != std::string::npos;
        // A name with neither word, such as "C059 Roman" or "Z003 Medium Italic", has its weight
        // left unchecked. "Nimbus Sans Narrow Bold Oblique" must give 700 and lfItalic 1.
        if (bold) {
            EXPECT_EQ(r.font.lfWeight, 700) << r.face;
        } else if (regular) {
            EXPECT_EQ(r.font.lfWeight, 400) << r.face;
        }
    }
    for (const char *face : {"Nimbus Sans Regular", "Nimbus Sans Narrow Bold Oblique", "C059 Roman",
                             "Standard Symbols PS Regular", "D050000L Regular", "Z003 Medium Italic"})
        EXPECT_EQ(names.count(face), 1u) << face;
    EXPECT_EQ(ATMFinish(), ATM_NOERR);
}

TEST(AtmFonts, ACallbackAnsweringZeroEndsTheEnumeration) {
    int calls = 0;
    // The lambda captures nothing, so it converts to a plain function pointer and counts through
    // the `void *`. It answers 1, 1, then 0 on the third call, hence the 3 expected below; ending
    // early still counts as success.
    EXPECT_EQ(ATMEnumFontsA([](const LOGFONTA *, const char *, std::uint32_t,
                               void *n) { return ++*static_cast<int *>(n) < 3 ? 1 : 0; },
                            &calls),
              ATM_NOERR);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(ATMEnumFontsA(nullptr, nullptr), ATM_BAD_ARGUMENT);
}

// A fontconfig that lists only a folder holding a damaged Type 1 file and a
// file that is not a font at all: nothing is reported.
TEST(AtmFonts, FilesThatDoNotOpenAsType1FacesAreLeftOut) {
    const std::filesystem::path dir = std::filesystem::path(cvtest::test_tmp_dir());
    std::filesystem::create_directories(dir / "fonts");
    {
        std::ifstream in("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Keeps the opening 3000 bytes of a real face and drops the rest. The temporary stream
        // closes at the end of the statement, so the file is complete before fonts are enumerated.
        std::ofstream(dir / "fonts" / "Cut.t1", std::ios::binary) << bytes.substr(0, 3000);
        std::ofstream(dir / "fonts" / "Text.pfb", std::ios::binary) << "%!PS-AdobeFont-1.0: not really\n";
    }
    const std::string conf = (dir / "fonts.conf").string();
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (dir / "fonts").string()
                        << "</dir><cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>\n";
    // The variable holds for the whole process, so it is set only around this one enumeration.
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    const std::vector<Reported> fonts = Enumerate();
    unsetenv("FONTCONFIG_FILE");
    // The message runs only when the check fails, so `front()` is never called on an empty vector.
    EXPECT_TRUE(fonts.empty()) << fonts.front().face;
    // With the variable gone the usual fonts must return, so the empty list came from the
    // configuration and did not stick.
    EXPECT_FALSE(Enumerate().empty());
}

} // namespace
