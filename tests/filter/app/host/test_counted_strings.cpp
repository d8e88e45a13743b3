// Counted strings, numbers and text searches of the host utility layer.
#include "app/host/CountedStrings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// Takes exactly as many bytes as the length byte says, so a comparison depends on that byte and
// not on a terminating NUL.
std::string Text(const std::uint8_t* counted) {
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// A counted string in its own buffer: one length byte and room for 255 characters. The zero fill
// happens before the constructor body runs SetCounted.
struct Counted {
    explicit Counted(const char* text) { SetCounted(bytes, text); }
    std::uint8_t bytes[256] = {};
};

// After a partial match the search has to resume one character past the old start. In "aab" the
// pattern "ab" matches its 'a' at 0, fails at 1 and is found at 1; skipping the compared
// characters would miss it. An empty pattern is found at 0.
TEST(CountedStrings, FindTextTriesEveryStart) {
    struct Case {
        const char* text;
        const char* pattern;
        bool ignoreCase;
        int expected;
    } cases[] = {
        {"aab", "ab", false, 1},
        {"aaab", "aab", false, 1},
        {"abcabd", "abd", false, 3},
        {"Photoshp 5", "PHOTOSHP", true, 0},
        {"Photoshp", "PHOTOSHP", false, -1},
        {"ab", "abc", false, -1},
        {"", "a", false, -1},
        {"xyz", "", false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindText(c.text, c.pattern, c.ignoreCase), c.expected)
            << c.text << " / " << c.pattern;
    EXPECT_EQ(ToLowerAscii('Q'), 'q');
    EXPECT_EQ(ToLowerAscii('\xC4'), '\xC4');
}

// The digit count is an upper limit: trailing zeros go, but one decimal stays, so 1.5 at 2 gives
// "1.5" and 1.0 gives "1.0". Zero digits still leave the point, as in "12.". Negative values round
// by magnitude, -0.25 to "-0.3", and a result of zero loses its sign.
TEST(CountedStrings, RealsRoundHalfUpAndCarry) {
    struct Case {
        double value;
        int digits;
        const char* expected;
    } cases[] = {
        {0.96, 1, "1.0"},  {9.96, 1, "10.0"},      {0.994, 2, "0.99"}, {1.5, 2, "1.5"},
        {1.0, 2, "1.0"},   {2.502, 3, "2.502"},    {12.345, 0, "12."}, {-0.25, 1, "-0.3"},
        {-0.01, 1, "0.0"}, {3.14159, 4, "3.1416"},
    };
    for (const Case& c : cases) {
        std::uint8_t out[256];
        RealToCountedString(c.value, c.digits, out);
        EXPECT_EQ(Text(out), c.expected) << c.value << " at " << c.digits;
    }
}

// Blanks are accepted around the number but not inside it. Text beyond the 32-bit range still
// counts as valid and saturates by sign. The row with 13 leading zeros shows that length alone
// does not mean overflow.
TEST(CountedStrings, IntegersSaturateBySignOnlyOutOfRange) {
    struct Case {
        const char* text;
        bool valid;
        std::int32_t value;
    } cases[] = {
        {"  -12", true, -12},
        {"1 2", false, 0},
        {"12  ", true, 12},
        {"", false, 0},
        {"-", false, 0},
        {"--1", false, 0},
        {"12a", false, 0},
        {"2147483647", true, INT32_MAX},
        {"2147483648", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"-99999999999", true, INT32_MIN},
        {"1234567890", true, 1234567890},
        {"-1234567890", true, -1234567890},
        {"000000000000012", true, 12},
    };
    for (const Case& c : cases) {
        Counted text(c.text);
        // No row expects 77, so a refused text must still store 0 to pass.
        std::int32_t value = 77;
        EXPECT_EQ(CountedStringToInt(text.bytes, &value), c.valid) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

TEST(CountedStrings, ParametersAreSubstitutedAndCut) {
    Counted text("Enter ^0 to ^1^2.");
    Counted low("1"), high("100");
    // A null parameter stands for empty text, so ^2 vanishes and the full stop follows "100"
    // directly.
    ParamText(text.bytes, low.bytes, high.bytes, nullptr);
    EXPECT_EQ(Text(text.bytes), "Enter 1 to 100.");

    // 200 characters plus the two of "^0" become 200 + 100 after substitution, and the cut at 255
    // leaves 55 of the filler.
    std::string longText(200, 'x');
    longText += "^0";
    Counted big(longText.c_str());
    Counted filler(std::string(100, 'y').c_str());
    ParamText(big.bytes, filler.bytes, nullptr, nullptr);
    EXPECT_EQ(big.bytes[0], 255);
    EXPECT_EQ(Text(big.bytes), std::string(200, 'x') + std::string(55, 'y'));
}

TEST(CountedStrings, AppendingStopsAt255) {
    Counted target(std::string(250, 'a').c_str());
    Counted source("0123456789");
    // The start counts from 1: position 3 is '2'. Eight characters are asked for, but 250 + 5
    // already fills the string, so only "23456" arrives.
    AppendCounted(target.bytes, source.bytes, 3, 8);
    EXPECT_EQ(target.bytes[0], 255);
    EXPECT_EQ(Text(target.bytes).substr(250), "23456");
    AppendChar(target.bytes, 'z');
    EXPECT_EQ(target.bytes[0], 255);

    Counted small("ab");
    AppendCounted(small.bytes, source.bytes, 9, 5); // only "89" exist
    EXPECT_EQ(Text(small.bytes), "ab89");
    EXPECT_EQ(small.bytes[5], 0) << "a NUL follows the text";
}

TEST(CountedStrings, SplitsAtTheLastDot) {
    Counted name("photo.final.png");
    std::uint8_t suffix[256];
    // The dot itself goes to neither part. Without a dot the name stays whole and the suffix is
    // set empty, replacing the "png" left by the first call.
    SplitAtLastDot(name.bytes, suffix);
    EXPECT_EQ(Text(name.bytes), "photo.final");
    EXPECT_EQ(Text(suffix), "png");
    Counted plain("README");
    SplitAtLastDot(plain.bytes, suffix);
    EXPECT_EQ(Text(plain.bytes), "README");
    EXPECT_EQ(suffix[0], 0);
}

TEST(CountedStrings, NumbersCodesAndRatios) {
    std::uint8_t out[256];
    // The lowest 32-bit value has no positive counterpart, so a conversion that simply negates it
    // first would overflow.
    NumberToCountedString(-2147483647 - 1, out);
    EXPECT_EQ(Text(out), "-2147483648");
    std::uint8_t bytes[4];
    CodeToBytes(0x3842494D, bytes);
    EXPECT_EQ(std::memcmp(bytes, "8BIM", 4), 0);
    EXPECT_EQ(BytesToCode(bytes), 0x3842494Du);
    // The ratio has 16 fraction bits: 1/2 is 0.5 * 65536 = 0x8000. A zero divisor saturates by the
    // sign of the dividend, and 100000 * 65536 exceeds 32 bits, so it saturates too.
    EXPECT_EQ(FixedRatio(1, 2), 0x8000);
    EXPECT_EQ(FixedRatio(-3, 0), -2147483647);
    EXPECT_EQ(FixedRatio(3, 0), 2147483647);
    EXPECT_EQ(FixedRatio(100000, 1), INT32_MAX);
    EXPECT_DOUBLE_EQ(PowerOf(10.0, 3), 1000.0);
    EXPECT_TRUE(IsLineBreakCode(11));
    EXPECT_FALSE(IsLineBreakCode(13));
    EXPECT_TRUE(IsSmallCode(3));
    EXPECT_FALSE(IsSmallCode(0));

    char text[16] = "key=old value";
    // The 16 bytes hold "key=", 11 more characters and the NUL, so the 12 characters of the new
    // text lose their last one.
    EXPECT_TRUE(AppendAfterText(text, sizeof text, "key=", "new one here"));
    EXPECT_STREQ(text, "key=new one her");
    EXPECT_FALSE(AppendAfterText(text, sizeof text, "nothing", "x"));
    CopyBytes(nullptr, text, 3);
    EXPECT_STREQ(text, "key=new one her");
}

} // namespace
