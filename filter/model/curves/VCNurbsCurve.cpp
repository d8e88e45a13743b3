// VCNurbsCurve: construction, checks, control-point access and evaluation at
// a parameter (point, derivatives, rational basis derivatives, Frenet frame).
#include "VCNurbsCurve.h"

#include <cmath>
#include <memory>
#include <new>

VCNurbsCurve::VCNurbsCurve() = default;

// Both parts are allocated without throwing, so either pointer can be null afterwards and the
// caller has to look before filling them. Degree 3 with 4 points asks for 8 knots.
VCNurbsCurve::VCNurbsCurve(int32_t p, int32_t pointCount) : degree(p) {
  int32_t error = 0;
  ctrlPoints = new (std::nothrow) VCurveCtrlPoints(error, pointCount);
  if (ctrlPoints && error) {
    ReportCurveError(error);
    delete ctrlPoints;
    ctrlPoints = nullptr;
  }
  knots = new (std::nothrow) VKnots(error, pointCount + p + 1);
  if (knots && error) {
    ReportCurveError(error);
    delete knots;
    knots = nullptr;
  }
}

VCNurbsCurve::~VCNurbsCurve() { Clear(); }

void VCNurbsCurve::DiscardDerivedData() {
  delete drawingData;
  drawingData = nullptr;
  delete arcLengthData;
  arcLengthData = nullptr;
}

void VCNurbsCurve::Clear() {
  DiscardDerivedData();
  delete ctrlPoints;
  ctrlPoints = nullptr;
  delete knots;
  knots = nullptr;
}

// Checks everything it can before touching the old content: a call refused by these checks loses
// only the derived data. A null knotValues skips the knot checks.
int32_t VCNurbsCurve::Set(int32_t p, int32_t n, const KVector3D* points, int32_t k,
                          const double* knotValues, int32_t closedFlag) {
  if (k != n + p + 1) {
    DiscardDerivedData();
    return kCurveKnotCountMismatch;
  }
  // A degree the points cannot carry, or knots that go backwards, would make
  // every later span search fail or read outside the arrays: refuse them
  // while the old content is still intact.
  if (n >= 1 && (p < 1 || n < p + 1)) {
    DiscardDerivedData();
    return kCurveBadDegree;
  }
  if (knotValues) {
    int32_t run = 1;
    for (int32_t i = 1; i < k; ++i) {
      // Written as a negated comparison so that a NaN knot is refused too.
      if (!(knotValues[i] >= knotValues[i - 1])) {
        DiscardDerivedData();
        return kCurveBadParameter;
      }
      // A knot repeated more than p+1 times leaves an empty span with a
      // basis function of its own: nothing could evaluate it.
      run = std::fabs(knotValues[i] - knotValues[i - 1]) < kKnotTolerance ? run + 1 : 1;
      // For degree 2 the knots 0 0 0 1 1 1 pass with runs of 3, while a fourth 0 would be refused.
      if (run > p + 1) {
        DiscardDerivedData();
        return kCurveBadParameter;
      }
    }
  }
  // This frees the current points and knots, so the arrays passed in must not be the curve's own;
  // RefineKnots builds separate ones for this reason.
  Clear();
  degree = p;
  closed = closedFlag;
  int32_t error = 0;
  ctrlPoints = new (std::nothrow) VCurveCtrlPoints(error, n, points);
  if (!ctrlPoints) error = kCurveNoMemory;
  if (!error) {
    knots = new (std::nothrow) VKnots(error, k, knotValues);
    if (!knots) error = kCurveNoMemory;
  }
  // A failure from here on leaves the curve empty rather than half built; the old content is
  // already gone.
  if (error) Clear();
  DiscardDerivedData();
  stale = true;
  return error;
}

