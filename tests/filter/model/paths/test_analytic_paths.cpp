// The analytic paths: their samples and lengths in single precision, frames
// of planar and spatial curves, the refused ranges that would never end the
// sampling, the drawn path and the 20 samples of a conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "filter/framework/Q3FrameworkTest.h"
#include "framework/DDisplayGroup.h"
#include "framework/DScopedReference.h"
#include "model/paths/AnalyticPaths.h"
#include "filter/model/paths/path_test_support.h"

namespace {

float Dot(const KVector3D& a, const KVector3D& b) { return a.Dot(b); }

// Unit axes, each square to the others, the third the cross of the first two.
void ExpectOrthonormal(const KVector3D& t, const KVector3D& n, const KVector3D& b) {
  EXPECT_NEAR(t.Length(), 1.0f, 1e-4f);
  EXPECT_NEAR(n.Length(), 1.0f, 1e-4f);
  EXPECT_NEAR(Dot(t, n), 0.0f, 1e-4f);
  const vector_3d c = t.Cross(n);
  EXPECT_XYZ(b, c.x, c.y, c.z, 1e-4f);
}

TEST(AnalyticPaths, TheLineHasThreeSamplesAndTheUnitFrameEverywhere) {
  VCurveAxis line(-24.0f, 24.0f, 24.0f);
  EXPECT_EQ(line.GetSampleCount(), 3);
  EXPECT_FLOAT_EQ(line.Length(), 48.0f);
  EXPECT_FALSE(line.IsClosed());
  for (float s : {0.0f, 12.0f, 30.0f, 48.0f}) {
    KVector3D p, t, n, b;
    ASSERT_TRUE(line.FrameAtLength(s, p, t, n, b)) << s;
    EXPECT_XYZ(p, s - 24.0f, 0.0f, 0.0f, 1e-5f);
    EXPECT_XYZ(t, 1.0f, 0.0f, 0.0f, 1e-6f);
    EXPECT_XYZ(n, 0.0f, 1.0f, 0.0f, 1e-6f);
    EXPECT_XYZ(b, 0.0f, 0.0f, 1.0f, 1e-6f);
  }
  KVector3D p, t, n, b;
  EXPECT_FALSE(line.FrameAtLength(48.01f, p, t, n, b));
  EXPECT_FALSE(line.FrameAtLength(-0.01f, p, t, n, b));
}

TEST(AnalyticPaths, SampleCountsFollowTheFloatSum) {
  VCurveEllipse ellipse(6.0f, 4.0f, 90.0f, 450.0f, 2.0f);
  EXPECT_EQ(ellipse.GetSampleCount(), 181);
  EXPECT_TRUE(ellipse.IsClosed());
  KVector3D first, last;
  ellipse.Evaluate(90.0f, first);
  ellipse.Evaluate(450.0f, last);
  EXPECT_XYZ(first, last.x, last.y, last.z, 1e-5f);

  // The bump's t is a length; 0.2 summed in float passes 20 just before it.
  VCurveNormal bump(4.0f, 0.06f, -20.0f, 20.0f, 0.2f);
  EXPECT_EQ(bump.GetSampleCount(), 200);
  KVector3D top;
  bump.Evaluate(0.0f, top);
  EXPECT_XYZ(top, 0.0f, 4.0f, 0.0f, 1e-6f);

  VCurveSinCurve wave(3.0f, 8.0f, -540.0f, 540.0f, 10.0f);
  EXPECT_EQ(wave.GetSampleCount(), 109);
}

TEST(AnalyticPaths, TheSphericalHelixSetsItsRangeFromPitchAndRadius) {
  VCurveSphericalHelix helix(4.0f, 2.0f, -718.0f, 718.0f, 8.0f);
  EXPECT_EQ(helix.GetSampleCount(), 180); // the constructor keeps its range
  ASSERT_TRUE(helix.SetPitch(2.0f));
  EXPECT_FLOAT_EQ(helix.GetT0(), -718.0f);
  EXPECT_FLOAT_EQ(helix.GetT1(), 718.0f);
  EXPECT_FLOAT_EQ(helix.GetStep(), 7.18f);
  EXPECT_EQ(helix.GetSampleCount(), 201);
  // On the sphere of radius R wherever the height lies inside it.
  KVector3D p;
  helix.Evaluate(100.0f, p);
  EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 4.0f, 1e-4f);
}

