/*
 * Returns a kept offset line whose inputs match word for word, or measures a new one. KeyOf packs
 * the inputs into the map's key, Of marks the entry it finds as used, and EndBuild drops unmarked
 * entries and clears the mark on the rest. A line asked for in one build thus survives that
 * build's end and goes at the next one unless asked for again.
 */
#include "model/text/VOffsetLineCache.h"

#include <cstring>

#include "model/paths/VCurve.h"
#include "model/text/VCurveData.h"

namespace {

std::uint32_t Bits(float value) {
  std::uint32_t word;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

} // namespace

VOffsetLineCache::Key VOffsetLineCache::KeyOf(VCurve& path, float offset, float below, float above,
                                              const VCurveData& placement) {
  const std::uint64_t revision = path.GetRevision();
  return {std::uint32_t(revision),
          std::uint32_t(revision >> 32),
          Bits(path.Length()),
          std::uint32_t(path.IsClosed()),
          Bits(offset),
          Bits(below),
          Bits(above),
          Bits(placement.rotation1),
          Bits(placement.rotation2),
          Bits(placement.rotation3),
          std::uint32_t(placement.orientationPlane),
          std::uint32_t(placement.fixedOrientation),
          std::uint32_t(path.GetSamplingMode())};
}

const VOffsetLine& VOffsetLineCache::Of(VCurve& path, float offset, float below, float above,
                                        const VCurveData& placement) {
  const Key key = KeyOf(path, offset, below, above, placement);
  const auto found = fLines.find(key);
  if (found != fLines.end()) {
    found->second.used = true;
    return *found->second.line;
  }
  // Built before the map is touched, so a constructor that throws leaves no entry with a null
  // line.
  auto line = std::make_unique<VOffsetLine>(path, offset, below, above, placement);
  Kept& kept = fLines[key];
  kept.line = std::move(line);
  return *kept.line;
}

void VOffsetLineCache::EndBuild() {
  for (auto it = fLines.begin(); it != fLines.end();) {
    if (!it->second.used) {
      it = fLines.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}
