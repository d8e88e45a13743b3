// WList: an ordered array of fixed-size items in one heap block, 1-based.
//
// Items are raw bytes of the item size given at construction, copied in and
// out with memcpy, so a list holds plain records, numbers or pointers. Index
// kListEnd names the place after the last item for insertion and the last item
// everywhere else.
//
// The block follows a fixed rule so that memory use is predictable: it grows
// to twice its capacity while that is at most 4096 bytes and by 4096 bytes
// after that (or straight to the request when that is larger), and after a
// removal it halves once when less than half of it is used, never below 16
// bytes by halving. The rule is in bytes, whatever the item size.
//
// Byte counts are 32-bit; an insertion that would need more throws 'nilP'
// before anything changes, as does a failed allocation. A failed shrink is
// not a failure: the list keeps its larger block.
#pragma once

#include <cstddef>
#include <cstdint>

// The index after the last item (insertion) or of the last item (elsewhere).
inline constexpr std::uint32_t kListEnd = 0x7fffffff;

class WList {
public:
    explicit WList(std::uint32_t itemSize);
    WList(const WList&) = delete;
    WList& operator=(const WList&) = delete;

    // Inserts n copies of *item before position index (0 inserts first, above
    // the count appends); a null item leaves the new positions unfilled.
    virtual void InsertItems(std::uint32_t n, std::uint32_t index, const void* item);
    // Copies the item at a valid index into destination; false otherwise.
    virtual bool GetItem(std::uint32_t index, void* destination) const;
    // Removes up to n items from a valid index on; nothing for an invalid one.
    virtual void RemoveItems(std::uint32_t n, std::uint32_t index);
    // Index of the first item whose bytes equal *item, 0 when none does.
    virtual std::uint32_t IndexOf(const void* item) const;
    // Removes the first item equal to *item, if any.
    virtual void Remove(const void* item);
    // Overwrites the item at a valid index; false otherwise.
    virtual bool SetItem(std::uint32_t index, const void* item);
    virtual ~WList();
    // Makes the block at least that many bytes, by the growth rule.
    virtual void Reserve(std::uint32_t bytes);

    std::uint32_t GetCount() const { return fCount; }
    bool IsValidIndex(std::uint32_t index) const;
    std::uint32_t GetItemSize() const { return fItemSize; }
    // Bytes allocated for the block (0 before the first insertion).
    std::uint32_t GetCapacity() const { return fCapacity; }

    // The names under which the text and curve code calls the same operations.
    void InsertItemsAt(std::uint32_t n, std::uint32_t index, const void* item) { InsertItems(n, index, item); }
    bool FetchItemAt(std::uint32_t index, void* destination) const { return GetItem(index, destination); }
    void RemoveItemsAt(std::uint32_t n, std::uint32_t index) { RemoveItems(n, index); }
    bool SetItemAt(std::uint32_t index, const void* item) { return SetItem(index, item); }
    void SetStorageSize(std::uint32_t bytes) { Reserve(bytes); }

protected:
    // The position a valid index names (kListEnd becomes the count).
    std::uint32_t Resolve(std::uint32_t index) const { return index == kListEnd ? fCount : index; }
    std::byte* ItemAddress(std::uint32_t position) const {
        return fBlock + static_cast<std::size_t>(position - 1) * fItemSize;
    }

private:
    void ShrinkFor(std::uint32_t usedBytes);

    std::uint32_t fItemSize;
    std::uint32_t fCount = 0;
    std::byte* fBlock = nullptr;
    std::uint32_t fCapacity = 0;
};
