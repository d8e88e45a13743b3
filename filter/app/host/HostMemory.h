// Movable memory in the host interface's handle style, over global memory.
//
// A handle is the address of a master block that holds the data block's
// address followed by the tag "OTOF"; both blocks are moveable, zero-filled
// and kept locked, so the data address stays valid for the handle's life.
// The master block is 16 bytes on this 64-bit build (an 8-byte pointer and
// the tag; 8 bytes on the 32-bit original). A value that is not a live
// master block is refused without being read: the global memory layer knows
// every block it gave out.
//
// Every handle routine sets the memory error (GetMemError): 0 success, -108
// out of memory, -109 no handle, -111 no master pointer.
#pragma once

#include "host/filter_record.h"
#include "win32/win_memory.h"

#include <cstdint>

inline constexpr std::int16_t kMemErrorNone = 0;
inline constexpr std::int16_t kMemErrorFull = -108;
inline constexpr std::int16_t kMemErrorNoHandle = -109;
inline constexpr std::int16_t kMemErrorNoMasterPointer = -111;

std::int16_t GetMemError();
void SetMemError(std::int16_t error);

// Null and -108 when either block cannot be had (or the size is negative).
HostHandle NewHandle(std::int32_t size);
// The data block's size; 0 and -109 for a missing or unknown handle.
std::int32_t GetHandleSize(HostHandle handle);
// Resizes the data (new bytes zeroed); the contents move with it. -108 when
// the block cannot grow (the old one stays), -111 without a handle.
void SetHandleSize(HostHandle handle, std::int32_t size);
// Frees both blocks; -109 without a handle.
void DisposeHandle(HostHandle handle);
// A new handle holding a copy of a block from NewBlock (its whole size).
HostHandle PtrToNewHandle(const void* pointer);
// The data address of a live handle, else null.
void* HandleData(HostHandle handle);

// Locked moveable zero-filled blocks addressed by their data pointer.
void* NewBlock(std::int32_t size);
void FreeBlock(void* pointer);
std::int32_t GetBlockSize(const void* pointer);
void* LockBlock(HGLOBAL block);
bool UnlockBlock(HGLOBAL block);
HGLOBAL BlockHandle(const void* pointer);
