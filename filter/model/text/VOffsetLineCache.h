// VOffsetLineCache: the offset lines (VOffsetLine.h) a text's builds asked
// for, kept from one build to the next. A line is found again only when
// every input it was made from is the same, bit for bit: the path by its
// revision (a number no other path or shape of this one has had, so never
// an address that a later path may reuse), its length and whether it is
// closed; the offset, the band below and above the line; and the
// placement's numbers the line's orientation depends on. A text rebuilt for
// a new colour, opacity or hollowness so measures no line again; a change
// of the path, of its frames or of the text's size makes the lines anew.
// Each build's end forgets the lines it did not ask for.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "model/text/VOffsetLine.h"

class VCurve;
class VCurveData;

class VOffsetLineCache {
 public:
  // The offset line for these inputs; it stays in place until EndBuild or
  // Clear forgets it.
  const VOffsetLine& Of(VCurve& path, float offset, float below, float above,
                        const VCurveData& placement);
  // Forgets the lines not asked for since the last call.
  void EndBuild();
  void Clear() { fLines.clear(); }

 private:
  using Key = std::array<std::uint32_t, 13>;
  struct Kept {
    std::unique_ptr<VOffsetLine> line;
    bool used = true;
  };
  static Key KeyOf(VCurve& path, float offset, float below, float above,
                   const VCurveData& placement);
  std::map<Key, Kept> fLines;
};
