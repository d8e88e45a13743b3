/* mm_alloc.cpp - kernel heap calls over the C heap. */
#include "mm_alloc.h"

#include <stdlib.h>

void *mm_alloc(size_t size) { return malloc(size); }

void *mm_alloc_zeroed(size_t size) { return calloc(1, size); }

void mm_free(void *pointer) { free(pointer); }

void *mm_realloc(void *pointer, size_t size) { return realloc(pointer, size); }
