// Knot removal within a tolerance: every interior knot whose removal keeps
// the curve within the tolerance is removed, cheapest first.
//
// Each candidate knot carries a removal bound Br (how far the curve would
// move). Accepting a removal adds coef x Br to an error bound kept per knot
// span, coef being the extremes of the basis functions involved on that
// span; a removal that would push any span over the limit is refused for
// good. So the accumulated change never exceeds the tolerance, however many
// knots go. Only the bounds within p of a removed knot are recomputed.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>

#include "VCNurbsCurve.h"

namespace {

constexpr double kNoBound = DBL_MAX;
constexpr float kLeastWeight = 0.01f;

// a = (b - c0 c) / d, on all four floats.
void Unblend(KVector3D& a, const KVector3D& b, double c0, const KVector3D& c, double d) {
  a.Set((b.x - c0 * c.x) / d, (b.y - c0 * c.y) / d, (b.z - c0 * c.z) / d, (b.w - c0 * c.w) / d);
}

double Distance4(const KVector3D& a, const KVector3D& b) {
  double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
  return std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
}

// The new points of removing U[r] (multiplicity s) once, computed from both
// ends towards the middle. On return i, j, ii, jj are where the two sweeps
// met, as the bound and the write-back need them.
struct RemovalSweep {
  int32_t first, last, off, i, j, ii, jj;
};

RemovalSweep SweepRemoval(const KVector3D* P, const double* U, int32_t p, int32_t r, int32_t s,
                          KVector3D* temp) {
  RemovalSweep w;
  const double u = U[r];
  w.first = r - p;
  w.last = r - s;
  w.off = w.first - 1;
  temp[0] = P[w.off];
  temp[w.last + 1 - w.off] = P[w.last + 1];
  w.i = w.first;
  w.j = w.last;
  w.ii = 1;
  w.jj = w.last - w.off;
  while (w.j - w.i > 0) {
    const double alfi = (u - U[w.i]) / (U[w.i + p + 1] - U[w.i]);
    const double alfj = (u - U[w.j]) / (U[w.j + p + 1] - U[w.j]);
    Unblend(temp[w.ii], P[w.i], 1.0 - alfi, temp[w.ii - 1], alfi);
    Unblend(temp[w.jj], P[w.j], alfj, temp[w.jj + 1], 1.0 - alfj);
    ++w.i, ++w.ii, --w.j, --w.jj;
  }
  return w;
}

}  // namespace

int32_t VCNurbsCurve::RemovalBound(int32_t r, int32_t s, double& bound) const {
  const int32_t p = degree;
  std::unique_ptr<KVector3D[]> temp(new (std::nothrow) KVector3D[2 * p + 1]);
  if (!temp) return kCurveNoMemory;
  const double* U = knots->values;
  const KVector3D* P = ctrlPoints->points;
  RemovalSweep w = SweepRemoval(P, U, p, r, s, temp.get());
  if (w.j - w.i < 0) {
    bound = Distance4(temp[w.ii - 1], temp[w.jj + 1]);
  } else {
    const double alfi = (U[r] - U[w.i]) / (U[w.i + p + 1] - U[w.i]);
    const KVector3D& a = temp[w.ii + 1];
    const KVector3D& b = temp[w.ii - 1];
    KVector3D mix(alfi * a.x + (1 - alfi) * b.x, alfi * a.y + (1 - alfi) * b.y,
                  alfi * a.z + (1 - alfi) * b.z, alfi * a.w + (1 - alfi) * b.w);
    bound = Distance4(P[w.i], mix);
  }
  return kCurveOk;
}

