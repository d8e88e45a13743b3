#include "model/paths/VCurve.h"

#include "model/paths/VCurveFrameTable.h"

VCurve::VCurve() = default;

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
}

void VCurve::SetArcLengthTable(const KVector3D& tangent, const KVector3D& second) {
  auto table =
      std::make_unique<VCurveFrameTable>(*this, tangent, second, VCurveFrameTable::kFrameCount);
  fFrameTable = std::move(table);
  fSamplingMode = kSampleFrameTable;
}

void VCurve::Resample() {
  Update();
  if (fSamplingMode == kSampleFrameTable && fFrameTable) fFrameTable->Rebuild();
}

bool VCurve::FrameAtLength(float s, KVector3D& point, KVector3D& tangent, KVector3D& second,
                           KVector3D& third) {
  if (fLength < kMinPathLength) return false;
  if (IsClosed()) {
    while (s >= fLength) s -= fLength;
    while (s < 0.0f) s += fLength;
  } else if (s < 0.0f || Length() < s) {
    return false;
  }
  if (fSamplingMode == kSampleOwnFrames) {
    OwnFrameAtLength(s, point, tangent, second, third);
  } else if (fSamplingMode == kSampleFrameTable && fFrameTable) {
    if (!PointAtLength(s, point)) {
      // The very end of an open curve, which its points may refuse: the
      // curve's own frame there gives the point.
      KVector3D ownTangent, ownSecond, ownThird;
      OwnFrameAtLength(s, point, ownTangent, ownSecond, ownThird);
    }
    fFrameTable->FrameAt(s, tangent, second, third);
  }
  return true;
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
