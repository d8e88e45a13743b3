// UTF-8 through the "A" text calls and the edit control: each character
// draws and measures as one glyph (an ill-formed sequence as U+FFFD), and
// typing, deleting, the caret, the selection and cuts never split one.
#include "font_test_support.h"
#include "user_test_support.h"

#include "win32/win_carets.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace user_test;
namespace hl = w32::headless;

constexpr int kWidth = 320, kHeight = 32;
constexpr FT_UInt kEm = 16; // the stock font's em

// Ink pixels of a line of text, row by row.
using Raster = std::vector<bool>;

// The line as FreeType's hinted monochrome glyphs of `codes` put it, one
// after another from the left edge, the baseline at the font's ascent.
struct ReferenceFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ReferenceFont() {
        FT_Init_FreeType(&library);
        FT_New_Face(library, fonttest::DejaVuSansPath(), 0, &face);
        if (face)
            FT_Set_Pixel_Sizes(face, 0, kEm);
    }
    ~ReferenceFont() {
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    long Width(const std::u32string &codes) const {
        long width = 0;
        for (char32_t c : codes) {
            FT_Load_Char(face, c, FT_LOAD_TARGET_MONO);
            width += (face->glyph->advance.x + 32) >> 6;
        }
        return width;
    }
    Raster Draw(const std::u32string &codes) const {
        Raster r(size_t(kWidth) * kHeight, false);
        const long ascent = (face->size->metrics.ascender + 63) >> 6;
        long pen = 0;
        for (char32_t c : codes) {
            FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
            const FT_GlyphSlot g = face->glyph;
            for (unsigned j = 0; j < g->bitmap.rows; ++j)
                for (unsigned k = 0; k < g->bitmap.width; ++k) {
                    const unsigned char *row = g->bitmap.buffer + size_t(j) * size_t(std::abs(g->bitmap.pitch));
                    const long x = pen + g->bitmap_left + long(k), y = ascent - g->bitmap_top + long(j);
                    if (((row[k / 8] >> (7 - k % 8)) & 1) && x >= 0 && x < kWidth && y >= 0 && y < kHeight)
                        r[size_t(y) * kWidth + size_t(x)] = true;
                }
            pen += (g->advance.x + 32) >> 6;
        }
        return r;
    }
};

// Only DejaVu Sans installed, so the stock font is known.
class Utf8Text : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        const std::string dir = fonttest::ScratchFolder("utf8_text");
        std::filesystem::copy_file(fonttest::DejaVuSansPath(), dir + "/DejaVuSans.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
        fonts = std::make_unique<fonttest::ScopedFontFolder>(dir);
        ASSERT_NE(reference.face, nullptr);
    }
    void TearDown() override {
        fonts.reset();
        UserTest::TearDown();
    }

    // The line TextOutA draws in white on black from the top left corner.
    static Raster Drawn(const std::string &text) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        EXPECT_TRUE(TextOutA(dc, 0, 0, text.data(), INT(text.size())));
        Raster r(size_t(kWidth) * kHeight, false);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                r[size_t(y) * kWidth + size_t(x)] = GetPixel(dc, x, y) == RGB(255, 255, 255);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return r;
    }
    static LONG Extent(const std::string &text) {
        HDC dc = CreateCompatibleDC(nullptr);
        SIZE size{-1, -1};
        EXPECT_TRUE(GetTextExtentPoint32A(dc, text.data(), INT(text.size()), &size));
        DeleteDC(dc);
        return size.cx;
    }

    ReferenceFont reference;
    std::unique_ptr<fonttest::ScopedFontFolder> fonts;
};

struct TextCase {
    const char *name;
    std::string bytes;
    std::u32string characters; // what the bytes are read as
};

