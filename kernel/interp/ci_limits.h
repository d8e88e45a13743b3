/* ci_limits.h - what the command language takes from its text: arrays
 * that memory can hold and integer literals that fit their type. */
#ifndef CI_LIMITS_H
#define CI_LIMITS_H

#include <stddef.h>

#include "cv.h"

/* Diagnostic numbers (module 4). */
enum {
  CI_MSG_INTEGER_RANGE = 660,
};

/* True when a block of this many bytes may be had at all: no larger than
 * the machine's memory or the process's address-space and data limits. A
 * block that passes may still not be had; one that fails never is. */
CtBoolean ci_memory_holds(size_t bytes);

/* Reports the location and posts 620 (no memory) for an array of count
 * elements, the largest 32-bit count for any more. */
void ci_post_list_memory(size_t count);

/* Reads the decimal integer at text (an optional sign and digits; no
 * digits read as 0): false when it lies outside lowest .. highest. */
CtBoolean ci_read_integer(const char *text, long long lowest, long long highest, long long *out);

/* Posts 660 for the integer literal text, outside lowest .. highest. */
void ci_post_integer_range(const char *text, long long lowest, long long highest);

#endif
