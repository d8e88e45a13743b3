// Tessellation of a VCNurbsCurve into a drawing polyline whose samples are
// spaced evenly along each knot span, the nearest drawing sample to a point,
// and length by Bezier pieces with the optional arc-length table.
//
// Even spacing comes from re-parametrising each span by its own chord
// lengths, at most 50 times; every sampling loop is bounded by its count
// and refuses a count that would leave it without a step.
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "BezierRoutines.h"
#include "VCNurbsCurve.h"

namespace {

constexpr int32_t kEqualizeIterations = 50;
constexpr int32_t kNearestDensity = 30;
constexpr double kNearestTolerance = 0.01;

float Distance(const tuple_3d& a, const tuple_3d& b) {
  return vector_3d(a.x - b.x, a.y - b.y, a.z - b.z, 1.0f).Length();
}

}  // namespace

// Moves the interior parameters until the chords are near their mean length, resampling after each
// move. A and B are the current and next parameter sets; both hold ua and ub at their ends, so
// swapping them keeps the span's limits. Either output may be null, and neither is written on an
// error.
int32_t VCNurbsCurve::EqualizeSpan(double ua, double ub, int32_t n, double tolerance,
                                   tuple_3d* outPoints, double* outParams) const {
  // Fewer than two samples leave no chord to measure.
  if (n < 2) return kCurveBadCount;
  std::unique_ptr<tuple_3d[]> pts(new (std::nothrow) tuple_3d[n]);
  std::unique_ptr<double[]> bufA(new (std::nothrow) double[n]);
  std::unique_ptr<double[]> bufB(new (std::nothrow) double[n]);
  std::unique_ptr<double[]> L(new (std::nothrow) double[n]);
  if (!pts || !bufA || !bufB || !L) return kCurveNoMemory;
  double* A = bufA.get();
  double* B = bufB.get();
  A[0] = B[0] = ua;
  A[n - 1] = B[n - 1] = ub;
  for (int32_t i = 1; i <= n - 2; ++i) A[i] = ua + i * (ub - ua) / n;
  int32_t code = PointAt(ua, true, pts[0]);
  if (code) return code;
  for (int32_t iteration = 1; iteration <= kEqualizeIterations; ++iteration) {
    L[0] = 0.0;
    for (int32_t i = 1; i < n; ++i) {
      if ((code = PointAt(A[i], true, pts[i]))) return code;
      L[i] = L[i - 1] + Distance(pts[i], pts[i - 1]);
    }
    const double mean = L[n - 1] / (n - 1);
    bool converged = true;
    for (int32_t i = 1; i < n; ++i) {
      const double d = std::fabs((L[i] - L[i - 1]) - mean);
      if (OperationOverflows(d, mean, 1)) return kCurveOverflow;
      // The deviation is relative: with a mean chord of 2 and a tolerance of 0.01, a chord may
      // differ by up to 0.02.
      if (d / mean > tolerance) {
        converged = false;
        break;
      }
    }
    // The last pass is accepted even if unconverged, so the tolerance is a goal, not a guarantee.
    // Copying out before the swap keeps pts matched with A, where it was sampled.
    if (converged || iteration == kEqualizeIterations) {
      for (int32_t i = 0; i < n; ++i) {
        if (outPoints) outPoints[i] = pts[i];
        if (outParams) outParams[i] = A[i];
      }
      return kCurveOk;
    }
    // Sample i belongs at arc length i * mean, interpolated in the cumulative lengths. For L = 0,
    // 1, 2, 3, 8 the mean is 2; i = 2 targets 4, so j stops at 4 and B[2] lies a fifth of the way
    // from A[3] to A[4]. The targets only grow, so j need not restart.
    int32_t j = 1;
    for (int32_t i = 1; i <= n - 2; ++i) {
      while (j < n - 1 && L[j] < i * mean) ++j;
      const double d1 = A[j] - A[j - 1], d2 = L[j] - L[j - 1];
      if (OperationOverflows(d1, d2, 1)) return kCurveOverflow;
      B[i] = (i * mean - L[j - 1]) * (d1 / d2) + A[j - 1];
    }
    std::swap(A, B);
  }
  return kCurveOk;
}

