/* sf_prim.h - surface primitives: what faceting calls before each pass,
 * and the expansion request. */
#ifndef SF_PRIM_H
#define SF_PRIM_H

#include "sf_vars.h"

/* (Re)binds the primitive's class and data to its face tree, making an
 * untrimmed face when it has none. */
CtStatus sf_update_surface_data(CtPrim prim);
/* The number of the current surface run: each update above begins one
 * (one primitive's faceting or generator curves), 0 before the first.
 * Evaluators that warn once a run compare against it. */
CtNat32 sf_run_number(void);
/* The geometry module's expansion request for surface primitives: facets
 * (0x2) or generator curves (0x1) from faceting, as a reference list. */
CtPref sf_expand_surface(CtPrim prim, CtContents contents, CtNat32 request);

#endif
