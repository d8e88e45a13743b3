/*
 * Stores a curve's control points in homogeneous form, with x, y and z already multiplied by the
 * weight w. The rational flag decides whether GetPoints and GetRanges divide by that weight, so it
 * has to agree with the stored points. SetPoint only ever raises the rational and dimension flags;
 * UpdateRational and UpdateDimension rescan the points and can lower them again. The table helpers
 * at the end allocate and free row-addressed point arrays.
 */
#include "VCurveCtrlPoints.h"

#include <cmath>
#include <new>

// The outcome is reported through error, and count stays unset until both arrays exist. The flags
// are not derived from source, so weighted or 3D input needs UpdateRational and UpdateDimension
// afterwards.
VCurveCtrlPoints::VCurveCtrlPoints(int32_t& error, int32_t n, const KVector3D* source) {
  error = kCurveOk;
  if (n < 1) {
    error = kCurveBadCount;
    return;
  }
  points = new (std::nothrow) KVector3D[n];
  tags = new (std::nothrow) int32_t[n];
  if (!points || !tags) {
    delete[] points;
    delete[] tags;
    points = nullptr;
    tags = nullptr;
    error = kCurveNoMemory;
    return;
  }
  count = n;
  for (int32_t i = 0; i < n; ++i) {
    tags[i] = 0;
    if (source) points[i].Set(source[i].x, source[i].y, source[i].z, source[i].w);
  }
}

VCurveCtrlPoints::~VCurveCtrlPoints() {
  delete[] points;
  delete[] tags;
}

int32_t VCurveCtrlPoints::SetPoint(int32_t index, const KVector3D& p) {
  if (!points || index < 0 || index >= count) return kCurveBadCount;
  points[index].Set(p.x, p.y, p.z, p.w);
  if (std::fabs(p.z) >= 1e-12) dimension = 3;
  if (std::fabs(p.w - 1.0) > 1e-12) rational = true;
  return kCurveOk;
}

int32_t VCurveCtrlPoints::GetPoint(int32_t index, KVector3D& p) const {
  if (!points || index < 0 || index >= count) return kCurveBadCount;
  const KVector3D& s = points[index];
  p.Set(s.x, s.y, s.z, s.w);
  return kCurveOk;
}

// Both ends are inclusive, so out needs room for last - first + 1 points. For a rational set only
// x, y and z are written, and w keeps the caller's value.
int32_t VCurveCtrlPoints::GetPoints(int32_t first, int32_t last, KVector3D* out) const {
  if (!points || first < 0 || first > last || last >= count) return kCurveBadCount;
  for (int32_t k = 0; k <= last - first; ++k) {
    const KVector3D& s = points[first + k];
    if (rational) {
      float inv = 1.0f / s.w;
      out[k].x = s.x * inv;
      out[k].y = s.y * inv;
      out[k].z = s.z * inv;
    } else {
      out[k].Set(s.x, s.y, s.z, s.w);
    }
  }
  return kCurveOk;
}

// The offset applies to the real position, so the weight is divided out and multiplied back: (2,
// 0, 0, 2) moved by 1 in x becomes (4, 0, 0, 2). The weight must not be zero.
void VCurveCtrlPoints::TranslatePoint(KVector3D& p, const vector_3d& offset) {
  float inv = 1.0f / p.w;
  float qx = p.x * inv + offset.x, qy = p.y * inv + offset.y, qz = p.z * inv + offset.z;
  p.x = qx * p.w;
  p.y = qy * p.w;
  p.z = qz * p.w;
}

void VCurveCtrlPoints::Translate(const vector_3d& offset) {
  for (int32_t i = 0; i < count; ++i) TranslatePoint(points[i], offset);
}

// Distances are measured from the origin after dividing out the weight. An empty set reports
// weights of 1 and distances of 0.
void VCurveCtrlPoints::GetRanges(double& leastWeight, double& greatestWeight,
                                 double& leastDistance, double& greatestDistance) const {
  leastWeight = greatestWeight = 1.0;
  leastDistance = greatestDistance = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const KVector3D& s = points[i];
    double w = rational ? s.w : 1.0;
    double x = s.x, y = s.y, z = s.z;
    if (rational) x /= s.w, y /= s.w, z /= s.w;
    double d = std::sqrt(x * x + y * y + z * z);
    if (i == 0) {
      leastWeight = greatestWeight = w;
      leastDistance = greatestDistance = d;
      continue;
    }
    if (w < leastWeight) leastWeight = w;
    if (w > greatestWeight) greatestWeight = w;
    if (d < leastDistance) leastDistance = d;
    if (d > greatestDistance) greatestDistance = d;
  }
}

void VCurveCtrlPoints::UpdateRational() {
  rational = false;
  for (int32_t i = 0; i < count; ++i)
    if (std::fabs(points[i].w - 1.0) > 1e-12) rational = true;
}

void VCurveCtrlPoints::UpdateDimension() {
  dimension = 2;
  for (int32_t i = 0; i < count; ++i)
    if (std::fabs(points[i].z) > 1e-12) dimension = 3;
}

int32_t CheckCtrlPoints(const VCurveCtrlPoints* set) {
  if (!set) return kCurvePointsMissing;
  if (set->count < 1) return kCurveBadCount;
  if (set->dimension != 2 && set->dimension != 3) return kCurveBadDimension;
  if (!set->points) return kCurvePointsMissing;
  return kCurveOk;
}

int32_t ReportCurveError(int32_t code) { return code; }

KVector3D** AllocKVectorTable(int32_t rows, int32_t cols) {
  if (rows < 1 || cols < 1) return nullptr;
  KVector3D** table = new (std::nothrow) KVector3D*[rows];
  KVector3D* block = new (std::nothrow) KVector3D[static_cast<size_t>(rows) * cols];
  if (!table || !block) {
    delete[] table;
    delete[] block;
    return nullptr;
  }
  // All rows share one block that starts at table[0]; FreeKVectorTable releases it through that
  // pointer, so row 0 must not be reassigned or swapped.
  for (int32_t r = 0; r < rows; ++r) table[r] = block + static_cast<size_t>(r) * cols;
  return table;
}

void FreeKVectorTable(KVector3D** table) {
  if (!table) return;
  delete[] table[0];
  delete[] table;
}
