/* pt_bspline.cpp - knot spans, Cox-de Boor basis values and knot runs. */
#include "pt_bspline.h"

#include <cmath>
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "pt_msgs.h"
#include "sf_prim.h"

namespace {

/* Warning 457 is posted once a surface run (one primitive's faceting): a
 * trim running outside a patch's knots would post it for every point the
 * run evaluates there. */
bool outside_to_post() {
  // With no module state there is nowhere to remember the last post, so each call answers true and
  // the warning repeats.
  if (!pt_state) return true;
  const CtNat32 run = sf_run_number();
  // The flag is tested along with the run number, since outside_run means nothing until a first
  // warning has been posted.
  if (pt_state->outside_posted && pt_state->outside_run == run) return false;
  pt_state->outside_posted = CV_TRUE;
  pt_state->outside_run = run;
  return true;
}

/* The index of the last knot of the run holding knots[i]. */
CtInt32 run_end(CtInt32 count, const CtDouble knots[], CtInt32 i) {
  while (i + 1 < count && pt_equal(knots[i], knots[i + 1])) i++;
  // Neighbours are compared, not the two ends, so a long run of tiny steps may spread wider than
  // the tolerance itself.
  return i;
}

/* The index of the first knot of the run holding knots[i]. */
CtInt32 run_start(const CtDouble knots[], CtInt32 i) {
  while (i > 0 && pt_equal(knots[i - 1], knots[i])) i--;
  return i;
}

void post_group(CtInt32 message, CtInt32 first, CtInt32 size, const CtDouble values[]) {
  ss_diag_begin(CV_SEVERITY_DEBUG, message, CV_MODULE_PATCH);
  ss_diag_arg_int(first);
  ss_diag_arg_int(first + size - 1);
  for (CtInt32 i = 0; i < size; i++) ss_diag_arg_double(values[i]);
  ss_diag_post();
}

/* One Cox-de Boor step: the last r places of values go from order r - 1
 * to order r, 0 / 0 taken as 0. */
void raise_order(const CtDouble knots[], CtDouble t, CtInt32 span, CtInt32 places, CtInt32 r,
                 CtDouble values[]) {
  // The place p = places - r stands for function i0, the first one non-zero at order r. That place
  // still holds 0 from the step before, so its left weight w has nothing to scale yet.
  CtInt32 i0 = span - r + 1;
  CtDouble d = knots[i0 + r - 1] - knots[i0];
  CtDouble w = std::fabs(d) < 1e-10 ? 0.0 : (t - knots[i0]) / d;
  CtInt32 i = i0;
  for (CtInt32 p = places - r; p < places - 1; p++, i++) {
    CtDouble q = knots[i + r] - knots[i + 1];
    CtDouble e = std::fabs(q) < 1e-10 ? 0.0 : (knots[i + r] - t) / q;
    values[p] = values[p] * w + values[p + 1] * e;
    // The right weight of one function and the left weight of the next share the same knot
    // interval and add up to 1, so no second division is needed. The order r - 1 value in p + 1
    // must be read before the next turn overwrites it.
    w = 1 - e;
  }
  values[places - 1] *= w;
}

} // namespace

bool pt_equal(CtDouble a, CtDouble b) {
  // The tolerance is absolute near zero and relative for large values: about 1e-10 around 0, about
  // 2e-7 around 1000. A NaN equals nothing, not even itself.
  return std::fabs(a - b) < (std::fabs(a) + std::fabs(b) + 1) * 1e-10;
}

CtDouble *pt_knots_copy(CtNat32 count, const CtDouble knots[]) {
  // The copy comes from mm_alloc and belongs to the caller.
  if (count < 2 || !knots) return nullptr;
  auto *copy = static_cast<CtDouble *>(mm_alloc(count * sizeof(CtDouble)));
  if (copy) memcpy(copy, knots, count * sizeof(CtDouble));
  return copy;
}

bool pt_knots_valid(CtNat32 n, CtNat32 k, const CtDouble knots[]) {
  // These tests come first because k = 0 would wrap the unsigned index k - 1 below.
  if (!knots || k < 1 || n < k) return false;
  const CtNat32 count = n + k;
  for (CtNat32 i = 0; i < count; i++)
    if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) return false;
  return knots[k - 1] < knots[n] && !pt_equal(knots[k - 1], knots[n]);
}