// Each non-empty span gets drawingDensity samples including both its ends, so a knot between two
// spans is sampled twice: at density 30, samples 29 and 30 (from 0) both sit on the first one.
// Held drawing data is replaced only after every span has succeeded.
int32_t VCNurbsCurve::BuildDrawingData(double tolerance) {
  int32_t code = Check();
  if (code) return code;
  if (drawingDensity < 2) return kCurveBadCount;
  const int32_t p = degree;
  const double* U = knots->values;
  const int32_t spans = knots->CountSpans(p);
  const int32_t total = drawingDensity * spans;
  if (total < 1) return kCurveBadParameter;
  tuple_3d* pts = new (std::nothrow) tuple_3d[total];
  double* params = new (std::nothrow) double[total];
  if (!pts || !params) {
    delete[] pts;
    delete[] params;
    return kCurveNoMemory;
  }
  int32_t at = 0;
  for (int32_t i = p; i <= knots->count - p - 2 && at < total; ++i) {
    if (!(U[i] + kKnotTolerance < U[i + 1])) continue;
    code = EqualizeSpan(U[i], U[i + 1], drawingDensity, tolerance, pts + at, params + at);
    if (code) {
      delete[] pts;
      delete[] params;
      return code;
    }
    at += drawingDensity;
  }
  if (!drawingData) {
    drawingData = new (std::nothrow) VCurveDrawingData(total, pts, params);
    // A failed allocation runs no constructor, so the arrays are still this method's to free.
    if (!drawingData) {
      delete[] pts;
      delete[] params;
      return kCurveNoMemory;
    }
  } else {
    drawingData->Set(total, pts, params);
  }
  return kCurveOk;
}

// Picks the closest drawing sample, not the exact nearest point of the curve; ties keep the
// earlier sample. The old drawing data is discarded first and the density stays at
// kNearestDensity, so a failed build leaves no drawing data and both outputs unwritten.
int32_t VCNurbsCurve::NearestSample(float x, float y, float z, float& distanceSquared,
                                    double& u) {
  delete drawingData;
  drawingData = nullptr;
  drawingDensity = kNearestDensity;
  int32_t code = BuildDrawingData(kNearestTolerance);
  if (code) return code;
  int32_t best = 0;
  float bestSq = 0.0f;
  for (int32_t i = 0; i < drawingData->count; ++i) {
    const tuple_3d& s = drawingData->points[i];
    const float dx = s.x - x, dy = s.y - y, dz = s.z - z;
    const float sq = dx * dx + dy * dy + dz * dz;
    if (i == 0 || sq < bestSq) best = i, bestSq = sq;
  }
  distanceSquared = bestSq;
  u = drawingData->params[best];
  return kCurveOk;
}

// The caller owns the copy. Without data or memory both outputs keep their old values, so they
// must be initialised beforehand.
void VCNurbsCurve::CopyDrawingPoints(tuple_3d*& out, int32_t& outCount) const {
  if (!drawingData || !drawingData->points) return;
  tuple_3d* copy = new (std::nothrow) tuple_3d[drawingData->count];
  if (!copy) return;
  for (int32_t i = 0; i < drawingData->count; ++i) copy[i] = drawingData->points[i];
  out = copy;
  outCount = drawingData->count;
}

// Each control point yields three axis-parallel segments of length size, in slots 3 * i to 3 * i +
// 2. The caller owns both arrays; on failure they are null and the count is 0.
void VCNurbsCurve::ControlPointCrosses(float size, int32_t& outCount, tuple_3d*& starts,
                                       tuple_3d*& ends) const {
  const int32_t n = GetControlPointCount();
  outCount = 0;
  starts = ends = nullptr;
  if (n < 1) return;
  tuple_3d* s = new (std::nothrow) tuple_3d[3 * n];
  tuple_3d* e = new (std::nothrow) tuple_3d[3 * n];
  if (!s || !e) {
    delete[] s;
    delete[] e;
    return;
  }
  const float half = size / 2;
  for (int32_t i = 0; i < n; ++i) {
    const KVector3D& P = ctrlPoints->points[i];
    // Stored coordinates carry the weight: (4, 2, 0, 2) is drawn at (2, 1, 0).
    const float c[3] = {P.x / P.w, P.y / P.w, P.z / P.w};
    for (int32_t axis = 0; axis < 3; ++axis) {
      float a[3] = {c[0], c[1], c[2]}, b[3] = {c[0], c[1], c[2]};
      a[axis] -= half;
      b[axis] += half;
      s[3 * i + axis] = tuple_3d(a[0], a[1], a[2], 1.0f);
      e[3 * i + axis] = tuple_3d(b[0], b[1], b[2], 1.0f);
    }
  }
  outCount = 3 * n;
  starts = s;
  ends = e;
}

