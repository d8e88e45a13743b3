// VCNurbsCurve: the one curve type of the modelling layer, a NURBS curve of
// any degree over homogeneous control points (x w, y w, z w, w).
//
// The class is split over several files by concern: construction, control
// points and evaluation (VCNurbsCurve.cpp), Bezier decomposition and
// sub-curves (VCNurbsCurveDecompose.cpp), length, frames, tessellation and the
// nearest point (VCNurbsCurveLength.cpp, VCNurbsCurveTessellate.cpp), and
// knot removal (VCNurbsCurveKnotRemoval.cpp). Interpolation through points is
// the free function in InterpolateNurbsCurve.h.
//
// Every operation answers a VCurveError code; nothing throws. The curve owns
// its points, knots and derived data (drawing polyline, arc-length table);
// arrays passed in are copied, arrays handed out by decomposition and
// sampling belong to the caller. Changes through Set, Clear, SetControlPoint,
// MoveControlPoint and Translate discard the derived data at once.
#pragma once

#include <cstdint>

#include "framework/KVector3D.h"
#include "VCurveCtrlPoints.h"
#include "VCurveDrawingData.h"
#include "VCurveErrors.h"
#include "VKnots.h"

class VCNurbsCurve {
 public:
  // Cumulative arc length against parameter, sampled at n parameters.
  class VCNURBSArcLenthData {
   public:
    explicit VCNURBSArcLenthData(int32_t n);
    virtual ~VCNURBSArcLenthData();
    VCNURBSArcLenthData(const VCNURBSArcLenthData&) = delete;
    VCNURBSArcLenthData& operator=(const VCNURBSArcLenthData&) = delete;
    // The parameter at cumulative length s, clamped to the table's ends.
    double ParamAtLength(double s) const;

    int32_t count = 0;
    double* params = nullptr;
    double* lengths = nullptr;
  };

  VCNurbsCurve();
  // Degree p, pointCount default points and pointCount + p + 1 unset knots
  // for the caller to fill. A part that cannot be made stays missing.
  VCNurbsCurve(int32_t p, int32_t pointCount);
  virtual ~VCNurbsCurve();

  VCNurbsCurve(const VCNurbsCurve&) = delete;
  VCNurbsCurve& operator=(const VCNurbsCurve&) = delete;

  // ---- construction and checks
  void Clear();
  void DiscardDerivedData();
  int32_t Set(int32_t p, int32_t pointCount, const KVector3D* points, int32_t knotCount,
              const double* knotValues, int32_t closedFlag);
  int32_t Check() const;

  // ---- control points
  int32_t GetControlPointCount() const;
  void GetControlPointArray(int32_t& outCount, KVector3D*& outArray) const;
  void CopyControlPoints(KVector3D* out) const;
  int32_t GetControlPoint(int32_t index, KVector3D& point) const;
  KVector3D GetControlPointValue(int32_t index) const;
  virtual int32_t SetControlPoint(int32_t index, const KVector3D& point);
  int32_t SetControlPoints(const KVector3D* array);
  int32_t MoveControlPoint(int32_t index, const vector_3d& offset);
  void Translate(const vector_3d& offset);

  // ---- evaluation
  void GetKnotRange(double& first, double& last) const;
  // The Cartesian point at u (x, y, z; w = 1).
  int32_t PointAt(double u, bool rightLimit, tuple_3d& point) const;
  // out[0..d]: the point and its first d derivatives.
  int32_t Derivatives(double u, bool rightLimit, int32_t d, KVector3D* out) const;
  // R: d+1 caller rows of degree+1 doubles.
  int32_t RationalBasisDerivatives(double u, bool rightLimit, int32_t d, double* const* R,
                                   int32_t& span) const;
  int32_t FrameAt(double u, bool rightLimit, KVector3D& point, KVector3D& tangent,
                  KVector3D& normal, KVector3D& binormal) const;
  int32_t SetSegmentHook(double parameterSpan, const KVector3D* points);

  // ---- Bezier pieces
  // A table (AllocKVectorTable, caller frees) of pieceCount rows of degree+1
  // points. The count is written even when the table cannot be made.
  int32_t Decompose(int32_t& pieceCount, KVector3D**& table) const;
  // The part between a and b as a new clamped curve, or null with the code.
  VCNurbsCurve* SubCurve(double a, double b, int32_t& code) const;
  // Inserts the sorted knots X[0..n-1] (all inside the range) in one pass.
  int32_t RefineKnots(const double* X, int32_t n);

  // ---- length and frames by arc length
  float ComputeLength();
  bool ParamAtLength(float s, tuple_3d& point, double& u) const;
  virtual void FrameAtLength(float s, KVector3D& point, KVector3D& tangent, KVector3D& normal,
                             KVector3D& binormal);
  virtual bool TangentAtLength(float s, KVector3D& tangent);
  virtual bool PointAtLength(float s, KVector3D& point);

  // ---- tessellation and nearest point
  int32_t EqualizeSpan(double ua, double ub, int32_t n, double tolerance, tuple_3d* outPoints,
                       double* outParams) const;
  int32_t BuildDrawingData(double tolerance);
  int32_t NearestSample(float x, float y, float z, float& distanceSquared, double& u);
  void CopyDrawingPoints(tuple_3d*& out, int32_t& outCount) const;
  void ControlPointCrosses(float size, int32_t& outCount, tuple_3d*& starts,
                           tuple_3d*& ends) const;

  // ---- length by Bezier pieces and the arc-length table
  int32_t CurveLength(double from, double to, double tolerance, double& outLength) const;
  double ArcLength(double tolerance) const;
  int32_t BuildArcLengthTable(int32_t n, double tolerance);

  // ---- knot removal
  int32_t RemoveKnots(float tolerance);
  int32_t RemovalBound(int32_t r, int32_t s, double& bound) const;

  int32_t degree = 0;
  int32_t closed = 0;
  VCurveCtrlPoints* ctrlPoints = nullptr;
  VKnots* knots = nullptr;
  int32_t drawingDensity = 5;
  VCurveDrawingData* drawingData = nullptr;
  bool stale = false;
  VCNURBSArcLenthData* arcLengthData = nullptr;
  float length = 0.0f;
};

// 2 degree below 1 (or not below the point count); the control-point and
// knot checks; 7 knot count not points + degree + 1; 4 knots that decrease
// or repeat a value more than degree + 1 times.
int32_t CheckCurve(int32_t p, const VCurveCtrlPoints* points, const VKnots* knots);

// A new Bezier curve of degree n-1 through the n points; null on failure.
VCNurbsCurve* BezierCurveFromPoints(int32_t n, const KVector3D* points);

// Tangent and normal (towards the concave side) from three samples; false
// when two of them coincide or they are collinear.
bool FrameFromThreePoints(const vector_3d& p0, const vector_3d& p1, const vector_3d& p2,
                          vector_3d& tangent, vector_3d& normal);
