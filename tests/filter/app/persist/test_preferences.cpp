// The preferences section store against hand-made files: placement of
// records in the block chain, two sections in one file, files that cannot be
// written, and damaged files.
#include "block_bytes.h"
#include "scratch_folder.h"

#include "app/persist/VPreferences.h"
#include "win32/win_files.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Checks a section store by comparing the bytes it leaves with blocks built by hand. A test opens
// a store, sets records, and compares either its in-memory image or, once the store is destroyed,
// the file. Opening again on the same folder then shows what a fresh load makes of those bytes.
// Blocks are 512 bytes, 24 of header and 488 for entries; an entry takes two length bytes, the key
// with its NUL, and the value.
class Preferences : public ScratchFolderTest {
protected:
    // Only the section varies, so stores opened under different names work on the same file. Each
    // call loads afresh, which is what lets a second one check what the first saved.
    static std::unique_ptr<VPreferences> Open(const char* section = "Settings") {
        return std::make_unique<VPreferences>("Quintara 3D", "EmberlineFilter", section);
    }
    static Bytes Value(std::size_t size, std::uint8_t fill) { return Bytes(size, fill); }
};

TEST_F(Preferences, AMissingFileBecomesOneEmptyBlockOfTheSection) {
    Open().reset();
    // Block's numbers are the next block's index, the entry bytes used, and 1 if another block
    // follows. A section with no records still takes a whole block.
    EXPECT_EQ(ReadAll(kPreferences), Block(0, 0, 0, "Settings"));
}

TEST_F(Preferences, RecordsFillTheFirstBlockWithRoomAndAppendBlocksWhenNoneHas) {
    {
        auto p = Open();
        ASSERT_TRUE(p->SetValue("a", Value(400, 1).data(), 400)); // 404 bytes
        // 404 + 104 = 508 exceeds 488, so a second block is appended. The search for "c" starts
        // again at block 0, where 404 + 64 = 468 fits.
        ASSERT_TRUE(p->SetValue("b", Value(100, 2).data(), 100)); // 104: no room in 0
        ASSERT_TRUE(p->SetValue("c", Value(60, 3).data(), 60));   // 64: fits in 0
        // Block 0 has 20 bytes left and block 1 has 384, so 484 fits in neither.
        ASSERT_TRUE(p->SetValue("d", Value(480, 4).data(), 480)); // 484: a third block
        EXPECT_EQ(p->BlockCount(), 3u);
    }
    const Bytes expected = Concat({
        Block(1, 468, 1, "Settings", {Entry("a", Value(400, 1)), Entry("c", Value(60, 3))}),
        Block(2, 104, 1, "Settings", {Entry("b", Value(100, 2))}),
        Block(0, 484, 0, "Settings", {Entry("d", Value(480, 4))}),
    });
    EXPECT_EQ(ReadAll(kPreferences), expected);

    // And back: every record, through a fresh load.
    auto p = Open();
    Bytes d(480, 0);
    EXPECT_EQ(p->GetValue("d", d.data(), 480), 480u);
    EXPECT_EQ(d, Value(480, 4));
}

TEST_F(Preferences, ReplacingARecordMovesTheBlocksLaterEntriesDown) {
    auto p = Open();
    ASSERT_TRUE(p->SetValue("one", Value(10, 1).data(), 10));
    ASSERT_TRUE(p->SetValue("two", Value(5, 2).data(), 5));
    // The old 16-byte entry goes, "two" (11 bytes) moves to the front, and the new 9-byte entry
    // goes behind it, leaving 20 bytes used.
    ASSERT_TRUE(p->SetValue("one", Value(3, 9).data(), 3));
    const Bytes image = p->Image();
    EXPECT_EQ(image, Block(0, 11 + 9, 0, "Settings",
                           {Entry("two", Value(5, 2)), Entry("one", Value(3, 9))}));
}

