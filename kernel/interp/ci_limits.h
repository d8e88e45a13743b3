/* ci_limits.h - what the command language takes from its text: arrays
 * that memory can hold and integer literals that fit their type. */
#ifndef CI_LIMITS_H
#define CI_LIMITS_H

#include <stddef.h>

#include "cv.h"

/* Diagnostic numbers (module 4). */
enum {
  CI_MSG_INTEGER_RANGE = 660,
  CI_MSG_REAL_RANGE = 661,
};

/* The arrays a script holds, together, take at most this many bytes, and
 * at most this share of the machine's memory: an array past that (a
 * declaration, a copy, a list) is refused (620) at once, rather than
 * reserved untouched and then spending minutes being copied or printed. */
#define CI_MAX_ARRAY_BYTES ((size_t)1 << 30)
enum { CI_ARRAY_SHARE = 16 };

/* True when a block of this many bytes may be had at all: no larger than
 * the machine's memory or the process's address-space and data limits. A
 * block that passes may still not be had; one that fails never is. */
CtBoolean ci_memory_holds(size_t bytes);
/* True when an array variable of this many bytes may be declared: within
 * ci_memory_holds, CI_MAX_ARRAY_BYTES and the share of memory. */
CtBoolean ci_array_memory_holds(size_t bytes);

/* Reports the location and posts 620 (no memory) for an array of count
 * elements, the largest 32-bit count for any more. */
void ci_post_list_memory(size_t count);

/* Zeroed storage (mm_alloc_zeroed) for count elements of this size, every
 * array the language makes (a declaration, a copy, a list literal), when
 * it and the arrays held, less `replaced` bytes that it takes the place
 * of, lie within ci_array_memory_holds; null after posting 620 when they
 * do not. */
void *ci_array_storage(size_t count, size_t element, size_t replaced);
/* Frees storage ci_array_storage gave for `bytes` (count x element). */
void ci_array_storage_free(void *storage, size_t bytes);

/* True when text is a whole decimal integer: an optional sign, then one
 * digit or more and nothing else. */
CtBoolean ci_is_integer(const char *text);

/* Reads the decimal integer text (ci_is_integer): false when it lies
 * outside lowest .. highest. */
CtBoolean ci_read_integer(const char *text, long long lowest, long long highest, long long *out);

/* Posts 660 for the integer literal text, outside lowest .. highest. */
void ci_post_integer_range(const char *text, long long lowest, long long highest);
/* Posts 661 for the real literal text, beyond -highest .. highest or no
 * finite number. */
void ci_post_real_range(const char *text, double highest);

#endif
