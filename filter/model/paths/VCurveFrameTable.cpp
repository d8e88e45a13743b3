/*
 * Holds frames at evenly spaced lengths of one curve and blends neighbouring entries for the
 * lengths between them. Entry 0 is the seed, and every later entry takes its tangent from the
 * curve and its second axis from the entry before, so a new seed means refilling the whole table.
 * The curve's length and samples must be current before a rebuild, which is why VCurve::Resample
 * calls Update first. The table works on the curve it was given and cannot outlive it.
 */
#include "model/paths/VCurveFrameTable.h"

#include <cmath>

#include "model/paths/UnitAxis.h"
#include "model/paths/VCurve.h"
#include "qd3d.h"

namespace {

// Tangents closer than this in every component count as equal.
constexpr float kSameTangent = 1e-5f;

// Blends shorter than this are no direction: the two axes nearly cancel.
constexpr float kShortestBlend = 1e-4f;

vector_3d Normalized(vector_3d v) { return v.Normalize(); }

// a + f (b - a) normalised into out; false when the blend has no direction.
bool Blend(const KVector3D& a, const KVector3D& b, float f, KVector3D& out) {
  // The straight blend of two unit axes is shorter than 1 and needs the division below: halfway
  // between (1, 0, 0) and (0, 1, 0) is (0.5, 0.5, 0), of length about 0.707.
  const vector_3d v = a + (b - a).Scaled(f);
  const float length = v.Length();
  if (!(length > kShortestBlend) || !std::isfinite(length)) return false;
  out = v.Divided(length);
  return true;
}

} // namespace

// A count of 0 or less becomes 1, so entry 0 exists in any case.
VCurveFrameTable::VCurveFrameTable(VCurve& curve, std::int32_t count)
    : fCurve(curve), fFrames(static_cast<std::size_t>(count > 0 ? count : 1)) {
  KVector3D point, third;
  Frame& start = fFrames[0];
  fCurve.OwnFrameAtLength(0.0f, point, start.tangent, start.second, third);
  Propagate();
}

VCurveFrameTable::VCurveFrameTable(VCurve& curve, const KVector3D& tangent, const KVector3D& second,
                                   std::int32_t count)
    : fCurve(curve), fFrames(static_cast<std::size_t>(count > 0 ? count : 1)) {
  SetStart(tangent, second);
}

VCurveFrameTable::VCurveFrameTable(VCurve& curve, FollowShape, std::int32_t count)
    : fCurve(curve), fFrames(static_cast<std::size_t>(count > 0 ? count : 1)), fFollowsShape(true) {
  Rebuild();
}

void VCurveFrameTable::ShapeStartFrame(VCurve& curve, KVector3D& tangent, KVector3D& second) {
  KVector3D t(1.0f, 0.0f, 0.0f, 1.0f);
  curve.TangentAtLength(0.0f, t);
  if (!IsUnitAxis(t)) t = KVector3D(1.0f, 0.0f, 0.0f, 1.0f);
  tangent = KVector3D(t.x, t.y, t.z, 1.0f);
  const float across = std::hypot(t.x, t.y);
  // A quarter turn of the tangent's XY part, square to the whole tangent: (0, 0.6, 0.8) gives (-1,
  // 0, 0). A tangent almost along Z has no usable XY part and gets the Y axis.
  second = across > kShortestBlend ? KVector3D(-t.y / across, t.x / across, 0.0f, 1.0f)
                                   : KVector3D(0.0f, 1.0f, 0.0f, 1.0f);
}

void VCurveFrameTable::SetStart(const KVector3D& tangent, const KVector3D& second) {
  fFrames[0].tangent = tangent;
  fFrames[0].second = second;
  Propagate();
}