TEST_F(Preferences, GettersCutToTheirMaximumAndLeaveMissingBytesAlone) {
    auto p = Open();
    const std::int32_t seven = 7;
    ASSERT_TRUE(p->SetLong("long", &seven));
    ASSERT_TRUE(p->SetString("text", "abc"));
    const std::uint8_t one = 0x11;
    ASSERT_TRUE(p->SetByte("byte", &one));

    char text[3] = {'x', 'x', 'x'};
    // The result counts the bytes copied, not the stored length, and no NUL is added: the third
    // character stays 'x'.
    EXPECT_EQ(p->GetValue("text", text, 2), 2u);
    EXPECT_EQ(std::string(text, 3), "abx");

    std::int32_t value = -1;
    EXPECT_EQ(p->GetLong("missing", &value), 0u);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(p->GetLong("long", &value), 4u);
    EXPECT_EQ(value, 7);
    // A shorter record over a longer value: only its bytes change.
    value = 0x7f7f7f7f;
    EXPECT_EQ(p->GetLong("byte", &value), 1u);
    // The single byte 0x11 lands at the lowest address, which on a little-endian machine is the
    // low byte of the value.
    EXPECT_EQ(value, 0x7f7f7f11);
}

TEST_F(Preferences, AnEntryLongerThanABlockHoldsIsRefused) {
    auto p = Open();
    ASSERT_TRUE(p->SetValue("k", Value(10, 1).data(), 10));
    const Bytes before = p->Image();
    const Bytes big(485, 5); // 1 + 3 + 485 = 489 bytes
    // The size must be checked before the old entry is removed; otherwise a refused replacement
    // would lose the 10-byte record that the image comparison expects to find.
    EXPECT_FALSE(p->SetValue("k", big.data(), 485));
    EXPECT_FALSE(p->SetValue("new", big.data(), 485));
    EXPECT_EQ(p->Image(), before);
    EXPECT_TRUE(p->SetValue("k", big.data(), 484)); // exactly 488
}

TEST_F(Preferences, TwoSectionsShareTheFileWithoutTouchingEachOther) {
    // The order of opening sets the layout: Settings takes the file's first block, Other its
    // second, so the next Settings block can only go behind Other's.
    Open("Settings").reset();
    {
        auto other = Open("Other");
        ASSERT_TRUE(other->SetValue("x", Value(4, 7).data(), 4));
    }
    {
        auto p = Open("Settings");
        ASSERT_TRUE(p->SetValue("a", Value(480, 1).data(), 480));
        ASSERT_TRUE(p->SetValue("b", Value(480, 2).data(), 480));
    }
    // The next index counts the section's own blocks, not the file's: the first Settings block
    // says 1, though its successor is the third block in the file.
    const Bytes expected = Concat({
        Block(1, 484, 1, "Settings", {Entry("a", Value(480, 1))}),
        Block(0, 8, 0, "Other", {Entry("x", Value(4, 7))}),
        Block(0, 484, 0, "Settings", {Entry("b", Value(480, 2))}),
    });
    EXPECT_EQ(ReadAll(kPreferences), expected);

    auto p = Open("Settings");
    Bytes b(480, 0);
    EXPECT_EQ(p->GetValue("b", b.data(), 480), 480u);
    EXPECT_EQ(b, Value(480, 2));
    auto other = Open("Other");
    Bytes x(4, 0);
    EXPECT_EQ(other->GetValue("x", x.data(), 4), 4u);
    EXPECT_EQ(x, Value(4, 7));
}

TEST_F(Preferences, AFolderThatCannotHoldTheFileGetsNothingWritten) {
    // The Windows folder lies under a plain file, so it cannot be made.
    WriteAll("plain", {1, 2, 3});
    ASSERT_TRUE(W32SetWindowsDirectory(PathOf("plain/windows").c_str()));
    {
        auto p = Open();
        EXPECT_EQ(p->Image(), Block(0, 0, 0, "Settings"));
        // Setting a record succeeds in memory even when it can't be saved, so true here doesn't
        // mean that the file was written.
        EXPECT_TRUE(p->SetValue("a", "b", 1));
    }
    EXPECT_EQ(ReadAll("plain"), (Bytes{1, 2, 3}));
}

TEST_F(Preferences, AReadOnlyFileIsReadButNotWritten) {
    const Bytes file = Block(0, 8, 0, "Settings", {Entry("x", {9, 9, 9, 9})});
    WriteAll(kPreferences, file);
    std::filesystem::permissions(PathOf(kPreferences), std::filesystem::perms::owner_read);
    // Permission bits don't stop a privileged user such as root, so the test first tries to open
    // the file. Append mode leaves its bytes as they are if that succeeds.
    std::ofstream probe(PathOf(kPreferences), std::ios::app);
    if (probe.is_open()) GTEST_SKIP() << "running with permission to write any file";
    {
        auto p = Open();
        Bytes x(4, 0);
        EXPECT_EQ(p->GetValue("x", x.data(), 4), 4u);
        EXPECT_TRUE(p->SetValue("y", "z", 1));
    }
    EXPECT_EQ(ReadAll(kPreferences), file);
}

