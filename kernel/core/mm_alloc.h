/* mm_alloc.h - the heap calls every kernel allocation goes through.
 * Heap semantics, no diagnostics. */
#ifndef MM_ALLOC_H
#define MM_ALLOC_H

#include <stddef.h>

void *mm_alloc(size_t size);
/* A block of zero bytes; large blocks come zeroed from the system without
 * being written. */
void *mm_alloc_zeroed(size_t size);
void mm_free(void *pointer);
void *mm_realloc(void *pointer, size_t size);

#endif
