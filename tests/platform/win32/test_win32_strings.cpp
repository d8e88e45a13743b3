// MultiByteToWideChar (the system code page is UTF-8) and the lstrcmpA order.
#include "win32/win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Converts in two passes: the first asks for the size, the second fills the string and must report
// the same count. The length is passed explicitly, so no terminator is counted, and a failed size
// query yields an empty string.
std::u16string Convert(const std::string& bytes, DWORD flags = 0) {
    int n = MultiByteToWideChar(CP_ACP, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    std::u16string out(size_t(n), u'\0');
    if (n > 0) {
        EXPECT_EQ(n, MultiByteToWideChar(CP_ACP, flags, bytes.data(), int(bytes.size()), out.data(), n));
    }
    return out;
}

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u16string units;
};

TEST(MultiByteToWideChar, DecodesUtf8IntoUtf16CodeUnits) {
    // Some literals are split because a hex escape takes every hex digit after it: "\x80b" would
    // be one escape. ED may not be followed by A0 in UTF-8, so the surrogate's three bytes become
    // three U+FFFD, while E2 82 is a valid beginning and becomes one.
    const Utf8Case cases[] = {
        {"ascii", "Quintara 3D", u"Quintara 3D"},
        {"two-byte", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},           // été
        {"three-byte", "\xE2\x82\xAC", u"\u20AC"},                     // euro sign
        {"four-byte", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},            // U+1F600 as a pair
        {"lone continuation", "a\x80" "b", u"a\uFFFDb"},
        {"truncated sequence", "\xE2\x82" "x", u"\uFFFDx"},             // one U+FFFD for the maximal prefix
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"surrogate code point", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(Convert(c.bytes), c.units) << c.name;
}

TEST(MultiByteToWideChar, TerminatedInputCountsTheTerminatorAndSizesAreChecked) {
    const char* text = "\xC3\xA9" "a";  // é a: two code units plus terminator
    EXPECT_EQ(3, MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0));
    // Nonzero filling shows that the terminator is really written.
    WCHAR buf[3] = {1, 1, 1};
    EXPECT_EQ(3, MultiByteToWideChar(CP_UTF8, 0, text, -1, buf, 3));
    EXPECT_EQ(buf[0], 0x00E9);
    EXPECT_EQ(buf[1], u'a');
    EXPECT_EQ(buf[2], 0);

    WCHAR small[2];
    SetLastError(0);
    // Three units are needed and two are offered, so the call fails rather than cutting the text.
    EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, text, -1, small, 2));
    EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER), GetLastError());

    // With this flag the bad byte is an error instead of U+FFFD, even when only the size is asked
    // for.
    EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "a\xFF", -1, nullptr, 0));
    EXPECT_EQ(DWORD(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
    EXPECT_EQ(0, MultiByteToWideChar(1252, 0, "a", -1, nullptr, 0));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST(LstrcmpA, IsOneTotalOrderThatSortingAndBinarySearchAgreeOn) {
    // The list mixes case pairs, prefixes, an empty name, a non-ASCII letter and one exact
    // duplicate, so equality is also met between separate elements.
    std::vector<std::string> names = {"DejaVu Sans",      "dejavu sans", "DejaVu Sans Bold", "DejaVu Sans Mono",
                                      "Arial",            "arial",       "Ärger",            "Zeta",
                                      "DejaVu Sans Bold", "",            "a",                "B"};
    auto less = [](const std::string& a, const std::string& b) { return lstrcmpA(a.c_str(), b.c_str()) < 0; };
    // Antisymmetric, zero only for identical strings, transitive.
    for (const auto& a : names)
        for (const auto& b : names) {
            int ab = lstrcmpA(a.c_str(), b.c_str()), ba = lstrcmpA(b.c_str(), a.c_str());
            // Only the signs are compared, as the size of the result carries no meaning.
            EXPECT_EQ(ab < 0, ba > 0) << a << " / " << b;
            EXPECT_EQ(ab == 0, a == b) << a << " / " << b;
            for (const auto& c : names)
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c)) << a << " " << b << " " << c;
                }
        }
    // Letters sort regardless of case first; a name that extends another comes after it.
    EXPECT_LT(lstrcmpA("arial", "B"), 0);
    EXPECT_LT(lstrcmpA("DejaVu Sans", "DejaVu Sans Bold"), 0);
    // A null string is accepted and sorts before "a".
    EXPECT_LT(lstrcmpA(nullptr, "a"), 0);

    // Sort and search must share one strict ordering; with an inconsistent one, std::sort has
    // undefined behaviour and the search could miss names that are present.
    std::sort(names.begin(), names.end(), less);
    for (const auto& n : names) EXPECT_TRUE(std::binary_search(names.begin(), names.end(), n, less)) << n;
}

} // namespace
