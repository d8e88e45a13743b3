// Font enumeration of the GDI stand-in: the family and style passes over the
// installed fonts, an empty font folder, and damaged font files.
#include "font_test_support.h"
#include "win32/win32.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Reported {
    std::string face, fullName, style;
    LONG height, weight;
    bool italic;
    DWORD type;
};

struct Recorder {
    std::vector<Reported> seen;
    int stopAfter = -1;  // answer 0 on this call (1-based); -1 never
};

INT Record(const ENUMLOGFONTA* f, const NEWTEXTMETRICA*, DWORD type, LPARAM lParam) {
    auto* r = reinterpret_cast<Recorder*>(lParam);
    r->seen.push_back({f->elfLogFont.lfFaceName, reinterpret_cast<const char*>(f->elfFullName),
                       reinterpret_cast<const char*>(f->elfStyle), f->elfLogFont.lfHeight, f->elfLogFont.lfWeight,
                       f->elfLogFont.lfItalic != 0, type});
    return int(r->seen.size()) == r->stopAfter ? 0 : 1;
}

std::vector<Reported> Enumerate(HDC dc, const char* face, int stopAfter = -1, INT* answer = nullptr) {
    Recorder r;
    r.stopAfter = stopAfter;
    INT a = EnumFontFamiliesA(dc, face, Record, reinterpret_cast<LPARAM>(&r));
    if (answer) *answer = a;
    return r.seen;
}

class InstalledFonts : public ::testing::Test {
protected:
    void SetUp() override {
        dc_ = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
        ASSERT_NE(dc_, nullptr);
    }
    void TearDown() override { EXPECT_TRUE(DeleteDC(dc_)); }
    HDC dc_ = nullptr;
};

TEST_F(InstalledFonts, FamilyPassReportsEachFamilyOnceAtAnEmOf32) {
    INT answer = 0;
    auto families = Enumerate(dc_, nullptr, -1, &answer);
    EXPECT_EQ(answer, 1);
    std::set<std::string> names;
    for (const auto& f : families) {
        EXPECT_TRUE(names.insert(f.face).second) << "family reported twice: " << f.face;
        EXPECT_EQ(f.type, DWORD(TRUETYPE_FONTTYPE));
        EXPECT_EQ(f.height, -32);
    }
    EXPECT_TRUE(names.count("DejaVu Sans"));
    EXPECT_TRUE(names.count("DejaVu Serif"));
}

TEST_F(InstalledFonts, StylePassReportsEveryStyleOfTheFamilyWithItsFullName) {
    auto styles = Enumerate(dc_, "dejavu sans");  // face names match regardless of case
    std::set<std::tuple<LONG, bool>> slots;
    std::set<std::string> fullNames;
    for (const auto& s : styles) {
        EXPECT_EQ(s.face, "DejaVu Sans");
        EXPECT_TRUE(slots.insert({s.weight, s.italic}).second) << "two styles in one slot: " << s.fullName;
        fullNames.insert(s.fullName);
    }
    ASSERT_FALSE(styles.empty());
    EXPECT_EQ(styles.front().fullName, "DejaVu Sans");
    EXPECT_EQ(styles.front().style, "Book");
    EXPECT_EQ(styles.front().weight, 400);
    EXPECT_TRUE(fullNames.count("DejaVu Sans Bold"));
    // Condensed faces form a family of their own rather than a fifth style.
    EXPECT_FALSE(fullNames.count("DejaVu Sans Condensed"));

    EXPECT_TRUE(Enumerate(dc_, "No Such Family").empty());
}

TEST_F(InstalledFonts, ZeroFromTheCallbackEndsThePass) {
    INT answer = 1;
    EXPECT_EQ(Enumerate(dc_, nullptr, 1, &answer).size(), 1u);
    EXPECT_EQ(answer, 0);
}

TEST(FontEnumeration, WithoutFontsAnswersZeroAndCallsNothing) {
    fonttest::ScopedFontFolder folder(fonttest::ScratchFolder("empty"));
    HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    INT answer = 1;
    EXPECT_TRUE(Enumerate(dc, nullptr, -1, &answer).empty());
    EXPECT_EQ(answer, 0);
    DeleteDC(dc);
}

TEST(FontEnumeration, RefusesOtherDevicesAndBadHandles) {
    EXPECT_EQ(CreateICA("PRINTER", nullptr, nullptr, nullptr), nullptr);
    int notADc = 0;
    EXPECT_EQ(EnumFontFamiliesA(reinterpret_cast<HDC>(&notADc), nullptr, Record, 0), 0);
    EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(&notADc)));
}

std::vector<char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

uint32_t Be32(const std::vector<char>& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint8_t(b[at + 3]);
}

// Offset of a table's directory record in a single-font sfnt file.
size_t TableRecord(const std::vector<char>& b, const char* tag) {
    unsigned n = unsigned(uint8_t(b[4])) << 8 | uint8_t(b[5]);
    for (unsigned i = 0; i < n; ++i)
        if (std::memcmp(b.data() + 12 + 16 * i, tag, 4) == 0) return 12 + 16 * i;
    return 0;
}

