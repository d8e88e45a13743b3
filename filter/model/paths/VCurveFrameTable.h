// VCurveFrameTable: the frames of a path at 100 evenly spaced arc lengths
// (0, L / 100, ..., 99 L / 100; none at the full length L). The first frame
// is given or taken from the curve; each next one is carried from its
// predecessor by the rotation that turns the old tangent into the new one.
// A table that follows the curve's shape takes its first frame from the
// shape alone, whenever it is made or rebuilt: a path the person edits and
// the same path read back from its points then carry the text alike.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/KVector3D.h"

class VCurve;

class VCurveFrameTable {
 public:
  static constexpr std::int32_t kFrameCount = 100;

  struct Frame {
    KVector3D tangent;
    KVector3D second;
  };

  // Starts with the curve's own frame at length 0.
  VCurveFrameTable(VCurve& curve, std::int32_t count);
  // Starts with the given frame.
  VCurveFrameTable(VCurve& curve, const KVector3D& tangent, const KVector3D& second,
                   std::int32_t count);
  // Starts with the frame of the curve's shape (ShapeStartFrame), and takes
  // it from the shape again at every Rebuild.
  struct FollowShape {};
  VCurveFrameTable(VCurve& curve, FollowShape, std::int32_t count);

  // The start frame a shape gives: the curve's tangent at length 0 (the x
  // axis when it has none), and as second axis the perpendicular to it in
  // the x-y plane, z x tangent (the y axis for a tangent along z), so that
  // letters stand upright on a path drawn in any view.
  static void ShapeStartFrame(VCurve& curve, KVector3D& tangent, KVector3D& second);

  // Entry 0 = (tangent, second), then Propagate.
  void SetStart(const KVector3D& tangent, const KVector3D& second);
  // Tangents of entries 1 .. count - 1 from the curve, each second axis
  // carried from the entry before.
  void Propagate();
  // After the curve changed: the old start frame carried to the new start
  // tangent (a table that follows the shape: the shape's start frame), then
  // Propagate.
  void Rebuild();
  // Fills to.second from from's frame and to.tangent.
  static void Transport(const Frame& from, Frame& to);
  // The interpolated frame at arc length s (s >= 0); from 99 % of the length
  // on, the last entry unchanged.
  void FrameAt(float s, KVector3D& tangent, KVector3D& second, KVector3D& third) const;

  std::int32_t GetCount() const { return static_cast<std::int32_t>(fFrames.size()); }
  const Frame& GetFrame(std::int32_t i) const { return fFrames[static_cast<std::size_t>(i)]; }

 private:
  VCurve& fCurve;
  std::vector<Frame> fFrames;
  bool fFollowsShape = false;
};
