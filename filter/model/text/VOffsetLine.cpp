#include "model/text/VOffsetLine.h"

#include <algorithm>
#include <cmath>

#include "framework/KVector3D.h"
#include "model/paths/VCurve.h"
#include "model/text/VAlignedText.h"
#include "model/text/VCurveData.h"

namespace {

// Samples per offset: the fold of a bend is cut to within an eighth of the
// offset.
constexpr float kSamplesPerOffset = 8.0f;
constexpr int kMinSamples = 256;
constexpr int kMaxSamples = 1024;
// Path segments whose bounds are tested together against each moved point.
constexpr int kChunk = 32;
// A moved point counts as folded when it comes closer to the path than its
// offset by more than this share of it (or than the path's chords allow).
constexpr float kFoldTolerance = 0.02f;

struct Point {
  float x, y, z;
};

Point Minus(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The squared distance from p to the segment from a to b.
float SegmentDistance2(const Point& p, const Point& a, const Point& b) {
  const Point ab = Minus(b, a), ap = Minus(p, a);
  const float len2 = Dot(ab, ab);
  float t = len2 > 0.0f ? Dot(ap, ab) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const Point d{ap.x - t * ab.x, ap.y - t * ab.y, ap.z - t * ab.z};
  return Dot(d, d);
}

struct Box {
  Point lo, hi;
};

// The squared distance from p to the box (0 inside it).
float BoxDistance2(const Point& p, const Box& b) {
  const float dx = std::max({b.lo.x - p.x, 0.0f, p.x - b.hi.x});
  const float dy = std::max({b.lo.y - p.y, 0.0f, p.y - b.hi.y});
  const float dz = std::max({b.lo.z - p.z, 0.0f, p.z - b.hi.z});
  return dx * dx + dy * dy + dz * dz;
}

// Whether some segment of the polyline comes closer to p than `reach`.
bool Nearer(const Point& p, float reach, const std::vector<Point>& line,
            const std::vector<Box>& chunks) {
  const float reach2 = reach * reach;
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    if (BoxDistance2(p, chunks[c]) >= reach2) continue;
    const std::size_t end = std::min(line.size() - 1, (c + 1) * kChunk);
    for (std::size_t i = c * kChunk; i < end; ++i)
      if (SegmentDistance2(p, line[i], line[i + 1]) < reach2) return true;
  }
  return false;
}

} // namespace

bool VOffsetLine::Applies(const VCurveData& placement) {
  return !placement.fixedOrientation && placement.orientationPlane == kPlaneAlongX;
}