struct Damage {
    const char* name;
    std::function<void(std::vector<char>&)> apply;
};

// Each damaged copy of a real font sits alone in a font folder. It is either
// skipped by the enumeration, or, where the damage leaves a usable font,
// every glyph request answers without a crash.
TEST(FontEnumeration, DamagedFontFilesAreSkippedOrReadSafely) {
    const auto original = ReadFile(fonttest::DejaVuSansPath());
    ASSERT_GT(original.size(), 100000u);
    const Damage damages[] = {
        {"cut to half", [](std::vector<char>& b) { b.resize(b.size() / 2); }},
        {"cut inside the table directory", [](std::vector<char>& b) { b.resize(100); }},
        {"glyf length past the end",
         [](std::vector<char>& b) {
             size_t r = TableRecord(b, "glyf");
             uint32_t len = uint32_t(b.size());
             for (int i = 0; i < 4; ++i) b[r + 12 + i] = char(len >> (24 - 8 * i));
         }},
        {"loca overwritten",
         [](std::vector<char>& b) {
             size_t r = TableRecord(b, "loca");
             uint32_t off = Be32(b, r + 8), len = Be32(b, r + 12);
             for (uint32_t i = 0; i < len; ++i) b[off + i] = char(0xA5 ^ (i * 31));
         }},
        {"glyf overwritten",
         [](std::vector<char>& b) {
             size_t r = TableRecord(b, "glyf");
             uint32_t off = Be32(b, r + 8), len = Be32(b, r + 12);
             for (uint32_t i = 0; i < len; i += 7) b[off + i] = char(i * 13);
         }},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        const std::string dir = fonttest::ScratchFolder(std::string("damaged_") + std::to_string(&d - damages));
        auto bytes = original;
        d.apply(bytes);
        std::ofstream(dir + "/Damaged.ttf", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

        fonttest::ScopedFontFolder folder(dir);
        HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        auto families = Enumerate(dc, nullptr);
        if (d.name == std::string("cut to half") || d.name == std::string("cut inside the table directory") ||
            d.name == std::string("glyf length past the end")) {
            EXPECT_TRUE(families.empty());
        }
        for (const auto& f : families) {
            LOGFONTA lf{};
            lf.lfHeight = -32;
            std::strncpy(lf.lfFaceName, f.face.c_str(), LF_FACESIZE - 1);
            HFONT font = CreateFontIndirectA(&lf);
            HGDIOBJ old = SelectObject(dc, font);
            const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
            std::vector<unsigned char> buffer;
            for (UINT ch = 0; ch < 0x250; ++ch) {
                GLYPHMETRICS gm;
                DWORD size = GetGlyphOutlineA(dc, ch, GGO_NATIVE, &gm, 0, nullptr, &identity);
                if (size == GDI_ERROR || size == 0) continue;
                buffer.assign(size, 0);
                DWORD got = GetGlyphOutlineA(dc, ch, GGO_NATIVE, &gm, size, buffer.data(), &identity);
                EXPECT_TRUE(got == size || got == GDI_ERROR);
            }
            SelectObject(dc, old);
            DeleteObject(font);
        }
        DeleteDC(dc);
    }
}

// The outline of each character from ' ' to U+024F in the font selected
// into the context (empty where it has none).
std::vector<std::vector<unsigned char>> Outlines(HDC dc) {
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    std::vector<std::vector<unsigned char>> outlines;
    for (UINT ch = ' '; ch < 0x250; ++ch) {
        GLYPHMETRICS gm;
        std::vector<unsigned char> buffer;
        const DWORD size = GetGlyphOutlineA(dc, ch, GGO_NATIVE, &gm, 0, nullptr, &identity);
        if (size != GDI_ERROR && size != 0) {
            buffer.assign(size, 0);
            if (GetGlyphOutlineA(dc, ch, GGO_NATIVE, &gm, size, buffer.data(), &identity) != size)
                buffer.clear();
        }
        outlines.push_back(std::move(buffer));
    }
    return outlines;
}

// A font file chosen and in use that changes under the program (cut short
// in place as a copy over it does, emptied, removed, or replaced by other
// bytes) changes nothing of the font already chosen: every glyph asked for
// afterwards, loaded before or not, comes as it came before, and none
// reads past what the file now holds.
TEST(FontEnumeration, AFontFileChangedUnderAChosenFontKeepsTheFontWhole) {
    const auto original = ReadFile(fonttest::DejaVuSansPath());
    ASSERT_GT(original.size(), 100000u);
    const Damage changes[] = {
        {"cut short in place", [](std::vector<char> &b) { b.resize(4096); }},
        {"emptied", [](std::vector<char> &b) { b.clear(); }},
        {"overwritten",
         [](std::vector<char> &b) {
             for (size_t i = 12; i < b.size(); ++i)
                 b[i] = char(i * 7);
         }},
        {"removed", nullptr},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.name);
        const std::string dir = fonttest::ScratchFolder(std::string("changed_") + std::to_string(&change - changes));
        const std::string path = dir + "/Chosen.ttf";
        std::ofstream(path, std::ios::binary).write(original.data(), std::streamsize(original.size()));
        fonttest::ScopedFontFolder folder(dir);
        HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        LOGFONTA lf{};
        lf.lfHeight = -32;
        std::strncpy(lf.lfFaceName, "DejaVu Sans", LF_FACESIZE - 1);
        HFONT font = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        // The font in use: one glyph drawn.
        const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        GLYPHMETRICS gm;
        ASSERT_NE(GetGlyphOutlineA(dc, 'A', GGO_NATIVE, &gm, 0, nullptr, &identity), GDI_ERROR);

        // What every glyph is, asked of an untouched copy of the font.
        const std::string referenceDir =
            fonttest::ScratchFolder(std::string("unchanged_") + std::to_string(&change - changes));
        std::filesystem::copy_file(fonttest::DejaVuSansPath(), referenceDir + "/Chosen.ttf");
        std::vector<std::vector<unsigned char>> before;
        {
            fonttest::ScopedFontFolder reference(referenceDir);
            HDC other = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
            HFONT same = CreateFontIndirectA(&lf);
            HGDIOBJ was = SelectObject(other, same);
            before = Outlines(other);
            SelectObject(other, was);
            DeleteObject(same);
            DeleteDC(other);
        }
        size_t drawn = 0;
        for (const auto &outline : before)
            drawn += outline.empty() ? 0 : 1;
        ASSERT_GT(drawn, 300u) << "the reference font draws its letters";

        if (change.apply) {
            auto bytes = original;
            change.apply(bytes);
            // In place: the file the font was read from, not a new one.
            std::ofstream(path, std::ios::binary | std::ios::in | std::ios::trunc)
                .write(bytes.data(), std::streamsize(bytes.size()));
        } else {
            std::filesystem::remove(path);
        }
        EXPECT_TRUE(Outlines(dc) == before);
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
    }
}