TEST(AnalyticPaths, RangesThatWouldNeverEndAreRefused) {
  VCurveSphericalHelix helix(4.0f, 2.0f, -718.0f, 718.0f, 8.0f);
  const float length = helix.Length();
  // pitch 0: no range; 360 R / p = 2: step 0; radius 0 or below: no sphere.
  EXPECT_FALSE(helix.SetPitch(0.0f));
  EXPECT_FALSE(helix.SetRadius(2.0f / 360.0f * 2.0f));
  EXPECT_FALSE(helix.SetRadius(0.0f));
  EXPECT_FALSE(helix.SetRadius(-1.0f));
  EXPECT_FALSE(helix.SetPitch(NAN));
  EXPECT_FLOAT_EQ(helix.GetPitch(), 2.0f);
  EXPECT_FLOAT_EQ(helix.GetRadius(), 4.0f);
  EXPECT_FLOAT_EQ(helix.GetStep(), 8.0f);
  EXPECT_FLOAT_EQ(helix.Length(), length);
  // 360 x 1 / 180 = 2 exactly: t0 = 0 and the step would be 0.
  VCurveSphericalHelix other(1.0f, 1.0f, -358.0f, 358.0f, 3.58f);
  EXPECT_FALSE(other.SetPitch(180.0f));

  VCurveAxis line(-24.0f, 24.0f, 24.0f);
  EXPECT_FALSE(line.SetRange(-24.0f, 24.0f, 0.0f));
  EXPECT_FALSE(line.SetRange(-24.0f, 24.0f, -1.0f));
  EXPECT_FALSE(line.SetRange(-24.0f, INFINITY, 1.0f));
  EXPECT_FLOAT_EQ(line.Length(), 48.0f);
  EXPECT_TRUE(line.SetRange(0.0f, 10.0f, 1.0f));
  EXPECT_EQ(line.GetSampleCount(), 11);

  EXPECT_EQ(ThrownCode([] { VCurveAxis bad(-24.0f, 24.0f, 0.0f); }), kFailPathParameter);
  EXPECT_EQ(ThrownCode([] { VCurveHelix bad(2.0f, 4.0f, 0.0f, 10.0f, -1.0f); }),
            kFailPathParameter);
  EXPECT_EQ(ThrownCode([] { VCurveSphericalHelix bad(0.0f, 2.0f, -10.0f, 10.0f, 1.0f); }),
            kFailPathParameter);
  // A step too small to move t ends the walk instead of spinning on it.
  VCurveAxis tiny(1e8f, 2e8f, 1.0f);
  EXPECT_EQ(tiny.GetSampleCount(), 1);
}

TEST(AnalyticPaths, TheEndOfAnOpenPathTakesTheLastSample) {
  VCurveSinCurve wave(3.0f, 8.0f, -540.0f, 540.0f, 10.0f);
  KVector3D p, t, n, b;
  ASSERT_TRUE(wave.FrameAtLength(wave.Length(), p, t, n, b));
  EXPECT_XYZ(p, 12.0f, -3.0f, 0.0f, 1e-4f); // t = 540
  // Toward half a step on: (8 x 545 / 360 - 12, 3 cos 545 + 3) normalised.
  EXPECT_XYZ(t, 0.99476f, 0.10220f, 0.0f, 1e-4f);
  ExpectOrthonormal(t, n, b);

  float param = 0.0f;
  EXPECT_FALSE(wave.ParameterAtLength(wave.Length(), p, param));
  EXPECT_FALSE(wave.PointAtLength(-1.0f, p));
  ASSERT_TRUE(wave.ParameterAtLength(0.0f, p, param));
  EXPECT_FLOAT_EQ(param, -540.0f);
}

// The length of the polygon through the samples from t0 up to the point of
// parameter t, measured in double.
double PolygonLengthTo(const VCurveAnalytical& curve, float t) {
  double length = 0.0;
  KVector3D previous, p;
  curve.Evaluate(curve.GetT0(), previous);
  for (float tk = curve.GetT0() + curve.GetStep(); tk <= curve.GetT1(); tk += curve.GetStep()) {
    curve.Evaluate(std::min(tk, t), p);
    length += double((p - previous).Length());
    if (tk >= t) return length;
    previous = p;
  }
  return length;
}

