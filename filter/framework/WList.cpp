/*
 * Stores equal-sized byte records back to back in one malloc block and finds them by position.
 * Insertions go through Reserve and removals through ShrinkFor, and both may move the block, so an
 * address into the list may not outlast a change. Reads, overwrites and removals check the index
 * with IsValidIndex and translate it with Resolve; InsertItems clamps it instead.
 */
#include "framework/WList.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "framework/FailureCodes.h"

namespace {

constexpr std::uint64_t kMaxBytes = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kLinearStep = 4096;
constexpr std::uint32_t kSmallestHalf = 16;

}  // namespace

WList::WList(std::uint32_t itemSize) : fItemSize(itemSize) {
    FailUnless(itemSize > 0);
}

WList::~WList() {
    std::free(fBlock);
}

bool WList::IsValidIndex(std::uint32_t index) const {
    // On an empty list kListEnd resolves to 0, which the lower bound rejects.
    const std::uint32_t position = Resolve(index);
    return position >= 1 && position <= fCount;
}

void WList::Reserve(std::uint32_t bytes) {
    if (bytes <= fCapacity) return;
    // From empty, 4-byte items inserted singly give 4, 8, then 16 bytes; from 4096 the steps are
    // 8192, then 12288.
    std::uint64_t capacity = fCapacity <= kLinearStep ? std::uint64_t{fCapacity} * 2
                                                      : std::uint64_t{fCapacity} + kLinearStep;
    if (capacity < bytes) capacity = bytes;
    if (capacity > kMaxBytes) capacity = kMaxBytes;
    auto* block = static_cast<std::byte*>(std::malloc(static_cast<std::size_t>(capacity)));
    if (block == nullptr) ThrowFailure(kFailNil);
    if (fBlock != nullptr) {
        std::memcpy(block, fBlock, fCapacity);
        std::free(fBlock);
    }
    fBlock = block;
    fCapacity = static_cast<std::uint32_t>(capacity);
}

void WList::InsertItems(std::uint32_t n, std::uint32_t index, const void* item) {
    // With 3 items, kListEnd becomes 4, the first free position.
    if (index > fCount) index = fCount + 1;
    if (n == 0) return;
    const std::uint64_t bytes = (std::uint64_t{fCount} + n) * fItemSize;
    // Within this limit the new count fits 32 bits as well, as an item is at least one byte.
    if (bytes > kMaxBytes) ThrowFailure(kFailNil);

    // An item that lies inside the block moves with it; keep its offset.
    const auto* source = static_cast<const std::byte*>(item);
    const std::size_t used = static_cast<std::size_t>(fCount) * fItemSize;
    const bool inside = source != nullptr && fBlock != nullptr && source >= fBlock && source < fBlock + used;
    std::size_t offset = inside ? static_cast<std::size_t>(source - fBlock) : 0;

    Reserve(static_cast<std::uint32_t>(bytes));
    const std::uint32_t oldCount = fCount;
    fCount = oldCount + n;
    if (index < 1) index = 1;
    const std::size_t shift = static_cast<std::size_t>(n) * fItemSize;
    if (oldCount > 0 && index <= oldCount) {
        std::byte* from = ItemAddress(index);
        std::memmove(from + shift, from, static_cast<std::size_t>(oldCount - index + 1) * fItemSize);
        // With 4-byte items, inserting one before index 2 from item 3 (offset 8) moves that source
        // to offset 12.
        if (inside && offset >= static_cast<std::size_t>(index - 1) * fItemSize) offset += shift;
    }
    if (source == nullptr) return;
    // Reserve may have freed the old block, so the pointer is rebuilt from the offset.
    if (inside) source = fBlock + offset;
    for (std::uint32_t i = 0; i < n; ++i) std::memcpy(ItemAddress(index + i), source, fItemSize);
}

bool WList::GetItem(std::uint32_t index, void* destination) const {
    if (!IsValidIndex(index)) return false;
    std::memcpy(destination, ItemAddress(Resolve(index)), fItemSize);
    return true;
}

bool WList::SetItem(std::uint32_t index, const void* item) {
    if (!IsValidIndex(index)) return false;
    // memmove, because item may point into this same list.
    std::memmove(ItemAddress(Resolve(index)), item, fItemSize);
    return true;
}

void WList::RemoveItems(std::uint32_t n, std::uint32_t index) {
    if (!IsValidIndex(index)) return;
    index = Resolve(index);
    // Too large an n is cut to the tail: with 5 items, removing 3 from index 4 takes 2 and moves
    // nothing.
    if (std::uint64_t{index} + n > fCount) {
        n = fCount - index + 1;
    } else {
        std::memmove(ItemAddress(index), ItemAddress(index + n),
                     static_cast<std::size_t>(fCount - index - n + 1) * fItemSize);
    }
    fCount -= n;
    ShrinkFor(fCount * fItemSize);
}

void WList::ShrinkFor(std::uint32_t usedBytes) {
    if (usedBytes >= fCapacity) return;
    const std::uint32_t half = fCapacity / 2;
    // A capacity of 64 with 20 bytes used becomes 32; with 32 used it stays, and so does any
    // capacity below 32.
    if (usedBytes >= half || half < kSmallestHalf) return;
    auto* block = static_cast<std::byte*>(std::malloc(half));
    if (block == nullptr) return;  // the larger block serves as well
    std::memcpy(block, fBlock, usedBytes);
    std::free(fBlock);
    fBlock = block;
    fCapacity = half;
}

std::uint32_t WList::IndexOf(const void* item) const {
    if (item == nullptr) return 0;
    for (std::uint32_t i = 1; i <= fCount; ++i)
        if (std::memcmp(ItemAddress(i), item, fItemSize) == 0) return i;
    return 0;
}

void WList::Remove(const void* item) {
    const std::uint32_t index = IndexOf(item);
    if (index != 0) RemoveItems(1, index);
}
