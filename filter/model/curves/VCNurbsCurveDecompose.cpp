// Knot insertion on a VCNurbsCurve: decomposition into Bezier pieces,
// extraction of the part between two parameters, and refinement by a sorted
// list of knots. Point arithmetic is on the four homogeneous floats with
// double coefficients, so weights are interpolated along with the positions.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "VCNurbsCurve.h"

namespace {

// a = alpha a + (1 - alpha) b, on all four floats.
void Blend(KVector3D& a, double alpha, const KVector3D& b) {
  a.x = alpha * a.x + (1.0 - alpha) * b.x;
  a.y = alpha * a.y + (1.0 - alpha) * b.y;
  a.z = alpha * a.z + (1.0 - alpha) * b.z;
  a.w = alpha * a.w + (1.0 - alpha) * b.w;
}

}  // namespace

// Raises each inner knot to multiplicity p, which splits the curve into pieces with their own
// points. With degree 2 and knots 0 0 0 1 2 2 2, the pieces are P0, P1, M and M, P2, P3, where M
// is the midpoint of P1 and P2. The caller gets a null table on any failure.
int32_t VCNurbsCurve::Decompose(int32_t& pieceCount, KVector3D**& table) const {
  table = nullptr;
  pieceCount = 0;
  int32_t code = Check();
  if (code) return code;
  const int32_t p = degree;
  const double* U = knots->values;
  const KVector3D* P = ctrlPoints->points;
  const int32_t m = knots->count - 1;
  const int32_t nb = knots->CountSpans(p);
  pieceCount = nb;
  if (nb < 1) return kCurveBadParameter;
  KVector3D** rows = AllocKVectorTable(nb, p + 1);
  std::unique_ptr<double[]> alphas(new (std::nothrow) double[p + 1]);
  if (!rows || !alphas) {
    FreeKVectorTable(rows);
    return kCurveNoMemory;
  }
  int32_t a = p, b = p + 1, k = 0;
  for (int32_t l = 0; l <= p; ++l) rows[0][l] = P[l];
  while (b < m) {
    int32_t i = b;
    while (b < m && std::fabs(U[b] - U[b + 1]) < kKnotTolerance) ++b;
    const int32_t mult = b - i + 1;
    if (mult < p) {
      const double numer = U[b] - U[a];
      // One blend factor for each knot to the right of the joint that the insertion reaches. In
      // the degree 2 example there is a single one, (1 - 0) / (2 - 0) = 0.5.
      for (int32_t j = p; j > mult; --j) alphas[j - mult - 1] = numer / (U[a + j] - U[a]);
      const int32_t r = p - mult;
      for (int32_t j = 1; j <= r; ++j) {
        const int32_t save = r - j, s = mult + j;
        // Runs from the end backwards so that each blend still reads the left neighbour from
        // before this round.
        for (int32_t l = p; l >= s; --l) Blend(rows[k][l], alphas[l - s], rows[k][l - 1]);
        // The last point after each round also belongs to the next piece; save places these from
        // the right, so the final round fills its first point.
        if (b < m && k + 1 < nb) rows[k + 1][save] = rows[k][p];
      }
    }
    ++k;
    if (b < m) {
      // An unclamped vector can hold more groups than non-empty spans.
      if (k >= nb) break;
      // A joint of full multiplicity p+1 starts the next piece afresh.
      for (int32_t l = std::max(0, p - mult); l <= p; ++l) rows[k][l] = P[b - p + l];
      a = b;
      ++b;
    }
  }
  table = rows;
  return kCurveOk;
}

