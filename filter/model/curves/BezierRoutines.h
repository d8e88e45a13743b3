// Free routines on one Bezier piece given as p+1 homogeneous control points:
// de Casteljau splitting, extraction between two parameters, an adaptive
// length estimate and degree elevation. All four floats of every point take
// part, so weights are interpolated homogeneously.
#pragma once

#include <cstdint>

#include "framework/KVector3D.h"
#include "VCurveErrors.h"

// left: the piece on [0, t]; right: the piece on [t, 1]. 20 for t outside
// [0, 1], p < 1 or a missing array.
int32_t SplitBezier(int32_t p, const KVector3D* P, double t, KVector3D* left, KVector3D* right);
// The piece on [t0, t1]; 20 when t0 >= 0.9999 or t1 < t0.
int32_t ExtractBezierSegment(int32_t p, const KVector3D* P, double t0, double t1,
                             KVector3D* piece);
// Mean of control-polygon and chord length over adaptively halved pieces,
// within the tolerance; 4 for a tolerance that is not positive.
int32_t BezierLength(int32_t p, const KVector3D* P, double tolerance, double& length);
// (p+t+1) rows of p+1 coefficients in one block; free with
// FreeDegreeElevationTable. 2 when p < 1, 4 when t < 0
// (t = 0 gives the identity).
int32_t BuildDegreeElevationTable(int32_t p, int32_t t, double**& table);
void FreeDegreeElevationTable(double** table);
// out[0..p+t]: the same curve as a piece of degree p+t.
int32_t ElevateBezierDegree(int32_t p, int32_t t, const KVector3D* in, KVector3D* out);
