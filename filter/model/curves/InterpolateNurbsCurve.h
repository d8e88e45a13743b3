// Global cubic interpolation with end derivatives: a clamped C2 cubic
// NURBS curve (all weights 1) through N data points with given first
// derivatives at both ends, solved as a tridiagonal system.
#pragma once

#include <cstdint>

#include "framework/KVector3D.h"
#include "VCNurbsCurve.h"

enum VCurveParametrization : int32_t {
  kParamUniform = 0,
  kParamChordLength = 1,
  kParamCentripetal = 2,
};

// ub[0..N-1] from 0 to 1. Points that all coincide have no chord length to
// share out: they get uniform parameters, as does an unknown mode.
int32_t ParametrizePoints(const tuple_3d* points, int32_t N, int32_t mode, double* ub);

// The new curve (caller owns) in *out, or a code with nothing stored:
// 6 for fewer than 2 points or no output, 15 when the data leave the system
// without a solution (coincident neighbours), and the codes of
// VCNurbsCurve::Set and the basis functions.
int32_t InterpolateNurbsCurve(const tuple_3d* points, int32_t N, const tuple_3d& startTangent,
                              const tuple_3d& endTangent, int32_t mode, VCNurbsCurve** out);