// Each part is checked on its own first, because the later tests compare their counts. Four points
// of degree 3 need exactly 8 knots.
int32_t CheckCurve(int32_t p, const VCurveCtrlPoints* points, const VKnots* knotVector) {
  if (p < 1) return kCurveBadDegree;
  int32_t code = CheckCtrlPoints(points);
  if (code) return code;
  code = CheckKnotVector(knotVector);
  if (code) return code;
  if (knotVector->count != points->count + p + 1) return kCurveKnotCountMismatch;
  if (points->count < p + 1) return kCurveBadDegree;
  if (!knotVector->IsNonDecreasing() || !knotVector->MultiplicitiesAtMost(p + 1))
    return kCurveBadParameter;
  return kCurveOk;
}

int32_t VCNurbsCurve::Check() const { return CheckCurve(degree, ctrlPoints, knots); }

int32_t VCNurbsCurve::GetControlPointCount() const { return ctrlPoints ? ctrlPoints->count : 0; }

// The array is the curve's own storage, not a copy: it must not be freed by the caller and is gone
// after the next Set or Clear.
void VCNurbsCurve::GetControlPointArray(int32_t& outCount, KVector3D*& outArray) const {
  outCount = GetControlPointCount();
  outArray = ctrlPoints ? ctrlPoints->points : nullptr;
}

void VCNurbsCurve::CopyControlPoints(KVector3D* out) const {
  for (int32_t i = 0; i < GetControlPointCount(); ++i) out[i] = ctrlPoints->points[i];
}

int32_t VCNurbsCurve::GetControlPoint(int32_t index, KVector3D& point) const {
  if (!ctrlPoints) return kCurveBadCount;
  return ctrlPoints->GetPoint(index, point);
}

// Nothing is checked here: the points must exist and the index must be in range. GetControlPoint
// is the variant that answers a code.
KVector3D VCNurbsCurve::GetControlPointValue(int32_t index) const {
  return ctrlPoints->points[index];
}

// On a closed curve the first and last points are kept equal: with 5 points, writing index 0 also
// writes index 4, and the other way round. The first error met is the one returned.
int32_t VCNurbsCurve::SetControlPoint(int32_t index, const KVector3D& point) {
  if (!ctrlPoints) return kCurveBadCount;
  int32_t code = ctrlPoints->SetPoint(index, point);
  const int32_t last = ctrlPoints->count - 1;
  if (closed && last > 0) {
    int32_t mirror = index == 0 ? last : (index == last ? 0 : -1);
    if (mirror >= 0) {
      int32_t second = ctrlPoints->SetPoint(mirror, point);
      if (!code) code = second;
    }
  }
  DiscardDerivedData();
  stale = true;
  return code;
}

// Stops at the first point that is refused, with the points before it already replaced.
int32_t VCNurbsCurve::SetControlPoints(const KVector3D* array) {
  if (!ctrlPoints) return kCurveBadCount;
  for (int32_t i = 0; i < ctrlPoints->count; ++i) {
    int32_t code = ctrlPoints->SetPoint(i, array[i]);
    if (code) return code;
  }
  return kCurveOk;
}

// Writes back through SetControlPoint, so moving an end of a closed curve moves its twin as well.
int32_t VCNurbsCurve::MoveControlPoint(int32_t index, const vector_3d& offset) {
  KVector3D p;
  int32_t code = GetControlPoint(index, p);
  if (code) return code;
  VCurveCtrlPoints::TranslatePoint(p, offset);
  code = SetControlPoint(index, p);
  DiscardDerivedData();
  return code;
}

void VCNurbsCurve::Translate(const vector_3d& offset) {
  if (ctrlPoints) ctrlPoints->Translate(offset);
  DiscardDerivedData();
  stale = true;
}

// The knots must exist; unlike the evaluators, this does not test for them.
void VCNurbsCurve::GetKnotRange(double& first, double& last) const {
  first = knots->values[0];
  last = knots->values[knots->count - 1];
}

