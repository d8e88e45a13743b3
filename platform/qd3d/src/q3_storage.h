// Internal: memory storage, shared by textures and files.
#ifndef QD3D_SRC_Q3_STORAGE_H
#define QD3D_SRC_Q3_STORAGE_H

#include "q3_core.h"

struct Q3MemoryStorage : OpaqueTQ3Object {
    unsigned char *buffer = nullptr;
    TQ3Uns32 validSize = 0;
    TQ3Uns32 bufferSize = 0;
    bool owned = false; // the storage's own copy (freed, may grow)
    ~Q3MemoryStorage() override;
};

Q3MemoryStorage *q3_storage(TQ3StorageObject storage);
// Writes n bytes at offset, growing an owned buffer as needed; the valid
// size grows to cover them. Fails past the end of a caller's buffer.
bool q3_storage_write(Q3MemoryStorage *storage, TQ3Uns32 offset, const void *data, TQ3Uns32 n);

#endif
