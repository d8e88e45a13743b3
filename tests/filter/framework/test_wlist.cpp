// WList: positions, copies, and the byte rule by which its block grows and shrinks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/FailureCodes.h"
#include "framework/WList.h"

namespace {

// Exposes the block so that a test can hand the list one of its own items.
struct ExposedList : WList {
    using WList::WList;
    using WList::ItemAddress;
};

// Positions in a list count from 1, so the loop runs up to and including the count. An empty list
// gives an empty vector.
std::vector<std::int32_t> Contents(const WList& list) {
    std::vector<std::int32_t> items;
    for (std::uint32_t i = 1; i <= list.GetCount(); ++i) {
        std::int32_t item = 0;
        EXPECT_TRUE(list.GetItem(i, &item));
        items.push_back(item);
    }
    return items;
}

// Items go in one at a time, so the block passes through each growth step. The capacities that
// later tests expect rely on this: eight 4-byte items end at 32 bytes.
void AppendAll(WList& list, std::initializer_list<std::int32_t> items) {
    for (std::int32_t item : items) list.InsertItems(1, kListEnd, &item);
}

using Items = std::vector<std::int32_t>;

}  // namespace

// Capacities are in bytes, not items. With 12-byte items, 3072 is still within the limit and
// doubles to 6144; from there each step adds 4096, giving 10240 and 14336. These are not multiples
// of 12, so a block may end in a few bytes that hold no item. The 1100 appends need 13200 bytes,
// enough to reach the last step.
TEST(WList, CapacitiesFollowTheByteRuleForEveryItemSize) {
    struct Case {
        std::uint32_t itemSize;
        std::uint32_t appends;
        std::vector<std::uint32_t> capacities;  // each distinct block size, in order
    };
    // Doubling while the block is at most 4096 bytes, then 4096 bytes a step.
    const Case cases[] = {
        {4, 4096, {4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 12288, 16384}},
        {8, 2048, {8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 12288, 16384}},
        {12, 1100, {12, 24, 48, 96, 192, 384, 768, 1536, 3072, 6144, 10240, 14336}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemSize);
        WList list(c.itemSize);
        EXPECT_EQ(list.GetCapacity(), 0u);
        const std::vector<std::byte> item(c.itemSize, std::byte{7});
        std::vector<std::uint32_t> seen;
        for (std::uint32_t i = 0; i < c.appends; ++i) {
            list.InsertItems(1, kListEnd, item.data());
            // A capacity is noted only when it differs from the one before, so the vector is the
            // sequence of block sizes, and a wrong step or a shrink would show up in it.
            if (seen.empty() || seen.back() != list.GetCapacity()) seen.push_back(list.GetCapacity());
        }
        EXPECT_EQ(seen, c.capacities);
    }
}

// Growth takes the larger of the normal step and the request. A request that already fits changes
// nothing, so Reserve does not shrink the block.
TEST(WList, AReserveBeyondTheNextStepTakesTheRequest) {
    WList list(4);
    list.Reserve(100);
    EXPECT_EQ(list.GetCapacity(), 100u);
    list.Reserve(150);  // twice 100 covers it
    EXPECT_EQ(list.GetCapacity(), 200u);
    list.Reserve(1000);  // twice 200 does not
    EXPECT_EQ(list.GetCapacity(), 1000u);
    list.Reserve(10);
    EXPECT_EQ(list.GetCapacity(), 1000u);
}