VOffsetLine::VOffsetLine(VCurve& path, float offset, float below, float above,
                         const VCurveData& placement) {
  fClosed = path.IsClosed();
  fPathLength = path.Length();
  if (!(fPathLength >= kMinPathLength) || !std::isfinite(fPathLength)) return;
  // The line itself and the two edges of its letters' band, each checked
  // for folds when it lies off the path.
  const float edges[3] = {offset, offset + above, offset - below};
  float reach = 0.0f;
  for (const float e : edges)
    if (e != 0.0f) reach = reach == 0.0f ? std::fabs(e) : std::min(reach, std::fabs(e));
  int n = kMinSamples;
  if (reach > 0.0f) {
    const float wanted = std::ceil(fPathLength / reach * kSamplesPerOffset);
    n = wanted >= float(kMaxSamples) ? kMaxSamples : std::max(kMinSamples, int(wanted));
  }
  const std::size_t count = std::size_t(n) + 1;
  std::vector<Point> onPath(count), up(count), along(count);
  std::vector<float> across(count);
  fPath.resize(count);
  // An open path's end is a length on it; a closed path's end is its start.
  for (std::size_t i = 0; i < count; ++i) {
    const float s = i == count - 1 && fClosed ? 0.0f : fPathLength * float(i) / float(n);
    fPath[i] = fPathLength * float(i) / float(n);
    KVector3D point, tangent, second, third;
    if (!path.FrameAtLength(s, point, tangent, second, third)) {
      fPath.clear();
      return;
    }
    // The letters' up direction: their y axis in the orientation.
    const KVector3D upward = VAlignedText::AlongPathRow(1, tangent, second, third, placement);
    const Point u{upward.x, upward.y, upward.z};
    const Point t{tangent.x, tangent.y, tangent.z};
    const float upAlong = Dot(u, t);
    const Point side{u.x - upAlong * t.x, u.y - upAlong * t.y, u.z - upAlong * t.z};
    onPath[i] = {point.x, point.y, point.z};
    up[i] = u;
    along[i] = t;
    across[i] = std::sqrt(Dot(side, side));
  }
  auto moved = [&](std::size_t i, float e) {
    return Point{onPath[i].x + e * up[i].x, onPath[i].y + e * up[i].y, onPath[i].z + e * up[i].z};
  };

  // In one plane (of constant z, where the paths are drawn) when every
  // sample and moved point has the first one's z.
  bool planar = true;
  {
    float lo = onPath[0].z, hi = onPath[0].z, extent = 0.0f;
    for (std::size_t i = 0; i < count; ++i)
      for (const float e : edges) {
        const Point p = moved(i, e);
        lo = std::min(lo, p.z);
        hi = std::max(hi, p.z);
        extent = std::max({extent, std::fabs(p.x - onPath[0].x), std::fabs(p.y - onPath[0].y)});
      }
    planar = hi - lo <= 1e-4f * (1.0f + extent);
  }
  std::vector<Box> chunks;
  if (planar) {
    for (std::size_t c = 0; c * kChunk < count - 1; ++c) {
      const std::size_t end = std::min(count - 1, (c + 1) * kChunk);
      Box b{onPath[c * kChunk], onPath[c * kChunk]};
      for (std::size_t i = c * kChunk; i <= end; ++i) {
        const Point& p = onPath[i];
        b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
        b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
      }
      chunks.push_back(b);
    }
  }
  // A segment is usable when, for the line and each edge off the path, both
  // its ends are clear of the path and it runs forwards.
  std::vector<bool> usable(count - 1, true);
  std::vector<bool> clear(count);
  const float step = fPathLength / float(n);
  for (const float e : edges) {
    if (e == 0.0f) continue;
    // The path's chords pass inside its bends by up to step^2 / 8 r, which
    // an offset near a bend's radius r must not take for a fold.
    const float slack = std::min(0.5f, std::max(kFoldTolerance, step * step / (4.0f * e * e)));
    for (std::size_t i = 0; i < count; ++i)
      clear[i] = !planar ||
                 !Nearer(moved(i, e), std::fabs(e) * across[i] * (1.0f - slack), onPath, chunks);
    for (std::size_t i = 0; i + 1 < count; ++i) {
      const Point step = Minus(moved(i + 1, e), moved(i, e));
      const bool forwards = Dot(step, along[i]) + Dot(step, along[i + 1]) > 0.0f;
      if (!clear[i] || !clear[i + 1] || !forwards) usable[i] = false;
    }
  }

  // The length grows over the usable segments by the shortest of the line's
  // and its band's edges (the path's own length for one on the path), so
  // that neither the feet nor the tops of its letters run into each other on
  // the inside of a bend. A cut leaves out the pieces of the segments at its
  // ends, so that the letters beside it are spaced a little more, never less.
  fOwn.resize(count);
  fOwn[0] = 0.0f;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    float grows = INFINITY;
    for (const float e : edges) {
      const Point step = Minus(moved(i + 1, e), moved(i, e));
      grows = std::min(grows, e == 0.0f ? fPath[i + 1] - fPath[i] : std::sqrt(Dot(step, step)));
    }
    fOwn[i + 1] = fOwn[i] + (usable[i] ? grows : 0.0f);
  }
}

float VOffsetLine::LengthBeside(float s) const {
  if (fPath.empty()) return s;
  if (fClosed) {
    s = std::fmod(s, fPathLength);
    if (s < 0.0f) s += fPathLength;
  } else if (s <= 0.0f) {
    return s;
  } else if (s >= fPathLength) {
    return fOwn.back() + (s - fPathLength);
  }
  const std::size_t n = fPath.size() - 1;
  const float at = s / fPathLength * float(n);
  const std::size_t i = std::min(n - 1, std::size_t(at));
  const float f = std::clamp(at - float(i), 0.0f, 1.0f);
  return fOwn[i] + f * (fOwn[i + 1] - fOwn[i]);
}

bool VOffsetLine::PathLengthAt(float along, float& s) const {
  const float length = Length();
  if (fPath.empty() || !(length > 0.0f) || !std::isfinite(along)) return false;
  if (fClosed) {
    along = std::fmod(along, length);
    if (along < 0.0f) along += length;
  } else if (along < 0.0f || along > length) {
    return false;
  }
  // The first sample at or past `along`; a cut (equal lengths) resolves to
  // its start, the last point before the fold.
  const auto it = std::lower_bound(fOwn.begin(), fOwn.end(), along);
  const std::size_t j = std::size_t(it - fOwn.begin());
  if (j == 0) {
    s = fPath[0];
    return true;
  }
  const float rise = fOwn[j] - fOwn[j - 1];
  const float f = rise > 0.0f ? (along - fOwn[j - 1]) / rise : 1.0f;
  s = fPath[j - 1] + f * (fPath[j] - fPath[j - 1]);
  if (fClosed && s >= fPathLength) s -= fPathLength;
  return true;
}