// The parameter a length finds lies where the polygon through the samples
// has that length, on a curve of few samples, on one changed after it was
// made, and on one of more samples than the curve keeps a table of.
TEST(AnalyticPaths, AParameterAtALengthLiesThatFarAlongTheSamples) {
  struct Case {
    const char* name;
    std::unique_ptr<VCurveAnalytical> curve;
  };
  std::vector<Case> cases;
  cases.push_back({"wave", std::make_unique<VCurveSinCurve>(3.0f, 8.0f, -540.0f, 540.0f, 10.0f)});
  cases.push_back({"helix", std::make_unique<VCurveHelix>(3.0f, 2.0f, 0.0f, 7200.0f, 10.0f)});
  auto changed = std::make_unique<VCurveHelix>(3.0f, 2.0f, 0.0f, 3600.0f, 10.0f);
  changed->SetRadius(5.0f);
  changed->SetPitch(1.0f);
  cases.push_back({"changed helix", std::move(changed)});
  cases.push_back(
      {"many samples", std::make_unique<VCurveEllipse>(6.0f, 4.0f, 0.0f, 360.0f, 0.001f)});
  ASSERT_GT(cases.back().curve->GetSampleCount(), 1 << 18);
  std::mt19937 random(114);
  for (const Case& c : cases) {
    VCurveAnalytical& curve = *c.curve;
    float previous = -std::numeric_limits<float>::infinity();
    std::vector<float> lengths;
    for (int k = 0; k < 12; ++k)
      lengths.push_back(std::uniform_real_distribution<float>(0.0f, curve.Length())(random));
    std::sort(lengths.begin(), lengths.end());
    for (const float s : lengths) {
      KVector3D point, at;
      float t = 0.0f;
      ASSERT_TRUE(curve.ParameterAtLength(s, point, t)) << c.name << " " << s;
      EXPECT_GE(t, previous) << c.name << " " << s;
      previous = t;
      EXPECT_NEAR(PolygonLengthTo(curve, t), s, 1e-3 * curve.Length()) << c.name << " " << s;
      curve.Evaluate(t, at);
      EXPECT_XYZ(point, at.x, at.y, at.z, 1e-6f);
    }
  }
}

TEST(AnalyticPaths, PlanarFramesTurnTheTangentLeft) {
  VCurveEllipse ellipse(6.0f, 4.0f, 90.0f, 450.0f, 2.0f);
  KVector3D p, t, n, b;
  ASSERT_TRUE(ellipse.FrameAtLength(0.0f, p, t, n, b));
  EXPECT_XYZ(p, 0.0f, 4.0f, 0.0f, 1e-5f);
  EXPECT_XYZ(t, -1.0f, 0.0f, 0.0f, 0.01f); // counter-clockwise from the top
  EXPECT_XYZ(n, 0.0f, -1.0f, 0.0f, 0.01f); // toward the inside
  EXPECT_XYZ(b, 0.0f, 0.0f, 1.0f, 1e-6f);
  // Half way round: the bottom.
  ASSERT_TRUE(ellipse.FrameAtLength(ellipse.Length() / 2.0f, p, t, n, b));
  EXPECT_XYZ(p, 0.0f, -4.0f, 0.0f, 1e-3f);
}

TEST(AnalyticPaths, SpatialFramesFollowTheirCurves) {
  VCurveHelix helix(2.0f, 4.0f, -720.0f, 720.0f, 10.0f);
  VCurveSphericalHelix sphere(4.0f, 2.0f, -718.0f, 718.0f, 8.0f);
  VCurveVortex vortex(0.15f, 0.07f, -360.0f, 1440.0f, 10.0f);
  for (VCurve* curve : {static_cast<VCurve*>(&helix), static_cast<VCurve*>(&sphere),
                        static_cast<VCurve*>(&vortex)}) {
    for (float f : {0.1f, 0.37f, 0.8f}) {
      KVector3D p, t, n, b;
      ASSERT_TRUE(curve->FrameAtLength(f * curve->Length(), p, t, n, b));
      ExpectOrthonormal(t, n, b);
    }
  }
  // The helix's second axis runs along its axis, the third away from it.
  KVector3D p, t, n, b;
  ASSERT_TRUE(helix.FrameAtLength(helix.Length() / 3.0f, p, t, n, b));
  EXPECT_GT(std::fabs(n.y), 0.99f);
  EXPECT_GT(b.x * p.x + b.z * p.z, 0.0f);
  // The straight line as a spatial curve: no bend, any square axis.
  class StraightUp : public VCurveAnalytic3D {
   public:
    StraightUp() : VCurveAnalytic3D(0.0f, 10.0f, 1.0f) { Init(); }
    void Evaluate(float t, KVector3D& point) const override { point.Set(0, t, 0, 1); }
  } up;
  ASSERT_TRUE(up.FrameAtLength(5.0f, p, t, n, b));
  EXPECT_XYZ(t, 0.0f, 1.0f, 0.0f, 1e-5f);
  ExpectOrthonormal(t, n, b);
}