const TextCase kTextCases[] = {
    {"ascii", "Text 42", U"Text 42"},
    {"latin-1 range", "Caf\xC3\xA9 \xC3\xB1\xC3\x9F", U"Caf\u00E9 \u00F1\u00DF"},
    {"greek", "\xCE\xB1\xCE\xB2\xCE\xB3 \xCE\xA9", U"\u03B1\u03B2\u03B3 \u03A9"},
    {"cyrillic", "\xD0\xB1\xD0\xB1 \xD0\x96", U"\u0431\u0431 \u0416"},
    // The font has no such glyph: its missing-glyph box, once.
    {"cjk", "\xE4\xB8\xAD", U"\u4E2D"},
    {"four bytes",
     "a\xF0\x9F\x98\x80"
     "b",
     U"a\U0001F600b"},
    {"stray byte",
     "a\xFF"
     "b",
     U"a\uFFFDb"},
    {"lone continuation", "\x80x", U"\uFFFDx"},
    {"cut sequence", "a\xE2\x82", U"a\uFFFD"},
    {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
    {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
};

TEST_F(Utf8Text, EachCharacterDrawsAndMeasuresAsOneGlyph) {
    for (const TextCase &c : kTextCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Extent(c.bytes), reference.Width(c.characters));
        const Raster drawn = Drawn(c.bytes), expected = reference.Draw(c.characters);
        size_t ink = 0, differing = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            ink += drawn[i];
            differing += drawn[i] != expected[i];
        }
        EXPECT_GT(ink, 0u);
        EXPECT_EQ(differing, 0u);
    }
}

TEST_F(Utf8Text, TenAccentedLettersMeasureAsTenCharacters) {
    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += "\xC3\xA9";
    HDC dc = CreateCompatibleDC(nullptr);
    INT one = 0;
    ASSERT_TRUE(GetCharWidthA(dc, 0xE9, 0xE9, &one));
    DeleteDC(dc);
    EXPECT_GT(one, 0);
    EXPECT_EQ(Extent(ten), 10 * one);
    EXPECT_EQ(Extent(ten.substr(0, 6)), 3 * one) << "a count in bytes";
}

