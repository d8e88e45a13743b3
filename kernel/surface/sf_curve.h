/* sf_curve.h - surface-curve classes and the surface-curve entities that
 * face edges follow. */
#ifndef SF_CURVE_H
#define SF_CURVE_H

#include "sf_vars.h"

CtStatus sf_curve_initialise(void);
CtStatus sf_curve_purge(void);
CtStatus sf_curve_terminate(void);

/* An entity on (class, data); owns data from the call on (released through
 * the class when the entity cannot be made). Null on exhaustion. */
SfSurfaceCurve *sf_curve_create(CtSurfCurvClass cls, CtPointer data, SfEvaluatedSurface *surface,
                                CtDouble t0, CtDouble t1, CtBoolean closed, CtBoolean linear,
                                CtNat32 n, const CtDouble values[]);
/* The 3-D length over [ta, tb] by Simpson's rule with repeated halving. */
CtDouble sf_curve_arc_length(SfSurfaceCurve *c, CtDouble ta, CtDouble tb, CtDouble tolerance);

#endif
