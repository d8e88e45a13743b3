// Small point helpers of the path editor: Cartesian positions of homogeneous
// points and moves that keep a point's weight.
#pragma once

#include <cmath>

#include "framework/KVector3D.h"

// (x/w, y/w, z/w, 1).
inline KVector3D CartesianOf(const KVector3D& p) {
  return KVector3D(p.x / p.w, p.y / p.w, p.z / p.w, 1.0f);
}

// The point at Cartesian position c with the weight of p.
inline KVector3D WithWeightOf(const KVector3D& c, const KVector3D& p) {
  return KVector3D(c.x * p.w, c.y * p.w, c.z * p.w, p.w);
}

// Cartesian position + delta, weight kept.
inline void MoveBy(KVector3D& p, const KVector3D& delta) {
  p.x = (p.x / p.w + delta.x) * p.w;
  p.y = (p.y / p.w + delta.y) * p.w;
  p.z = (p.z / p.w + delta.z) * p.w;
}

// 2 a - b on Cartesian positions, weight 1: b mirrored through a.
inline KVector3D MirrorThrough(const KVector3D& a, const KVector3D& b) {
  const KVector3D ca = CartesianOf(a), cb = CartesianOf(b);
  return KVector3D(2.0f * ca.x - cb.x, 2.0f * ca.y - cb.y, 2.0f * ca.z - cb.z, 1.0f);
}

// Every homogeneous component within 1e-5.
inline bool PointsCoincide(const KVector3D& a, const KVector3D& b) {
  return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f &&
         std::fabs(a.z - b.z) < 1e-5f && std::fabs(a.w - b.w) < 1e-5f;
}
