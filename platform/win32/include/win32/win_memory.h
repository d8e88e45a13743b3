// Win32 stand-in: global memory blocks (GlobalAlloc and its family).
//
// A fixed block's handle is its address. A moveable block has a handle of
// its own that GlobalLock turns into the address; its data may move while it
// is unlocked. Every block is remembered, so a bad handle or pointer is
// refused (ERROR_INVALID_HANDLE) instead of being followed.
#pragma once

#include "win32/win_base.h"

#include <cstddef>

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

extern "C" {
// Null (ERROR_NOT_ENOUGH_MEMORY) when the block cannot be had; a size of 0
// gives a block of 0 bytes.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// The block's address; a moveable block's lock count goes up by one.
LPVOID GlobalLock(HGLOBAL memory);
// Lowers a moveable block's lock count; answers whether it is still locked.
BOOL GlobalUnlock(HGLOBAL memory);
// Resizes the block (GMEM_ZEROINIT zeroes what it grows by). A fixed block
// moves only with GMEM_MOVEABLE, a locked moveable one never; otherwise the
// call fails and the block stays as it was. With GMEM_MODIFY only the
// GMEM_MOVEABLE attribute of a fixed block changes: it becomes moveable.
HGLOBAL GlobalReAlloc(HGLOBAL memory, size_t bytes, UINT flags);
// Null when the block was freed, else the handle.
HGLOBAL GlobalFree(HGLOBAL memory);
// The size asked for; 0 for a bad handle.
size_t GlobalSize(HGLOBAL memory);
// The handle of a block from its address.
HGLOBAL GlobalHandle(const void *pointer);
}

namespace w32::headless {
// The next `count` GlobalAlloc calls fail, as when memory is exhausted.
void FailGlobalAlloc(int count);
// The number of global blocks not yet freed.
size_t LiveGlobalBlocks();
} // namespace w32::headless