// A curve's first and second derivatives at angle a (radians), in double.
struct Derivatives {
  double d1[3], d2[3];
};

// The unit tangent T, the principal normal N (toward the inside of the
// bend) and the binormal T x N of the closed form.
void ClosedFrame(const Derivatives& d, double T[3], double N[3], double B[3]) {
  const double l1 = std::sqrt(d.d1[0] * d.d1[0] + d.d1[1] * d.d1[1] + d.d1[2] * d.d1[2]);
  for (int i = 0; i < 3; ++i) T[i] = d.d1[i] / l1;
  const double along = d.d2[0] * T[0] + d.d2[1] * T[1] + d.d2[2] * T[2];
  double n[3], ln = 0.0;
  for (int i = 0; i < 3; ++i) n[i] = d.d2[i] - along * T[i], ln += n[i] * n[i];
  ln = std::sqrt(ln);
  for (int i = 0; i < 3; ++i) N[i] = n[i] / ln;
  B[0] = T[1] * N[2] - T[2] * N[1];
  B[1] = T[2] * N[0] - T[0] * N[2];
  B[2] = T[0] * N[1] - T[1] * N[0];
}

// The vortex (e^(g a) cos a, k a, e^(g a) sin a).
Derivatives VortexAt(double a, double k, double g) {
  const double e = std::exp(g * a), c = std::cos(a), s = std::sin(a);
  return {{e * (g * c - s), k, e * (g * s + c)},
          {e * ((g * g - 1) * c - 2 * g * s), 0.0, e * ((g * g - 1) * s + 2 * g * c)}};
}

// The spherical helix (rho cos a, m a, rho sin a), rho = sqrt(R^2 - m^2 a^2),
// m = pitch / 2 pi (the height rises by the pitch every turn).
Derivatives SphericalHelixAt(double a, double R, double m) {
  const double rho = std::sqrt(R * R - m * m * a * a);
  const double r1 = -m * m * a / rho, r2 = -m * m * R * R / (rho * rho * rho);
  const double c = std::cos(a), s = std::sin(a);
  return {{r1 * c - rho * s, m, r1 * s + rho * c},
          {r2 * c - 2 * r1 * s - rho * c, 0.0, r2 * s + 2 * r1 * c - rho * s}};
}

// The two spirals turn the frame of their shape: their axes are the tangent,
// minus the binormal and the principal normal. Their frames are compared
// with those of the closed forms, at the parameter of the point the path
// gives (from its height); the frames come from points a fifth of a sample
// step either side, good to about the square of that step.
TEST(AnalyticPaths, SpiralFramesAreTheClosedFormsTurned) {
  VCurveSphericalHelix sphere(4.0f, 2.0f, -718.0f, 718.0f, 8.0f);
  VCurveVortex vortex(0.15f, 0.07f, -360.0f, 1440.0f, 10.0f);
  const double m = 2.0 / (2.0 * M_PI);
  for (float f : {0.1f, 0.25f, 0.5f, 0.68f, 0.9f}) {
    for (int which = 0; which < 2; ++which) {
      SCOPED_TRACE(std::to_string(f) + (which == 0 ? " spherical helix" : " vortex"));
      VCurve& curve = which == 0 ? static_cast<VCurve&>(sphere) : static_cast<VCurve&>(vortex);
      KVector3D p, t, n, b;
      ASSERT_TRUE(curve.FrameAtLength(f * curve.Length(), p, t, n, b));
      const double a = which == 0 ? p.y / m : p.y / 0.15;
      const Derivatives d = which == 0 ? SphericalHelixAt(a, 4.0, m) : VortexAt(a, 0.15, 0.07);
      // The point is on the curve at that parameter.
      const double rho = which == 0 ? std::sqrt(16.0 - m * m * a * a) : std::exp(0.07 * a);
      EXPECT_NEAR(p.x, rho * std::cos(a), 1e-4);
      EXPECT_NEAR(p.z, rho * std::sin(a), 1e-4);
      double T[3], N[3], B[3];
      ClosedFrame(d, T, N, B);
      EXPECT_XYZ(t, T[0], T[1], T[2], 2e-3f);
      EXPECT_XYZ(n, -B[0], -B[1], -B[2], 5e-3f);
      EXPECT_XYZ(b, N[0], N[1], N[2], 5e-3f);
    }
  }
}

