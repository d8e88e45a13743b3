// One basis function N(i, p) of a knot vector: its value, its derivatives,
// its maximum and its least and greatest value on each of its p+1 spans.
//
// Knot removal spreads the error of a removal over the spans with these
// extremes. The maximum is bracketed by stepping along the support until the
// first derivative turns negative and then refined by Newton steps on the
// derivative, with fixed iteration limits (20 x 20, 10 sub-steps): never a
// dense sampling, never an open-ended loop.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "VKnots.h"

namespace {

// Half-open tests put a knot value into one span only; closed ones would count it in two and
// double the sum.
bool InRightOpen(double u, double a, double b) { return u >= a && u < b; }
bool InLeftOpen(double u, double a, double b) { return u > a && u <= b; }

}  // namespace

// Starts with the p + 1 spans of the support, one of which is 1, and combines neighbours in place
// until N[0] holds the result. For i = 1, p = 2, knots {0, 0, 0, 1, 2, 2, 2} and u = 0.5, N goes
// from {0, 1, 0} to {0.5, 0.5} and then 0.625, the value BasisFunctions gives.
int32_t VKnots::SingleBasis(int32_t i, int32_t p, double u, bool rightLimit,
                            double& value) const {
  if (!values || count < 1 || !InRange(u)) return kCurveBadParameter;
  const double* U = values;
  const int32_t m = count;
  if (p < 0 || i < 0 || i > m - p - 2) return kCurveBadBasisIndex;
  // At a clamped end the answer is known, and the half-open test below could reject u because it
  // lies on the edge of the support.
  if (std::fabs(u - U[p]) < kKnotTolerance && ClampedStart(p)) {
    value = i == 0 ? 1.0 : 0.0;
    return kCurveOk;
  }
  if (std::fabs(u - U[m - p - 1]) < kKnotTolerance && ClampedEnd(p)) {
    value = i == m - p - 2 ? 1.0 : 0.0;
    return kCurveOk;
  }
  if (rightLimit ? (u < U[i] || u >= U[i + p + 1]) : (u <= U[i] || u > U[i + p + 1])) {
    value = 0.0;
    return kCurveOk;
  }
  std::unique_ptr<double[]> N(new (std::nothrow) double[p + 1]);
  if (!N) return kCurveNoMemory;
  for (int32_t j = 0; j <= p; ++j) {
    double a = U[i + j], b = U[i + j + 1];
    N[j] = (rightLimit ? InRightOpen(u, a, b) : InLeftOpen(u, a, b)) ? 1.0 : 0.0;
  }
  for (int32_t k = 1; k <= p; ++k) {
    // A term whose function is zero is dropped before dividing, because with repeated knots its
    // divisor can be zero as well.
    double saved =
        std::fabs(N[0]) >= kKnotTolerance ? ((u - U[i]) * N[0]) / (U[i + k] - U[i]) : 0.0;
    for (int32_t j = 0; j <= p - k; ++j) {
      double uLeft = U[i + j + 1], uRight = U[i + j + k + 1];
      if (std::fabs(N[j + 1]) < kKnotTolerance) {
        N[j] = saved;
        saved = 0.0;
      } else {
        double temp = N[j + 1] / (uRight - uLeft);
        N[j] = saved + (uRight - u) * temp;
        saved = (u - uLeft) * temp;
      }
    }
  }
  value = N[0];
  return kCurveOk;
}