int32_t VCNurbsCurve::RemoveKnots(float tolerance) {
  int32_t status = Check();
  if (status) return status;
  const int32_t p = degree;
  const int32_t m0 = knots->count;
  std::unique_ptr<KVector3D[]> temp(new (std::nothrow) KVector3D[2 * p + 1]);
  std::unique_ptr<double[]> bound(new (std::nothrow) double[m0]);
  std::unique_ptr<int32_t[]> mult(new (std::nothrow) int32_t[m0]);
  std::unique_ptr<double[]> spanError(new (std::nothrow) double[m0]);
  std::unique_ptr<double[]> newError(new (std::nothrow) double[m0]);
  std::unique_ptr<double[]> extremes(new (std::nothrow) double[4 * (p + 1)]);
  std::unique_ptr<double[]> coef(new (std::nothrow) double[p + 2]);
  if (!temp || !bound || !mult || !spanError || !newError || !extremes || !coef)
    return kCurveNoMemory;
  double* minA = extremes.get();
  double* maxA = minA + (p + 1);
  double* minB = maxA + (p + 1);
  double* maxB = minB + (p + 1);

  double* U = knots->values;
  KVector3D* P = ctrlPoints->points;
  int32_t& n = ctrlPoints->count;
  int32_t& m = knots->count;

  double wmin, wmax, dmin, dmax;
  ctrlPoints->GetRanges(wmin, wmax, dmin, dmax);
  const float limit = static_cast<float>(tolerance * wmin / (1.0 + dmax));
  const double tolU = std::fabs(U[m - 1] - U[0]) * 1e-5;
  const bool rational = ctrlPoints->rational;

  // Only a knot strictly inside the range, and of multiplicity at most p+1,
  // can be removed: a group that is part of a clamped end, or repeated so
  // often that its basis functions vanish, has no removal formula (and
  // would send the formula outside the point array).
  auto removable = [&](int32_t r, int32_t s) {
    return s >= 1 && s <= p + 1 && U[r] > U[p] + kKnotTolerance &&
           U[r] < U[n] - kKnotTolerance;
  };
  for (int32_t k = 0; k < m; ++k) bound[k] = kNoBound, mult[k] = 0, spanError[k] = 0.0;
  for (int32_t r = p + 1; r < n; ++r) {
    const int32_t start = r;
    while (r < n && std::fabs(U[r] - U[r + 1]) < kKnotTolerance) ++r;
    if (r >= n) break;  // the group runs into the end knots
    mult[r] = r - start + 1;
    if (!removable(r, mult[r])) continue;
    if ((status = RemovalBound(r, mult[r], bound[r]))) return status;
  }

  int32_t hi = n - 1;
  while (status == kCurveOk && hi >= p + 1) {
    // 1. The cheapest candidate.
    int32_t r = p + 1;
    for (int32_t k = p + 2; k <= hi; ++k)
      if (bound[k] < bound[r]) r = k;
    if (bound[r] >= kNoBound) break;
    const int32_t s = mult[r];

    // 2. How the removal error spreads over the spans it touches.
    int32_t first, last;
    double gamma = 0.0;
    if ((p + s) % 2 == 0) {
      const int32_t k = (p + s) / 2;
      first = r - k;
      last = first + p;
      double peak;
      if (knots->BasisSpanBounds(first, p, tolU, minA, coef.get(), peak))
        std::fill(coef.get(), coef.get() + p + 1, 1.0);
    } else {
      const int32_t k = (p + s + 1) / 2;
      first = r - k;
      last = first + p + 1;
      const double alpha = (U[r] - U[first]) / (U[first + p + 1] - U[first]);
      const double beta = (U[r] - U[first + 1]) / (U[first + p + 2] - U[first + 1]);
      gamma = alpha / (alpha + beta);
      double peak;
      // Failed extremes fall back to the widest a basis function can have.
      if (knots->BasisSpanBounds(first, p, tolU, minA, maxA, peak))
        std::fill(minA, minA + p + 1, 0.0), std::fill(maxA, maxA + p + 1, 1.0);
      if (knots->BasisSpanBounds(first + 1, p, tolU, minB, maxB, peak))
        std::fill(minB, minB + p + 1, 0.0), std::fill(maxB, maxB + p + 1, 1.0);
      const double ga = gamma * alpha, gb = (1.0 - gamma) * (1.0 - beta);
      coef[0] = ga * maxA[0];
      for (int32_t j = 1; j <= p; ++j)
        coef[j] = std::max(std::fabs(ga * maxA[j] - gb * minB[j - 1]),
                           std::fabs(gb * maxB[j - 1] - ga * minA[j]));
      coef[p + 1] = gb * maxB[p];
    }

    // 3. Would any span exceed the limit?
    bool refused = false;
    for (int32_t i = first; i <= last && !refused; ++i) {
      if (!(std::fabs(U[i] - U[i + 1]) > kKnotTolerance)) continue;
      newError[i] = coef[i - first] * bound[r] + spanError[i];
      if (static_cast<float>(newError[i]) > limit) refused = true;
    }
    if (refused) {
      bound[r] = kNoBound;
      continue;
    }
    for (int32_t i = first; i <= last; ++i)
      if (std::fabs(U[i] - U[i + 1]) > kKnotTolerance) spanError[i] = newError[i];

    // 5. The new points; a rational curve must keep usable weights.
    RemovalSweep w = SweepRemoval(P, U, p, r, s, temp.get());
    if (rational) {
      float least = FLT_MAX;
      for (int32_t k = 1; k < w.ii; ++k) least = std::min(least, temp[k].w);
      for (int32_t k = w.jj + 1; k < w.last + 1 - w.off; ++k) least = std::min(least, temp[k].w);
      if (least < kLeastWeight) {
        bound[r] = kNoBound;
        continue;
      }
    }
    // 6. An odd count leaves a middle point computed from both sides.
    if ((p + s) % 2 == 1) {
      KVector3D& a = temp[w.ii - 1];
      const KVector3D& b = temp[w.jj + 1];
      a.Set((1 - gamma) * a.x + gamma * b.x, (1 - gamma) * a.y + gamma * b.y,
            (1 - gamma) * a.z + gamma * b.z, (1 - gamma) * a.w + gamma * b.w);
    }
    // 7. Write the new points back.
    for (int32_t i = w.first, j = w.last; j - i > 0; ++i, --j) {
      P[i] = temp[i - w.off];
      P[j] = temp[j - w.off];
    }
    // 8. Drop the knot and shift the per-knot bookkeeping with it.
    if (s == 1)
      spanError[r - 1] = std::max(spanError[r - 1], spanError[r]);
    else
      mult[r - 1] = mult[r] - 1;
    for (int32_t k = r; k < m - 1; ++k) {
      bound[k] = bound[k + 1];
      mult[k] = mult[k + 1];
      spanError[k] = spanError[k + 1];
      U[k] = U[k + 1];
    }
    --m;
    // 9. Drop one control point.
    const int32_t pointsBefore = n;
    for (int32_t k = (2 * r - s - p) / 2 + 1; k < n; ++k) P[k - 1] = P[k];
    --n;
    --hi;
    if (hi < p + 1) break;
    // 10. Bounds of the knots near the removed one.
    const int32_t from = std::max(p + 1, r - p), to = std::min(pointsBefore - 2, r + p - s);
    for (int32_t i = from; i <= to && status == kCurveOk; ++i)
      if (std::fabs(U[i] - U[i + 1]) > kKnotTolerance && removable(i, mult[i]))
        status = RemovalBound(i, mult[i], bound[i]);
  }
  return status;
}