// Damaged files: each loads, answers what it soundly can, takes a new record
// and saves without reaching outside the section.
struct Damage {
    // Becomes the suffix of the test's name, so it must be unique and hold only characters
    // GoogleTest accepts there.
    const char* name;
    Bytes file;
};

class DamagedPreferences : public Preferences, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedPreferences, LoadsCleanlyAndStaysUsable) {
    WriteAll(kPreferences, GetParam().file);
    {
        auto p = Open();
        Bytes buffer(600, 0);
        // The result isn't checked, since whether "x" survives depends on the damage. The buffer
        // is larger than a block's 488 entry bytes.
        p->GetValue("x", buffer.data(), 600);
        p->GetValue("missing", buffer.data(), 600);
        ASSERT_TRUE(p->SetValue("new", Value(100, 6).data(), 100));
        ASSERT_TRUE(p->SetValue("x", Value(300, 8).data(), 300));
        Bytes back(300, 0);
        EXPECT_EQ(p->GetValue("new", back.data(), 100), 100u);
        EXPECT_EQ(p->GetValue("x", back.data(), 300), 300u);
        EXPECT_EQ(back, Value(300, 8));
    }
    // A second load proves that the saved chain can be followed again, not just that the damaged
    // one worked in memory.
    auto p = Open();
    Bytes back(300, 0);
    EXPECT_EQ(p->GetValue("x", back.data(), 300), 300u);
    EXPECT_EQ(back, Value(300, 8));
}

Bytes Truncated() {
    Bytes b = Concat({Block(1, 8, 1, "Settings", {Entry("x", {1, 2, 3, 4})}),
                      Block(0, 8, 0, "Settings", {Entry("y", {1, 2, 3, 4})})});
    // The cut leaves 100 bytes of the second block, enough for its header and the whole entry "y"
    // (24 + 8 bytes). Only the block's length shows that it is incomplete.
    b.resize(512 + 100);
    return b;
}

Bytes EntryOverTheEnd() {
    Bytes b = Block(0, 8, 0, "Settings", {Entry("x", {1, 2, 3, 4})});
    b[24] = 0xf0; // L = 496: past the block's end
    b[25] = 0x01;
    return b;
}

Bytes KeyWithoutNul() {
    Bytes b = Block(0, 488, 0, "Settings");
    // The length leaves out its own two bytes, so 486 + 2 fills all 488. With 'k' in every
    // remaining byte, a search for the key's end finds no NUL before the block ends.
    const std::size_t length = 486;
    b[24] = std::uint8_t(length & 0xff);
    b[25] = std::uint8_t(length >> 8);
    std::fill(b.begin() + 26, b.end(), 'k');
    return b;
}

// The header cases claim 600 used bytes where 488 fit, a next block 200 that the file lacks, and
// blocks that name themselves as next. Those last ones also claim to be full, so looking for room
// leads along the looping chain.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedPreferences,
    ::testing::Values(
        Damage{"BytesUsed600", Block(0, 600, 0, "Settings", {Entry("x", {1, 2, 3, 4})})},
        Damage{"NextIndex200", Block(200, 8, 1, "Settings", {Entry("x", {1, 2, 3, 4})})},
        Damage{"NextIndexToItself",
               Concat({Block(0, 488, 1, "Settings"), Block(1, 488, 1, "Settings")})},
        Damage{"TruncatedBlock", Truncated()}, Damage{"EntryOverTheEnd", EntryOverTheEnd()},
        Damage{"KeyWithoutNul", KeyWithoutNul()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Preferences, ATruncatedBlockIsNotPartOfTheSection) {
    WriteAll(kPreferences, Truncated());
    auto p = Open();
    EXPECT_EQ(p->BlockCount(), 1u);
    Bytes y(4, 0);
    // "y" reads as missing although its bytes are in the file, while "x" in the whole block before
    // it is still found.
    EXPECT_EQ(p->GetValue("y", y.data(), 4), 0u);
    Bytes x(4, 0);
    EXPECT_EQ(p->GetValue("x", x.data(), 4), 4u);
}

} // namespace
