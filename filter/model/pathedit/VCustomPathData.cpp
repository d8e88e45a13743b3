#include "model/pathedit/VCustomPathData.h"

#include <new>

VCustomPathData::VCustomPathData() { Reset(); }

VCustomPathData::~VCustomPathData() { FreeArrays(); }

void VCustomPathData::Reset() {
  pointCount = 0;
  points = nullptr;
  knotCount = 0;
  knots = nullptr;
  editKind = 0;
}

bool VCustomPathData::Set(int32_t newPointCount, const KVector3D* newPoints, int32_t newKnotCount,
                          const double* newKnots, bool newClosed, const KVector3D& tangent,
                          const KVector3D& normal) {
  if (newPointCount <= 1 || newPoints == nullptr) return false;
  if (newKnotCount >= 1 && newKnots == nullptr) return false;
  KVector3D* pointCopy = new (std::nothrow) KVector3D[newPointCount];
  if (pointCopy == nullptr) return false;
  double* knotCopy = nullptr;
  if (newKnotCount >= 1) {
    knotCopy = new (std::nothrow) double[newKnotCount];
    if (knotCopy == nullptr) {
      delete[] pointCopy;
      return false;
    }
    for (int32_t i = 0; i < newKnotCount; ++i) knotCopy[i] = newKnots[i];
  }
  for (int32_t i = 0; i < newPointCount; ++i) pointCopy[i] = newPoints[i];
  FreeArrays();
  pointCount = newPointCount;
  points = pointCopy;
  knotCount = knotCopy != nullptr ? newKnotCount : 0;
  knots = knotCopy;
  closed = newClosed;
  startTangent = tangent;
  startNormal = normal;
  return true;
}

void VCustomPathData::Get(int32_t& outPointCount, KVector3D*& outPoints, int32_t& outKnotCount,
                          double*& outKnots, bool& outClosed, KVector3D& tangent,
                          KVector3D& normal) const {
  outPointCount = pointCount;
  outPoints = points;
  outKnotCount = knotCount;
  outKnots = knots;
  outClosed = closed;
  tangent = startTangent;
  normal = startNormal;
}

void VCustomPathData::FreeArrays() {
  delete[] points;
  points = nullptr;
  delete[] knots;
  knots = nullptr;
  pointCount = 0;
  knotCount = 0;
}
