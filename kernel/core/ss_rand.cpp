/* ss_rand.cpp - the 48-bit linear congruential generator, its state stack
 * and its table of pre-drawn numbers.
 *
 * The state is three 16-bit digits (x0 low, x1, x2 high) kept in 32-bit
 * words, as in the states the stack holds. Before the kernel has made its
 * pools the generator runs on a private state so that it never touches
 * freed memory. */
#include "ss_rand.h"

#include "mm_alloc.h"
#include "ss_pools.h"
#include "ss_vars.h"
#include "ss_flist.h"

// Draws pseudo-random numbers by stepping the state on top of a stack in ss_state, or the private
// state while there is no stack. Each draw advances that state, so reals, integers, table fills
// and table restarts all share one sequence. ss_rand_create must run before states can be pushed,
// and ss_rand_destroy returns later draws to the private state.
#define SS_RAND_TABLE_START 100

struct SsRandState {
  SsRandState *below;
  CtNat32 x[3];
};

// Must match the digits that ss_rand_seed(1) sets: 0x330E, 1 and 0.
static SsRandState ss_rand_private = {nullptr, {0x330E, 1, 0}};

static SsRandState *ss_rand_current(void) {
  return ss_state && ss_state->rand_top ? ss_state->rand_top : &ss_rand_private;
}

// The seed fills the upper 32 bits above a fixed low digit: 65537 gives 0x330E, 1, 1 and -1 gives
// 0x330E, 0xFFFF, 0xFFFF.
void ss_rand_seed(CtInt32 seed) {
  SsRandState *s = ss_rand_current();
  CtNat32 n = (CtNat32)seed;
  s->x[0] = 0x330E;
  s->x[1] = n & 0xFFFF;
  s->x[2] = n >> 16;
}

static void ss_rand_step(SsRandState *s) {
  uint64_t x = ((uint64_t)s->x[2] << 32) | ((uint64_t)s->x[1] << 16) | s->x[0];
  // The product may wrap at 64 bits without harm, because only its low 48 bits are kept.
  x = (0x5DEECE66DULL * x + 0xB) & 0xFFFFFFFFFFFFULL;
  s->x[0] = (CtNat32)(x & 0xFFFF);
  s->x[1] = (CtNat32)((x >> 16) & 0xFFFF);
  s->x[2] = (CtNat32)(x >> 32);
}

static CtNat32 ss_rand_bits31(void) {
  SsRandState *s = ss_rand_current();
  ss_rand_step(s);
  // Takes the top 31 of the 48 bits: x[2] = 1 and x[1] = 2 give 32768 + 1 = 32769.
  return ((s->x[2] << 15) | (s->x[1] >> 1)) & 0x7FFFFFFFu;
}

CtDouble ss_rand_real(void) { return ss_rand_bits31() * (1.0 / 2147483648.0); }

CtInt32 ss_rand_int(void) { return (CtInt32)ss_rand_bits31(); }

CtDouble ss_rand_real_closed(void) { return ss_rand_bits31() * 4.656612873e-10; }

CtStatus ss_rand_push(void) {
  if (!ss_state || !ss_state->rand_top) return CV_STATUS_WARNING_MEMORY;
  SsRandState *s = (SsRandState *)ss_flist_allocate_own(ss_state->rand_pool);
  if (!s) return CV_STATUS_WARNING_MEMORY;
  *s = *ss_state->rand_top;
  // Set after the copy, which also brought the old top's own link. The old top stays untouched, so
  // a pop resumes the sequence where the push left it.
  s->below = ss_state->rand_top;
  ss_state->rand_top = s;
  return 0;
}

CtStatus ss_rand_pop(void) {
  // The bottom state cannot be popped, so rand_top stays set until ss_rand_destroy.
  if (!ss_state || !ss_state->rand_top || !ss_state->rand_top->below)
    return CV_STATUS_WARNING_ARGUMENT;
  SsRandState *top = ss_state->rand_top;
  ss_state->rand_top = top->below;
  ss_flist_deallocate_own(ss_state->rand_pool, top);
  return 0;
}

CtStatus ss_rand_table_fill(CtInt32 n) {
  if (n <= 0 || !ss_state) return 0;
  CtFloat *table = (CtFloat *)mm_alloc((size_t)n * sizeof *table);
  if (!table) return CV_STATUS_WARNING_MEMORY;
  for (CtInt32 k = 0; k < n; k++) table[k] = (CtFloat)ss_rand_real();
  // The old table is freed only once the new one is full, so a failed allocation leaves it in use.
  mm_free(ss_state->rand_table);
  ss_state->rand_table = table;
  ss_state->rand_table_size = n;
  ss_state->rand_table_position = 0;
  return 0;
}

CtFloat ss_rand_table_next(void) {
  if (!ss_state || !ss_state->rand_table) return 0.0f;
  CtInt32 n = ss_state->rand_table_size;
  // Advances before reading: after a fill of 3 the entries come as 1, 2, 0, 1.
  ss_state->rand_table_position = (ss_state->rand_table_position + 1) % n;
  return ss_state->rand_table[ss_state->rand_table_position];
}

void ss_rand_table_restart(void) {
  if (!ss_state || !ss_state->rand_table) return;
  // Costs one draw from the generator; the real is below 1, so the position stays below the size.
  ss_state->rand_table_position = (CtInt32)(ss_rand_real() * ss_state->rand_table_size);
}

CtStatus ss_rand_table_end(void) { return 0; }

CtStatus ss_rand_create(void) {
  if (!ss_state) return CV_STATUS_WARNING_MEMORY;
  if (ss_state->rand_made) return 0;
  ss_state->rand_pool = CvFreeListCreate(CV_POOL_RAND, sizeof(SsRandState));
  if (!ss_state->rand_pool) return CV_STATUS_WARNING_MEMORY;
  SsRandState *s = (SsRandState *)ss_flist_allocate_own(ss_state->rand_pool);
  if (!s) return CV_STATUS_WARNING_MEMORY;
  s->below = nullptr;
  ss_state->rand_top = s;
  // Needs rand_top in place, or it would seed the private state instead.
  ss_rand_seed(1);
  // Set before the fill, so the generator counts as made even if the table cannot be allocated.
  ss_state->rand_made = 1;
  return ss_rand_table_fill(SS_RAND_TABLE_START);
}

void ss_rand_destroy(void) {
  if (!ss_state || !ss_state->rand_made) return;
  mm_free(ss_state->rand_table);
  ss_state->rand_table = nullptr;
  ss_state->rand_table_size = ss_state->rand_table_position = 0;
  ss_state->rand_top = nullptr;
  CvFreeListDestroy(ss_state->rand_pool);
  ss_state->rand_pool = nullptr;
  ss_state->rand_made = 0;
}