size_t HeapInUse() {
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A font only measured (a window sized to its text before anything is
// written in it) keeps no copy of its file; measured before or after a
// glyph of it was drawn, at several sizes, it reports the same metrics.
TEST(FontEnumeration, AFontOnlyMeasuredHoldsNoCopyOfItsFileAndMeasuresAsWhenDrawn) {
    const auto original = ReadFile(fonttest::DejaVuSansPath());
    ASSERT_GT(original.size(), 100000u);
    const std::string dir = fonttest::ScratchFolder("measured");
    std::filesystem::copy_file(fonttest::DejaVuSansPath(), dir + "/Measured.ttf");
    fonttest::ScopedFontFolder folder(dir);
    const LONG heights[] = {-32, -13, 16, -7, 40};
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    for (LONG height : heights) {
        SCOPED_TRACE(height);
        LOGFONTA lf{};
        lf.lfHeight = height;
        std::strncpy(lf.lfFaceName, "DejaVu Sans", LF_FACESIZE - 1);
        HFONT font = CreateFontIndirectA(&lf);

        HDC measured = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
        ASSERT_NE(measured, nullptr);
        HGDIOBJ old = SelectObject(measured, font);
        TEXTMETRICA first{};
        const size_t before = HeapInUse();
        ASSERT_TRUE(GetTextMetricsA(measured, &first));
        const size_t held = HeapInUse() - before;
        EXPECT_LT(held, original.size() / 4) << "bytes kept by measuring: " << held;

        // Another context draws a glyph first, so its face is open when
        // the font is measured.
        HDC drawn = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
        HGDIOBJ was = SelectObject(drawn, font);
        GLYPHMETRICS gm;
        ASSERT_NE(GetGlyphOutlineA(drawn, 'A', GGO_NATIVE, &gm, 0, nullptr, &identity), GDI_ERROR);
        TEXTMETRICA second{};
        ASSERT_TRUE(GetTextMetricsA(drawn, &second));
        EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
        EXPECT_GT(first.tmAscent, 0);
        EXPECT_GT(first.tmAveCharWidth, 0);

        SelectObject(drawn, was);
        DeleteDC(drawn);
        SelectObject(measured, old);
        DeleteDC(measured);
        DeleteObject(font);
    }
}

TEST(FontEnumeration, AGoodFontBesideDamagedOnesIsStillListed) {
    const auto original = ReadFile(fonttest::DejaVuSansPath());
    const std::string dir = fonttest::ScratchFolder("mixed");
    std::filesystem::copy_file(fonttest::DejaVuSansPath(), dir + "/Good.ttf");
    std::ofstream(dir + "/Cut.ttf", std::ios::binary).write(original.data(), std::streamsize(original.size() / 3));
    fonttest::ScopedFontFolder folder(dir);
    HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    auto styles = Enumerate(dc, "DejaVu Sans");
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(styles[0].fullName, "DejaVu Sans");
    DeleteDC(dc);
}

} // namespace
