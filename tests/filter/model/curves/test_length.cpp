// Arc length, the point, tangent and frame at a distance, the drawing
// tessellation and the nearest sample, with analytic expectations from a
// straight line and circles.
#include <gtest/gtest.h>

#include <cmath>

#include "curve_test_support.h"
#include "model/curves/VCArc.h"

namespace {

using curvetest::At;
using curvetest::Dist;
using curvetest::MakeCurve;

std::unique_ptr<VCNurbsCurve> Line10() {
  return MakeCurve(1, {KVector3D(0, 0, 0, 1), KVector3D(10, 0, 0, 1)}, {0, 0, 1, 1});
}

std::unique_ptr<VCNurbsCurve> Circle(double r, double start, double end) {
  VCArc arc;
  EXPECT_EQ(arc.Define(r, start, end, tuple_3d(0, 0, 0, 1), tuple_3d(1, 0, 0, 1),
                       tuple_3d(0, 1, 0, 1)),
            kCurveOk);
  return std::unique_ptr<VCNurbsCurve>(arc.TakeCurve());
}

TEST(LengthTest, StraightLineLengthAndPointsAlongIt) {
  auto c = Line10();
  EXPECT_NEAR(c->ComputeLength(), 10.0f, 1e-5);
  KVector3D p;
  ASSERT_TRUE(c->PointAtLength(2.5f, p));
  EXPECT_POINT4(p, 2.5, 0, 0, 1, 1e-5);
  for (float s : {-1.0f, 10.5f, 10.0f}) EXPECT_FALSE(c->PointAtLength(s, p)) << s;
  KVector3D t;
  ASSERT_TRUE(c->TangentAtLength(9.9999f, t));  // no room ahead: differences backwards
  EXPECT_POINT4(t, 1, 0, 0, 1, 1e-5);

  // Three collinear samples give no frame; the retry one step further on
  // (a thousandth of the range) finds none either, and its middle sample
  // is the point written.
  KVector3D n, b;
  c->FrameAtLength(5.0f, p, t, n, b);
  EXPECT_POINT4(p, 5.01, 0, 0, 1, 1e-4);
  EXPECT_POINT4(t, 1, 0, 0, 1, 1e-6);
  EXPECT_POINT4(n, 0, 0, 1, 1, 1e-6);
  EXPECT_POINT4(b, 0, -1, 0, 1, 1e-6);
  // Beyond either end the frame is taken just inside that end.
  c->FrameAtLength(15.0f, p, t, n, b);
  EXPECT_NEAR(p.x, 10.0 - 0.01, 1e-3);
  // At the start the parameter is moved in by one step and 1e-5.
  for (float s : {-3.0f, 0.0f}) {
    c->FrameAtLength(s, p, t, n, b);
    EXPECT_NEAR(p.x, 10 * (0.001 + 1e-5 + 0.001), 1e-4);
  }
}

TEST(LengthTest, CircleLengthAndFrame) {
  auto quarter = Circle(2.0, 0, 90);
  // 100 chords inscribed in an arc of length pi (radius 2): just below it.
  const float len100 = quarter->ComputeLength();
  EXPECT_NEAR(len100, M_PI, 2e-3);
  EXPECT_LT(len100, M_PI);
  KVector3D p, t, n, b;
  quarter->FrameAtLength(quarter->length / 2, p, t, n, b);
  EXPECT_NEAR(Dist(p, 0, 0, 0), 2.0, 1e-4);
  EXPECT_NEAR(n.x, -p.x / 2, 1e-3);  // towards the centre
  EXPECT_NEAR(n.y, -p.y / 2, 1e-3);
  EXPECT_NEAR(t.x * n.x + t.y * n.y, 0.0, 1e-4);

  double len = 0;
  ASSERT_EQ(quarter->CurveLength(0, 0, 1e-6, len), kCurveOk);
  EXPECT_NEAR(len, M_PI, 1e-5);
  EXPECT_NEAR(quarter->ArcLength(1e-6), M_PI, 1e-5);
  ASSERT_EQ(quarter->BuildArcLengthTable(9, 1e-6), kCurveOk);
  EXPECT_NEAR(quarter->ArcLength(1e-6), M_PI, 1e-4);
  // Halfway along a symmetric arc is the middle of its parameter range.
  EXPECT_NEAR(quarter->arcLengthData->ParamAtLength(M_PI / 2), 0.5, 2e-3);
  EXPECT_EQ(quarter->arcLengthData->ParamAtLength(-1), 0.0);
  EXPECT_EQ(quarter->arcLengthData->ParamAtLength(100), 1.0);
}

TEST(LengthTest, TessellationIsEvenAlongEachSpan) {
  auto c = Line10();
  tuple_3d pts[5];
  double params[5];
  ASSERT_EQ(c->EqualizeSpan(0, 1, 5, 1e-6, pts, params), kCurveOk);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(pts[i].x, 2.5 * i, 1e-4);
  EXPECT_EQ(c->EqualizeSpan(0, 1, 1, 1e-6, pts, params), kCurveBadCount);
  c->drawingDensity = 0;  // a sampling loop without a step is refused
  EXPECT_EQ(c->BuildDrawingData(0.01), kCurveBadCount);
  c->drawingDensity = 5;
  ASSERT_EQ(c->BuildDrawingData(0.01), kCurveOk);
  EXPECT_EQ(c->drawingData->count, 5);
  tuple_3d* copy = nullptr;
  int32_t n = 0;
  c->CopyDrawingPoints(copy, n);
  ASSERT_EQ(n, 5);
  EXPECT_NEAR(copy[4].x, 10.0, 1e-5);
  delete[] copy;
}

TEST(LengthTest, NearestSampleOnACircle) {
  auto c = Circle(1.0, 0, 360);
  for (double a : {0.3, 1.7, 4.0}) {
    float d2 = -1;
    double u = -1;
    ASSERT_EQ(c->NearestSample(3 * std::cos(a), 3 * std::sin(a), 0, d2, u), kCurveOk);
    EXPECT_EQ(c->drawingDensity, 30);
    // 30 samples per quarter: at most half a spacing (about 0.027) away.
    EXPECT_NEAR(std::sqrt(d2), 2.0, 1e-3);
    tuple_3d p = At(*c, u);
    EXPECT_LT(Dist(p, std::cos(a), std::sin(a), 0), 0.03) << a;
  }
  float d2;
  double u;
  ASSERT_EQ(c->NearestSample(0, 1, 0, d2, u), kCurveOk);
  EXPECT_NEAR(d2, 0.0f, 1e-6);
}

}  // namespace
