// The eight ready-made paths of the text: a straight line, an ellipse, a
// wave, a decaying wave, a bump, a helix, a spherical helix and a vortex.
// Parameter t is in degrees for every curve but the line and the bump, whose
// t is a length. Each setter stores its value and resamples the curve.
#pragma once

#include "model/paths/VCurveAnalytical.h"

// "Line": (t, 0, 0).
class VCurveAxis : public VCurveAnalytic2D {
 public:
  VCurveAxis(float t0, float t1, float step);
  void Evaluate(float t, KVector3D& point) const override;
};

// "Ellipse": (a cos r, b sin r, 0); closed.
class VCurveEllipse : public VCurveAnalytic2D {
 public:
  VCurveEllipse(float a, float b, float t0, float t1, float step);
  void Evaluate(float t, KVector3D& point) const override;
  void SetXRadius(float a);
  void SetYRadius(float b);
  float GetXRadius() const { return fA; }
  float GetYRadius() const { return fB; }

 private:
  float fA;
  float fB;
};

// "Wave": (lambda t / 360, A cos r, 0).
class VCurveSinCurve : public VCurveAnalytic2D {
 public:
  VCurveSinCurve(float amplitude, float wavelength, float t0, float t1, float step);
  void Evaluate(float t, KVector3D& point) const override;
  void SetAmplitude(float amplitude);
  void SetWavelength(float wavelength);
  float GetAmplitude() const { return fAmplitude; }
  float GetWavelength() const { return fWavelength; }

 private:
  float fAmplitude;
  float fWavelength;
};

// "Decaying Wave": (lambda t / 360, A sin r e^(-k t), 0), t in degrees in the
// exponent too.
class VCurveDecayingSin : public VCurveAnalytic2D {
 public:
  VCurveDecayingSin(float amplitude, float wavelength, float decay, float t0, float t1, float step);
  void Evaluate(float t, KVector3D& point) const override;
  void SetAmplitude(float amplitude);
  void SetWavelength(float wavelength);
  float GetAmplitude() const { return fAmplitude; }
  float GetWavelength() const { return fWavelength; }
  float GetDecay() const { return fDecay; }

 private:
  float fAmplitude;
  float fWavelength;
  float fDecay;
};

// "Bump": (t, H e^(-k t^2), 0).
class VCurveNormal : public VCurveAnalytic2D {
 public:
  VCurveNormal(float height, float widthFactor, float t0, float t1, float step);
  void Evaluate(float t, KVector3D& point) const override;
  void SetHeight(float height);
  void SetWidthFactor(float widthFactor);
  float GetHeight() const { return fHeight; }
  float GetWidthFactor() const { return fWidthFactor; }

 private:
  float fHeight;
  float fWidthFactor;
};

// "Helix": (R cos r, p t / 360, -R sin r); the second axis runs along the
// helix's axis, the third points away from it.
class VCurveHelix : public VCurveAnalytic3D {
 public:
  VCurveHelix(float pitch, float radius, float t0, float t1, float step);
  void Evaluate(float t, KVector3D& point) const override;
  void OwnFrameAtLength(float s, KVector3D& point, KVector3D& tangent, KVector3D& second,
                        KVector3D& third) override;
  void SetPitch(float pitch);
  void SetRadius(float radius);
  float GetPitch() const { return fPitch; }
  float GetRadius() const { return fRadius; }

 private:
  float fPitch;
  float fRadius;
};

// "Spherical Helix": (rho cos r, p t / 360, rho sin r) with the height h
// brought into [-R, R] in steps of R and rho = sqrt(R^2 - h^2). The setters
// also set the range: t0 = -360 R / p + 2, t1 = -t0, step = (t1 - t0) / 200;
// a pitch or radius that leaves no positive step, or a radius that is not
// positive, is refused (false) and the old values are kept.
class VCurveSphericalHelix : public VCurveAnalytic3D {
 public:
  VCurveSphericalHelix(float radius, float pitch, float t0, float t1, float step);
  void Evaluate(float t, KVector3D& point) const override;
  void OwnFrameAtLength(float s, KVector3D& point, KVector3D& tangent, KVector3D& second,
                        KVector3D& third) override;
  bool SetPitch(float pitch);
  bool SetRadius(float radius);
  float GetPitch() const { return fPitch; }
  float GetRadius() const { return fRadius; }

 private:
  // Stores pitch, radius and their range when the range can be walked.
  bool UpdateRange(float pitch, float radius);

  float fPitch;
  float fRadius;
};

// "Vortex": (rho cos r, a r, rho sin r) with rho = e^(g r), r in radians.
class VCurveVortex : public VCurveAnalytic3D {
 public:
  VCurveVortex(float rise, float growth, float t0, float t1, float step);
  void Evaluate(float t, KVector3D& point) const override;
  void OwnFrameAtLength(float s, KVector3D& point, KVector3D& tangent, KVector3D& second,
                        KVector3D& third) override;
  void SetRise(float rise);
  void SetGrowth(float growth);
  float GetRise() const { return fRise; }
  float GetGrowth() const { return fGrowth; }

 private:
  float fRise;
  float fGrowth;
};
