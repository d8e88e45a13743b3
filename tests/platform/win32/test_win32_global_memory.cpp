// Global memory blocks: fixed and moveable, locking, resizing, freeing and
// refusing handles that are not blocks.
#include "win32/win32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace hl = w32::headless;

// The handle of a fixed block is also its data pointer, so locking and the reverse lookup both map
// it to itself, and the bytes can be read below without a lock.
TEST(GlobalMemory, FixedBlockIsItsOwnAddressAndZeroed) {
    // Counts are compared with this starting value, so blocks that were already live do not
    // disturb the result.
    const size_t live = hl::LiveGlobalBlocks();
    HGLOBAL h = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 44);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), h);
    EXPECT_EQ(GlobalHandle(h), h);
    EXPECT_EQ(GlobalSize(h), 44u);
    const auto *bytes = static_cast<const unsigned char *>(h);
    for (int i = 0; i < 44; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(hl::LiveGlobalBlocks(), live + 1);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(hl::LiveGlobalBlocks(), live);
}

TEST(GlobalMemory, MoveableBlockLocksThroughItsHandle) {
    HGLOBAL h = GlobalAlloc(GHND, 8);
    ASSERT_NE(h, nullptr);
    // Two locks are taken in all, here and four lines down. The first unlock brings the count from
    // 2 to 1 and answers TRUE, the second reaches 0 and answers FALSE.
    void *p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, h);
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_TRUE(GlobalUnlock(h)); // still locked once
    EXPECT_FALSE(GlobalUnlock(h));
    // A FALSE from GlobalUnlock is ambiguous: it means failure or the last lock released.
    // ERROR_SUCCESS tells the second case.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, ReAllocGrowsZeroedAndRefusesToMoveWhatMayNotMove) {
    HGLOBAL m = GlobalAlloc(GHND, 4);
    // The pattern marks the old bytes 0 to 3. After growth p[3] must still hold it, while p[4],
    // the first new byte, must be zero.
    std::memset(GlobalLock(m), 0xAB, 4);
    // Locked: it may not move, so it cannot grow.
    EXPECT_EQ(GlobalReAlloc(m, 4096, GMEM_ZEROINIT), nullptr);
    GlobalUnlock(m);
    EXPECT_EQ(GlobalReAlloc(m, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), m);
    const auto *p = static_cast<const unsigned char *>(GlobalLock(m));
    EXPECT_EQ(p[3], 0xAB);
    EXPECT_EQ(p[4], 0);
    EXPECT_EQ(p[4095], 0);
    EXPECT_EQ(GlobalSize(m), 4096u);
    GlobalUnlock(m);
    EXPECT_EQ(GlobalFree(m), nullptr);

    HGLOBAL f = GlobalAlloc(GMEM_FIXED, 16);
    EXPECT_EQ(GlobalReAlloc(f, 1 << 20, 0), nullptr); // a fixed block stays put
    EXPECT_EQ(GlobalReAlloc(f, 8, 0), f);             // shrinking is in place
    // GMEM_MOVEABLE lets the block change its address, so the returned handle replaces f, which
    // must not be used afterwards.
    HGLOBAL moved = GlobalReAlloc(f, 1 << 20, GMEM_MOVEABLE);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(GlobalSize(moved), size_t{1} << 20);
    EXPECT_EQ(GlobalFree(moved), nullptr);
}

TEST(GlobalMemory, ModifyTurnsAFixedBlockMoveable) {
    HGLOBAL f = GlobalAlloc(GMEM_FIXED, 16);
    // With GMEM_MODIFY the size 0 is ignored and only the attributes change. The data stays at f,
    // but a separate handle now stands for it.
    HGLOBAL h = GlobalReAlloc(f, 0, GMEM_MODIFY | GMEM_MOVEABLE);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h, f);
    EXPECT_EQ(GlobalLock(h), f);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, BadHandlesAreRefused) {
    int local = 0;
    SetLastError(0);
    EXPECT_EQ(GlobalLock(&local), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalSize(&local), 0u);
    // GlobalFree answers null on success and hands the handle back on failure.
    EXPECT_EQ(GlobalFree(&local), &local);
    EXPECT_EQ(GlobalHandle(&local), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 1);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h); // twice
}

TEST(GlobalMemory, InjectedFailures) {
    // The next two allocations fail; the third works again without a reset.
    hl::FailGlobalAlloc(2);
    EXPECT_EQ(GlobalAlloc(GPTR, 4), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(GlobalAlloc(GPTR, 4), nullptr);
    HGLOBAL h = GlobalAlloc(GPTR, 4);
    EXPECT_NE(h, nullptr);
    GlobalFree(h);
}

} // namespace