VCNurbsCurve* BezierCurveFromPoints(int32_t n, const KVector3D* points) {
  if (n < 2 || !points) return nullptr;
  std::unique_ptr<KVector3D[]> copy(new (std::nothrow) KVector3D[n]);
  std::unique_ptr<double[]> U(new (std::nothrow) double[2 * n]);
  VCNurbsCurve* curve = new (std::nothrow) VCNurbsCurve();
  if (!copy || !U || !curve) {
    delete curve;
    return nullptr;
  }
  for (int32_t i = 0; i < n; ++i) copy[i] = points[i];
  // n zeros and n ones clamp both ends: four points give a cubic on 0 0 0 0 1 1 1 1.
  for (int32_t i = 0; i < n; ++i) U[i] = 0.0, U[n + i] = 1.0;
  if (curve->Set(n - 1, n, copy.get(), 2 * n, U.get(), 0)) {
    delete curve;
    return nullptr;
  }
  return curve;
}

// The caller owns the result. Reversed limits are swapped, so the part runs in the direction of
// the original curve.
VCNurbsCurve* VCNurbsCurve::SubCurve(double a, double b, int32_t& code) const {
  code = Check();
  if (code) return nullptr;
  if (b < a) std::swap(a, b);
  const int32_t p = degree;
  const double* U = knots->values;
  const KVector3D* P = ctrlPoints->points;
  const int32_t m = knots->count - 1;
  // A zero-length part has no parameter range to carry.
  if (b - a < kKnotTolerance) {
    code = kCurveBadParameter;
    return nullptr;
  }
  int32_t spanA = 0, multA = 0, spanB = 0, multB = 0;
  code = knots->SpanAndMultiplicity(p, a, true, spanA, multA);
  if (code) return nullptr;
  // At the end of the range the span is set by hand so that last becomes m - p - 1, the index of
  // the final control point.
  if (std::fabs(b - U[m - p]) < kKnotTolerance) {
    spanB = m;
    multB = p + 1;
  } else {
    code = knots->SpanAndMultiplicity(p, b, true, spanB, multB);
    if (code) return nullptr;
  }
  if (multA > p) multA = p;  // a clamped start: nothing to insert
  // first to last are the only points that influence the part. For degree 2, knots 0 0 0 1 2 2 2,
  // a = 0.5 and b = 2, this keeps points 0 to 3.
  const int32_t first = spanA - p, last = spanB - multB, n = last - first + 1;
  if (first < 0 || n < p + 1) {
    code = kCurveBadParameter;
    return nullptr;
  }
  std::unique_ptr<KVector3D[]> Q(new (std::nothrow) KVector3D[n]);
  std::unique_ptr<double[]> V(new (std::nothrow) double[n + p + 1]);
  if (!Q || !V) {
    code = kCurveNoMemory;
    return nullptr;
  }
  for (int32_t i = 0; i < n; ++i) Q[i] = P[first + i];
  // Left end: insert a until it has multiplicity p, keeping the right part.
  for (int32_t j = 1; j <= p - multA; ++j) {
    for (int32_t i = 0; i <= p - j - multA; ++i) {
      const double uk = U[spanA - p + j + i];
      const double alpha = (a - uk) / (U[spanA + i + 1] - uk);
      // Going upwards, Q[i + 1] has not yet changed in this round. In the example above the first
      // blend gives the midpoint of P0 and P1.
      Blend(Q[i], 1.0 - alpha, Q[i + 1]);
    }
  }
  // Right end: insert b likewise, keeping the left part; the points change
  // from the end of Q backwards so each blend still sees its old neighbour.
  for (int32_t j = 1; j <= p - multB; ++j) {
    for (int32_t i = p - multB - j; i >= 0; --i) {
      double uk = U[spanB - p + j + i];
      // The left end has already been cut at a, so knots before it now count as a.
      if (uk < a) uk = a;
      const double alpha = (b - uk) / (U[spanB + i + 1] - uk);
      const int32_t k = spanB - p + j + i - first;
      Blend(Q[k], alpha, Q[k - 1]);
    }
  }
  int32_t v = 0;
  // Clamps the part with p + 1 copies of each limit around the old knots strictly between them.
  // The example gives 0.5 0.5 0.5 1 2 2 2, which is n + p + 1 = 7 knots.
  for (int32_t i = 0; i <= p; ++i) V[v++] = a;
  for (int32_t i = spanA + 1; i <= spanB - multB; ++i) V[v++] = U[i];
  for (int32_t i = 0; i <= p; ++i) V[v++] = b;
  VCNurbsCurve* sub = new (std::nothrow) VCNurbsCurve();
  if (!sub) {
    code = kCurveNoMemory;
    return nullptr;
  }
  code = sub->Set(p, n, Q.get(), v, V.get(), 0);
  if (code) {
    delete sub;
    return nullptr;
  }
  // Set received only raw points, so these two properties are carried over from the source curve.
  sub->ctrlPoints->rational = ctrlPoints->rational;
  sub->ctrlPoints->dimension = ctrlPoints->dimension;
  return sub;
}

