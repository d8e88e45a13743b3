/* mm_alloc.cpp - kernel heap calls over the C heap. Tests can make the
 * heap run out after a number of allocations, and can count the blocks the
 * kernel holds to see that a start and stop give back everything. */
#include "mm_alloc.h"

#include <stdlib.h>

static long mm_allowed = -1; /* allocations left before they fail; < 0: no limit */
static size_t mm_in_use = 0;

void mm_fail_after(long n) { mm_allowed = n; }

static bool mm_exhausted(void) {
  if (mm_allowed < 0) return false;
  if (mm_allowed == 0) return true;
  mm_allowed--;
  return false;
}

void *mm_alloc(size_t size) {
  void *p = mm_exhausted() ? nullptr : malloc(size);
  if (p) mm_in_use++;
  return p;
}

void *mm_alloc_zeroed(size_t size) {
  void *p = mm_exhausted() ? nullptr : calloc(1, size);
  if (p) mm_in_use++;
  return p;
}

void mm_free(void *pointer) {
  if (pointer) mm_in_use--;
  free(pointer);
}

void *mm_realloc(void *pointer, size_t size) {
  if (pointer && size == 0) {
    mm_free(pointer);
    return nullptr;
  }
  void *p = mm_exhausted() ? nullptr : realloc(pointer, size);
  if (p && !pointer) mm_in_use++;
  return p;
}

size_t mm_blocks_in_use(void) { return mm_in_use; }
