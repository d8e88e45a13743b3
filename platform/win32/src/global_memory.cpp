// Win32 stand-in: global memory blocks.
//
// Blocks live in a table keyed by address; moveable blocks also have a handle
// record keyed by its own address. Data is malloc'ed with a little room so
// that a 0-byte block still has an address of its own.
#include "win32/win_memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// The record of one live allocation. Its size is what the caller asked for, so a 0-byte block
// reports 0 although one byte was allocated. Locks are counted for moveable blocks only.
struct Block {
    size_t size = 0;
    bool moveable = false;
    unsigned locks = 0;
    void *handle = nullptr; // a moveable block's handle record, else the data
};

// A moveable block's handle points at one of these.
struct HandleRecord {
    // Rewritten when GlobalReAlloc moves the data, which is how the handle stays valid while the
    // address changes.
    void *data;
};

// The mutex guards all the other members. Each moveable block has an entry in both maps, and its
// record's data must always be a key of blocks, since the callers of data_of look it up with at().
struct Memory {
    std::mutex lock;
    std::unordered_map<void *, Block> blocks;           // by data address
    std::unordered_map<void *, HandleRecord *> handles; // by handle
    // How many of the coming GlobalAlloc calls are made to fail.
    int failures = 0;
};

Memory &memory() {
    static Memory m;
    return m;
}

void *allocate(size_t bytes, bool zero) {
    // malloc(0) may answer null, which GlobalAlloc would report as out of memory, hence at least
    // one byte.
    void *p = zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    return p;
}

// The data address of a handle, or null (with the error set).
void *data_of(Memory &m, HGLOBAL memory) {
    // The caller holds the lock. Handles are tried first; a plain address is accepted only for a
    // fixed block, so the data address of a moveable block is refused here and must go through
    // GlobalHandle.
    if (memory) {
        auto h = m.handles.find(memory);
        if (h != m.handles.end())
            return h->second->data;
        auto b = m.blocks.find(memory);
        if (b != m.blocks.end() && !b->second.moveable)
            return memory;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

} // namespace

extern "C" HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
    Memory &m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    // A forced failure uses up one count and leaves the tables untouched.
    if (m.failures > 0) {
        --m.failures;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void *data = allocate(bytes, flags & GMEM_ZEROINIT);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Block block;
    block.size = bytes;
    block.moveable = flags & GMEM_MOVEABLE;
    if (block.moveable) {
        auto *record = new HandleRecord{data};
        block.handle = record;
        // The record's own address is the handle, so key and value are the same pointer.
        m.handles.emplace(record, record);
    } else {
        block.handle = data;
    }
    m.blocks.emplace(data, block);
    return block.handle;
}

extern "C" LPVOID GlobalLock(HGLOBAL memory_) {
    Memory &m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    void *data = data_of(m, memory_);
    if (data) {
        Block &b = m.blocks.at(data);
        // A fixed block is its own address and cannot be moved by a lock count, so none is kept.
        if (b.moveable)
            ++b.locks;
    }
    return data;
}

extern "C" BOOL GlobalUnlock(HGLOBAL memory_) {
    Memory &m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    void *data = data_of(m, memory_);
    if (!data)
        return FALSE;
    Block &b = m.blocks.at(data);
    if (b.locks > 0)
        --b.locks;
    // FALSE has two meanings, told apart by the last error: ERROR_SUCCESS when the block is now
    // unlocked, ERROR_INVALID_HANDLE when the handle was bad. After two locks, the first unlock
    // answers TRUE and the second FALSE.
    SetLastError(ERROR_SUCCESS);
    return b.locks > 0;
}

extern "C" HGLOBAL GlobalReAlloc(HGLOBAL memory_, size_t bytes, UINT flags) {
    Memory &m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    void *data = data_of(m, memory_);
    if (!data)
        return nullptr;
    // A copy, because the table entry is erased and entered again when the data moves.
    Block block = m.blocks.at(data);
    // Changing attributes ignores the byte count. A fixed block made moveable keeps its data
    // address but gets a new handle, which the caller must use from then on.
    if (flags & GMEM_MODIFY) {
        if ((flags & GMEM_MOVEABLE) && !block.moveable) {
            auto *record = new HandleRecord{data};
            m.handles.emplace(record, record);
            Block &b = m.blocks.at(data);
            b.moveable = true;
            b.handle = record;
            return record;
        }
        return memory_;
    }
    // A moveable block may move while unlocked, a fixed one only when the caller passes
    // GMEM_MOVEABLE.
    bool may_move = block.moveable ? block.locks == 0 : (flags & GMEM_MOVEABLE) != 0;
    if (!may_move) {
        // A block that may not move shrinks where it is and cannot grow.
        if (bytes > block.size) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // Only the recorded size changes. After shrinking from 100 to 40 bytes, growing back to 60
        // in place is refused.
        m.blocks.at(data).size = bytes;
        return memory_;
    }
    // On failure realloc leaves the old data alone, so returning before the tables change keeps
    // the block usable.
    void *moved = std::realloc(data, bytes ? bytes : 1);
    if (!moved) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // block.size is still the old size here: growing from 10 to 16 bytes clears the 6 bytes from
    // offset 10. It must run before the size is updated.
    if ((flags & GMEM_ZEROINIT) && bytes > block.size)
        std::memset(static_cast<char *>(moved) + block.size, 0, bytes - block.size);
    m.blocks.erase(data);
    block.size = bytes;
    // A moveable block keeps its handle and only its record is redirected; a fixed block's handle
    // becomes the new address.
    if (block.moveable) {
        static_cast<HandleRecord *>(block.handle)->data = moved;
    } else {
        block.handle = moved;
    }
    m.blocks.emplace(moved, block);
    return block.handle;
}

extern "C" HGLOBAL GlobalFree(HGLOBAL memory_) {
    Memory &m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    void *data = data_of(m, memory_);
    if (!data)
        return memory_;
    // Copied before the erase, which destroys the table's entry; the handle is still needed to
    // remove the record.
    Block block = m.blocks.at(data);
    m.blocks.erase(data);
    if (block.moveable) {
        auto *record = static_cast<HandleRecord *>(block.handle);
        m.handles.erase(record);
        delete record;
    }
    std::free(data);
    return nullptr;
}

extern "C" size_t GlobalSize(HGLOBAL memory_) {
    Memory &m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    void *data = data_of(m, memory_);
    return data ? m.blocks.at(data).size : 0;
}

extern "C" HGLOBAL GlobalHandle(const void *pointer) {
    Memory &m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    // Finds only the exact start of a block; a pointer into its middle is an invalid handle.
    auto b = m.blocks.find(const_cast<void *>(pointer));
    if (b == m.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return b->second.handle;
}

namespace w32::headless {

void FailGlobalAlloc(int count) {
    Memory &m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    // Replaces any count still pending, so 0 turns forced failures off.
    m.failures = count;
}

size_t LiveGlobalBlocks() {
    Memory &m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.blocks.size();
}

} // namespace w32::headless