// Where a text may be cut: before a character, never inside one (an
// ill-formed sequence is one character, as drawn).
TEST(Utf8Cuts, CharactersStepWholeAndCutsFallBetweenThem) {
    struct Case {
        const char *text;
        std::vector<size_t> starts; // of each character, then the end
    } const cases[] = {
        {"ab", {0, 1, 2}},
        {"\xD0\xB1\xD0\xB1", {0, 2, 4}},
        {"a\xE4\xB8\xAD"
         "b",
         {0, 1, 4, 5}},
        {"\xF0\x9F\x98\x80", {0, 4}},
        {"a\xE2\x82"
         "b",
         {0, 1, 3, 4}}, // a cut sequence is one
        {"\x80\xFF", {0, 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<size_t> next{0}, previous;
        for (const char *p = c.text; *p; p = CharNextA(p))
            next.push_back(size_t(CharNextA(p) - c.text));
        EXPECT_EQ(next, c.starts);
        for (size_t i = c.starts.size(); i-- > 1;)
            EXPECT_EQ(size_t(CharPrevA(c.text, c.text + c.starts[i]) - c.text), c.starts[i - 1]);
        // Every byte count cuts at the last start at or before it.
        const size_t length = c.starts.back();
        for (size_t limit = 0; limit <= length + 1; ++limit) {
            size_t expected = 0;
            for (size_t start : c.starts)
                if (start <= limit)
                    expected = start;
            EXPECT_EQ(W32WholeCharacterBytes(c.text, limit), expected) << limit;
        }
    }
    const char *empty = "";
    EXPECT_EQ(CharNextA(empty), empty);
    EXPECT_EQ(CharPrevA(empty, empty), empty);
}

// An edit in a window; typed text arrives a byte a WM_CHAR, as the window
// system posts it.
class Utf8Edit : public Utf8Text {
protected:
    void SetUp() override {
        Utf8Text::SetUp();
        parent = MakeRecordingWindow(&log, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        edit = MakeChild(parent, WC_EDITA, WS_BORDER, 3);
        SetWindowPos(edit, nullptr, 0, 0, 300, 24, SWP_NOMOVE | SWP_NOZORDER);
        SetFocus(edit);
    }
    void TearDown() override {
        DestroyWindow(parent);
        Utf8Text::TearDown();
    }
    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    void Type(const std::string &text) {
        hl::PostText(text);
        Pump();
    }
    void Key(int virtualKey) {
        hl::PostKey(virtualKey);
        Pump();
    }
    std::string Text() const {
        char buffer[128] = {};
        GetWindowTextA(edit, buffer, sizeof buffer);
        return buffer;
    }
    std::pair<DWORD, DWORD> Selection() const {
        DWORD a = 0, b = 0;
        SendMessageA(edit, EM_GETSEL, WPARAM(&a), LPARAM(&b));
        return {a, b};
    }

    std::vector<Recorded> log;
    HWND parent = nullptr, edit = nullptr;
};

const std::string kCafe = "Caf\xC3\xA9 \xCE\xB1\xCE\xB2"; // "Café αβ", 10 bytes

TEST_F(Utf8Edit, TypedBytesMakeWholeCharactersAndTheCaretStepsOverThem) {
    Type(kCafe);
    EXPECT_EQ(Text(), kCafe);
    // Left from the end: over β (2 bytes), α (2), the space, é (2), f.
    const DWORD stops[] = {8, 6, 5, 3, 2};
    for (DWORD stop : stops) {
        Key(VK_LEFT);
        EXPECT_EQ(Selection(), std::make_pair(stop, stop));
    }
    Key(VK_RIGHT);
    EXPECT_EQ(Selection(), std::make_pair(DWORD(3), DWORD(3)));
    Key(VK_RIGHT);
    EXPECT_EQ(Selection(), std::make_pair(DWORD(5), DWORD(5))) << "over é whole";

    // The caret stands after the whole characters before it.
    UpdateWindow(edit);
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    HDC dc = GetDC(edit);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE before{};
    GetTextExtentPoint32A(dc, kCafe.data(), 5, &before);
    ReleaseDC(edit, dc);
    Key(VK_HOME);
    UpdateWindow(edit);
    POINT home{};
    ASSERT_TRUE(GetCaretPos(&home));
    EXPECT_EQ(caret.x - home.x, before.cx);
    EXPECT_GT(before.cx, 0);

    // Delete takes é whole; Backspace at the end takes β whole.
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    Key(VK_DELETE);
    EXPECT_EQ(Text(), "Caf \xCE\xB1\xCE\xB2");
    Key(VK_END);
    Type("\b");
    EXPECT_EQ(Text(), "Caf \xCE\xB1");
}

TEST_F(Utf8Edit, SelectionsAndCutsHoldWholeCharacters) {
    SetWindowTextA(edit, kCafe.c_str());
    // A selection from inside é to inside α widens to both.
    SendMessageA(edit, EM_SETSEL, 4, 7);
    EXPECT_EQ(Selection(), std::make_pair(DWORD(3), DWORD(8)));
    Type("-");
    EXPECT_EQ(Text(), "Caf-\xCE\xB2");

    // The limit keeps whole characters: "é" does not fit in one byte.
    SetWindowTextA(edit, "ab");
    SendMessageA(edit, EM_LIMITTEXT, 3, 0);
    SendMessageA(edit, EM_SETSEL, 2, 2);
    Type("\xC3\xA9");
    EXPECT_EQ(Text(), "ab");
    SendMessageA(edit, EM_REPLACESEL, 0, LPARAM("\xCE\xB1x"));
    EXPECT_EQ(Text(), "ab") << "pasted text is cut between characters";

    // Stray bytes type nothing; a cut sequence is dropped.
    SendMessageA(edit, EM_LIMITTEXT, 0, 0);
    Type(
        "\x80\xFF"
        "c\xCE"
        "d");
    EXPECT_EQ(Text(), "abcd");

    // A short buffer takes whole characters only.
    SetWindowTextA(edit, kCafe.c_str());
    char small[5] = {};
    EXPECT_EQ(GetWindowTextA(edit, small, sizeof small), 3);
    EXPECT_STREQ(small, "Caf");
}

} // namespace