TEST(WList, RemovalsHalveTheBlockOnceAndNotBelowSixteenBytes) {
    WList list(4);
    AppendAll(list, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(list.GetCapacity(), 32u);
    // Used bytes after each removal of the last item, and the block after it.
    const std::uint32_t expected[] = {32, 32, 32, 32, 16, 16, 16, 16};  // counts 7..0
    for (std::uint32_t removed = 0; removed < 8; ++removed) {
        list.RemoveItems(1, kListEnd);
        EXPECT_EQ(list.GetCapacity(), expected[removed]) << "count " << list.GetCount();
    }

    WList big(4);
    for (std::int32_t i = 0; i < 16; ++i) big.InsertItems(1, kListEnd, &i);
    ASSERT_EQ(big.GetCapacity(), 64u);
    // Positions 2 to 16 go in a single call. The 4 bytes left would fit in 16, yet one call halves
    // at most once, from 64 to 32.
    big.RemoveItems(15, 2);  // 4 bytes left: one halving only
    EXPECT_EQ(big.GetCapacity(), 32u);
    EXPECT_EQ(Contents(big), Items{0});
}

// Index 0 counts as the front, like 1. Anything past the count appends, so a large index leaves no
// gap.
TEST(WList, InsertionPositions) {
    struct Case {
        std::uint32_t index;
        Items expected;
    };
    // Inserting 9 into (1, 2, 3).
    const Case cases[] = {
        {0, {9, 1, 2, 3}},       {1, {9, 1, 2, 3}}, {2, {1, 9, 2, 3}}, {3, {1, 2, 9, 3}},
        {4, {1, 2, 3, 9}},       {5, {1, 2, 3, 9}}, {1000, {1, 2, 3, 9}},
        {kListEnd, {1, 2, 3, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        WList list(4);
        AppendAll(list, {1, 2, 3});
        const std::int32_t nine = 9;
        list.InsertItems(1, c.index, &nine);
        EXPECT_EQ(Contents(list), c.expected);
    }
}

TEST(WList, InsertingSeveralCopiesNoneOrUnfilled) {
    WList list(4);
    const std::int32_t five = 5;
    list.InsertItems(0, 1, &five);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetCapacity(), 0u);  // nothing allocated

    AppendAll(list, {1, 2});
    // The source is one item, written three times, not an array of three.
    list.InsertItems(3, 2, &five);
    EXPECT_EQ(Contents(list), (Items{1, 5, 5, 5, 2}));

    // With a null source the two new positions hold unspecified bytes, so the test does not read
    // them. It checks the neighbours instead: the old first item is now at 3 and the old last one
    // is still at the end.
    list.InsertItems(2, 1, nullptr);  // positions made, not filled
    EXPECT_EQ(list.GetCount(), 7u);
    std::int32_t item = 0;
    ASSERT_TRUE(list.GetItem(3, &item));
    EXPECT_EQ(item, 1);
    ASSERT_TRUE(list.GetItem(kListEnd, &item));
    EXPECT_EQ(item, 2);
}

TEST(WList, InsertingAnItemOfTheListItself) {
    ExposedList list(4);
    AppendAll(list, {1, 2, 3, 4});
    ASSERT_EQ(list.GetCapacity(), 16u);
    // The item lives in the block, which must grow and shift under it.
    list.InsertItems(2, 1, list.ItemAddress(3));
    EXPECT_EQ(Contents(list), (Items{3, 3, 1, 2, 3, 4}));
    // Seven items need 28 bytes and the block already has 32, so this covers the case where the
    // block stays put.
    list.InsertItems(1, kListEnd, list.ItemAddress(1));
    EXPECT_EQ(Contents(list), (Items{3, 3, 1, 2, 3, 4, 3}));
    // Source and destination are the same bytes here, and the item must come through unchanged.
    EXPECT_TRUE(list.SetItem(2, list.ItemAddress(2)));
    EXPECT_EQ(Contents(list), (Items{3, 3, 1, 2, 3, 4, 3}));
}

// Unlike insertion, removal treats index 0 and indices past the count as invalid and does nothing.
// In the second case, 2 + 0xffffffff wraps to 1 in 32 bits, so the count has to be limited by what
// is left after the index, not by comparing that sum.
TEST(WList, RemovingRanges) {
    struct Case {
        std::uint32_t n, index;
        Items expected;
    };
    // From (1, 2, 3, 4, 5).
    const Case cases[] = {
        {5, 4, {1, 2, 3}},          // past the end: only to the end
        {0xffffffffu, 2, {1}},      // a count that would wrap around
        {2, 2, {1, 4, 5}},          // from the middle
        {1, kListEnd, {1, 2, 3, 4}},
        {1, 0, {1, 2, 3, 4, 5}},    // invalid: nothing
        {1, 6, {1, 2, 3, 4, 5}},
        {0, 3, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " at " << c.index);
        WList list(4);
        AppendAll(list, {1, 2, 3, 4, 5});
        list.RemoveItems(c.n, c.index);
        EXPECT_EQ(Contents(list), c.expected);
    }
}

TEST(WList, ValidIndicesForGetAndSet) {
    WList list(4);
    std::int32_t item = 0;
    // The end marker names the last item, so in an empty list it is not a valid index.
    EXPECT_FALSE(list.IsValidIndex(kListEnd));
    EXPECT_FALSE(list.GetItem(kListEnd, &item));
    AppendAll(list, {10, 20, 30});
    ASSERT_TRUE(list.GetItem(kListEnd, &item));
    EXPECT_EQ(item, 30);
    // The -1 is a value not in the list, so a failed read that still wrote to the output would be
    // noticed.
    item = -1;
    EXPECT_FALSE(list.GetItem(0, &item));
    EXPECT_FALSE(list.GetItem(4, &item));
    EXPECT_EQ(item, -1);  // nothing copied

    const std::int32_t seven = 7;
    EXPECT_TRUE(list.SetItem(kListEnd, &seven));
    EXPECT_TRUE(list.SetItem(1, &seven));
    EXPECT_FALSE(list.SetItem(4, &seven));
    EXPECT_EQ(Contents(list), (Items{7, 20, 7}));
    // The other names of the same operations.
    EXPECT_TRUE(list.SetItemAt(2, &seven));
    EXPECT_TRUE(list.FetchItemAt(2, &item));
    EXPECT_EQ(item, 7);
}

TEST(WList, IndexOfComparesWholeItems) {
    // Items that agree in some bytes only; the first whole match wins.
    WList shorts(2);
    // The first two values have the same bytes in swapped order. The wanted one occurs twice, and
    // position 2 rather than 3 shows that the first match is returned.
    const std::uint16_t s[] = {0x0102, 0x0201, 0x0201};
    for (auto v : s) shorts.InsertItems(1, kListEnd, &v);
    const std::uint16_t wanted16 = 0x0201;
    EXPECT_EQ(shorts.IndexOf(&wanted16), 2u);

    WList words(4);
    const std::uint32_t w[] = {0x00010000, 0x00000001};
    for (auto v : w) words.InsertItems(1, kListEnd, &v);
    const std::uint32_t wanted32 = 1;
    EXPECT_EQ(words.IndexOf(&wanted32), 2u);

    WList wide(8);
    // Both values have 5 in their low 32 bits, so a comparison of that half alone would wrongly
    // stop at position 1.
    const std::uint64_t d[] = {0x100000005ull, 0x5ull};
    for (auto v : d) wide.InsertItems(1, kListEnd, &v);
    const std::uint64_t wanted64 = 5;
    EXPECT_EQ(wide.IndexOf(&wanted64), 2u);
    const std::uint64_t absent = 6;
    // Positions start at 1, which leaves 0 free to mean not found.
    EXPECT_EQ(wide.IndexOf(&absent), 0u);
}

TEST(WList, RemoveTakesTheFirstEqualItem) {
    WList list(4);
    AppendAll(list, {1, 2, 1, 3});
    const std::int32_t one = 1, nine = 9;
    list.Remove(&one);
    EXPECT_EQ(Contents(list), (Items{2, 1, 3}));
    list.Remove(&nine);
    EXPECT_EQ(Contents(list), (Items{2, 1, 3}));
}

TEST(WList, AnInsertionTooLargeForThirtyTwoBitsFailsWithoutChange) {
    WList list(4);
    AppendAll(list, {1, 2});
    const std::uint32_t capacity = list.GetCapacity();
    const std::int32_t item = 3;
    try {
        // 0x40000000 items of 4 bytes make 2^32, which wraps to 0 in 32 bits. Unchecked, the
        // 8-byte block would seem large enough and the writes would run far past it.
        list.InsertItems(0x40000000u, 1, &item);  // 4 GiB of items
        FAIL() << "no failure";
    } catch (std::int32_t code) {
        EXPECT_EQ(code, kFailNil);
    }
    EXPECT_EQ(Contents(list), (Items{1, 2}));
    EXPECT_EQ(list.GetCapacity(), capacity);
}

TEST(WList, ZeroItemSizeIsRefused) {
    try {
        // The constructor itself must throw, so no list with items of zero bytes comes into being.
        WList list(0);
        FAIL() << "no failure";
    } catch (std::int32_t code) {
        EXPECT_EQ(code, kFailAssert);
    }
}
