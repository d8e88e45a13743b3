/* ci_limits.cpp - the memory an array may ask for and the range of an
 * integer literal. */
#include "ci_limits.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include "ci_interp.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"

/* True when bytes lie below the soft limit of one of the process's limits. */
static bool ci_below(const struct rlimit &limit, int got, size_t bytes) {
  // A limit that could not be read (got is not 0) or is infinite refuses nothing. The comparison
  // is strict, so a block exactly as large as the limit is refused.
  return got != 0 || limit.rlim_cur == RLIM_INFINITY || bytes < limit.rlim_cur;
}

CtBoolean ci_memory_holds(size_t bytes) {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  // Dividing bytes by the page size avoids the overflow that pages * page could give. With 1000
  // pages of 4096 bytes, 4095999 bytes count as 999 pages and go on to the limits, while 4096000
  // are refused. A sysconf answer of -1 skips the test.
  if (pages > 0 && page > 0 && bytes / (size_t)page >= (size_t)pages) return CV_FALSE;
  struct rlimit space, data;
  const int got_space = getrlimit(RLIMIT_AS, &space), got_data = getrlimit(RLIMIT_DATA, &data);
  return ci_below(space, got_space, bytes) && ci_below(data, got_data, bytes) ? CV_TRUE : CV_FALSE;
}

CtBoolean ci_array_memory_holds(size_t bytes) {
  if (bytes > CI_MAX_ARRAY_BYTES) return CV_FALSE;
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  // The tighter of cap and share decides: 4 GiB of memory gives a share of 256 MiB, below the 1
  // GiB cap, while above 16 GiB of memory the cap is reached first.
  if (pages > 0 && page > 0 && bytes / (size_t)page >= (size_t)pages / CI_ARRAY_SHARE)
    return CV_FALSE;
  return ci_memory_holds(bytes);
}

void ci_post_list_memory(size_t count) {
  ci_report_position();
  ss_diag_begin(CV_STATUS_FAILED_MEMORY, CI_MSG_LIST_MEMORY, CV_MODULE_INTERP);
  ss_diag_arg_nat(count > UINT32_MAX ? UINT32_MAX : (CtNat32)count);
  ss_diag_post();
}

/* The bytes an array of that many bytes is counted for (a block of one at
 * the least). */
static size_t ci_held(size_t bytes) { return bytes ? bytes : 1; }

void *ci_array_storage(size_t count, size_t element, size_t replaced) {
  // Tested by division before multiplying, since a wrapped product would ask for too small a
  // block. An overflow becomes SIZE_MAX, which the checks below refuse.
  const bool fits = !element || count <= SIZE_MAX / element;
  const size_t bytes = fits ? ci_held(count * element) : SIZE_MAX;
  const size_t held = ci_state->array_bytes;
  // The replaced bytes are left out of this test only; array_bytes drops when the old storage is
  // freed. Holding 1000 and replacing 400 with 600 tests 1200, while the counter reads 1600 until
  // that free.
  const size_t others = held - (replaced < held ? replaced : held);
  const bool holds = bytes <= SIZE_MAX - others && ci_array_memory_holds(others + bytes);
  void *storage = holds ? mm_alloc_zeroed(bytes) : nullptr;
  if (!storage) {
    ci_post_list_memory(count);
    return nullptr;
  }
  ci_state->array_bytes += bytes;
  return storage;
}

void ci_array_storage_free(void *storage, size_t bytes) {
  if (!storage) return;
  const size_t held = ci_held(bytes);
  // The storage is freed even without a state. The subtraction stops at zero, because a wrapped
  // counter would make later requests fail.
  if (ci_state)
    ci_state->array_bytes -= held < ci_state->array_bytes ? held : ci_state->array_bytes;
  mm_free(storage);
}

CtBoolean ci_read_integer(const char *text, long long lowest, long long highest, long long *out) {
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  const long long value = strtoll(text, nullptr, 10);
  if (errno == ERANGE || value < lowest || value > highest) return CV_FALSE;
  *out = value;
  return CV_TRUE;
}

CtBoolean ci_is_integer(const char *text) {
  const char *p = text + (*text == '-' || *text == '+');
  // A lone sign leaves an empty rest and is refused; "+12" passes and "1 2" does not.
  return *p && strspn(p, "0123456789") == strlen(p) ? CV_TRUE : CV_FALSE;
}

/* Posts a range message: the literal text and the two bounds. */
static void ci_post_range(CtInt32 number, const char *text, const char *low, const char *high) {
  ci_report_position();
  ss_diag_begin(CV_STATUS_FAILED, number, CV_MODULE_INTERP);
  ss_diag_arg_string(text);
  ss_diag_arg_string(low);
  ss_diag_arg_string(high);
  ss_diag_post();
}

void ci_post_integer_range(const char *text, long long lowest, long long highest) {
  char low[24], high[24];
  snprintf(low, sizeof low, "%lld", lowest);
  snprintf(high, sizeof high, "%lld", highest);
  ci_post_range(CI_MSG_INTEGER_RANGE, text, low, high);
}

void ci_post_real_range(const char *text, double highest) {
  char low[32], high[32];
  // %g keeps six significant digits, so FLT_MAX is shown as 3.40282e+38.
  snprintf(low, sizeof low, "%g", -highest);
  snprintf(high, sizeof high, "%g", highest);
  ci_post_range(CI_MSG_REAL_RANGE, text, low, high);
}
