// VCurve: the path the text follows, measured by arc length from 0 to its
// length, open or closed. For any length it answers the point and a frame of
// three unit axes: the tangent, a second axis and a third axis.
//
// Frames come in one of two sampling modes. In mode 1 the curve makes each
// frame from its own shape. In mode 2 a frame table (VCurveFrameTable.h)
// holds 100 frames at evenly spaced lengths, each carried from its
// predecessor by the smallest rotation between their tangents, so the second
// axis does not twist around the path; frames in between are interpolated.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/KVector3D.h"
#include "model/paths/VCurveFrameTable.h"

class DAttributeDisplayGroup;

inline constexpr std::int32_t kSampleOwnFrames = 1;
inline constexpr std::int32_t kSampleFrameTable = 2;

// Angles of the paths and of the text's rotations are degrees, turned into
// radians with this pi.
inline constexpr float kPathPi = 3.1415927f;
inline constexpr float kDegreesToRadians = kPathPi / 180.0f;

// Paths shorter than this have no frames.
inline constexpr float kMinPathLength = 1e-5f;

class VCurve {
 public:
  VCurve();
  virtual ~VCurve();
  VCurve(const VCurve&) = delete;
  VCurve& operator=(const VCurve&) = delete;

  // The point (w = 1) at arc length s; false for a length off the curve.
  virtual bool PointAtLength(float s, KVector3D& point) = 0;
  // Puts the geometry that shows the path into the group.
  virtual void BuildDisplay(DAttributeDisplayGroup& group) = 0;
  virtual float Length() = 0;
  virtual bool IsClosed() = 0;
  // Recomputes the length and the samples after the parameters changed.
  virtual void Update() = 0;
  // The curve's own point and unit frame at arc length s.
  virtual void OwnFrameAtLength(float s, KVector3D& point, KVector3D& tangent, KVector3D& second,
                                KVector3D& third) = 0;
  // The unit tangent at arc length s.
  virtual void TangentAtLength(float s, KVector3D& tangent) = 0;

  // Stores the mode; mode 2 makes a new table from the curve's own frame at
  // length 0 (a table already there is replaced).
  void SetSamplingMode(std::int32_t mode);
  // Mode 2 with a new table starting with the given frame.
  void SetArcLengthTable(const KVector3D& tangent, const KVector3D& second);
  // Mode 2 with a new table that takes its start frame from the curve's
  // shape, now and at every resample (VCurveFrameTable::FollowShape).
  void SetShapeFrameTable();
  // Update, then in mode 2 the table is rebuilt from its carried start frame.
  void Resample();

  // The point and frame used by the text layout. Lengths wrap on a closed
  // curve, in constant time; off an open curve, on a curve shorter than
  // kMinPathLength, or for a length that is not finite, the answer is false
  // and nothing is written. Where the curve has no frame (a cusp, a piece of
  // no length) the nearest length that has one gives it, so the answer is
  // always finite unit axes.
  bool FrameAtLength(float s, KVector3D& point, KVector3D& tangent, KVector3D& second,
                     KVector3D& third);
  // The frame at length 0 (of the table in mode 2).
  void GetStartFrame(KVector3D& tangent, KVector3D& second);

  std::int32_t GetSamplingMode() const { return fSamplingMode; }
  // A number no other curve, and no other shape of this one, has had: new
  // at construction, at every Resample and at every new frame table. Every
  // change of a path's shape or frames passes through one of these, so the
  // text laid along the path knows whether the path changed since it last
  // looked.
  std::uint64_t GetRevision() const { return fRevision; }
  // Null outside mode 2.
  const VCurveFrameTable* GetFrameTable() const { return fFrameTable.get(); }

 private:
  // The point and frame at s (already on the curve) in the current mode.
  void SampleFrame(float s, KVector3D& point, KVector3D& tangent, KVector3D& second,
                   KVector3D& third);
  static bool IsWellDefined(const KVector3D& point, const KVector3D& tangent,
                            const KVector3D& second, const KVector3D& third);
  void Revise();

  std::uint64_t fRevision = 0;

 protected:
  float fLength = 0.0f;
  std::int32_t fSamplingMode = kSampleOwnFrames;
  std::unique_ptr<VCurveFrameTable> fFrameTable;
};
