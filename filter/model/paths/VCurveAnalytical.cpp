/*
 * Measures a curve given by a formula by walking its parameter in equal steps and adding up the
 * straight distances between neighbouring points. Update does that walk and leaves the length, the
 * last parameter reached and, for walks that are not too long, a table of running lengths.
 * Questions asked by arc length turn the length back into a parameter from those sums, then
 * evaluate the formula there. Update must therefore follow a change of range or shape before
 * lengths are asked for.
 */
#include "model/paths/VCurveAnalytical.h"

#include <algorithm>
#include <cmath>

#include "framework/DDisplayGroup.h"
#include "framework/DPolyLine.h"
#include "framework/DShaderObject.h"
#include "model/curves/VCNurbsCurve.h"

namespace {

// The green in which the analytic paths are drawn, unlit.
constexpr float kPathGreenRed = 12000.0f / 65535.0f;
constexpr float kPathGreenGreen = 65535.0f / 65535.0f;
constexpr float kPathGreenBlue = 12000.0f / 65535.0f;

// Calls visit(t) for t0, t0 + step, ... while t <= t1, the sum kept in
// float. A step too small to move t any more ends the walk.
template <class Visit>
void WalkSamples(float t0, float t1, float step, Visit&& visit) {
  for (float t = t0; t <= t1;) {
    visit(t);
    const float next = t + step;
    // In float, 16777216 + 1 is again 16777216, so without this test such a walk would never end.
    if (!(next > t)) break;
    t = next;
  }
}

float Distance(const KVector3D& a, const KVector3D& b) { return (a - b).Length(); }

} // namespace

// Only the range is stored here. Sampling has to wait for Init, because Evaluate is still pure
// virtual while this constructor runs.
VCurveAnalytical::VCurveAnalytical(float t0, float t1, float step) : fT0(t0), fT1(t1), fStep(step) {
  if (!IsWalkable(t0, t1, step)) ThrowFailure(kFailPathParameter);
}

bool VCurveAnalytical::IsWalkable(float t0, float t1, float step) {
  return std::isfinite(t0) && std::isfinite(t1) && std::isfinite(step) && step > 0.0f;
}

// Update calls Evaluate, so the derived curve's parameters must be stored first. A closed flag set
// before this call is lost.
void VCurveAnalytical::Init() {
  fSamplingMode = kSampleOwnFrames;
  fFrameTable.reset();
  fClosed = false;
  Update();
}

void VCurveAnalytical::Update() {
  std::int32_t count = 0;
  float length = 0.0f;
  KVector3D previous, p;
  // Stands as the answer when t1 lies below t0 and the walk takes no sample.
  fLastT = fT0;
  fSamples.clear();
  WalkSamples(fT0, fT1, fStep, [&](float t) {
    Evaluate(t, p);
    if (count > 0) length += Distance(p, previous);
    previous = p;
    fLastT = t;
    ++count;
    // One entry above the limit is let in as the sign of a walk too long to keep: 262144 samples
    // stay tabled, while a longer walk reaches 262145 entries and is dropped below.
    if (fSamples.size() <= kMostTabledSamples) fSamples.push_back({t, length});
  });
  // A walk too long to keep is walked again when asked.
  if (fSamples.size() > kMostTabledSamples) std::vector<Sample>().swap(fSamples);
  fSampleCount = count;
  fLength = length;
}

bool VCurveAnalytical::ParameterAtLength(float s, KVector3D& point, float& t) const {
  // A refusal writes neither point nor t; ParameterNear relies on that for its preset t.
  if (s < 0.0f || s >= fLength) return false;
  bool found = false;
  if (!fSamples.empty()) {
    // The first sample after the first whose running length passes s, as
    // the walk below finds it.
    const auto past =
        std::upper_bound(fSamples.begin() + 1, fSamples.end(), s,
                         [](float length, const Sample& sample) { return length < sample.length; });
    if (past != fSamples.end()) {
      const float before = past[-1].length;
      // Linear between two samples. With step 2, a sample at t = 6 with length 14 and 10 before
      // it, s = 11 gives 4 + 2 * 1 / 4 = 4.5. The divisor is positive because past's length
      // exceeds s and the one before does not.
      t = (past->t - fStep) + fStep * (s - before) / (past->length - before);
      found = true;
    }
  } else {
    float running = 0.0f;
    bool first = true;
    KVector3D previous, p;
    // The walk of Update, stopped at the first sample whose running length
    // passes s.
    for (float tk = fT0; tk <= fT1 && !found;) {
      Evaluate(tk, p);
      if (!first) {
        const float before = running;
        running += Distance(p, previous);
        if (running > s) {
          t = (tk - fStep) + fStep * (s - before) / (running - before);
          found = true;
          break;
        }
      }
      previous = p;
      first = false;
      const float next = tk + fStep;
      if (!(next > tk)) break;
      tk = next;
    }
  }
  if (!found) t = fLastT; // float error left the walk short of s
  Evaluate(t, point);
  return true;
}

