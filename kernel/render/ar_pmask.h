/* ar_pmask.h - the sample mask of one polygon in one pixel. */
#ifndef AR_PMASK_H
#define AR_PMASK_H

#include "ar_types.h"

/* Adds one edge segment of a polygon crossing pixel (px, row). The
 * polygon's fragment counts its edges in the pixel down from
 * crossing_edges; after the last one the mask is closed along the pixel's
 * left border and 1 is answered (mask and depth range complete), else 0. */
CtInt32 ar_pixel_mask_add_edge(CtInt32 px, CtInt32 row, ArCross *edge);

#endif