// Keeps every degree of the triangle, column k holding degree k, because the k-th derivative
// starts from the functions of degree p - k.
int32_t VKnots::SingleBasisDerivatives(int32_t i, int32_t p, double u, bool rightLimit, int32_t n,
                                       double* ders) const {
  if (!values || count < 1 || !InRange(u)) return kCurveBadParameter;
  const double* U = values;
  const int32_t m = count;
  if (p < 0 || i < 0 || i > m - p - 2) return kCurveBadBasisIndex;
  if (n < 0) return kCurveBadCount;
  const int32_t w = p + 1;
  std::unique_ptr<double[]> T(new (std::nothrow) double[w * w]);
  std::unique_ptr<double[]> D(new (std::nothrow) double[w]);
  if (!T || !D) return kCurveNoMemory;
  auto t = [&](int32_t r, int32_t c) -> double& { return T[r * w + c]; };
  std::fill(T.get(), T.get() + w * w, 0.0);

  bool closedLeft;  // whether the first-column spans include their left end
  if (!rightLimit) {
    // A left limit at the start of the range has no span before it within the curve, so spans are
    // taken as closed on the left there.
    bool atStart = std::fabs(u - U[p]) < kKnotTolerance && i <= p;
    if (!atStart && (u <= U[i] || u > U[i + p + 1])) {
      for (int32_t k = 0; k <= n; ++k) ders[k] = 0.0;
      return kCurveOk;
    }
    closedLeft = atStart;
  } else {
    bool atEnd = std::fabs(u - U[m - p - 1]) < kKnotTolerance && i > m - 2 * p - 1;
    if (!atEnd && (u < U[i] || u >= U[i + p + 1])) {
      for (int32_t k = 0; k <= n; ++k) ders[k] = 0.0;
      return kCurveOk;
    }
    closedLeft = !atEnd;
  }
  for (int32_t j = 0; j <= p; ++j) {
    double a = U[i + j], b = U[i + j + 1];
    t(j, 0) = (closedLeft ? InRightOpen(u, a, b) : InLeftOpen(u, a, b)) ? 1.0 : 0.0;
  }
  for (int32_t k = 1; k <= p; ++k) {
    double saved = std::fabs(t(0, k - 1)) >= kKnotTolerance
                       ? ((u - U[i]) * t(0, k - 1)) / (U[i + k] - U[i])
                       : 0.0;
    for (int32_t j = 0; j <= p - k; ++j) {
      double uLeft = U[i + j + 1], uRight = U[i + j + k + 1];
      if (std::fabs(t(j + 1, k - 1)) < kKnotTolerance) {
        t(j, k) = saved;
        saved = 0.0;
      } else {
        double temp = t(j + 1, k - 1) / (uRight - uLeft);
        t(j, k) = saved + (uRight - u) * temp;
        saved = (u - uLeft) * temp;
      }
    }
  }
  ders[0] = t(0, p);
  // Derivatives above the degree are zero; the others are set below.
  for (int32_t k = 1; k <= n; ++k) ders[k] = 0.0;
  // For order k, copies the k + 1 functions of degree p - k and differences them k times in place.
  // In the example of SingleBasis, D starts as {0.5, 0.5}; saved is 0.5, temp is 0.25, and the
  // first derivative is 2 x 0.25 = 0.5.
  for (int32_t k = 1; k <= std::min(n, p); ++k) {
    for (int32_t j = 0; j <= k; ++j) D[j] = t(j, p - k);
    for (int32_t jj = 1; jj <= k; ++jj) {
      double saved =
          std::fabs(D[0]) >= kKnotTolerance ? D[0] / (U[i + p - k + jj] - U[i]) : 0.0;
      for (int32_t j = 0; j <= k - jj; ++j) {
        double uLeft = U[i + j + 1], uRight = U[i + j + p - k + jj + 1];
        if (std::fabs(D[j + 1]) >= kKnotTolerance) {
          double temp = D[j + 1] / (uRight - uLeft);
          // Here saved and temp are already divided by their knot distances, and p - k + jj is the
          // degree reached in this round.
          D[j] = (p - k + jj) * (saved - temp);
          saved = temp;
        } else {
          D[j] = (p - k + jj) * saved;
          saved = 0.0;
        }
      }
    }
    ders[k] = D[0];
  }
  return kCurveOk;
}