float VCurveAnalytical::ParameterNear(float s, KVector3D& point) const {
  float t = fLastT;
  if (!ParameterAtLength(s, point, t)) Evaluate(t, point);
  return t;
}

// Refuses s equal to the length as well; VCurve::SampleFrame then takes the end point from
// OwnFrameAtLength, which goes through ParameterNear.
bool VCurveAnalytical::PointAtLength(float s, KVector3D& point) {
  float t;
  return ParameterAtLength(s, point, t);
}

void VCurveAnalytical::TangentAtLength(float s, KVector3D& tangent) {
  KVector3D p, q;
  const float t = ParameterNear(s, p);
  // The formula is evaluated past fT1 if need be, so the last sample has a forward direction too.
  Evaluate(t + fStep / 2.0f, q);
  tangent = (q - p).Normalize();
}

bool VCurveAnalytical::SetRange(float t0, float t1, float step) {
  if (!IsWalkable(t0, t1, step)) return false;
  fT0 = t0;
  fT1 = t1;
  fStep = step;
  Update();
  Resample();
  return true;
}

void VCurveAnalytical::BuildDisplay(DAttributeDisplayGroup& group) {
  DPolyLine line(fSampleCount);
  KVector3D p;
  WalkSamples(fT0, fT1, fStep, [&](float t) {
    Evaluate(t, p);
    line.AddVertex(p, nullptr);
  });
  line.Create(false);
  group.Empty();
  DNullIllumination unlit;
  group.Add(unlit);
  group.SetDiffuseColor(kPathGreenRed, kPathGreenGreen, kPathGreenBlue);
  group.Add(line);
}

void VCurveAnalytical::SampleToPath(std::int32_t& count, KVector3D* points, KVector3D& startTangent,
                                    KVector3D& endTangent, KVector3D& startSecond) {
  // Dividing by 19 puts the last of the 20 points on fT1: a range of 0 to 190 gives 0, 10, 20 and
  // so on. The points are even in t, not in arc length, and the caller's array must hold all 20.
  constexpr float last = static_cast<float>(kPathSampleCount - 1);
  for (std::int32_t i = 0; i < kPathSampleCount; ++i)
    Evaluate((fT1 - fT0) * static_cast<float>(i) / last + fT0, points[i]);
  if (fClosed) points[kPathSampleCount - 1] = points[0];
  KVector3D point, third;
  FrameAtLength(0.0f, point, startTangent, startSecond, third);
  if (fClosed)
    endTangent = startTangent;
  else
    TangentAtLength(fLength - fStep, endTangent);
  count = kPathSampleCount;
}

void VCurveAnalytic2D::OwnFrameAtLength(float s, KVector3D& point, KVector3D& tangent,
                                        KVector3D& second, KVector3D& third) {
  KVector3D q;
  const float t = ParameterNear(s, point);
  Evaluate(t + fStep / 2.0f, q);
  tangent = vector_3d(q.x - point.x, q.y - point.y, 0.0f, 1.0f).Normalize();
  // A tangent of (0.6, 0.8, 0) gives (-0.8, 0.6, 0), and their cross product is (0, 0, 1).
  second = KVector3D(-tangent.y, tangent.x, 0.0f);
  third = tangent.Cross(second);
}

bool VCurveAnalytic3D::FrameFromThreePoints(const KVector3D& a, const KVector3D& b,
                                            const KVector3D& c, KVector3D& tangent,
                                            KVector3D& normal) {
  vector_3d t, n;
  // The leading :: reaches the free function; the bare name would find this member instead.
  if (!::FrameFromThreePoints(a, b, c, t, n)) return false;
  tangent = t;
  normal = n;
  return true;
}

void VCurveAnalytic3D::OwnFrameAtLength(float s, KVector3D& point, KVector3D& tangent,
                                        KVector3D& second, KVector3D& third) {
  const float t = ParameterNear(s, point);
  KVector3D before, at = point, after;
  Evaluate(t + fStep / 5.0f, after);
  Evaluate(t - fStep / 5.0f, before);
  if (!FrameFromThreePoints(before, at, after, tangent, second)) {
    // No bend was found around t, so the three points move on to t, t + step / 5 and t + 2 step /
    // 5 for a second try.
    before = at;
    at = after;
    Evaluate(t + 2.0f * fStep / 5.0f, after);
    if (!FrameFromThreePoints(before, at, after, tangent, second)) {
      // A straight piece: any axis square to the tangent.
      tangent = (after - before).Normalize();
      KVector3D auxiliary(0.0f, 1.0f, 0.0f);
      // The Y axis would give a zero cross product with a tangent along Y, so X replaces it there:
      // (0, 1, 0) then gets the second axis (0, 0, -1).
      if (!(std::fabs(tangent.x) > 1e-5f) && std::fabs(tangent.y) > 1e-5f)
        auxiliary = KVector3D(1.0f, 0.0f, 0.0f);
      second = tangent.Cross(auxiliary).Normalize();
    }
  }
  third = tangent.Cross(second);
}