void pt_knots_debug(CtNat32 count, const CtDouble knots[]) {
  CtInt32 i = 0, n = (CtInt32)count;
  for (; i + 3 <= n; i += 3) post_group(PT_MSG_KNOTS_THREE, i, 3, knots + i);
  // Seven knots print as 0-2, 3-5 and then 6 alone. As i stays put after the loop, at most one of
  // these two lines runs.
  if (n - i == 1) post_group(PT_MSG_KNOTS_ONE, i, 1, knots + i);
  if (n - i == 2) post_group(PT_MSG_KNOTS_TWO, i, 2, knots + i);
}

CtInt32 pt_find_span(CtInt32 n, CtInt32 k, const CtDouble T[], CtDouble t) {
  const CtInt32 N = n + k;
  if (t < T[0]) {
    // A t a rounding error below the first knot counts as being on it, and takes the last knot of
    // the opening run so that the span has some length.
    if (!pt_equal(t, T[0])) return -1;
    CtInt32 i = 0;
    while (i + 1 <= n - 1 && pt_equal(T[i + 1], t)) i++;
    return i;
  }
  // Spans are half open, so the last knot would fall in an empty one. Walking down past the
  // closing run gives the last span with length: for knots 0 0 0 .5 1 1 1 with n = 4, k = 3, t = 1
  // yields 3.
  if (pt_equal(t, T[N - 1])) {
    if (!pt_equal(t, T[N - 2])) return N - 2;
    for (CtInt32 i = N - 2; i > k - 1; i--)
      if (!pt_equal(T[i], t)) return i;
    return k - 1;
  }
  if (t > T[N - 1]) return N - 1;
  if (k >= n) return k - 1;
  // Bisection keeps the answer within k - 1 .. n - 1. With the same knots and t = .7, lo = 2 and
  // hi = 4 give mid = 3; T[3] = .5 is not above t, so lo becomes 3 and is returned.
  CtInt32 lo = k - 1, hi = n;
  while (T[lo] != t) {
    if (hi <= lo + 1) return lo;
    CtInt32 mid = (lo + hi) / 2;
    if (t < T[mid])
      hi = mid;
    else
      lo = mid;
  }
  // On an exact hit, the search may have landed anywhere in a run of equal knots; the last of them
  // starts the span that has length.
  CtInt32 last = lo;
  while (last + 1 < N - 1 && pt_equal(T[last + 1], t)) last++;
  return last;
}

PtBasisSpace::~PtBasisSpace() {
  while (heap_) {
    // The link sits inside the block, so it must be read before the block is freed.
    void *next = *static_cast<void **>(heap_);
    mm_free(heap_);
    heap_ = next;
  }
}

CtDouble *PtBasisSpace::take(CtInt32 count) {
  // A request that doesn't fit goes to the heap and leaves used_ alone: after taking 40 and 40, a
  // further 24 still fits in place. Arrays handed out earlier never move.
  if (used_ + count <= kLocal) {
    CtDouble *values = local_ + used_;
    used_ += count;
    return values;
  }
  /* A heap block: a link to the previous block, then the values. */
  auto *block = static_cast<CtDouble *>(mm_alloc(sizeof(CtDouble) * (1 + (size_t)count)));
  if (!block) return nullptr;
  *reinterpret_cast<void **>(block) = heap_;
  heap_ = block;
  return block + 1;
}

