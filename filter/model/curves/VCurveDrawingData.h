// VCurveDrawingData: the sampled polyline of a curve and the parameter of
// each sample. It owns the two arrays it is handed (allocated with new[]).
#pragma once

#include <cstdint>

#include "framework/KVector3D.h"

class VCurveDrawingData {
 public:
  VCurveDrawingData() = default;
  VCurveDrawingData(int32_t count, tuple_3d* points, double* params);
  virtual ~VCurveDrawingData();

  VCurveDrawingData(const VCurveDrawingData&) = delete;
  VCurveDrawingData& operator=(const VCurveDrawingData&) = delete;

  // Releases the arrays held so far and takes these over.
  void Set(int32_t count, tuple_3d* points, double* params);
  void Clear();

  int32_t count = 0;
  tuple_3d* points = nullptr;
  double* params = nullptr;
};
