/* pt_bspline.h - the B-spline toolkit shared by the B-spline patch, the
 * 2-D B-spline curve and the patch API: knot-span search, Cox-de Boor basis
 * evaluation and the search for knot values of high multiplicity.
 *
 * A knot vector holds N = n + k non-decreasing values for n control points
 * of order k (degree k - 1); the valid parameter interval is
 * [T[k - 1], T[n]]. Runs of knots are maximal runs of consecutive values
 * equal within the patch tolerance. */
#ifndef PT_BSPLINE_H
#define PT_BSPLINE_H

#include "pt_vars.h"

/* A new array of count knots; null when count < 2 or out of memory. */
CtDouble *pt_knots_copy(CtNat32 count, const CtDouble knots[]);
/* Whether the n + k knots of n points of order k make a B-spline: finite,
 * non-decreasing, with a valid interval [T[k - 1], T[n]] of some length
 * (not equal within the patch tolerance). */
bool pt_knots_valid(CtNat32 n, CtNat32 k, const CtDouble knots[]);
/* Prints the knots in groups of three (debug, module 24). */
void pt_knots_debug(CtNat32 count, const CtDouble knots[]);

/* The span of t: -1 before the first knot, N - 1 after the last. */
CtInt32 pt_find_span(CtInt32 n, CtInt32 k, const CtDouble knots[], CtDouble t);

/* Room for basis values: a small array in place, the heap for high orders.
 * take() answers null when the heap is exhausted. */
class PtBasisSpace {
 public:
  PtBasisSpace() = default;
  PtBasisSpace(const PtBasisSpace &) = delete;
  PtBasisSpace &operator=(const PtBasisSpace &) = delete;
  ~PtBasisSpace();
  CtDouble *take(CtInt32 count);

 private:
  static constexpr CtInt32 kLocal = 64;
  CtDouble local_[kLocal];
  CtInt32 used_ = 0;
  void *heap_ = nullptr; /* a chain of heap blocks */
};

/* The order values of the non-zero basis functions N(i, order) at t, for
 * i = span - order + 1 .. span, written to values. Without lower values the
 * span is searched with the full order k and written back; a t outside the
 * knots posts warning 457 (once a surface run, sf_run_number) and takes the
 * span of the nearest end knot (the values are still those at t), and the
 * span is held to the valid spans
 * k - 1 .. n - 1. With lower (the k - 1 values of order k - 1 at *span),
 * order must be k and the given span is used. */
void pt_basis(CtInt32 n, CtInt32 k, const CtDouble knots[], CtDouble t, CtInt32 order,
              const CtDouble *lower, CtInt32 *span, CtDouble values[]);

/* 1 and the next (previous) knot value of multiplicity >= m after (before)
 * the run holding knots[*index], *index becoming the run's last (highest)
 * knot; 0 with the last (first) knot when there is none. */
CtInt32 pt_break_next(CtInt32 n, CtInt32 k, const CtDouble knots[], CtInt32 m, CtInt32 *index,
                      CtDouble *value);
CtInt32 pt_break_prev(CtInt32 n, CtInt32 k, const CtDouble knots[], CtInt32 m, CtInt32 *index,
                      CtDouble *value);
CtInt32 pt_break_next_c0(CtInt32 n, CtInt32 k, const CtDouble knots[], CtInt32 *index,
                         CtDouble *value);
/* The knot values of multiplicity >= k - 1 strictly inside (t0, t1): their
 * number, and a new list of them in *list (null when none). */
CtInt32 pt_breaks_in_range(CtInt32 n, CtInt32 k, const CtDouble knots[], CtDouble t0, CtDouble t1,
                           CtDouble **list);
/* 0 when n <= k (one polynomial piece); else 1 with the span of t. */
CtInt32 pt_span_if_spline(CtInt32 n, CtInt32 k, const CtDouble knots[], CtDouble t, CtInt32 *span);

#endif
