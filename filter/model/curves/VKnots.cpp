// Knot vector storage, span searches and the non-zero basis functions
// (triangular Cox-de Boor scheme and its derivative form).
#include "VKnots.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

// A search over a non-decreasing vector halves its interval each step; a
// vector that decreases somewhere may not, so the search gives up after this.
int32_t SearchLimit(int32_t m) { return 2 * m + 64; }

}  // namespace

// On failure count stays 0, which the other methods treat as an empty vector. Without a source the
// values are uninitialised and must be filled before any search.
VKnots::VKnots(int32_t& error, int32_t n, const double* source) {
  error = kCurveOk;
  if (n < 1) {
    error = kCurveBadCount;
    return;
  }
  values = new (std::nothrow) double[n];
  if (!values) {
    error = kCurveNoMemory;
    return;
  }
  count = n;
  if (source) std::memcpy(values, source, sizeof(double) * n);
}

VKnots::~VKnots() { delete[] values; }

// The negated comparison also rejects a NaN that has a neighbour.
bool VKnots::IsNonDecreasing() const {
  for (int32_t k = 1; k < count; ++k)
    if (!(values[k] >= values[k - 1])) return false;
  return true;
}

// Each knot is compared with its predecessor to extend or restart the run. With limit 2, {0, 0, 0,
// 1} fails at the third zero, where run becomes 3.
bool VKnots::MultiplicitiesAtMost(int32_t limit) const {
  int32_t run = 1;
  for (int32_t k = 1; k < count; ++k) {
    run = std::fabs(values[k] - values[k - 1]) < kKnotTolerance ? run + 1 : 1;
    if (run > limit) return false;
  }
  return true;
}

bool VKnots::HasSpans(int32_t p) const { return values && p >= 0 && count >= 2 * p + 2; }

// Reads the first and last value unchecked, so callers first make sure the vector is not empty. A
// NaN parameter is out of range.
bool VKnots::InRange(double u) const { return u >= values[0] && u <= values[count - 1]; }

// Comparing only the two outer knots is enough because the values between them cannot differ in a
// non-decreasing vector.
bool VKnots::ClampedStart(int32_t p) const {
  return std::fabs(values[p] - values[0]) < kKnotTolerance;
}

bool VKnots::ClampedEnd(int32_t p) const {
  return std::fabs(values[count - 1] - values[count - p - 1]) < kKnotTolerance;
}

int32_t CheckKnotVector(const VKnots* knots) {
  if (!knots || knots->count < 2 || !knots->values) return kCurveKnotsMissing;
  return kCurveOk;
}

// Bisects for the span holding u. With rightLimit spans are closed on the left, otherwise on the
// right, so an interior knot belongs to the span after or before it. For p = 2 and knots {0, 0, 0,
// 1, 2, 2, 2}, u = 1 gives span 3 with rightLimit and span 2 without.
int32_t VKnots::FindSpan(int32_t p, double u, bool rightLimit, int32_t& span) const {
  if (!HasSpans(p) || !InRange(u)) return kCurveBadParameter;
  const double* U = values;
  const int32_t m = count;
  // An unclamped vector has knots outside the curve's range [U[p], U[m-p-1]];
  // no span there can hold u.
  if (u < U[p] - kKnotTolerance || u > U[m - p - 1] + kKnotTolerance) return kCurveBadParameter;
  int32_t low = p, high = m - p - 1, mid = (low + high) / 2;
  int32_t steps = 0;
  if (rightLimit) {
    // The end of the range lies in no left-closed span, so it is assigned to the last one; the
    // bisection could not find it.
    if (std::fabs(u - U[m - p - 1]) < kKnotTolerance) {
      span = m - p - 2;
      return kCurveOk;
    }
    while (u < U[mid] || u >= U[mid + 1]) {
      if (++steps > SearchLimit(m)) return kCurveBadParameter;
      if (U[mid] <= u)
        low = mid;
      else
        high = mid;
      mid = (low + high) / 2;
    }
  } else {
    // The mirror case: the start of the range lies in no right-closed span and is assigned to the
    // first.
    if (std::fabs(u - U[p]) < kKnotTolerance) {
      span = p;
      return kCurveOk;
    }
    while (u <= U[mid] || u > U[mid + 1]) {
      if (++steps > SearchLimit(m)) return kCurveBadParameter;
      if (u <= U[mid])
        high = mid;
      else
        low = mid;
      mid = (low + high) / 2;
    }
  }
  span = mid;
  return kCurveOk;
}

