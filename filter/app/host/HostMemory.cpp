/*
 * Provides resizable handles and plain blocks on top of the Windows global heap. A handle is the
 * address of a small tagged master block whose first field points to the data, so the data can
 * move while the handle stays the same. Both kinds of memory stay locked while in use, which lets
 * GlobalHandle find the block again from its address. Allocation and handle operations leave their
 * outcome in the shared gMemError, which the next such call overwrites.
 */
#include "app/host/HostMemory.h"

#include <cstring>

namespace {

std::int16_t gMemError = kMemErrorNone;

constexpr char kTag[4] = {'O', 'T', 'O', 'F'};

// `data` must stay the first field: NewHandle gives out its address as the handle, and MasterOf
// casts that back to the whole block.
struct MasterBlock {
    char* data;
    char tag[4];
};

// The master block behind a handle, or null when the handle is not one.
MasterBlock* MasterOf(HostHandle handle) {
    if (handle == nullptr) return nullptr;
    HGLOBAL block = GlobalHandle(handle);
    // The size is tested first, so that the tag is not read beyond a smaller block.
    if (block == nullptr || GlobalSize(block) < sizeof(MasterBlock)) return nullptr;
    auto* master = reinterpret_cast<MasterBlock*>(handle);
    if (std::memcmp(master->tag, kTag, sizeof kTag) != 0) return nullptr;
    return master;
}

void* AllocateLocked(std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (block == nullptr) return nullptr;
    void* address = GlobalLock(block);
    if (address == nullptr) GlobalFree(block);
    return address;
}

// Releases the one lock AllocateLocked took, then the block.
void FreeLocked(void* address) {
    HGLOBAL block = GlobalHandle(address);
    if (block == nullptr) return;
    GlobalUnlock(block);
    GlobalFree(block);
}

} // namespace

std::int16_t GetMemError() {
    return gMemError;
}

void SetMemError(std::int16_t error) {
    gMemError = error;
}

HostHandle NewHandle(std::int32_t size) {
    if (size < 0) {
        gMemError = kMemErrorFull;
        return nullptr;
    }
    auto* master = static_cast<MasterBlock*>(AllocateLocked(sizeof(MasterBlock)));
    if (master == nullptr) {
        gMemError = kMemErrorFull;
        return nullptr;
    }
    master->data = static_cast<char*>(AllocateLocked(static_cast<std::size_t>(size)));
    if (master->data == nullptr) {
        // Without data the master block is given back, so a failed call leaves nothing allocated.
        FreeLocked(master);
        gMemError = kMemErrorFull;
        return nullptr;
    }
    std::memcpy(master->tag, kTag, sizeof kTag);
    gMemError = kMemErrorNone;
    return &master->data;
}

void* HandleData(HostHandle handle) {
    MasterBlock* master = MasterOf(handle);
    return master != nullptr ? master->data : nullptr;
}

// The heap may round a block up, so the answer can exceed the size asked for.
std::int32_t GetHandleSize(HostHandle handle) {
    MasterBlock* master = MasterOf(handle);
    HGLOBAL block = master != nullptr ? GlobalHandle(master->data) : nullptr;
    if (block == nullptr) {
        gMemError = kMemErrorNoHandle;
        return 0;
    }
    gMemError = kMemErrorNone;
    return static_cast<std::int32_t>(GlobalSize(block));
}

void SetHandleSize(HostHandle handle, std::int32_t size) {
    MasterBlock* master = MasterOf(handle);
    HGLOBAL block = master != nullptr ? GlobalHandle(master->data) : nullptr;
    if (block == nullptr) {
        gMemError = kMemErrorNoMasterPointer;
        return;
    }
    if (size < 0) {
        gMemError = kMemErrorFull;
        return;
    }
    // The lock is dropped for the resize and taken again on either outcome. The data may move, so
    // a pointer read from the handle earlier must be fetched again.
    GlobalUnlock(block);
    HGLOBAL resized =
        GlobalReAlloc(block, static_cast<std::size_t>(size), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (resized == nullptr) {
        // A failed resize leaves the old block and its contents in place; only its address is
        // renewed.
        master->data = static_cast<char*>(GlobalLock(block));
        gMemError = kMemErrorFull;
        return;
    }
    master->data = static_cast<char*>(GlobalLock(resized));
    gMemError = kMemErrorNone;
}

void DisposeHandle(HostHandle handle) {
    MasterBlock* master = MasterOf(handle);
    if (master == nullptr) {
        gMemError = kMemErrorNoHandle;
        return;
    }
    // The data goes first, while the master block still holds its address. Wiping the tag then
    // keeps the released master block from passing as a handle.
    FreeLocked(master->data);
    std::memset(master->tag, 0, sizeof master->tag);
    FreeLocked(master);
    gMemError = kMemErrorNone;
}

HostHandle PtrToNewHandle(const void* pointer) {
    HGLOBAL block = pointer != nullptr ? GlobalHandle(pointer) : nullptr;
    if (block == nullptr) {
        gMemError = kMemErrorNoHandle;
        return nullptr;
    }
    const std::size_t size = GlobalSize(block);
    HostHandle handle = NewHandle(static_cast<std::int32_t>(size));
    if (handle != nullptr && size != 0) std::memcpy(*handle, pointer, size);
    return handle;
}

void* NewBlock(std::int32_t size) {
    if (size < 0) {
        gMemError = kMemErrorFull;
        return nullptr;
    }
    void* address = AllocateLocked(static_cast<std::size_t>(size));
    gMemError = address != nullptr ? kMemErrorNone : kMemErrorFull;
    return address;
}

// Unlike DisposeHandle, this leaves gMemError unchanged.
void FreeBlock(void* pointer) {
    if (pointer != nullptr) FreeLocked(pointer);
}

std::int32_t GetBlockSize(const void* pointer) {
    HGLOBAL block = pointer != nullptr ? GlobalHandle(pointer) : nullptr;
    return block != nullptr ? static_cast<std::int32_t>(GlobalSize(block)) : 0;
}

void* LockBlock(HGLOBAL block) {
    return GlobalLock(block);
}

// GlobalUnlock answers nonzero while locks remain, so true means still locked; false means the
// last lock is gone or the call failed.
bool UnlockBlock(HGLOBAL block) {
    return GlobalUnlock(block) != FALSE;
}

HGLOBAL BlockHandle(const void* pointer) {
    return GlobalHandle(pointer);
}
