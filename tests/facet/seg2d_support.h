// Small helpers for the parameter-plane tests: points, loops made from a
// list of points, and the points of a loop read back.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "fa_seg2d.h"

namespace cvtest {

struct Pt {
  double u, v;
  bool operator==(const Pt &) const = default;
};
inline std::ostream &operator<<(std::ostream &os, const Pt &p) {
  return os << "(" << p.u << ", " << p.v << ")";
}

// Adds a point to the open segment list with a small integer as its data.
inline CtSegment add(Pt p, std::intptr_t data) {
  CtDouble uv[2] = {p.u, p.v};
  return CnAddSegment(uv, reinterpret_cast<CtPointer>(data));
}

// A loop of the points (data 1, 2, ...) ended with flags, prepended to list.
inline CtSegmentLoop loop(const std::vector<Pt> &points, CtSegmentFlag flags, CtSegmentLoop list) {
  fa_seglist_begin();
  std::intptr_t k = 1;
  for (Pt p : points) {
    CtDouble uv[2] = {p.u, p.v};
    CnNewSegment(uv, reinterpret_cast<CtPointer>(k++), nullptr);
  }
  return fa_seglist_end(flags, list);
}

// The loop's points from first to last.
inline std::vector<Pt> chain_points(CtSegmentLoop loop) {
  std::vector<Pt> out;
  if (!loop || !loop->first) return out;
  CtSegment last = loop->last ? loop->last : fa_segs_last(loop->first);
  for (CtSegment s = loop->first; s; s = s == last ? nullptr : s->next) {
    out.push_back({s->u, s->v});
    if (out.size() > 100000) break;
  }
  return out;
}

// Twice the signed area of a closed loop (counter-clockwise positive).
inline double shoelace(CtSegmentLoop loop) {
  std::vector<Pt> p = chain_points(loop);
  double a = 0;
  for (size_t i = 0; i < p.size(); i++) {
    const Pt &q = p[i], &r = p[(i + 1) % p.size()];
    a += q.u * r.v - r.u * q.v;
  }
  return a / 2;
}

} // namespace cvtest
