/* ar_frag.h - the fragment list of the current pixel and its resolution. */
#ifndef AR_FRAG_H
#define AR_FRAG_H

#include "ar_types.h"

/* Empties the current pixel's fragment list. */
void ar_fragments_clear(void);

/* Inserts by ascending minimum depth, ties by ascending maximum depth. */
void ar_fragment_insert(ArFragment *fragment);

/* Inserts as ar_fragment_insert, unless a fragment of the same primitive
 * in the same plane is already in the list (same depth gradients, same
 * opacity, and the same depth of their planes at the bottom-left corner of
 * pixel px in row y, in whole depth units): the two become one, shaded
 * once for both, with the samples and depth range of both; of the two the
 * one that covers more samples stays in the list. The fragments already
 * in the list must have come through ar_fragment_add for the same pixel
 * (each keeps its plane's depth at that pixel's corner). */
void ar_fragment_add(ArFragment *fragment, CtInt32 px, CtInt32 y);

/* Rewrites screen plane A, B, C, D (image fractions, depth 0 at the near
 * and 1 at the far distance) as out[0] + out[1] x + out[2] y, the depth in
 * depth units (2147483647 for the far distance) at pixel corner (x, y).
 * Answers false for a plane seen edge on or so nearly edge on that its
 * depths within the image are beyond any integer. Planes that are equal
 * give equal coefficients, so polygons of one plane answer equal depths. */
bool ar_depth_plane(const CtFloat plane[4], CtDouble out[3]);

/* Cuts the list after the first opaque full-cover fragment that lies
 * entirely in front of the next one; the count becomes the number kept.
 * Answers the last fragment kept (null for an empty list). */
ArFragment *ar_fragments_prune(void);

/* Colour (the mean over the covered samples), coverage and opacity of the
 * samples M, starting at fragment F. Takes time of the order of the
 * number of pairs of fragments whose depth ranges overlap, for each kind
 * of sample (at most 32). */
ArResolved ar_fragment_resolve(ArFragment *f, CtNat32 m);

/* The largest of a fragment's three transmission values. */
CtFloat ar_fragment_transmission(const ArFragment *f);

/* The colour and opacity of the current pixel from its fragment list
 * (which must not be empty). With partial coverage the colour is scaled
 * by the total coverage; without, every fragment covers the pixel. */
ArResolved ar_pixel_resolve(CtInt32 partial);

#endif

