// VCurveAnalytical: the closed-form paths of one parameter t, sampled at a
// fixed parameter step from t0 while t <= t1 (the sum kept in float, so the
// sample count is that of single precision). Length, the parameter at a
// length, tangents and frames come from the polygon through the samples and
// from evaluations of the formula. VCurveAnalytic2D are planar curves in the
// XY plane, VCurveAnalytic3D spatial ones; the curves themselves are in
// AnalyticPaths.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/FailureCodes.h"
#include "model/paths/VCurve.h"

// A path range or parameter the sampling cannot walk (a step of 0 or less,
// a value that is not finite).
inline constexpr std::int32_t kFailPathParameter = FourCharCode("pPrm");

// Points handed out by SampleToPath.
inline constexpr std::int32_t kPathSampleCount = 20;

class VCurveAnalytical : public VCurve {
 public:
  bool PointAtLength(float s, KVector3D& point) override;
  void BuildDisplay(DAttributeDisplayGroup& group) override;
  float Length() override { return fLength; }
  bool IsClosed() override { return fClosed; }
  void Update() override;
  void TangentAtLength(float s, KVector3D& tangent) override;

  // The curve's formula at parameter t (w = 1).
  virtual void Evaluate(float t, KVector3D& point) const = 0;

  // The parameter at arc length s and the point there; false when s < 0 or
  // s >= the length. When float error leaves every sample short of s, the
  // last sample answers.
  bool ParameterAtLength(float s, KVector3D& point, float& t) const;
  // Stores the range, Update, Resample. A step that is not positive or a
  // range that is not finite is refused (false) and the old range kept.
  bool SetRange(float t0, float t1, float step);
  // 20 points from t0 to t1 (the last on the first when closed), the start
  // frame's tangent and second axis and the end tangent.
  void SampleToPath(std::int32_t& count, KVector3D* points, KVector3D& startTangent,
                    KVector3D& endTangent, KVector3D& startSecond);

  float GetT0() const { return fT0; }
  float GetT1() const { return fT1; }
  float GetStep() const { return fStep; }
  std::int32_t GetSampleCount() const { return fSampleCount; }

 protected:
  // Throws kFailPathParameter for a range Update could not walk.
  VCurveAnalytical(float t0, float t1, float step);
  // Sampling mode 1, not closed, Update; called by each curve's constructor
  // once its parameters are stored.
  void Init();
  static bool IsWalkable(float t0, float t1, float step);
  // The parameter of ParameterAtLength, or at the nearest end of the curve
  // for a length it refuses.
  float ParameterNear(float s, KVector3D& point) const;

  float fT0;
  float fT1;
  float fStep;
  bool fClosed = false;
  std::int32_t fSampleCount = 0;

 private:
  // The parameter of the last sample of Update.
  float fLastT = 0.0f;
  // Update's samples, each with the polygon's length up to it, so that a
  // length finds its parameter by a search rather than a walk from t0
  // (none when there are more than kMostTabledSamples).
  struct Sample {
    float t, length;
  };
  static constexpr std::size_t kMostTabledSamples = std::size_t(1) << 18;
  std::vector<Sample> fSamples;
};

class VCurveAnalytic2D : public VCurveAnalytical {
 public:
  // The tangent toward half a step on, the second axis a quarter turn
  // counter-clockwise from it in the plane, the third (0, 0, 1).
  void OwnFrameAtLength(float s, KVector3D& point, KVector3D& tangent, KVector3D& second,
                        KVector3D& third) override;

 protected:
  using VCurveAnalytical::VCurveAnalytical;
};

class VCurveAnalytic3D : public VCurveAnalytical {
 public:
  // From three points a fifth of a step apart: the bisecting tangent and the
  // normal toward the inside of the bend; on a straight piece any axis
  // square to the tangent.
  void OwnFrameAtLength(float s, KVector3D& point, KVector3D& tangent, KVector3D& second,
                        KVector3D& third) override;
  static bool FrameFromThreePoints(const KVector3D& a, const KVector3D& b, const KVector3D& c,
                                   KVector3D& tangent, KVector3D& normal);

 protected:
  using VCurveAnalytical::VCurveAnalytical;
};
