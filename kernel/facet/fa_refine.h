/* fa_refine.h - the refinement unit of the faceting module: its pool, its
 * reference counting, and the criteria of one faceting run. */
#ifndef FA_REFINE_H
#define FA_REFINE_H

#include "fa_vars.h"

CtStatus fa_refine_initialise(void);
CtStatus fa_refine_purge(void);
CtStatus fa_refine_terminate(void);

void fa_refinement_retain(FaRefinement *r);
void fa_refinement_release(FaRefinement *r);

/* Rebuilds the presence bits of r from its values (clears every other bit). */
void fa_refinement_derive(FaRefinement *r);

/* The criteria of one run, from the primitive's refinement (or null), the
 * default refinement and the view-dependence switch, with the values the
 * subdivision compares squared or turned into 1 - cos(angle). */
void fa_effective_criteria(FaRefinement *primitive_refinement, FaRefinement *out);

#endif
