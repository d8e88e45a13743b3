/* fa_gencurve.h - generator curves: the iso-parameter lines of a surface
 * (u fixed with t running along v, or v fixed with t running along u)
 * presented as surface curves, so that the face-curve faceting draws them
 * like trim curves. */
#ifndef FA_GENCURVE_H
#define FA_GENCURVE_H

#include "surface/sf_vars.h"

/* Laid out so that the surface-curve calls reach it through its table. */
typedef struct FaGeneratorCurve {
  const SfSurfaceCurveClass *cls;
  SfEvaluatedSurface *surface;
  CtDouble fixed; /* the fixed parameter */
} FaGeneratorCurve;

/* The unit's steps: the entity pool (0xd0011); 0x40000012 when started
 * twice or stopped when not started. */
CtStatus fa_gencurve_initialise(void);
CtStatus fa_gencurve_purge(void);
CtStatus fa_gencurve_terminate(void);

/* A line of u = fixed (u_fixed) or v = fixed on surface; null when the
 * pool is exhausted. */
FaGeneratorCurve *fa_gencurve_make(SfEvaluatedSurface *surface, CtDouble fixed, CtBoolean u_fixed);
void fa_gencurve_free(FaGeneratorCurve *curve);

#endif
