/* mm_alloc.cpp - kernel heap calls over the C heap, counting the blocks
 * the kernel holds so that tests can see a start and stop give back
 * everything. */
#include "mm_alloc.h"

#include <stdlib.h>

static size_t mm_in_use = 0;

void *mm_alloc(size_t size) {
  void *p = malloc(size);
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
  void *p = realloc(pointer, size);
  if (p && !pointer) mm_in_use++;
  return p;
}

size_t mm_blocks_in_use(void) { return mm_in_use; }
