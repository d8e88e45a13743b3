// Knot vectors: span search, basis functions and their derivatives against
// the closed form of the uniform cubic B-spline, single basis functions and
// the whole-vector operations.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "model/curves/VKnots.h"

namespace {

// Tests VKnots on its own, without control points, by building small vectors and comparing the
// answers with closed forms, finite differences or hand-worked values. Span search comes first in
// importance, because the basis functions are stored relative to the span that is returned. Later
// tests cover malformed vectors, whole-vector operations, extremes of single functions, binomials
// and the overflow test. Arrays and vectors handed back by the library are deleted by the tests.
std::unique_ptr<VKnots> MakeKnots(std::vector<double> v) {
  int32_t error = -1;
  auto k = std::make_unique<VKnots>(error, static_cast<int32_t>(v.size()), v.data());
  EXPECT_EQ(error, kCurveOk);
  return k;
}

// Uniform cubic B-spline pieces on one unit span, t in [0, 1): value, first
// and second derivative of the four functions that are non-zero there.
void UniformCubic(double t, double N[4], double D1[4], double D2[4]) {
  double s = 1.0 - t;
  // The four values add up to 1 for every t; at t = 0 they are 1/6, 4/6, 1/6 and 0.
  N[0] = s * s * s / 6.0;
  N[1] = (3 * t * t * t - 6 * t * t + 4) / 6.0;
  N[2] = (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6.0;
  N[3] = t * t * t / 6.0;
  D1[0] = -s * s / 2.0;
  D1[1] = (3 * t * t - 4 * t) / 2.0;
  D1[2] = (-3 * t * t + 2 * t + 1) / 2.0;
  D1[3] = t * t / 2.0;
  D2[0] = s;
  D2[1] = 3 * t - 2;
  D2[2] = -3 * t + 1;
  D2[3] = t;
}

TEST(KnotsTest, UniformCubicBasisMatchesClosedForm) {
  // Eleven knots at degree 3 allow parameters from U[3] = 3 to U[7] = 7, so the list runs from the
  // lower end into the last span.
  auto k = MakeKnots({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  for (double u : {3.0, 3.25, 4.5, 5.0, 6.9}) {
    double N[4];
    int32_t span = -1;
    ASSERT_EQ(k->BasisFunctions(3, u, true, N, span), kCurveOk) << u;
    // The knots are the integers, so the span index equals floor(u). At u = 5.0 the right limit
    // selects the span that begins there.
    EXPECT_EQ(span, static_cast<int32_t>(std::floor(u))) << u;
    double expectN[4], expectD1[4], expectD2[4];
    UniformCubic(u - span, expectN, expectD1, expectD2);
    double sum = 0;
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(N[j], expectN[j], 1e-12) << u << " j " << j;
      sum += N[j];
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);

    // Row d receives the d-th derivative of the four functions, so order 3 needs four rows. The
    // function takes row pointers, hence the separate ders array.
    double rows[4][4];
    double* ders[4] = {rows[0], rows[1], rows[2], rows[3]};
    ASSERT_EQ(k->BasisDerivatives(3, u, true, 3, ders, span), kCurveOk);
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(ders[0][j], expectN[j], 1e-12);
      EXPECT_NEAR(ders[1][j], expectD1[j], 1e-12);
      EXPECT_NEAR(ders[2][j], expectD2[j], 1e-12);
      double single = -1;
      // On a given span only functions span - 3 to span are non-zero, so entry j of the row is
      // function span - 3 + j of the whole vector.
      ASSERT_EQ(k->SingleBasis(span - 3 + j, 3, u, true, single), kCurveOk);
      EXPECT_NEAR(single, expectN[j], 1e-12);
      double sd[3];
      ASSERT_EQ(k->SingleBasisDerivatives(span - 3 + j, 3, u, true, 2, sd), kCurveOk);
      EXPECT_NEAR(sd[0], expectN[j], 1e-12);
      EXPECT_NEAR(sd[1], expectD1[j], 1e-12);
      EXPECT_NEAR(sd[2], expectD2[j], 1e-12);
    }
  }
}

TEST(KnotsTest, DerivativesAgreeWithFiniteDifferencesOnNonUniformKnots) {
  auto k = MakeKnots({0, 0, 0, 0, 0.2, 0.5, 0.55, 1, 1, 1, 1});
  // Small enough to keep u - h and u + h inside the span of u, even in the narrow one from 0.5 to
  // 0.55.
  const double h = 1e-6;
  for (double u : {0.1, 0.3, 0.52, 0.8}) {
    double rows[2][4];
    double* ders[2] = {rows[0], rows[1]};
    int32_t span = 0, spanA = 0, spanB = 0;
    ASSERT_EQ(k->BasisDerivatives(3, u, true, 1, ders, span), kCurveOk);
    double A[4], B[4];
    ASSERT_EQ(k->BasisFunctions(3, u - h, true, A, spanA), kCurveOk);
    ASSERT_EQ(k->BasisFunctions(3, u + h, true, B, spanB), kCurveOk);
    // Entry j means the same function in A, B and ders only if all three spans agree; otherwise
    // the difference would mix two functions.
    ASSERT_EQ(spanA, span);
    ASSERT_EQ(spanB, span);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(ders[1][j], (B[j] - A[j]) / (2 * h), 1e-5);
  }
}

// One query with its expected answer at degree 3. The limit matters where u is an interior knot:
// it chooses the span that begins there or the one that ends there.
struct SpanCase {
  std::vector<double> knots;
  double u;
  bool rightLimit;
  int32_t span, multiplicity;
};

TEST(KnotsTest, SpanSearchAtKnotsAndEnds) {
  const std::vector<double> bezier = {0, 0, 0, 0, 1, 1, 1, 1};
  const std::vector<double> split = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  // At 0.5 the right limit gives span 4 and the left limit span 3. At the ends there is only one
  // side to choose from, so u = 0 stays in span 3 even from the left, and u = 1 stays in the last
  // non-empty span even from the right.
  const SpanCase cases[] = {
      {bezier, 1.0, true, 3, 4},   {bezier, 0.0, false, 3, 4}, {bezier, 0.0, true, 3, 4},
      {split, 0.5, true, 4, 1},    {split, 0.5, false, 3, 1},  {split, 1.0, true, 4, 4},
      {split, 0.25, true, 3, 0},   {split, 0.75, false, 4, 0},
  };
  for (const auto& c : cases) {
    auto k = MakeKnots(c.knots);
    int32_t span = -1, mult = -1;
    ASSERT_EQ(k->SpanAndMultiplicity(3, c.u, c.rightLimit, span, mult), kCurveOk);
    EXPECT_EQ(span, c.span) << c.u << " " << c.rightLimit;
    EXPECT_EQ(mult, c.multiplicity) << c.u << " " << c.rightLimit;
  }
  auto k = MakeKnots(bezier);
  double N[4];
  int32_t span;
  ASSERT_EQ(k->BasisFunctions(3, 1.0, true, N, span), kCurveOk);
  // Compared exactly: at a clamped end one function is 1 and the others 0, which makes a curve
  // meet its end point without rounding.
  EXPECT_EQ(std::vector<double>(N, N + 4), (std::vector<double>{0, 0, 0, 1}));
  ASSERT_EQ(k->BasisFunctions(3, 0.0, true, N, span), kCurveOk);
  EXPECT_EQ(std::vector<double>(N, N + 4), (std::vector<double>{1, 0, 0, 0}));
}

TEST(KnotsTest, BadParametersAndMalformedVectorsNeverHang) {
  auto k = MakeKnots({0, 0, 0, 0, 1, 1, 1, 1});
  double N[4], ders0[4], v;
  double* ders[1] = {ders0};
  int32_t span;
  for (double u : {-0.1, 1.1}) {
    EXPECT_EQ(k->FindSpan(3, u, true, span), kCurveBadParameter);
    EXPECT_EQ(k->BasisFunctions(3, u, true, N, span), kCurveBadParameter);
    EXPECT_EQ(k->BasisDerivatives(3, u, true, 0, ders, span), kCurveBadParameter);
    EXPECT_EQ(k->SingleBasis(0, 3, u, true, v), kCurveBadParameter);
  }
  // Eight knots at degree 3 have 8 - 3 - 1 = 4 functions, so index 3 is the last valid one.
  EXPECT_EQ(k->SingleBasis(4, 3, 0.5, true, v), kCurveBadBasisIndex);
  // A degree too high for the knot count leaves no span at all.
  EXPECT_EQ(k->FindSpan(4, 0.5, true, span), kCurveBadParameter);
  // Unclamped: parameters before U[p] or after U[m-p-1] have no span.
  auto open = MakeKnots({0, 1, 2, 3, 4, 5, 6, 7});
  // The only span with four functions is from 3 to 4, so 0.5 lies before it and 4.5 after it.
  EXPECT_EQ(open->FindSpan(3, 0.5, true, span), kCurveBadParameter);
  EXPECT_EQ(open->FindSpan(3, 4.5, false, span), kCurveBadParameter);
  // A decreasing vector ends the search with an error instead of looping.
  auto bad = MakeKnots({0, 0, 0, 0, 0.8, 0.2, 0.9, 1, 1, 1, 1});
  for (double u : {0.1, 0.5, 0.85}) {
    for (bool right : {true, false}) {
      // No particular answer is expected from unsorted knots, only that the search ends with one
      // of these two codes.
      int32_t code = bad->FindSpan(3, u, right, span);
      EXPECT_TRUE(code == kCurveOk || code == kCurveBadParameter);
    }
  }
  EXPECT_FALSE(bad->IsNonDecreasing());
  // An empty vector reports its error through the constructor argument, and the check below treats
  // it like a null pointer.
  int32_t error = -1;
  VKnots empty(error, 0);
  EXPECT_EQ(error, kCurveBadCount);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(CheckKnotVector(&empty), kCurveKnotsMissing);
  EXPECT_EQ(CheckKnotVector(nullptr), kCurveKnotsMissing);
}

TEST(KnotsTest, SpansDistinctValuesAndRescale) {
  // The double knot at 1 encloses a span of no width, which is not counted. In the next line a gap
  // of 1e-13 is treated the same way.
  EXPECT_EQ(MakeKnots({0, 0, 0, 0, 1, 1, 2, 2, 2, 2})->CountSpans(3), 2);
  EXPECT_EQ(MakeKnots({0, 0, 0, 0, 0.5, 0.5 + 1e-13, 1, 1, 1, 1})->CountSpans(3), 2);
  int32_t n = 0;
  double* distinct = nullptr;
  // The array outlives the temporary VKnots and has to be deleted by the caller. Of values that
  // nearly coincide the first is kept, so 1e-13 disappears into 0.
  ASSERT_EQ(MakeKnots({0, 0, 0, 1e-13, 1, 1})->DistinctValues(n, distinct), kCurveOk);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(distinct[0], 0.0);
  EXPECT_EQ(distinct[1], 1.0);
  delete[] distinct;

  auto k = MakeKnots({0, 0, 0, 1, 2, 2, 2});
  // At degree 2 the range from U[2] = 0 to U[4] = 2 is mapped onto [0, 1], which takes the middle
  // knot from 1 to 0.5.
  ASSERT_EQ(k->Rescale(2, 0, 1), kCurveOk);
  EXPECT_EQ(std::vector<double>(k->values, k->values + 7),
            (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
  // A target only 0.000001 away from the present range is accepted but changes nothing, so the
  // first knot is still exactly 0.
  ASSERT_EQ(k->Rescale(2, 0.000001, 1.000001), kCurveOk);
  EXPECT_EQ(k->values[0], 0.0);
  // A target range of no width is refused, and so is a source whose knots are all equal, since
  // neither gives a usable scale.
  EXPECT_EQ(k->Rescale(2, 1, 1), kCurveBadParameter);
  auto flat = MakeKnots({3, 3, 3, 3, 3, 3});
  EXPECT_EQ(flat->Rescale(2, 0, 1), kCurveBadParameter);
}

TEST(KnotsTest, MergeGivesEveryInputTheMissingKnots) {
  auto a = MakeKnots({0, 0, 1, 1});
  auto b = MakeKnots({0, 0, 0.5, 0.5, 1, 1});
  const VKnots* inputs[2] = {a.get(), b.get()};
  VKnots** out = nullptr;
  // Each output holds only what its input lacks, repeats included: a is missing 0.5 twice and b is
  // missing nothing.
  ASSERT_EQ(VKnots::MergeKnotVectors(2, inputs, out), kCurveOk);
  ASSERT_EQ(out[0]->count, 2);
  EXPECT_EQ(out[0]->values[0], 0.5);
  EXPECT_EQ(out[0]->values[1], 0.5);
  EXPECT_EQ(out[1]->count, 0);
  // An output without knots is still an object, so both are deleted before the array that holds
  // them.
  delete out[0];
  delete out[1];
  delete[] out;
}

TEST(KnotsTest, BasisExtremes) {
  auto k = MakeKnots({0, 1, 2, 3});
  double value = 0, at = 0;
  ASSERT_EQ(k->BasisMaximum(0, 2, 1e-9, value, at), kCurveOk);
  EXPECT_NEAR(value, 0.75, 1e-9);
  // Around the peak the function is 0.75 - (u - 1.5)^2. It is so flat there that the position is
  // less sharply determined than the value, hence the wider tolerance.
  EXPECT_NEAR(at, 1.5, 1e-6);
  double mins[3], maxs[3], peak;
  ASSERT_EQ(k->BasisSpanBounds(0, 2, 1e-9, mins, maxs, peak), kCurveOk);
  // N(0,2) rises 0 -> 0.5 on [0,1], peaks 0.75 on [1,2], falls 0.5 -> 0.
  EXPECT_NEAR(mins[0], 0.0, 1e-12);
  EXPECT_NEAR(maxs[0], 0.5, 1e-12);
  EXPECT_NEAR(mins[1], 0.5, 1e-12);
  // This maximum lies inside its span, so it gets a wider tolerance than the other bounds, which
  // are values at the knots.
  EXPECT_NEAR(maxs[1], 0.75, 1e-9);
  EXPECT_NEAR(mins[2], 0.0, 1e-12);
  EXPECT_NEAR(maxs[2], 0.5, 1e-12);
  // Function 1 of degree 1 is a hat from 0 to 2 with its peak at knot 1. Both of its spans
  // therefore have minimum 0 and maximum 1, reached exactly at their ends.
  auto linear = MakeKnots({0, 0, 1, 2, 2});
  double m1[2], x1[2];
  ASSERT_EQ(linear->BasisSpanBounds(1, 1, 1e-9, m1, x1, peak), kCurveOk);
  EXPECT_EQ(m1[0], 0.0);
  EXPECT_EQ(m1[1], 0.0);
  EXPECT_EQ(x1[0], 1.0);
  EXPECT_EQ(x1[1], 1.0);
}

TEST(KnotsTest, BinomialsAndOverflowTests) {
  int32_t rows[5][5];
  int32_t* table[5] = {rows[0], rows[1], rows[2], rows[3], rows[4]};
  // The second argument is the highest row and not the number of rows, so 4 needs a table of five.
  BinomialTable(table, 4);
  EXPECT_EQ(std::vector<int32_t>(rows[4], rows[4] + 5), (std::vector<int32_t>{1, 4, 6, 4, 1}));
  // In these cases op 0 multiplies, 1 divides, 2 adds and 3 subtracts. 1e300 / 1e-10 would be
  // 1e310, beyond DBL_MAX, whereas DBL_MAX - DBL_MAX is 0. Division by zero and the unknown op 9
  // also count as overflow.
  struct Case {
    double a, b;
    int32_t op;
    bool overflows;
  } cases[] = {{1e300, 1e-10, 1, true}, {1, 0, 1, true},           {0, 0, 0, false},
               {DBL_MAX, DBL_MAX, 2, true}, {DBL_MAX, DBL_MAX, 3, false}, {1, 2, 9, true},
               {6, 3, 1, false},          {1e200, 1e200, 0, true}};
  for (const auto& c : cases) EXPECT_EQ(OperationOverflows(c.a, c.b, c.op), c.overflows);
}

}  // namespace
