/* fa_generators.h - generator curves: a surface primitive's trim curves
 * and iso-parameter lines faceted under the faceting criteria into a
 * polyline-set primitive, drawn through the view's path calls, or both. */
#ifndef FA_GENERATORS_H
#define FA_GENERATORS_H

#include "fa_surface.h"

/* What fa_make_generators does with the lines. */
enum { FA_GENERATORS_RECORD = 1, FA_GENERATORS_DRAW = 2, FA_GENERATORS_BOTH = 3 };

/* The unit's steps: the builder of the runs (0x40000006 out of memory,
 * 0x40000012 when started twice or stopped when not started). */
CtStatus fa_generators_initialise(void);
CtStatus fa_generators_terminate(void);

/* Facets the face's trim curves, nu lines of constant u and nv of constant
 * v over uv (u min, u max, v min, v max). Recording puts a new polyline
 * set into *result (output range as in the facet builder); a kind other
 * than 1, 2 or 3 answers 0x40000012. A line that fails stops the rest. */
CtStatus fa_make_generators(SfFace *face, CtPrim prim, CtContents contents, CtTransform transform,
                            const FaRefinement *criteria, CtNat8 view_class, const CtDouble uv[4],
                            const CtDouble range[4], CtNat32 nu, CtNat32 nv, CtNat32 kind,
                            FaInterruptTest interrupt, CtPrim *result);

/* The generators property's destroy callback. */
CtStatus fa_destroy_generators_callback(CtPrim prim);

#endif