// Sums the degree + 1 homogeneous points that act on the span, then divides by the summed weight.
// For a line from x = 0 with weight 1 to x = 2 with weight 3, stored as 6, the middle of the range
// gives X = 3 and W = 2, so x = 1.5, pulled towards the heavier end.
int32_t VCNurbsCurve::PointAt(double u, bool rightLimit, tuple_3d& point) const {
  if (!knots || !ctrlPoints || !knots->values) return kCurveKnotsMissing;
  const int32_t p = degree;
  // The negated test also refuses a NaN parameter, which would pass a plain pair of comparisons.
  if (!(u >= knots->values[0] && u <= knots->values[knots->count - 1])) return kCurveBadParameter;
  std::unique_ptr<double[]> N(new (std::nothrow) double[p + 1]);
  if (!N) return kCurveNoMemory;
  int32_t span = 0;
  int32_t code = knots->BasisFunctions(p, u, rightLimit, N.get(), span);
  if (code) return code;
  // The sum reads points span - p to span, so both ends of that window must lie inside the array.
  if (span - p < 0 || span >= ctrlPoints->count) return kCurveBadParameter;
  float X = 0, Y = 0, Z = 0, W = 0;
  for (int32_t j = 0; j <= p; ++j) {
    const KVector3D& P = ctrlPoints->points[span - p + j];
    X += N[j] * P.x;
    Y += N[j] * P.y;
    Z += N[j] * P.z;
    W += N[j] * P.w;
  }
  point.x = X / W;
  point.y = Y / W;
  point.z = Z / W;
  point.w = 1.0f;
  return kCurveOk;
}

// Applies the quotient rule to each weighted basis function over the weight sum W. The caller
// supplies the rows of R, and span tells which control points the columns belong to: column j goes
// with point span - degree + j.
int32_t VCNurbsCurve::RationalBasisDerivatives(double u, bool rightLimit, int32_t d,
                                               double* const* R, int32_t& span) const {
  if (!knots || !ctrlPoints) return kCurveKnotsMissing;
  if (d < 0) return kCurveBadCount;
  const int32_t p = degree, w = p + 1, rows = d + 1;
  std::unique_ptr<double[]> block(new (std::nothrow) double[rows * w]);
  std::unique_ptr<double*[]> A(new (std::nothrow) double*[rows]);
  std::unique_ptr<double[]> W(new (std::nothrow) double[rows]);
  std::unique_ptr<int32_t[]> binBlock(new (std::nothrow) int32_t[rows * rows]);
  std::unique_ptr<int32_t*[]> bin(new (std::nothrow) int32_t*[rows]);
  if (!block || !A || !W || !binBlock || !bin) return kCurveNoMemory;
  // A and bin are row pointers into the two flat blocks, with degree + 1 and d + 1 entries to a
  // row.
  for (int32_t k = 0; k < rows; ++k) A[k] = block.get() + k * w, bin[k] = binBlock.get() + k * rows;
  int32_t s = 0;
  int32_t code = knots->BasisDerivatives(p, u, rightLimit, d, A.get(), s);
  if (code) return code;
  if (s - p < 0 || s >= ctrlPoints->count) return kCurveBadParameter;
  const KVector3D* P = ctrlPoints->points + (s - p);
  for (int32_t k = 0; k < rows; ++k) {
    W[k] = 0.0;
    for (int32_t j = 0; j <= p; ++j) W[k] += P[j].w * A[k][j];
  }
  BinomialTable(bin.get(), d);
  for (int32_t j = 0; j <= p; ++j) {
    for (int32_t k = 0; k <= d; ++k) {
      double v = P[j].w * A[k][j];
      // Uses the lower rows of the same column, so k has to rise from 0. For weights 1 and 3 on a
      // line at the middle of [0, 1], W is 2 with derivative 2; the second column gets 0.75, then
      // (3 - 2 * 0.75) / 2 = 0.75.
      for (int32_t i = 1; i <= k; ++i) v -= bin[k][i] * W[i] * R[k - i][j];
      R[k][j] = v / W[0];
    }
  }
  span = s;
  return kCurveOk;
}

