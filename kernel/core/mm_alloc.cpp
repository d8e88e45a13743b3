/* mm_alloc.cpp - kernel heap calls over the C heap. */
#include "mm_alloc.h"

#include <stdlib.h>

static long mm_allowed = -1; /* allocations left before they fail; < 0: no limit */

void mm_fail_after(long n) { mm_allowed = n; }

static bool mm_exhausted(void) {
  if (mm_allowed < 0) return false;
  if (mm_allowed == 0) return true;
  mm_allowed--;
  return false;
}

void *mm_alloc(size_t size) { return mm_exhausted() ? nullptr : malloc(size); }

void mm_free(void *pointer) { free(pointer); }

void *mm_realloc(void *pointer, size_t size) {
  return mm_exhausted() ? nullptr : realloc(pointer, size);
}
