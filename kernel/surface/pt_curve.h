/* pt_curve.h - the two trimming-curve classes of the patch module: the
 * piecewise-linear curve through (u, v) points and the 2-D B-spline curve,
 * optionally rational. Face edges own their instances (no sharing). */
#ifndef PT_CURVE_H
#define PT_CURVE_H

#include "pt_vars.h"

CtStatus pt_curve_class_initialise(PtCurveClass c);
CtStatus pt_curve_class_purge(PtCurveClass c);
CtStatus pt_curve_class_terminate(PtCurveClass c);
CtSurfCurvClass pt_curve_class(PtCurveClass c);
const PtCurveOps *pt_curve_ops(PtCurveClass c);

/* Copies n parameters and n (u, v) pairs; null when out of memory. */
PtLinearCurve *pt_linear_curve_create(CtInt32 n, const CtDouble t[], const CtDouble points[]);
/* Copies n + k knots and n points (3 doubles each when rational, else 2,
 * w = 1 added); null when out of memory. */
PtBSplineCurve *pt_bspline_curve_create(CtBoolean rational, CtNat16 n, CtNat16 k,
                                        const CtDouble knots[], const CtDouble points[]);

/* The segment of a linear curve holding t: a parameter at a vertex belongs
 * to the segment that ends there (the first segment at the start); before
 * the first parameter the first segment, after the last the last one. */
CtInt32 pt_linear_segment(const PtLinearCurve *c, CtDouble t);

#endif
