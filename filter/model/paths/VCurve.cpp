#include "model/paths/VCurve.h"

#include <atomic>
#include <cmath>

#include "model/paths/UnitAxis.h"
#include "model/paths/VCurveFrameTable.h"

namespace {

// s brought into [0, length) by whole lengths, in constant time however far
// s lies from the curve and however short the curve is.
float WrapLength(float s, float length) {
  float wrapped = std::fmod(s, length);
  if (wrapped < 0.0f) wrapped += length;
  // A tiny negative remainder plus the length rounds to the length itself.
  if (wrapped >= length) wrapped = 0.0f;
  return wrapped;
}

// How many steps of a thousandth of the length, on either side, a length
// without a frame looks for the nearest one that has one.
constexpr int kFrameSearchSteps = 1000;

// The last revision handed out (VCurve::GetRevision).
std::atomic<std::uint64_t> gLastRevision{0};

} // namespace

VCurve::VCurve() { Revise(); }

void VCurve::Revise() { fRevision = gLastRevision.fetch_add(1, std::memory_order_relaxed) + 1; }

VCurve::~VCurve() = default;

void VCurve::SetSamplingMode(std::int32_t mode) {
  if (mode == kSampleFrameTable) {
    // The table is made before the old one goes, so a failed allocation
    // leaves the curve as it was.
    auto table = std::make_unique<VCurveFrameTable>(*this, VCurveFrameTable::kFrameCount);
    fFrameTable = std::move(table);
  } else {
    fFrameTable.reset();
  }
  fSamplingMode = mode;
  Revise();
}

void VCurve::SetArcLengthTable(const KVector3D& tangent, const KVector3D& second) {
  auto table =
      std::make_unique<VCurveFrameTable>(*this, tangent, second, VCurveFrameTable::kFrameCount);
  fFrameTable = std::move(table);
  fSamplingMode = kSampleFrameTable;
  Revise();
}

void VCurve::SetShapeFrameTable() {
  auto table = std::make_unique<VCurveFrameTable>(*this, VCurveFrameTable::FollowShape{},
                                                  VCurveFrameTable::kFrameCount);
  fFrameTable = std::move(table);
  fSamplingMode = kSampleFrameTable;
  Revise();
}

void VCurve::Resample() {
  Update();
  if (fSamplingMode == kSampleFrameTable && fFrameTable) fFrameTable->Rebuild();
  Revise();
}

bool VCurve::FrameAtLength(float s, KVector3D& point, KVector3D& tangent, KVector3D& second,
                           KVector3D& third) {
  if (!(fLength >= kMinPathLength) || !std::isfinite(s)) return false;
  if (IsClosed()) {
    s = WrapLength(s, fLength);
  } else if (s < 0.0f || Length() < s) {
    return false;
  }
  if (fSamplingMode != kSampleOwnFrames && !(fSamplingMode == kSampleFrameTable && fFrameTable))
    return true; // no way to make frames: nothing computed
  KVector3D p, t, n, b;
  SampleFrame(s, p, t, n, b);
  if (!IsWellDefined(p, t, n, b)) {
    // Where the curve has no frame (a cusp, a piece of no length), the
    // nearest length on either side that has one gives it.
    const float step = fLength / kFrameSearchSteps;
    bool found = false;
    for (int k = 1; k <= kFrameSearchSteps && !found; ++k) {
      for (const float side : {-1.0f, 1.0f}) {
        float near = s + side * static_cast<float>(k) * step;
        if (IsClosed())
          near = WrapLength(near, fLength);
        else if (near < 0.0f || near > fLength)
          continue;
        KVector3D q;
        SampleFrame(near, q, t, n, b);
        if (IsWellDefined(q, t, n, b)) {
          // The point stays the one asked for when the curve gave one.
          if (!IsFinitePoint(p)) p = q;
          found = true;
          break;
        }
      }
    }
    if (!found) {
      if (!IsFinitePoint(p)) return false;
      // A curve without a direction anywhere: the axes of the space.
      t = KVector3D(1.0f, 0.0f, 0.0f);
      n = KVector3D(0.0f, 1.0f, 0.0f);
      b = KVector3D(0.0f, 0.0f, 1.0f);
    }
  }
  point = p;
  tangent = t;
  second = n;
  third = b;
  return true;
}

void VCurve::SampleFrame(float s, KVector3D& point, KVector3D& tangent, KVector3D& second,
                         KVector3D& third) {
  if (fSamplingMode == kSampleOwnFrames) {
    OwnFrameAtLength(s, point, tangent, second, third);
    return;
  }
  if (!PointAtLength(s, point)) {
    // The very end of an open curve, which its points may refuse: the
    // curve's own frame there gives the point.
    KVector3D ownTangent, ownSecond, ownThird;
    OwnFrameAtLength(s, point, ownTangent, ownSecond, ownThird);
  }
  fFrameTable->FrameAt(s, tangent, second, third);
}

bool VCurve::IsWellDefined(const KVector3D& point, const KVector3D& tangent,
                           const KVector3D& second, const KVector3D& third) {
  return IsFinitePoint(point) && IsUnitAxis(tangent) && IsUnitAxis(second) && IsUnitAxis(third);
}

void VCurve::GetStartFrame(KVector3D& tangent, KVector3D& second) {
  if (fSamplingMode == kSampleOwnFrames) {
    KVector3D point, third;
    OwnFrameAtLength(0.0f, point, tangent, second, third);
  } else if (fSamplingMode == kSampleFrameTable && fFrameTable) {
    KVector3D third;
    fFrameTable->FrameAt(0.0f, tangent, second, third);
  }
}
