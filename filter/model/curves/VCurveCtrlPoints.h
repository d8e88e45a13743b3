// VCurveCtrlPoints: the homogeneous control points of one NURBS curve.
//
// A point (x, y, z) of weight w is stored as (w x, w y, w z, w). Two summary
// flags travel with the points: the dimension (2 when every point lies in
// z = 0) and whether the weights are to be honoured; evaluation chooses its
// plain or weighted form from the second. Setters only ever raise the flags;
// UpdateDimension and UpdateRational recompute them from the points.
#pragma once

#include <cstdint>

#include "framework/KVector3D.h"
#include "VCurveErrors.h"

class VCurveCtrlPoints {
 public:
  // count < 1: error 6 and an empty set; allocation failure: error 1 and an
  // empty set. source may be null (every point (0, 0, 0, 1)).
  VCurveCtrlPoints(int32_t& error, int32_t count, const KVector3D* source = nullptr);
  virtual ~VCurveCtrlPoints();

  VCurveCtrlPoints(const VCurveCtrlPoints&) = delete;
  VCurveCtrlPoints& operator=(const VCurveCtrlPoints&) = delete;

  int32_t SetPoint(int32_t index, const KVector3D& point);
  int32_t GetPoint(int32_t index, KVector3D& point) const;
  // out[k] = point first + k; Cartesian x, y, z (w left alone) when rational,
  // all four stored floats otherwise.
  int32_t GetPoints(int32_t first, int32_t last, KVector3D* out) const;
  void Translate(const vector_3d& offset);
  static void TranslatePoint(KVector3D& point, const vector_3d& offset);
  void GetRanges(double& leastWeight, double& greatestWeight, double& leastDistance,
                 double& greatestDistance) const;
  void UpdateRational();
  void UpdateDimension();

  int32_t count = 0;
  int32_t dimension = 3;
  bool rational = true;
  int32_t* tags = nullptr;
  KVector3D* points = nullptr;
};

// 12 missing set or points, 6 count below 1, 3 bad dimension, else 0.
int32_t CheckCtrlPoints(const VCurveCtrlPoints* set);

// Passes the code through: the one place to attach a diagnostic.
int32_t ReportCurveError(int32_t code);

// rows pointers into one block of rows x cols default points; the first row
// pointer is the block. Free with FreeKVectorTable. Null on failure.
KVector3D** AllocKVectorTable(int32_t rows, int32_t cols);
void FreeKVectorTable(KVector3D** table);