void pt_basis(CtInt32 n, CtInt32 k, const CtDouble T[], CtDouble t, CtInt32 order,
              const CtDouble *lower, CtInt32 *span, CtDouble values[]) {
  const CtInt32 N = n + k;
  // The lower values shift up one place behind a zero, and a single step takes them from order k -
  // 1 to k, which spares a caller who needs both orders the full climb.
  if (lower) {
    values[0] = 0;
    memcpy(values + 1, lower, (size_t)(k - 1) * sizeof(CtDouble));
    raise_order(T, t, *span, k, k, values);
    return;
  }
  CtInt32 s = pt_find_span(n, k, T, t);
  if (s < 0 || s >= N - 1) {
    if (outside_to_post()) {
      ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, PT_MSG_OUTSIDE_KNOTS, CV_MODULE_PATCH);
      ss_diag_arg_double(t);
      ss_diag_arg_double(T[0]);
      ss_diag_arg_double(T[N - 1]);
      ss_diag_post();
    }
    // Only the span is taken from the end knot; t itself is unchanged, so the end polynomial is
    // evaluated beyond its interval.
    s = pt_find_span(n, k, T, s < 0 ? T[0] : T[N - 1]);
  }
  /* Between the outer knots but outside the valid interval the span would
   * reach knots and points beyond the arrays: the end piece extends. */
  if (s < k - 1) s = k - 1;
  if (s > n - 1) s = n - 1;
  *span = s;
  // Order 1 has one non-zero function, the last place. For knots 0 0 0 1 1 1 and t = .5 the values
  // go 0 0 1, then 0 .5 .5, then .25 .5 .25.
  for (CtInt32 p = 0; p < order - 1; p++) values[p] = 0;
  values[order - 1] = 1.0;
  for (CtInt32 r = 2; r <= order; r++) raise_order(T, t, s, order, r, values);
}

CtInt32 pt_break_next(CtInt32 n, CtInt32 k, const CtDouble T[], CtInt32 m, CtInt32 *index,
                      CtDouble *value) {
  const CtInt32 N = n + k;
  if (*index < 0) {
    *value = T[0];
    return 0;
  }
  if (*index >= N) {
    *value = T[N - 1];
    return 0;
  }
  // The whole run holding *index is stepped over first, so repeated calls move on. *index changes
  // only when a break is found.
  for (CtInt32 a = run_end(N, T, *index) + 1; a < N;) {
    CtInt32 b = run_end(N, T, a);
    // The run that reaches the last knot is the end of the vector, not a break.
    if (b == N - 1) break;
    if (b - a + 1 >= m) {
      *index = b;
      *value = T[b];
      return 1;
    }
    a = b + 1;
  }
  *value = T[N - 1];
  return 0;
}

CtInt32 pt_break_prev(CtInt32 n, CtInt32 k, const CtDouble T[], CtInt32 m, CtInt32 *index,
                      CtDouble *value) {
  const CtInt32 N = n + k;
  if (*index < 0) {
    *value = T[0];
    return 0;
  }
  if (*index >= N) {
    *value = T[N - 1];
    return 0;
  }
  for (CtInt32 b = run_start(T, *index) - 1; b >= 0;) {
    CtInt32 a = run_start(T, b);
    if (b - a + 1 >= m) {
      *index = b;
      *value = T[b];
      return 1;
    }
    b = a - 1;
  }
  *value = T[0];
  return 0;
}

CtInt32 pt_break_next_c0(CtInt32 n, CtInt32 k, const CtDouble T[], CtInt32 *index,
                         CtDouble *value) {
  // A knot repeated k - 1 times leaves a spline of degree k - 1 merely continuous there: three
  // equal knots for a cubic.
  return pt_break_next(n, k, T, k - 1, index, value);
}

CtInt32 pt_breaks_in_range(CtInt32 n, CtInt32 k, const CtDouble T[], CtDouble t0, CtDouble t1,
                           CtDouble **list) {
  *list = static_cast<CtDouble *>(mm_alloc(sizeof(CtDouble) * (size_t)(n + k)));
  // Running out of memory gives the same answer as finding no breaks: 0 and a null list.
  if (!*list) return 0;
  // Starting at index 0 steps over the opening run, so the first knot is never listed.
  CtInt32 index = 0, count = 0;
  CtDouble value;
  CtInt32 found = pt_break_next_c0(n, k, T, &index, &value);
  while (found && (value <= t0 || pt_equal(value, t0)))
    found = pt_break_next_c0(n, k, T, &index, &value);
  while (found && value < t1 && !pt_equal(value, t1)) {
    (*list)[count++] = value;
    found = pt_break_next_c0(n, k, T, &index, &value);
  }
  if (!count) {
    mm_free(*list);
    *list = nullptr;
  }
  return count;
}

CtInt32 pt_span_if_spline(CtInt32 n, CtInt32 k, const CtDouble T[], CtDouble t, CtInt32 *span) {
  // In this case *span is left as it was.
  if (n <= k) return 0;
  *span = pt_find_span(n, k, T, t);
  return 1;
}
