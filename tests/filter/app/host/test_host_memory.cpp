// Handles in the host's style, blocks and rectangles.
#include "app/host/HostMemory.h"
#include "app/host/Rectangles.h"

#include "win32/win_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Compares the number of live global blocks before and after each test, so a test passes only if
// it frees every handle and block it made, including those from calls that failed midway.
class HostMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { live_ = w32::headless::LiveGlobalBlocks(); }
    void TearDown() override {
        EXPECT_EQ(w32::headless::LiveGlobalBlocks(), live_) << "a block was left allocated";
    }
    std::size_t live_ = 0;
};

TEST_F(HostMemoryTest, AHandleKeepsItsDataAcrossResizing) {
    HostHandle handle = NewHandle(4);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetMemError(), kMemErrorNone);
    EXPECT_EQ(GetHandleSize(handle), 4);
    // The data is reached through *handle afresh each time and not through a saved pointer,
    // because resizing may move the data while the handle itself stays the same.
    std::memcpy(*handle, "abcd", 4);
    SetHandleSize(handle, 4096);
    EXPECT_EQ(GetMemError(), kMemErrorNone);
    ASSERT_EQ(GetHandleSize(handle), 4096);
    EXPECT_EQ(std::memcmp(*handle, "abcd", 4), 0);
    EXPECT_EQ((*handle)[4095], 0) << "grown bytes are zero";
    SetHandleSize(handle, 2);
    EXPECT_EQ(GetHandleSize(handle), 2);
    EXPECT_EQ(std::memcmp(*handle, "ab", 2), 0);
    DisposeHandle(handle);
    EXPECT_EQ(GetMemError(), kMemErrorNone);
}

// A zeroed local array stands in for a foreign pointer: it has to be refused as no handle, without
// its content being followed as a master pointer. Null gets an error code of its own.
TEST_F(HostMemoryTest, ValuesThatAreNoHandleAreRefusedUnread) {
    char notABlock[32] = {};
    auto* fake = reinterpret_cast<HostHandle>(notABlock);
    EXPECT_EQ(GetHandleSize(fake), 0);
    EXPECT_EQ(GetMemError(), kMemErrorNoHandle);
    SetHandleSize(nullptr, 8);
    EXPECT_EQ(GetMemError(), kMemErrorNoMasterPointer);
    DisposeHandle(fake);
    EXPECT_EQ(GetMemError(), kMemErrorNoHandle);

    // A block of this layer that is not a master block has no tag.
    void* block = NewBlock(16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GetHandleSize(static_cast<HostHandle>(block)), 0);
    EXPECT_EQ(GetMemError(), kMemErrorNoHandle);
    FreeBlock(block);
}

TEST_F(HostMemoryTest, ExhaustedMemoryReportsAndLeavesNothing) {
    // Makes the next allocation fail; the following NewHandle(0) succeeds again. A size of 0 gives
    // a real handle that must be disposed of, while a negative size is answered like full memory.
    w32::headless::FailGlobalAlloc(1);
    EXPECT_EQ(NewHandle(10), nullptr);
    EXPECT_EQ(GetMemError(), kMemErrorFull);
    HostHandle empty = NewHandle(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GetHandleSize(empty), 0);
    DisposeHandle(empty);
    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(GetMemError(), kMemErrorFull);

    HostHandle handle = NewHandle(8);
    std::memcpy(*handle, "12345678", 8);
    w32::headless::FailGlobalAlloc(1);
    SetHandleSize(handle, 1 << 20);
    // The resize may succeed without the allocation set to fail, so the old size and content are
    // checked only if it reported full memory.
    if (GetMemError() == kMemErrorFull) {
        EXPECT_EQ(GetHandleSize(handle), 8) << "a failed resize keeps the old block";
        EXPECT_EQ(std::memcmp(*handle, "12345678", 8), 0);
    }
    // Cancels a failure that the resize may have left pending.
    w32::headless::FailGlobalAlloc(0);
    DisposeHandle(handle);
}

TEST_F(HostMemoryTest, APointerBlockCopiesIntoANewHandle) {
    auto* block = static_cast<char*>(NewBlock(6));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GetBlockSize(block), 6);
    std::memcpy(block, "kestre", 6);
    // The size comes from the block itself, so the address of a local variable is refused below.
    // The copy is independent, and both it and the block have to be freed.
    HostHandle handle = PtrToNewHandle(block);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetHandleSize(handle), 6);
    EXPECT_EQ(std::memcmp(*handle, "kestre", 6), 0);
    EXPECT_NE(BlockHandle(block), nullptr);
    DisposeHandle(handle);
    FreeBlock(block);
    int local = 0;
    EXPECT_EQ(PtrToNewHandle(&local), nullptr);
    EXPECT_EQ(GetMemError(), kMemErrorNoHandle);
}

TEST(HostRectangles, StoredTopLeftBottomRight) {
    PIRect r{};
    // The arguments run left, top, right, bottom, while the fields are stored top, left, bottom,
    // right; four different numbers reveal any swap.
    ASSERT_TRUE(SetRect(&r, 10, 20, 110, 220));
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 220);
    EXPECT_EQ(r.right, 110);
    EXPECT_FALSE(SetRect(static_cast<PIRect*>(nullptr), 1, 2, 3, 4));

    // Packs the horizontal part into the high 16 bits and the vertical into the low 16. The mask
    // keeps the sign bits of a negative vertical from spilling into the horizontal.
    const auto point = [](int h, int v) {
        return static_cast<std::int32_t>((h << 16) | (v & 0xFFFF));
    };
    EXPECT_TRUE(PointInRect(point(10, 20), r));
    EXPECT_TRUE(PointInRect(point(109, 219), r));
    EXPECT_FALSE(PointInRect(point(110, 100), r)) << "the right edge is outside";
    EXPECT_FALSE(PointInRect(point(50, 220), r)) << "the bottom edge is outside";
    EXPECT_FALSE(PointInRect(point(9, 100), r));

    OffsetRect(&r, 5, -5);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.right, 115);
    EXPECT_EQ(r.top, 15);
    EXPECT_EQ(r.bottom, 215);
    // Insetting moves all four edges inwards: left 15 to 20, right 115 to 110, top 15 to 25 and
    // bottom 215 to 205.
    InsetRect(&r, 5, 10);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.top, 25);
    EXPECT_EQ(r.bottom, 205);
}

} // namespace