// Counts the knots equal to u outward from the span found, so a u that is no knot gives 0. The
// outputs are written only on success.
int32_t VKnots::SpanAndMultiplicity(int32_t p, double u, bool rightLimit, int32_t& span,
                                    int32_t& multiplicity) const {
  int32_t s = 0;
  int32_t code = FindSpan(p, u, rightLimit, s);
  if (code) return code;
  const double* U = values;
  const int32_t m = count;
  int32_t mult = 0;
  // The left limit puts u at the upper end of its span, so the run starts at s + 1 and goes up. At
  // the start of the range the multiplicity is reported as p + 1 without counting.
  if (!rightLimit) {
    if (std::fabs(u - U[p]) < kKnotTolerance) {
      mult = p + 1;
    } else {
      for (int32_t k = s + 1; k < m && std::fabs(U[k] - u) < kKnotTolerance; ++k) ++mult;
    }
  } else {
    // The right limit puts u at the lower end of its span, so the run goes down from s; the end of
    // the range is again reported as p + 1.
    if (std::fabs(u - U[m - p - 1]) < kKnotTolerance) {
      mult = p + 1;
    } else {
      for (int32_t k = s; k >= 0 && std::fabs(U[k] - u) < kKnotTolerance; --k) ++mult;
    }
  }
  span = s;
  multiplicity = mult;
  return kCurveOk;
}

// Raises the degree from 0 to p in place, needing only N and two arrays of knot distances. For p =
// 2, knots {0, 0, 0, 1, 2, 2, 2} and u = 0.5 the span is 2 and N passes through {1}, {0.5, 0.5}
// and {0.25, 0.625, 0.125}, which sums to 1 at every stage.
int32_t VKnots::BasisFunctions(int32_t p, double u, bool rightLimit, double* N,
                               int32_t& span) const {
  if (!HasSpans(p) || !InRange(u)) return kCurveBadParameter;
  const double* U = values;
  const int32_t m = count;
  // At a clamped end only the end function is non-zero; an unclamped end
  // goes through the general scheme below.
  if (std::fabs(u - U[p]) < kKnotTolerance && ClampedStart(p)) {
    for (int32_t j = 0; j <= p; ++j) N[j] = j == 0 ? 1.0 : 0.0;
    span = p;
    return kCurveOk;
  }
  if (std::fabs(u - U[m - p - 1]) < kKnotTolerance && ClampedEnd(p)) {
    for (int32_t j = 0; j <= p; ++j) N[j] = j == p ? 1.0 : 0.0;
    span = m - p - 2;
    return kCurveOk;
  }
  int32_t s = 0;
  int32_t code = FindSpan(p, u, rightLimit, s);
  if (code) return code;
  std::unique_ptr<double[]> left(new (std::nothrow) double[p + 1]);
  std::unique_ptr<double[]> right(new (std::nothrow) double[p + 1]);
  if (!left || !right) return kCurveNoMemory;
  N[0] = 1.0;
  for (int32_t j = 1; j <= p; ++j) {
    left[j] = u - U[s + 1 - j];
    right[j] = U[s + j] - u;
    double saved = 0.0;
    for (int32_t r = 0; r < j; ++r) {
      // The divisor equals U[s+r+1] - U[s+r+1-j]. That interval contains the span found, so it is
      // positive whenever that span is not empty.
      double temp = N[r] / (right[r + 1] + left[j - r]);
      N[r] = saved + right[r + 1] * temp;
      // The part of temp that belongs to the next function is carried over, because N[r + 1] still
      // holds the lower degree value needed in the next round.
      saved = left[j - r] * temp;
    }
    N[j] = saved;
  }
  span = s;
  return kCurveOk;
}

