// The path a raw contour runs, traced as a closed polygon through its curves,
// for telling inside from outside where the control polygon cannot (a
// control point may lie well off the path, on the far side of another
// contour).
//
// The trace starts at the first outline point and follows the contour
// round: a line between two outline points is one edge; a run of control
// points between two outline points is one Bezier piece of that order (one
// control point quadratic, two cubic), cut into kTraceSteps edges. A contour
// without an outline point is traced through its points as they stand.
#pragma once

#include <cstdint>
#include <vector>

#include "model/fonts/GlyphContours.h"

inline constexpr int kTraceSteps = 4;

struct ContourTrace {
    std::vector<ContourPoint> points; // implicitly closed
    double area = 0.0;                // signed, positive as IsContourPositive counts it
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
};

// Traces c into trace (its storage reused). Throws std::bad_alloc when the
// points cannot be stored.
void TraceContour(const CharContour& c, ContourTrace& trace);

// How many times the trace winds round q, counted positive in the direction
// of a positive area; 0 for a point outside its box.
int WindingNumber(const ContourTrace& trace, ContourPoint q);