// The two unnamed parameters are ignored and the whole curve is measured, so a part must first be
// cut out as its own curve. Each Bezier piece gets an equal share of the tolerance; outLength is
// written only on success.
int32_t VCNurbsCurve::CurveLength(double, double, double tolerance, double& outLength) const {
  int32_t nb = 0;
  KVector3D** pieces = nullptr;
  int32_t code = Decompose(nb, pieces);
  if (code) return code;
  double sum = 0.0;
  for (int32_t k = 0; k < nb && !code; ++k) {
    double piece = 0.0;
    code = BezierLength(degree, pieces[k], tolerance / nb, piece);
    sum += piece;
  }
  FreeKVectorTable(pieces);
  if (!code) outLength = sum;
  return code;
}

// A filled table answers with its last entry, whatever the tolerance; -1.0 reports a failed
// computation.
double VCNurbsCurve::ArcLength(double tolerance) const {
  if (arcLengthData && arcLengthData->count > 0)
    return arcLengthData->lengths[arcLengthData->count - 1];
  double len = 0.0;
  if (CurveLength(0.0, 0.0, tolerance, len)) return -1.0;
  return len;
}

int32_t VCNurbsCurve::BuildArcLengthTable(int32_t n, double tolerance) {
  int32_t code = Check();
  if (code) return code;
  if (n < 2) return kCurveBadCount;
  auto* table = new (std::nothrow) VCNURBSArcLenthData(n);
  if (!table || !table->params || !table->lengths) {
    delete table;
    return kCurveNoMemory;
  }
  double u0, u1;
  GetKnotRange(u0, u1);
  table->lengths[0] = 0.0;
  for (int32_t k = 0; k < n; ++k) table->params[k] = u0 + k * (u1 - u0) / (n - 1);
  // Set directly, because rounding in the formula could leave the last sample slightly off u1.
  table->params[n - 1] = u1;
  // Each entry adds the length of the piece since the previous sample.
  for (int32_t k = 1; k < n && !code; ++k) {
    VCNurbsCurve* piece = SubCurve(table->params[k - 1], table->params[k], code);
    double len = 0.0;
    if (piece) code = piece->CurveLength(0.0, 0.0, tolerance / (n - 1), len);
    delete piece;
    table->lengths[k] = table->lengths[k - 1] + len;
  }
  if (code) {
    delete table;
    return code;
  }
  // The old table is dropped only now, so a failed build leaves it in use.
  delete arcLengthData;
  arcLengthData = table;
  return kCurveOk;
}

// count becomes n only when both arrays exist, which lets ParamAtLength test count alone.
VCNurbsCurve::VCNURBSArcLenthData::VCNURBSArcLenthData(int32_t n) {
  if (n < 1) return;
  params = new (std::nothrow) double[n];
  lengths = new (std::nothrow) double[n];
  count = (params && lengths) ? n : 0;
}

VCNurbsCurve::VCNURBSArcLenthData::~VCNURBSArcLenthData() {
  delete[] params;
  delete[] lengths;
}

// Bisects for the entry with L[mid] <= s < L[mid + 1], then interpolates linearly; lengths beyond
// either end give the end parameter. With L = 0, 2, 6 and T = 0, 0.5, 1, s = 3 finds mid = 1 and
// returns 0.5 + 1/4 * 0.5 = 0.625.
double VCNurbsCurve::VCNURBSArcLenthData::ParamAtLength(double s) const {
  const double* T = params;
  const double* L = lengths;
  const int32_t n = count;
  if (n < 1) return 0.0;
  if (s < L[0]) return T[0];
  if (s > L[n - 1] - kKnotTolerance || n < 2) return T[n - 1];
  int32_t lo = 0, hi = n - 1, mid = (lo + hi) / 2;
  for (int32_t guard = 0; (s < L[mid] || s >= L[mid + 1]) && guard < 2 * n + 64; ++guard) {
    if (L[mid] <= s)
      lo = mid;
    else
      hi = mid;
    mid = (lo + hi) / 2;
  }
  const double dl = L[mid + 1] - L[mid];
  if (!(dl > 0.0)) return T[mid];
  return T[mid] + (s - L[mid]) / dl * (T[mid + 1] - T[mid]);
}