// Builds the full triangle of lower degree functions, then forms each derivative as a weighted sum
// of them. There is no shortcut for clamped ends, since derivatives there involve more than the
// end function.
int32_t VKnots::BasisDerivatives(int32_t p, double u, bool rightLimit, int32_t n,
                                 double* const* ders, int32_t& span) const {
  int32_t s = 0;
  int32_t code = FindSpan(p, u, rightLimit, s);
  if (code) return code;
  if (n < 0) return kCurveBadCount;
  const double* U = values;
  // A polynomial piece of degree p has no derivatives above order p, so these rows are zero and
  // the main loop stops at du.
  for (int32_t k = p + 1; k <= n; ++k)
    for (int32_t j = 0; j <= p; ++j) ders[k][j] = 0.0;
  const int32_t du = std::min(n, p);
  const int32_t w = p + 1;
  std::unique_ptr<double[]> left(new (std::nothrow) double[w]);
  std::unique_ptr<double[]> right(new (std::nothrow) double[w]);
  std::unique_ptr<double[]> nduBlock(new (std::nothrow) double[w * w]);
  std::unique_ptr<double[]> aBlock(new (std::nothrow) double[2 * w]);
  if (!left || !right || !nduBlock || !aBlock) return kCurveNoMemory;
  auto ndu = [&](int32_t r, int32_t c) -> double& { return nduBlock[r * w + c]; };
  auto a = [&](int32_t r, int32_t c) -> double& { return aBlock[r * w + c]; };

  ndu(0, 0) = 1.0;
  for (int32_t j = 1; j <= p; ++j) {
    left[j] = u - U[s + 1 - j];
    right[j] = U[s + j] - u;
    double saved = 0.0;
    for (int32_t r = 0; r < j; ++r) {
      // One square array serves two purposes: below the diagonal it keeps knot differences, on and
      // above it ndu(r, c) keeps the r-th function of degree c. Both are needed again for the
      // derivatives.
      ndu(j, r) = right[r + 1] + left[j - r];
      double temp = ndu(r, j - 1) / ndu(j, r);
      ndu(r, j) = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu(j, j) = saved;
  }
  for (int32_t j = 0; j <= p; ++j) ders[0][j] = ndu(j, p);

  for (int32_t r = 0; r <= p; ++r) {
    // Two rows of coefficients are enough: s1 holds those of order k - 1, s2 receives those of
    // order k, and they swap after each order.
    int32_t s1 = 0, s2 = 1;
    a(0, 0) = 1.0;
    for (int32_t k = 1; k <= du; ++k) {
      double d = 0.0;
      int32_t rk = r - k, pk = p - k;
      if (r >= k) {
        a(s2, 0) = a(s1, 0) / ndu(pk + 1, rk);
        d = a(s2, 0) * ndu(rk, pk);
      }
      // These limits keep rk + j within 0 .. pk, the functions of degree p - k that exist on this
      // span. The first and last coefficients have only one predecessor and are handled
      // separately.
      int32_t j1 = rk >= -1 ? 1 : -rk;
      int32_t j2 = (r - 1 <= pk) ? k - 1 : p - r;
      for (int32_t j = j1; j <= j2; ++j) {
        a(s2, j) = (a(s1, j) - a(s1, j - 1)) / ndu(pk + 1, rk + j);
        d += a(s2, j) * ndu(rk + j, pk);
      }
      if (r <= pk) {
        a(s2, k) = -a(s1, k - 1) / ndu(pk + 1, r);
        d += a(s2, k) * ndu(r, pk);
      }
      ders[k][r] = d;
      std::swap(s1, s2);
    }
  }
  // The sums above lack the factor p (p-1) ... (p-k+1), applied here; for p = 3 it is 3, 6, 6. In
  // the example of BasisFunctions, the first derivative for r = 0 is -0.5 before scaling by 2 and
  // -1 after.
  double factor = p;
  for (int32_t k = 1; k <= du; ++k) {
    for (int32_t j = 0; j <= p; ++j) ders[k][j] *= factor;
    factor *= p - k;
  }
  span = s;
  return kCurveOk;
}

// Repeated knots make empty spans, which are skipped. For p = 2, {0, 0, 0, 1, 2, 2, 2} has 2
// spans; a vector too short for p gives 0.
int32_t VKnots::CountSpans(int32_t p) const {
  if (!values || p < 0) return 0;
  int32_t spans = 0;
  for (int32_t i = p; i <= count - p - 2; ++i)
    if (std::fabs(values[i] - values[i + 1]) > kKnotTolerance) ++spans;
  return spans;
}

// An empty vector is a success with no array. Otherwise the array has room for count values, but
// only the first outCount are set.
int32_t VKnots::DistinctValues(int32_t& outCount, double*& outValues) const {
  outCount = 0;
  outValues = nullptr;
  if (!values || count < 1) return kCurveOk;
  double* out = new (std::nothrow) double[count];
  if (!out) return kCurveNoMemory;
  int32_t n = 0;
  out[n++] = values[0];
  // Comparing with the last value kept, not with the predecessor, stops a chain of tiny steps from
  // being merged into one value.
  for (int32_t k = 1; k < count; ++k)
    if (std::fabs(values[k] - out[n - 1]) > kKnotTolerance) out[n++] = values[k];
  outCount = n;
  outValues = out;
  return kCurveOk;
}

int32_t VKnots::Rescale(int32_t p, double a, double b) {
  if (a >= b) return kCurveBadParameter;
  if (!HasSpans(p)) return kCurveBadParameter;
  const int32_t m = count;
  double* U = values;
  // When both ends already match to 1e-5 nothing is touched, so the ends are not clamped in this
  // case.
  if (std::fabs(U[0] - a) <= 1e-5 && std::fabs(U[m - 1] - b) <= 1e-5) return kCurveOk;
  // The old ends are saved because the clamping below overwrites them before the inner knots are
  // mapped.
  const double u0 = U[0], u1 = U[m - 1];
  // All knots equal: there is no range to map from.
  if (!(u1 > u0)) return kCurveBadParameter;
  const double scale = (b - a) / (u1 - u0);
  for (int32_t k = 0; k <= p; ++k) U[k] = a;
  for (int32_t k = m - p - 1; k < m; ++k) U[k] = b;
  // Inner knots are mapped linearly from the full old range. Rescaling {0, 0, 0, 1, 2, 2, 2} with
  // p = 2 onto [0, 1] gives scale 0.5 and moves the knot 1 to 0.5.
  for (int32_t k = p + 1; k <= m - p - 2; ++k) U[k] = (U[k] - u0) * scale + a;
  return kCurveOk;
}

// Walks all inputs in step, one distinct value per round, and gives each output the copies its
// input lacks. For {0, 0, 1, 1} and {0, 0, 0.5, 1, 1} the first output is {0.5} and the second is
// empty.
int32_t VKnots::MergeKnotVectors(int32_t c, const VKnots* const* inputs, VKnots**& outputs) {
  outputs = nullptr;
  if (c < 1 || !inputs) return kCurveBadCount;
  int32_t total = 0;
  for (int32_t k = 0; k < c; ++k) {
    if (CheckKnotVector(inputs[k])) return kCurveKnotsMissing;
    total += inputs[k]->count;
  }
  VKnots** out = new (std::nothrow) VKnots*[c];
  std::unique_ptr<int32_t[]> cursor(new (std::nothrow) int32_t[c]);
  std::unique_ptr<int32_t[]> mult(new (std::nothrow) int32_t[c]);
  if (!out || !cursor || !mult) {
    delete[] out;
    return kCurveNoMemory;
  }
  // Entries start as null so that release can run after a failure partway through the allocations.
  for (int32_t k = 0; k < c; ++k) out[k] = nullptr;
  auto release = [&]() {
    for (int32_t k = 0; k < c; ++k) delete out[k];
    delete[] out;
  };
  for (int32_t k = 0; k < c; ++k) {
    int32_t error = 0;
    out[k] = new (std::nothrow) VKnots(error, total);
    if (!out[k] || error) {
      release();
      return kCurveNoMemory;
    }
    // The vector was allocated with room for all input knots together, which no output can exceed;
    // from here count serves as its write position.
    out[k]->count = 0;
    cursor[k] = 0;
  }
  auto active = [&]() {
    for (int32_t k = 0; k < c; ++k)
      if (cursor[k] < inputs[k]->count - 1) return true;
    return false;
  };
  while (active()) {
    double u = 0.0;
    bool have = false;
    // The smallest value under any cursor is the value of this round.
    for (int32_t k = 0; k < c; ++k) {
      if (cursor[k] >= inputs[k]->count) continue;
      double v = inputs[k]->values[cursor[k]];
      if (!have || v < u) u = v, have = true;
    }
    int32_t maxMult = 0;
    for (int32_t k = 0; k < c; ++k) {
      mult[k] = 0;
      const VKnots* in = inputs[k];
      if (cursor[k] >= in->count || std::fabs(in->values[cursor[k]] - u) >= kKnotTolerance) continue;
      int32_t e = cursor[k];
      while (e + 1 < in->count && std::fabs(in->values[e + 1] - u) < kKnotTolerance) ++e;
      mult[k] = e - cursor[k] + 1;
      // The cursor rests on the last knot of the run; the loop below moves it past. Inputs without
      // this value keep their cursor and have multiplicity 0.
      cursor[k] = e;
      maxMult = std::max(maxMult, mult[k]);
    }
    for (int32_t k = 0; k < c; ++k) {
      for (int32_t r = mult[k]; r < maxMult; ++r) out[k]->values[out[k]->count++] = u;
      if (mult[k] > 0) ++cursor[k];
    }
  }
  outputs = out;
  return kCurveOk;
}

// Fills each row from the one above and mirrors it, so only half is computed: row 4 gets 3 + 1 = 4
// at both 1 and 3, and 3 + 3 = 6 in the middle. Entries fit int32_t up to n = 33.
void BinomialTable(int32_t* const* table, int32_t n) {
  table[0][0] = 1;
  if (n < 1) return;
  table[1][0] = 1;
  table[1][1] = 1;
  for (int32_t i = 2; i <= n; ++i) {
    table[i][0] = 1;
    table[i][i] = 1;
    for (int32_t k = 1; k <= i / 2; ++k) {
      int32_t v = table[i - 1][k] + table[i - 1][k - 1];
      table[i][k] = v;
      table[i][i - k] = v;
    }
  }
}

// Products and quotients are judged by the sum or difference of logarithms, so the test itself
// cannot overflow. Results too small for a normal double count as leaving the range too, and so
// does a NaN operand of these two.
bool OperationOverflows(double a, double b, int32_t operation) {
  const double lnMax = std::log(DBL_MAX), lnMin = std::log(DBL_MIN);
  auto sign = [](double v) { return v > 0.0 ? 1 : -1; };
  switch (operation) {
    case 0: {
      if (a == 0.0 || b == 0.0) return false;
      double s = std::log(std::fabs(a)) + std::log(std::fabs(b));
      return !(lnMin < s && s < lnMax);
    }
    case 1: {
      // Zeros are settled before the logarithm: a zero divisor always counts as overflow, even for
      // 0 / 0.
      if (b == 0.0) return true;
      if (a == 0.0) return false;
      double la = std::log(std::fabs(a)), lb = std::log(std::fabs(b));
      // For 1e200 / 1e-200, la is about 460.5 and lnMax + lb about 249.3, so the quotient is
      // reported as too large.
      return !(lnMin + lb < la && la < lnMax + lb);
    }
    case 2:
      // Addition can only grow in magnitude when the signs agree, and subtraction when they
      // differ; other cases return at once.
      if (sign(a) != sign(b)) return false;
      return !(std::fabs(b) < DBL_MAX - std::fabs(a));
    case 3:
      if (sign(a) == sign(b)) return false;
      return !(std::fabs(a) + std::fabs(b) < DBL_MAX);
    default:
      return true;
  }
}