TEST(AnalyticPaths, SampleToPathTakesBothEndsOfTheRange) {
  VCurveSinCurve wave(3.0f, 8.0f, -540.0f, 540.0f, 10.0f);
  KVector3D points[kPathSampleCount];
  KVector3D t0, t1, n0;
  std::int32_t count = 0;
  wave.SampleToPath(count, points, t0, t1, n0);
  EXPECT_EQ(count, 20);
  EXPECT_XYZ(points[0], -12.0f, -3.0f, 0.0f, 1e-4f);
  EXPECT_XYZ(points[19], 12.0f, -3.0f, 0.0f, 1e-4f);
  for (int i = 1; i < 20; ++i) EXPECT_NE(points[i], points[i - 1]) << i;
  EXPECT_XYZ(n0, -t0.y, t0.x, 0.0f, 1e-6f);

  VCurveEllipse ellipse(6.0f, 4.0f, 90.0f, 450.0f, 2.0f);
  ellipse.SampleToPath(count, points, t0, t1, n0);
  EXPECT_EQ(points[19], points[0]);
  EXPECT_EQ(t1, t0);

  // A step longer than the whole path: the end tangent from the last sample.
  VCurveAxis shortLine(0.0f, 1.0f, 5.0f);
  shortLine.SampleToPath(count, points, t0, t1, n0);
  EXPECT_FALSE(std::isnan(t1.x));
}

class PathDisplay : public Q3FrameworkTest {};

TEST_F(PathDisplay, TheGroupHoldsAnUnlitGreenPolylineThroughEverySample) {
  VCurveSinCurve wave(3.0f, 8.0f, -540.0f, 540.0f, 10.0f);
  DAttributeDisplayGroup group;
  group.AddColorMember(1.0f, 0.0f, 0.0f); // emptied first
  wave.BuildDisplay(group);
  ASSERT_EQ(group.CountObjects(), 3u);

  TQ3GroupPosition at = group.GetFirstPosition();
  TQ3Object member = nullptr;
  Q3Group_GetNextPosition(group.GetQ3Object(), &at);
  ASSERT_EQ(Q3Group_GetPositionObject(group.GetQ3Object(), at, &member), kQ3Success);
  EXPECT_EQ(Q3Object_GetLeafType(member), kQ3IlluminationTypeNULL);
  Q3Object_Dispose(member);
  Q3Group_GetNextPosition(group.GetQ3Object(), &at);
  ASSERT_EQ(Q3Group_GetPositionObject(group.GetQ3Object(), at, &member), kQ3Success);
  TQ3PolyLineData line;
  ASSERT_EQ(Q3PolyLine_GetData(member, &line), kQ3Success);
  EXPECT_EQ(line.numVertices, 109u);
  EXPECT_XYZ(line.vertices[0].point, -12.0f, -3.0f, 0.0f, 1e-4f);
  EXPECT_XYZ(line.vertices[54].point, 0.0f, 3.0f, 0.0f, 1e-4f);
  Q3PolyLine_EmptyData(&line);
  Q3Object_Dispose(member);

  TQ3ColorRGB colour{};
  ASSERT_TRUE(group.GetAttributeSet().Get(kQ3AttributeTypeDiffuseColor, &colour));
  EXPECT_NEAR(colour.r, 12000.0f / 65535.0f, 1e-6f);
  EXPECT_NEAR(colour.g, 1.0f, 1e-6f);
  EXPECT_NEAR(colour.b, 12000.0f / 65535.0f, 1e-6f);
}

} // namespace
