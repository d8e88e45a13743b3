/*
 * Gives analytic curves to 2D and 3D base classes: each class supplies Evaluate, which maps a
 * parameter t to a point of weight 1, and passes the range and step of t to its base. The
 * constructors store the shape values before they call Init, and each setter resamples after a
 * change, so the sampled curve keeps up with the formula. The three spiral curves also rearrange
 * the base's frame. The spherical helix alone checks its values, and its setters derive a new
 * range from them.
 */
#include "model/paths/AnalyticPaths.h"

#include <cmath>

#include "qd3d.h"

namespace {

float Radians(float degrees) { return degrees * kDegreesToRadians; }

// (rho cos r, rho sin r) through the 3D system's polar points.
TQ3Point2D Polar(float rho, float r) {
  const TQ3PolarPoint polar{rho, r};
  TQ3Point2D out;
  Q3PolarPoint_ToPoint2D(&polar, &out);
  return out;
}

// The frame of a spiral: (T, -B, T x -B) of the frame made from its shape.
void TurnedFrame(KVector3D& tangent, KVector3D& second, KVector3D& third) {
  // The order matters: second must take the old third before third is overwritten.
  second = third.Negate();
  third = tangent.Cross(second);
}

} // namespace

VCurveAxis::VCurveAxis(float t0, float t1, float step) : VCurveAnalytic2D(t0, t1, step) { Init(); }

void VCurveAxis::Evaluate(float t, KVector3D& point) const { point.Set(t, 0.0f, 0.0f, 1.0f); }

VCurveEllipse::VCurveEllipse(float a, float b, float t0, float t1, float step)
    : VCurveAnalytic2D(t0, t1, step), fA(a), fB(b) {
  Init();
  // The curve is marked closed whatever range was given; the ends meet when t0 and t1 lie a whole
  // number of 360 degree turns apart.
  fClosed = true;
}

void VCurveEllipse::Evaluate(float t, KVector3D& point) const {
  const float r = Radians(t);
  point.Set(fA * std::cos(r), fB * std::sin(r), 0.0f, 1.0f);
}

void VCurveEllipse::SetXRadius(float a) {
  fA = a;
  Resample();
}

void VCurveEllipse::SetYRadius(float b) {
  fB = b;
  Resample();
}

VCurveSinCurve::VCurveSinCurve(float amplitude, float wavelength, float t0, float t1, float step)
    : VCurveAnalytic2D(t0, t1, step), fAmplitude(amplitude), fWavelength(wavelength) {
  Init();
}

void VCurveSinCurve::Evaluate(float t, KVector3D& point) const {
  // t is in degrees, and 360 of them advance x by one wavelength. The cosine starts on a crest: t
  // = 0 gives the full amplitude, and t = 90 gives height 0 a quarter wavelength along.
  point.Set(fWavelength * t / 360.0f, fAmplitude * std::cos(Radians(t)), 0.0f, 1.0f);
}

void VCurveSinCurve::SetAmplitude(float amplitude) {
  fAmplitude = amplitude;
  Resample();
}

void VCurveSinCurve::SetWavelength(float wavelength) {
  fWavelength = wavelength;
  Resample();
}

VCurveDecayingSin::VCurveDecayingSin(float amplitude, float wavelength, float decay, float t0,
                                     float t1, float step)
    : VCurveAnalytic2D(t0, t1, step),
      fAmplitude(amplitude),
      fWavelength(wavelength),
      fDecay(decay) {
  Init();
}

void VCurveDecayingSin::Evaluate(float t, KVector3D& point) const {
  // The decay works per degree of t, not per wave: with fDecay 0.01 the height has shrunk to about
  // 0.37 of the amplitude's wave at t = 100. For a positive decay, negative t makes the wave grow
  // instead.
  point.Set(fWavelength * t / 360.0f, fAmplitude * std::sin(Radians(t)) * std::exp(-fDecay * t),
            0.0f, 1.0f);
}

void VCurveDecayingSin::SetAmplitude(float amplitude) {
  fAmplitude = amplitude;
  Resample();
}

void VCurveDecayingSin::SetWavelength(float wavelength) {
  fWavelength = wavelength;
  Resample();
}

VCurveNormal::VCurveNormal(float height, float widthFactor, float t0, float t1, float step)
    : VCurveAnalytic2D(t0, t1, step), fHeight(height), fWidthFactor(widthFactor) {
  Init();
}

void VCurveNormal::Evaluate(float t, KVector3D& point) const {
  // Here t is x itself, not an angle. The peak is at t = 0, and a larger width factor makes a
  // narrower bell: with 4, the height falls to 1/e of the peak at t = 0.5.
  point.Set(t, fHeight * std::exp(-fWidthFactor * t * t), 0.0f, 1.0f);
}

void VCurveNormal::SetHeight(float height) {
  fHeight = height;
  Resample();
}

void VCurveNormal::SetWidthFactor(float widthFactor) {
  fWidthFactor = widthFactor;
  Resample();
}

VCurveHelix::VCurveHelix(float pitch, float radius, float t0, float t1, float step)
    : VCurveAnalytic3D(t0, t1, step), fPitch(pitch), fRadius(radius) {
  Init();
}

