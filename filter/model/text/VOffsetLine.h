// VOffsetLine: the line a further line of text follows. It is the path moved
// by the line's offset along the letters' up direction, measured by its own
// length, so that letters spaced along it keep their spacing where the path
// bends: it grows on the outside of a bend and shrinks on the inside.
//
// Where the path bends more tightly than an offset, the moved line folds back
// on itself and, near the fold, runs closer to the path than the offset.
// That holds for the line and for the two edges of its letters' band (the
// tops of its letters above it, their feet below it): where any of them
// folds, the letters would run into each other. Those stretches are cut out:
// the length does not grow over them, so the letters jump from the last
// point before the fold to the first one after it, where the unfolded
// pieces meet. On gentler bends nothing is cut. The fold test for a path that lies in one plane with
// its offsets is the distance: a point of an offset line must stay its full
// offset away from every part of the path. Off the plane, where a moved
// point may pass close to another turn of the path without touching a
// letter, only the stretches that run backwards are cut.
//
// The line is sampled once at its build; lengths in between are linear.
#pragma once

#include <vector>

class VCurve;
class VCurveData;

class VOffsetLine {
 public:
  // The path of placement offset by `offset` along the up direction of
  // letters oriented along it, their band reaching `below` under it and
  // `above` over it; empty (no length) for a path without length.
  VOffsetLine(VCurve& path, float offset, float below, float above, const VCurveData& placement);

  // The offset line's length.
  float Length() const { return fOwn.empty() ? 0.0f : fOwn.back(); }
  // The offset line's length up to the point beside path length s. A closed
  // path wraps s; an open one extends the line straight beyond its ends.
  float LengthBeside(float s) const;
  // The path length beside the offset line's length `along`; false off an
  // open line or on a line without length. A closed line wraps `along`.
  bool PathLengthAt(float along, float& s) const;

  // Whether letters stand up along the path (oriented along it, their x
  // along its tangent), so that lines follow offset lines; otherwise each
  // line keeps the path's lengths and is moved as a whole.
  static bool Applies(const VCurveData& placement);

 private:
  bool fClosed = false;
  float fPathLength = 0.0f;
  std::vector<float> fPath; // path lengths of the samples, from 0 to the path's length
  std::vector<float> fOwn;  // the offset line's length at each sample, never falling
};
