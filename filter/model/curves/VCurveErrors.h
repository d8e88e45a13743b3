// Result codes of the curve numerics and shapes.
//
// Every curve operation answers one of these small integers (0 is success);
// nothing in the curve code throws. Shapes and curve lists share the table so
// that a caller can pass any code on unchanged.
#pragma once

#include <cstdint>

enum VCurveError : int32_t {
  kCurveOk = 0,
  kCurveNoMemory = 1,           // an allocation failed
  kCurveBadDegree = 2,          // degree below 1, or not below the point count
  kCurveBadDimension = 3,       // control points neither 2D nor 3D
  kCurveBadParameter = 4,       // parameter outside the knot range, empty or reversed range
  kCurveBadBasisIndex = 5,      // single basis function index outside 0 .. m-p-2
  kCurveBadCount = 6,           // count below 1, index outside the points, no points
  kCurveKnotCountMismatch = 7,  // knot count is not point count + degree + 1
  kCurveHandleMissing = 8,      // a Bezier handle point is missing
  kCurveRunStartUnmarked = 9,   // a run to be joined does not start with a first piece
  kCurveRunEndMissing = 10,     // no last piece follows the start of a run
  kCurveNotProvided = 11,       // operation not provided, or no current Bezier piece
  kCurvePointsMissing = 12,     // control points missing
  kCurveKnotsMissing = 13,      // knot vector missing, too short or without values
  kCurveNoConvergence = 14,     // a search found nothing or an iteration did not converge
  kCurveOverflow = 15,          // a division would overflow
  kCurveNegativeRadius = 16,    // arc radius below zero
  kCurveSizeTooSmall = 17,      // radius or size at most 0.0001
  kCurveTooFewSides = 18,       // fewer than 3 sides
  kCurveBadAxes = 19,           // zero or parallel frame axes
  kCurveBadSplit = 20,          // Bezier split parameter outside [0, 1], or no array
};

// Two knots (or parameters) closer than this count as equal.
inline constexpr double kKnotTolerance = 1e-12;