void VCurveFrameTable::Propagate() {
  const auto n = static_cast<float>(fFrames.size());
  const float length = fCurve.Length();
  for (std::size_t i = 1; i < fFrames.size(); ++i) {
    KVector3D tangent = fFrames[i - 1].tangent;
    // With 100 entries on a length of 50 they lie 0.5 apart, the last at 49.5 rather than at the
    // end. The tangent has to be in place before Transport reads it.
    fCurve.TangentAtLength(static_cast<float>(i) * length / n, tangent);
    // Where the curve has no tangent (it stands still), the entry before
    // goes on.
    fFrames[i].tangent = IsUnitAxis(tangent) ? tangent : fFrames[i - 1].tangent;
    Transport(fFrames[i - 1], fFrames[i]);
  }
}

void VCurveFrameTable::Rebuild() {
  if (fFollowsShape) {
    KVector3D tangent, second;
    ShapeStartFrame(fCurve, tangent, second);
    SetStart(tangent, second);
    return;
  }
  // A given start frame keeps its roll: its second axis is turned along with the change of the
  // tangent at length 0 instead of being chosen anew.
  Frame moved;
  moved.tangent = fFrames[0].tangent;
  fCurve.TangentAtLength(0.0f, moved.tangent);
  if (!IsUnitAxis(moved.tangent)) moved.tangent = fFrames[0].tangent;
  Transport(fFrames[0], moved);
  SetStart(moved.tangent, moved.second);
}

void VCurveFrameTable::Transport(const Frame& from, Frame& to) {
  const KVector3D& a = from.tangent;
  const KVector3D& b = to.tangent;
  if (std::fabs(a.x - b.x) < kSameTangent && std::fabs(a.y - b.y) < kSameTangent &&
      std::fabs(a.z - b.z) < kSameTangent) {
    // Keeping the old tangent lets tiny turns add up over several entries until they exceed the
    // threshold and rotate the second axis; otherwise it would slowly lean out of square.
    to.tangent = from.tangent;
    to.second = from.second;
    return;
  }
  const TQ3Vector3D v1{a.x, a.y, a.z};
  const TQ3Vector3D v2{b.x, b.y, b.z};
  TQ3Matrix4x4 rotation;
  // Turning (1, 0, 0) into (0, 1, 0) carries a second axis of (0, 1, 0) to (-1, 0, 0).
  Q3Matrix4x4_SetRotateVectorToVector(&rotation, &v1, &v2);
  const TQ3Vector3D old{from.second.x, from.second.y, from.second.z};
  TQ3Vector3D carried;
  Q3Vector3D_Transform(&old, &rotation, &carried);
  const vector_3d second = Normalized(vector_3d(carried.x, carried.y, carried.z, 1.0f));
  // A carried axis that came out undefined: the old one goes on.
  to.second = IsUnitAxis(second) ? KVector3D(second) : from.second;
}

void VCurveFrameTable::FrameAt(float s, KVector3D& tangent, KVector3D& second,
                               KVector3D& third) const {
  const auto n = static_cast<std::int32_t>(fFrames.size());
  const float length = fCurve.Length();
  // With 100 entries and length 50, s = 10.2 gives x = 20.4, a blend of entries 20 and 21 at 0.4.
  // A length of zero answers with the first entry.
  const float x = length > 0.0f && s > 0.0f ? static_cast<float>(n) * s / length : 0.0f;
  const auto i = static_cast<std::int32_t>(x);
  if (i < n - 1) {
    const float f = x - static_cast<float>(i);
    const Frame& a = fFrames[static_cast<std::size_t>(i)];
    const Frame& b = fFrames[static_cast<std::size_t>(i) + 1];
    if (!Blend(a.tangent, b.tangent, f, tangent) || !Blend(a.second, b.second, f, second)) {
      // Halfway between opposite entries (a cusp): the nearer entry's frame.
      const Frame& nearer = f < 0.5f ? a : b;
      // Both axes come from one entry, even if the tangent's blend had already succeeded.
      tangent = nearer.tangent;
      second = nearer.second;
    }
  } else {
    // Past the last entry there is nothing to blend with, so its frame holds to the end of the
    // curve.
    tangent = fFrames.back().tangent;
    second = fFrames.back().second;
  }
  third = tangent.Cross(second);
}
