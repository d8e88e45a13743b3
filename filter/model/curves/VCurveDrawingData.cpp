/*
 * Owns a polyline's two arrays; Set frees the held pair first, so it must not be handed those same
 * arrays again.
 */
#include "VCurveDrawingData.h"

VCurveDrawingData::VCurveDrawingData(int32_t n, tuple_3d* p, double* u) { Set(n, p, u); }

VCurveDrawingData::~VCurveDrawingData() { Clear(); }

void VCurveDrawingData::Set(int32_t n, tuple_3d* p, double* u) {
  Clear();
  count = n;
  points = p;
  params = u;
}

void VCurveDrawingData::Clear() {
  delete[] points;
  delete[] params;
  points = nullptr;
  params = nullptr;
  count = 0;
}