// Both basis routines fill the same row layout, so one summation serves rational and plain curves.
// out must hold d + 1 entries.
int32_t VCNurbsCurve::Derivatives(double u, bool rightLimit, int32_t d, KVector3D* out) const {
  if (!knots || !ctrlPoints || !knots->values) return kCurveKnotsMissing;
  if (!(u >= knots->values[0] && u <= knots->values[knots->count - 1])) return kCurveBadParameter;
  if (d < 0) return kCurveBadCount;
  const int32_t p = degree, w = p + 1, rows = d + 1;
  std::unique_ptr<double[]> block(new (std::nothrow) double[rows * w]);
  std::unique_ptr<double*[]> ders(new (std::nothrow) double*[rows]);
  std::unique_ptr<KVector3D[]> pts(new (std::nothrow) KVector3D[w]);
  if (!block || !ders || !pts) return kCurveNoMemory;
  for (int32_t k = 0; k < rows; ++k) ders[k] = block.get() + k * w;
  int32_t span = 0;
  int32_t code = ctrlPoints->rational
                     ? RationalBasisDerivatives(u, rightLimit, d, ders.get(), span)
                     : knots->BasisDerivatives(p, u, rightLimit, d, ders.get(), span);
  if (code) return code;
  code = ctrlPoints->GetPoints(span - p, span, pts.get());
  if (code) return code;
  for (int32_t k = 0; k <= d; ++k) {
    float x = 0, y = 0, z = 0, ww = 0;
    for (int32_t j = 0; j <= p; ++j) {
      x += ders[k][j] * pts[j].x;
      y += ders[k][j] * pts[j].y;
      z += ders[k][j] * pts[j].z;
      ww += ders[k][j] * pts[j].w;
    }
    out[k].Set(x, y, z, ww);
  }
  return kCurveOk;
}

// Builds the frame from the first two derivatives: the binormal is square to both, and the normal
// is the binormal crossed with the tangent, which points to the side the curve bends towards. In
// both branches tangent cross normal gives the binormal.
int32_t VCNurbsCurve::FrameAt(double u, bool rightLimit, KVector3D& point, KVector3D& tangent,
                              KVector3D& normal, KVector3D& binormal) const {
  KVector3D D[3];
  int32_t code = Derivatives(u, rightLimit, 2, D);
  if (code) return code;
  point.Set(D[0].x, D[0].y, D[0].z, 1.0f);
  vector_3d d1(D[1].x, D[1].y, D[1].z, 1.0f), d2(D[2].x, D[2].y, D[2].z, 1.0f);
  // A stationary point has no tangent direction to build a frame on.
  if (d1.Length() < 1e-12f) return kCurveOverflow;
  vector_3d t = d1.Divided(d1.Length());
  vector_3d b = d1.Cross(d2);
  // Both sides grow with the square of the curve's size, so the test for straightness does not
  // depend on scale.
  if (b.Length() < 1e-6f * d1.Length() * d1.Length()) {
    // A straight piece: no curvature, so the normal is taken square to the
    // tangent and to a fixed reference axis.
    vector_3d ref = std::fabs(t.y) <= 1e-5f ? vector_3d(0, 1, 0, 1) : vector_3d(1, 0, 0, 1);
    // The reference axis cannot be parallel to the tangent: Y is used only when t.y is almost
    // zero, X only when it is not. For t = (1, 0, 0) this gives the normal (0, 0, 1) and the
    // binormal (0, -1, 0).
    vector_3d n = t.Cross(ref);
    n.Normalize();
    b = t.Cross(n);
    tangent = t, normal = n, binormal = b;
    return kCurveOk;
  }
  b.Normalize();
  vector_3d n = b.Cross(t);
  tangent = t, normal = n, binormal = b;
  return kCurveOk;
}

int32_t VCNurbsCurve::SetSegmentHook(double, const KVector3D*) { return kCurveOk; }