void VCurveHelix::Evaluate(float t, KVector3D& point) const {
  const float r = Radians(t);
  // The pitch is the rise in y per full turn. At t = 90 the point is (0, fPitch / 4, -fRadius), so
  // z runs opposite to the other two spirals and the turn has the opposite sense.
  point.Set(fRadius * std::cos(r), fPitch * t / 360.0f, -fRadius * std::sin(r), 1.0f);
}

void VCurveHelix::OwnFrameAtLength(float s, KVector3D& point, KVector3D& tangent, KVector3D& second,
                                   KVector3D& third) {
  VCurveAnalytic3D::OwnFrameAtLength(s, point, tangent, second, third);
  // Keeps third's sign where TurnedFrame negates it, matching the opposite turn of this helix. The
  // base call must come first, since it fills the vectors being rearranged.
  second = third;
  third = tangent.Cross(second);
}

void VCurveHelix::SetPitch(float pitch) {
  fPitch = pitch;
  Resample();
}

void VCurveHelix::SetRadius(float radius) {
  fRadius = radius;
  Resample();
}

VCurveSphericalHelix::VCurveSphericalHelix(float radius, float pitch, float t0, float t1,
                                           float step)
    : VCurveAnalytic3D(t0, t1, step), fPitch(pitch), fRadius(radius) {
  // Evaluate divides by the radius, so this test must precede Init. Written as a negated
  // comparison, it refuses NaN as well as zero and negative radii.
  if (!(radius > 0.0f) || !std::isfinite(radius) || !std::isfinite(pitch))
    ThrowFailure(kFailPathParameter);
  Init();
}

void VCurveSphericalHelix::Evaluate(float t, KVector3D& point) const {
  const float y = fPitch * t / 360.0f;
  const float R = fRadius;
  // h brought into [-R, R] by whole steps of R, as many as a walk of single
  // steps would take.
  float h = y;
  // With R = 10 and y = 25, ceil(15 / 10) = 2 steps bring h to 5, and rho becomes the square root
  // of 75, about 8.66. Only the distance from the axis uses h; the point keeps y = 25.
  if (h < -R)
    h += R * std::ceil((-R - h) / R);
  else if (h > R)
    h -= R * std::ceil((h - R) / R);
  // The fmax keeps a slightly negative difference from rounding out of the square root near the
  // poles, where rho is 0.
  const float rho = std::sqrt(std::fmax(R * R - h * h, 0.0f));
  const TQ3Point2D p = Polar(rho, Radians(t));
  point.Set(p.x, y, p.y, 1.0f);
}

void VCurveSphericalHelix::OwnFrameAtLength(float s, KVector3D& point, KVector3D& tangent,
                                            KVector3D& second, KVector3D& third) {
  VCurveAnalytic3D::OwnFrameAtLength(s, point, tangent, second, third);
  TurnedFrame(tangent, second, third);
}

bool VCurveSphericalHelix::UpdateRange(float pitch, float radius) {
  if (!(radius > 0.0f) || !std::isfinite(radius)) return false;
  // y reaches the radius at t = 360 * radius / pitch, and the range stops 2 degrees short of it.
  // Radius 10 and pitch 2 give -1798 to 1798 in 200 steps of 17.98.
  const float t0 = -360.0f * radius / pitch + 2.0f;
  const float t1 = -t0;
  const float step = (t1 - t0) / 200.0f;
  // No field is assigned before this test passes, so a refused value leaves the old shape and
  // range in place, and the setters return without resampling.
  if (!IsWalkable(t0, t1, step)) return false;
  fPitch = pitch;
  fRadius = radius;
  fT0 = t0;
  fT1 = t1;
  fStep = step;
  return true;
}

bool VCurveSphericalHelix::SetPitch(float pitch) {
  if (!UpdateRange(pitch, fRadius)) return false;
  Resample();
  return true;
}

bool VCurveSphericalHelix::SetRadius(float radius) {
  if (!UpdateRange(fPitch, radius)) return false;
  Resample();
  return true;
}

VCurveVortex::VCurveVortex(float rise, float growth, float t0, float t1, float step)
    : VCurveAnalytic3D(t0, t1, step), fRise(rise), fGrowth(growth) {
  Init();
}

void VCurveVortex::Evaluate(float t, KVector3D& point) const {
  const float r = Radians(t);
  // Growth and rise count per radian, unlike the helices' pitch per turn. The radius is 1 at t =
  // 0; with growth 0.1 it is about 1.87 after one turn, and a growth of 0 keeps it at 1.
  const TQ3Point2D p = Polar(std::exp(fGrowth * r), r);
  point.Set(p.x, fRise * r, p.y, 1.0f);
}

void VCurveVortex::OwnFrameAtLength(float s, KVector3D& point, KVector3D& tangent,
                                    KVector3D& second, KVector3D& third) {
  VCurveAnalytic3D::OwnFrameAtLength(s, point, tangent, second, third);
  TurnedFrame(tangent, second, third);
}

void VCurveVortex::SetRise(float rise) {
  fRise = rise;
  Resample();
}

void VCurveVortex::SetGrowth(float growth) {
  fGrowth = growth;
  Resample();
}
