/* ar_aa.h - the anti-aliased stage (stage 1) of the A-buffer renderer. */
#ifndef AR_AA_H
#define AR_AA_H

#include "ar_vars.h"

CtStatus ar_aa_build(void);
void ar_aa_destroy(void);

/* Shading and resolution (ar_aashade.cpp). */
/* Pixel e, crossed by edges: its fragments (the last of them last)
 * shaded, resolved with partial coverage and stored. */
void ar_aa_pixel(CtInt32 e, ArFragment *last);
/* Pixels a..b covered entirely by the one open polygon p. */
void ar_aa_span_one(ArAPoly *p, CtInt32 a, CtInt32 b);
/* Pixels a..b covered entirely by several open polygons. */
void ar_aa_span_many(CtInt32 a, CtInt32 b);
/* Depth range of a full-cover polygon at pixel px of row y. */
void ar_aa_depth_range(const ArAPoly *p, CtInt32 px, CtInt32 y, CtInt32 *zmin, CtInt32 *zmax);

#endif
