/*
 * Splits, measures and degree-raises one Bezier piece in homogeneous coordinates. SplitBezier is
 * the base of the rest: extraction calls it twice, and the length estimate halves a piece with it
 * until the error fits. Degree elevation is separate and multiplies the points by a coefficient
 * table that it builds and frees again. Scratch arrays are allocated per call, and a failed
 * allocation comes back as a code.
 */
#include "BezierRoutines.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "VKnots.h"

namespace {

// Below this depth a piece is accepted as it is: a tolerance too fine for
// single precision would otherwise halve forever.
constexpr int32_t kMaxLengthDepth = 16;

// Overwrites a with the result, which lets SplitBezier work through its triangle in a single
// array.
void Lerp(KVector3D& a, double t, const KVector3D& b) {
  a.x = (1.0 - t) * a.x + t * b.x;
  a.y = (1.0 - t) * a.y + t * b.y;
  a.z = (1.0 - t) * a.z + t * b.z;
  a.w = (1.0 - t) * a.w + t * b.w;
}

double Dist(const KVector3D& a, const KVector3D& b) {
  double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// budget enters as the error this piece may use and returns as the error it did use. sum gathers
// polygon plus chord, twice the estimate, and BezierLength halves it at the end.
int32_t BezierLengthStep(int32_t p, const KVector3D* P, double& budget, double& sum,
                         int32_t depth) {
  std::unique_ptr<KVector3D[]> C(new (std::nothrow) KVector3D[p + 1]);
  if (!C) return kCurveNoMemory;
  for (int32_t i = 0; i <= p; ++i) {
    // Distances are Cartesian, so each point is divided by its weight first; weights must not be
    // zero.
    const float inv = 1.0f / P[i].w;
    C[i].Set(P[i].x * inv, P[i].y * inv, P[i].z * inv, 1.0f);
  }
  double polygon = 0.0;
  for (int32_t i = 1; i <= p; ++i) polygon += Dist(C[i], C[i - 1]);
  const double chord = Dist(C[p], C[0]);
  const double e = std::fabs(polygon - chord);
  if (e <= budget || depth >= kMaxLengthDepth) {
    sum += polygon + chord;
    budget = e;
    return kCurveOk;
  }
  std::unique_ptr<KVector3D[]> left(new (std::nothrow) KVector3D[p + 1]);
  std::unique_ptr<KVector3D[]> right(new (std::nothrow) KVector3D[p + 1]);
  if (!left || !right) return kCurveNoMemory;
  int32_t code = SplitBezier(p, P, 0.5, left.get(), right.get());
  if (code) return code;
  // The left half may use half the budget and the right half gets whatever is left: with 0.02, a
  // left half that uses 0.004 leaves 0.016.
  double b1 = budget * 0.5;
  code = BezierLengthStep(p, left.get(), b1, sum, depth + 1);
  if (code) return code;
  double b2 = budget - b1;
  code = BezierLengthStep(p, right.get(), b2, sum, depth + 1);
  budget = b1 + b2;
  return code;
}

}  // namespace

int32_t SplitBezier(int32_t p, const KVector3D* P, double t, KVector3D* left, KVector3D* right) {
  // Written as a negated range test so that a NaN parameter is rejected too.
  if (!(t >= 0.0 && t <= 1.0) || p < 1 || !P || !left || !right) return kCurveBadSplit;
  if (t < 1e-12) {
    for (int32_t i = 0; i <= p; ++i) left[i] = P[0], right[i] = P[i];
    return kCurveOk;
  }
  if (t > 1.0 - 1e-12) {
    for (int32_t i = 0; i <= p; ++i) left[i] = P[i], right[i] = P[p];
    return kCurveOk;
  }
  std::unique_ptr<KVector3D[]> Q(new (std::nothrow) KVector3D[p + 1]);
  if (!Q) return kCurveNoMemory;
  for (int32_t i = 0; i <= p; ++i) Q[i] = P[i];
  left[0] = P[0];
  right[p] = P[p];
  // Round r leaves p - r + 1 points; the first belongs to the left piece, the last to the right.
  // For p = 2, t = 0.5 and x values 0, 4, 4 the rounds give 2, 4 and then 3, so left is 0, 2, 3
  // and right is 3, 4, 4.
  for (int32_t r = 1; r <= p; ++r) {
    for (int32_t i = 0; i <= p - r; ++i) Lerp(Q[i], t, Q[i + 1]);
    left[r] = Q[0];
    right[p - r] = Q[p - r];
  }
  return kCurveOk;
}

int32_t ExtractBezierSegment(int32_t p, const KVector3D* P, double t0, double t1,
                             KVector3D* piece) {
  if (p < 1) return kCurveBadSplit;
  std::unique_ptr<KVector3D[]> A(new (std::nothrow) KVector3D[p + 1]);
  std::unique_ptr<KVector3D[]> B(new (std::nothrow) KVector3D[p + 1]);
  if (!A || !B) return kCurveNoMemory;
  int32_t code = SplitBezier(p, P, t0, A.get(), B.get());
  if (code) return code;
  if (t0 >= 0.9999) return kCurveBadSplit;
  // t1 is rescaled to the remaining piece [t0, 1]: t0 = 0.5 and t1 = 0.75 give 0.5. A only
  // receives the unwanted right part.
  return SplitBezier(p, B.get(), (t1 - t0) / (1.0 - t0), piece, A.get());
}

int32_t BezierLength(int32_t p, const KVector3D* P, double tolerance, double& length) {
  if (p < 1 || !P) return kCurveBadSplit;
  if (!(tolerance > 0.0)) return kCurveBadParameter;
  double budget = 2.0 * tolerance, sum = 0.0;
  int32_t code = BezierLengthStep(p, P, budget, sum, 0);
  if (!code) length = sum * 0.5;
  return code;
}

int32_t BuildDegreeElevationTable(int32_t p, int32_t t, double**& table) {
  table = nullptr;
  // t = 0 gives the identity table, so a caller need not special-case it.
  if (p < 1) return kCurveBadDegree;
  if (t < 0) return kCurveBadParameter;
  const int32_t n = p + t;
  double** rows = new (std::nothrow) double*[n + 1];
  double* block = new (std::nothrow) double[(n + 1) * (p + 1)];
  int32_t** bin = new (std::nothrow) int32_t*[n + 1];
  int32_t* binBlock = new (std::nothrow) int32_t[(n + 1) * (n + 1)];
  if (!rows || !block || !bin || !binBlock) {
    delete[] rows;
    delete[] block;
    delete[] bin;
    delete[] binBlock;
    return kCurveNoMemory;
  }
  for (int32_t i = 0; i <= n; ++i) rows[i] = block + i * (p + 1), bin[i] = binBlock + i * (n + 1);
  std::fill(block, block + (n + 1) * (p + 1), 0.0);
  BinomialTable(bin, n);
  rows[0][0] = 1.0;
  rows[n][p] = 1.0;
  // Only the first half of the rows is computed. For p = 2, t = 1 row 1 is 1/3, 2/3, 0, and the
  // loop below mirrors it into row 2 as 0, 2/3, 1/3.
  for (int32_t i = 0; i <= n / 2; ++i) {
    const double inv = 1.0 / bin[n][i];
    for (int32_t j = std::max(0, i - t); j <= std::min(p, i); ++j)
      rows[i][j] = bin[p][j] * inv * bin[t][i - j];
  }
  for (int32_t i = n / 2 + 1; i <= n - 1; ++i)
    for (int32_t j = std::max(0, i - t); j <= std::min(p, i); ++j)
      rows[i][j] = rows[n - i][p - j];
  delete[] bin;
  delete[] binBlock;
  table = rows;
  return kCurveOk;
}

void FreeDegreeElevationTable(double** table) {
  if (!table) return;
  // Row 0 points at the start of the one block that holds all coefficients.
  delete[] table[0];
  delete[] table;
}

int32_t ElevateBezierDegree(int32_t p, int32_t t, const KVector3D* in, KVector3D* out) {
  if (!in || !out) return kCurveBadSplit;
  double** table = nullptr;
  int32_t code = BuildDegreeElevationTable(p, t, table);
  if (code) return code;
  // out must not overlap in, because later rows still read the input points.
  for (int32_t i = 0; i <= p + t; ++i) {
    float x = 0, y = 0, z = 0, w = 0;
    for (int32_t j = std::max(0, i - t); j <= std::min(p, i); ++j) {
      x += table[i][j] * in[j].x;
      y += table[i][j] * in[j].y;
      z += table[i][j] * in[j].z;
      w += table[i][j] * in[j].w;
    }
    out[i].Set(x, y, z, w);
  }
  FreeDegreeElevationTable(table);
  return kCurveOk;
}
