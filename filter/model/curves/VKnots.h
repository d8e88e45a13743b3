// VKnots: the knot vector of a NURBS curve and the B-spline numerics on it.
//
// Besides the values it answers span searches, multiplicities, the non-zero
// basis functions and their derivatives, single basis functions with their
// extremes (used by knot removal), and a few whole-vector changes. Every
// operation answers a VCurveError code and leaves the vector unchanged on
// failure. Work arrays are taken per call; nothing is cached.
//
// The span searches only ever look inside the curve's valid range
// [U[p], U[m-p-1]] and give up (code 4) on a knot vector that is not
// non-decreasing, so malformed input can never make them loop.
#pragma once

#include <cstdint>

#include "VCurveErrors.h"

class VKnots {
 public:
  // count < 1: error 6 and an empty vector. values may be null: the caller
  // fills them afterwards.
  VKnots(int32_t& error, int32_t count, const double* values = nullptr);
  virtual ~VKnots();

  VKnots(const VKnots&) = delete;
  VKnots& operator=(const VKnots&) = delete;

  int32_t FindSpan(int32_t p, double u, bool rightLimit, int32_t& span) const;
  int32_t SpanAndMultiplicity(int32_t p, double u, bool rightLimit, int32_t& span,
                              int32_t& multiplicity) const;
  // N[0..p] = N(span-p+j, p)(u).
  int32_t BasisFunctions(int32_t p, double u, bool rightLimit, double* N, int32_t& span) const;
  // ders: n+1 caller rows of p+1 doubles; row k holds the k-th derivatives.
  int32_t BasisDerivatives(int32_t p, double u, bool rightLimit, int32_t n, double* const* ders,
                           int32_t& span) const;
  // Number of non-empty spans between U[p] and U[m-p-1]: the Bezier pieces.
  int32_t CountSpans(int32_t p) const;
  // A new array (caller frees with delete[]) of the distinct values in order.
  int32_t DistinctValues(int32_t& outCount, double*& outValues) const;
  // Maps the knots onto [a, b], clamping the ends.
  int32_t Rescale(int32_t p, double a, double b);
  // For each input, the knots it must receive so that all end up with the same
  // values and multiplicities. outputs: a new array of c new vectors.
  static int32_t MergeKnotVectors(int32_t c, const VKnots* const* inputs, VKnots**& outputs);

  // Single basis function N(i, p) and its derivatives (knot removal).
  int32_t SingleBasis(int32_t i, int32_t p, double u, bool rightLimit, double& value) const;
  int32_t SingleBasisDerivatives(int32_t i, int32_t p, double u, bool rightLimit, int32_t n,
                                 double* ders) const;
  int32_t BasisMaximum(int32_t i, int32_t p, double tol, double& value, double& param) const;
  int32_t BasisSpanBounds(int32_t i, int32_t p, double tol, double* minima, double* maxima,
                          double& peak) const;

  // True when the values never decrease.
  bool IsNonDecreasing() const;
  // True when no value repeats more than p+1 times: a knot repeated more
  // often has a basis function without support.
  bool MultiplicitiesAtMost(int32_t limit) const;

  int32_t count = 0;
  double* values = nullptr;

 private:
  // Whether p leaves at least one span: m >= 2p + 2 and p >= 0.
  bool HasSpans(int32_t p) const;
  bool InRange(double u) const;
  // Whether the first (last) p+1 knots are equal: only then is the first
  // (last) basis function 1 at the start (end) of the range.
  bool ClampedStart(int32_t p) const;
  bool ClampedEnd(int32_t p) const;
};

// 13 when the vector is missing, has fewer than 2 values or no array.
int32_t CheckKnotVector(const VKnots* knots);

// Rows 0..n of binomial coefficients into caller rows of n+1 entries.
void BinomialTable(int32_t* const* table, int32_t n);

// Operation 0 a*b, 1 a/b, 2 a+b, 3 a-b: true when the result would leave the
// double range (or the code is unknown). Callers test a division before it.
bool OperationOverflows(double a, double b, int32_t operation);