// Works from the last new knot to the first, filling new arrays from the back. The curve is read
// throughout and replaced only by the final Set, so an earlier refusal leaves it unchanged.
int32_t VCNurbsCurve::RefineKnots(const double* X, int32_t count) {
  int32_t code = Check();
  if (code) return code;
  if (!X || count < 1) return kCurveBadCount;
  const int32_t p = degree;
  const double* U = knots->values;
  const KVector3D* P = ctrlPoints->points;
  const int32_t n = ctrlPoints->count - 1, m = knots->count - 1, r = count - 1;
  for (int32_t j = 0; j <= r; ++j)
    if (j > 0 && X[j] < X[j - 1]) return kCurveBadParameter;
  if (X[0] < U[p] || X[r] > U[m - p]) return kCurveBadParameter;
  int32_t a = 0, b = 0;
  if ((code = knots->FindSpan(p, X[0], true, a)) || (code = knots->FindSpan(p, X[r], true, b)))
    return code;
  ++b;
  std::unique_ptr<KVector3D[]> Q(new (std::nothrow) KVector3D[n + r + 2]);
  std::unique_ptr<double[]> V(new (std::nothrow) double[m + r + 2]);
  if (!Q || !V) return kCurveNoMemory;
  // Points up to a - p and from b - 1 on are not affected by the new knots and are copied, the
  // latter shifted by the number of insertions.
  for (int32_t j = 0; j <= a - p; ++j) Q[j] = P[j];
  for (int32_t j = b - 1; j <= n; ++j) Q[j + r + 1] = P[j];
  for (int32_t j = 0; j <= a; ++j) V[j] = U[j];
  for (int32_t j = b + p; j <= m; ++j) V[j + r + 1] = U[j];
  // i walks the old knots and k the new ones; their distance shrinks by one with each knot
  // inserted.
  int32_t i = b + p - 1, k = b + p + r;
  for (int32_t j = r; j >= 0; --j) {
    // Moves old knots at or above the new one, with their points, to their final places.
    while (X[j] <= U[i] && i > a) {
      Q[k - p - 1] = P[i - p - 1];
      V[k] = U[i];
      --k;
      --i;
    }
    Q[k - p - 1] = Q[k - p];
    for (int32_t l = 1; l <= p; ++l) {
      const int32_t ind = k - p + l;
      double alpha = V[k + l] - X[j];
      // The new knot equals an existing one, so the neighbour is taken whole; this also avoids
      // dividing when the knot interval is empty.
      if (std::fabs(alpha) < kKnotTolerance) {
        Q[ind - 1] = Q[ind];
      } else {
        alpha /= V[k + l] - U[i - p + l];
        // Inserting 0.5 into degree 2 knots 0 0 0 1 2 2 2 uses factors 0.5 and 0.75, giving the
        // new points 0.5 P0 + 0.5 P1 and 0.75 P1 + 0.25 P2.
        Blend(Q[ind - 1], alpha, Q[ind]);
      }
    }
    V[k] = X[j];
    --k;
  }
  // Saved beforehand because Set deletes the control-point object that holds them; U and P are
  // dangling after it as well.
  const bool rational = ctrlPoints->rational;
  const int32_t dimension = ctrlPoints->dimension;
  code = Set(p, n + r + 2, Q.get(), m + r + 2, V.get(), closed);
  if (!code) ctrlPoints->rational = rational, ctrlPoints->dimension = dimension;
  return code;
}
