// Memory storage objects: a copy the storage owns, or the caller's buffer.
#include "q3_storage.h"

#include <cstdlib>
#include <cstring>

// Keeps a byte buffer with a valid size and a capacity, either as a heap copy the object owns or
// as memory the caller lends. Only an owned buffer is reallocated by a write or freed by the
// destructor; a lent one must outlive the object.
Q3MemoryStorage::~Q3MemoryStorage() {
    if (owned)
        std::free(buffer);
}

Q3MemoryStorage *q3_storage(TQ3StorageObject storage) { return q3_as<Q3MemoryStorage>(storage, kQ3StorageTypeMemory); }

bool q3_storage_write(Q3MemoryStorage *s, TQ3Uns32 offset, const void *data, TQ3Uns32 n) {
    // Summed in 64 bits, as 0xFFFFFFFF plus 2 would wrap to 1 in 32.
    uint64_t end = uint64_t(offset) + n;
    if (end > 0xFFFFFFFFu)
        return false;
    if (end > s->bufferSize) {
        if (!s->owned)
            return false;
        // Doubling keeps repeated appends cheap: a 64-byte buffer that must reach 200 goes to 128,
        // then 256. The cap below still covers end, which was checked against the same limit.
        uint64_t grown = s->bufferSize ? s->bufferSize : 64;
        while (grown < end)
            grown *= 2;
        if (grown > 0xFFFFFFFFu)
            grown = 0xFFFFFFFFu;
        // Kept apart from s->buffer, so the old block is not lost if realloc fails.
        auto *bigger = static_cast<unsigned char *>(std::realloc(s->buffer, grown));
        if (!bigger)
            return false;
        s->buffer = bigger;
        s->bufferSize = static_cast<TQ3Uns32>(grown);
    }
    std::memcpy(s->buffer + offset, data, n);
    if (end > s->validSize)
        s->validSize = static_cast<TQ3Uns32>(end);
    return true;
}

extern "C" {

TQ3ObjectType Q3Storage_GetType(TQ3StorageObject storage) { return q3_type_below(storage, kQ3SharedTypeStorage); }

TQ3Status Q3Storage_GetSize(TQ3StorageObject storage, TQ3Uns32 *size) {
    Q3MemoryStorage *s = q3_storage(storage);
    if (!s || !q3_nonnull(size))
        return kQ3Failure;
    *size = s->validSize;
    return kQ3Success;
}

TQ3StorageObject Q3MemoryStorage_New(const unsigned char *buffer, TQ3Uns32 validSize) {
    if (!buffer && validSize > 0) {
        q3_post(kQ3ErrorNULLParameter);
        return nullptr;
    }
    Q3MemoryStorage *s = q3_make<Q3MemoryStorage>(kQ3StorageTypeMemory);
    if (!s)
        return nullptr;
    // Must be set before the write, which refuses to grow a buffer that is not owned. A source of
    // 100 bytes then ends up in a 128-byte buffer with a valid size of 100.
    s->owned = true;
    if (validSize > 0 && !q3_storage_write(s, 0, buffer, validSize)) {
        Q3Object_Dispose(s);
        q3_post(kQ3ErrorOutOfMemory);
        return nullptr;
    }
    return s;
}

TQ3StorageObject Q3MemoryStorage_NewBuffer(unsigned char *buffer, TQ3Uns32 validSize, TQ3Uns32 bufferSize) {
    if (!buffer || validSize > bufferSize) {
        q3_post(buffer ? kQ3ErrorInvalidParameter : kQ3ErrorNULLParameter);
        return nullptr;
    }
    Q3MemoryStorage *s = q3_make<Q3MemoryStorage>(kQ3StorageTypeMemory);
    if (!s)
        return nullptr;
    s->buffer = buffer;
    s->validSize = validSize;
    s->bufferSize = bufferSize;
    return s;
}

// Each out pointer may be null. The buffer is the storage's own, and a later write that grows it
// may move it.
TQ3Status Q3MemoryStorage_GetBuffer(TQ3StorageObject storage, unsigned char **buffer, TQ3Uns32 *validSize, TQ3Uns32 *bufferSize) {
    Q3MemoryStorage *s = q3_storage(storage);
    if (!s)
        return kQ3Failure;
    if (buffer)
        *buffer = s->buffer;
    if (validSize)
        *validSize = s->validSize;
    if (bufferSize)
        *bufferSize = s->bufferSize;
    return kQ3Success;
}

} // extern "C"