// Looks for the zero of the slope inside the support. For i = 1, p = 2 and knots {0, 0, 0, 1, 2,
// 2, 2} the steps of 0.1 stop at 0.7, the first Newton start is 0.65, and one step reaches 2/3,
// where the value is 2/3. The outputs are set only on success.
int32_t VKnots::BasisMaximum(int32_t i, int32_t p, double tol, double& value,
                             double& param) const {
  if (!values || p < 0 || i < 0 || i > count - p - 2) return kCurveBadBasisIndex;
  const double* U = values;
  // When the knots i + 1 .. i + p coincide the function reaches 1 there in a corner, where the
  // slope has no zero for Newton to find.
  bool flat = true;
  for (int32_t k = i + 1; k < i + p; ++k)
    if (std::fabs(U[k] - U[k + 1]) >= kKnotTolerance) flat = false;
  if (p == 1 || flat) {
    value = 1.0;
    param = U[i + 1];
    return kCurveOk;
  }
  const double lo = U[i], hi = U[i + p + 1];
  double d[3];
  // Walks x forward by h until the slope turns negative (or x reaches stop);
  // [previous, x] then holds the maximum.
  auto bracket = [&](double& previous, double& x, double h, int32_t maxSteps) {
    for (int32_t step = 0; step < maxSteps && x < hi; ++step) {
      previous = x;
      double next = std::min(x + h, hi);
      if (!(next > x)) break;  // h too small to move x: give up bracketing
      x = next;
      if (SingleBasisDerivatives(i, p, x, true, 1, d) || d[1] < 0.0) break;
    }
  };
  double previous = lo, x = lo;
  // The step is 1/(10 p) of the support, so 10 p steps cross it; the two extra allow for rounding.
  bracket(previous, x, (hi - lo) / (10.0 * p), 10 * p + 2);
  for (int32_t outer = 0; outer < 20; ++outer) {
    double mid = (previous + x) / 2.0;
    bool converged = false;
    for (int32_t inner = 0; inner < 20; ++inner) {
      int32_t code = SingleBasisDerivatives(i, p, mid, true, 2, d);
      if (code) return code;
      // The value must exceed tol too, since the slope can also vanish at the edges of the
      // support, where the function is zero.
      if (std::fabs(d[1]) < tol && d[0] > tol) {
        converged = true;
        break;
      }
      // Tested before the division; a second derivative of zero ends the search here with the
      // overflow code.
      if (OperationOverflows(d[1], d[2], 1)) return kCurveOverflow;
      mid -= d[1] / d[2];
      // A Newton step that leaves the support ends this attempt, and the bracket is narrowed
      // instead.
      if (mid <= lo || mid >= hi) break;
    }
    if (converged) {
      value = d[0];
      param = mid;
      return kCurveOk;
    }
    // Walks the old bracket again in tenths, so the next Newton start lies closer to the maximum.
    double h = (x - previous) / 10.0;
    x = previous;
    bracket(previous, x, h, 10);
  }
  return kCurveNoConvergence;
}

// Relies on the function rising up to its one peak and falling after it, so outside the peak's
// span the extremes lie at the span ends. minima and maxima need p + 1 entries each.
int32_t VKnots::BasisSpanBounds(int32_t i, int32_t p, double tol, double* minima, double* maxima,
                                double& peak) const {
  if (!values || p < 0 || i < 0 || i > count - p - 2) return kCurveBadBasisIndex;
  const double* U = values;
  if (p == 1) {
    minima[0] = minima[1] = 0.0;
    maxima[0] = maxima[1] = 1.0;
    peak = U[i + 1];
    return kCurveOk;
  }
  bool flat = true;
  for (int32_t k = i + 1; k < i + p; ++k)
    if (std::fabs(U[k] - U[k + 1]) >= kKnotTolerance) flat = false;
  if (flat) {
    // The inner spans are empty and sit at the peak, so both extremes are 1. An outer span falls
    // to 0 unless it is empty too.
    for (int32_t j = 0; j <= p; ++j) maxima[j] = 1.0, minima[j] = 1.0;
    minima[0] = std::fabs(U[i] - U[i + 1]) < kKnotTolerance ? 1.0 : 0.0;
    minima[p] = std::fabs(U[i + p] - U[i + p + 1]) < kKnotTolerance ? 1.0 : 0.0;
    peak = U[i + 1];
    return kCurveOk;
  }
  double peakValue = 0.0, peakParam = 0.0;
  int32_t code = BasisMaximum(i, p, tol, peakValue, peakParam);
  if (code) return code;
  int32_t peakSpan = -1;
  // An empty span can never satisfy this half-open test, so the peak is assigned to a span of
  // positive length.
  for (int32_t k = i; k <= i + p; ++k)
    if (U[k] <= peakParam && peakParam < U[k + 1]) {
      peakSpan = k;
      break;
    }
  if (peakSpan < 0) return kCurveNoConvergence;
  auto N = [&](double u, double& v) { return SingleBasis(i, p, u, true, v); };
  for (int32_t j = 0; j <= p; ++j) {
    double a = 0.0, b = 0.0;
    if ((code = N(U[i + j], a)) || (code = N(U[i + j + 1], b))) return code;
    // In the example of BasisMaximum the peak lies in span 2, where the extremes are 0 and 2/3;
    // the following span falls from 0.5 to 0.
    if (i + j < peakSpan) {
      minima[j] = a, maxima[j] = b;
    } else if (i + j == peakSpan) {
      maxima[j] = peakValue, minima[j] = std::min(a, b);
    } else {
      minima[j] = b, maxima[j] = a;
    }
  }
  peak = peakParam;
  return kCurveOk;
}
