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
/* Blocks allocated through these calls and not yet freed. */
size_t mm_blocks_in_use(void);

/* Tests: the allocation after the next n succeeds no more, as if the
 * heap were exhausted, until the next call; a negative n lets every
 * allocation through again. */
void mm_fail_after(long n);

#endif
