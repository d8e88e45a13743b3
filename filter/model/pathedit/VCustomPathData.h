// VCustomPathData: the record of one saved custom path: homogeneous control
// points, knots (none: the user of the record knows the degree), the closed
// flag, the name shown in the path list, whether the path is edited as
// Bezier segments, and the start frame of the text along it.
#pragma once

#include <cstdint>

#include "framework/KList.h"
#include "framework/KVector3D.h"

class VCustomPathData : public KListEntry {
 public:
  static constexpr int32_t kNameSize = 259; // up to 258 characters and a NUL

  VCustomPathData();
  ~VCustomPathData() override;
  VCustomPathData(const VCustomPathData&) = delete;
  VCustomPathData& operator=(const VCustomPathData&) = delete;

  void Reset();
  // Copies the arrays; false (the record unchanged) for fewer than 2 points
  // or exhausted memory. With knotCount < 1 the record keeps no knots. The
  // name and the edit kind are left alone.
  bool Set(int32_t pointCount, const KVector3D* points, int32_t knotCount, const double* knots,
           bool closed, const KVector3D& startTangent, const KVector3D& startNormal);
  // Lends the record's own arrays.
  void Get(int32_t& pointCount, KVector3D*& points, int32_t& knotCount, double*& knots,
           bool& closed, KVector3D& startTangent, KVector3D& startNormal) const;
  void FreeArrays();

  // Why the record cannot be built into a path the text can follow, or null
  // when it can: the counts must give a degree of 1 or more (3 for a path
  // edited as Bezier segments), every control point must be finite with a
  // positive weight, and the knots must be finite, never decrease, repeat
  // no value more than degree + 1 times and span a range of some length.
  const char* BuildProblem() const;

  int32_t pointCount = 0;
  KVector3D* points = nullptr;
  int32_t knotCount = 0;
  double* knots = nullptr;
  bool closed = false;
  char name[kNameSize] = {};
  KVector3D startTangent;
  KVector3D startNormal;
  uint8_t editKind = 0; // 1: edited as Bezier segments, 0: a plain NURBS path
};
