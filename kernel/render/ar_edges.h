/* ar_edges.h - edge buckets and the x-sorted active edge list shared by
 * both A-buffer stages. */
#ifndef AR_EDGES_H
#define AR_EDGES_H

#include "ar_vars.h"

/* Stage method: the edge joins the bucket of its first row (relative to
 * the window), sorted by x through the bucket's search tree. */
void ar_edge_insert(SrPoly *poly, CtInt32 row, SrEdge *edge);
/* Stage method: edges of the row's new polygons are made, the active list
 * re-sorted and bucket row merged into it. */
void ar_row_update(CtInt32 row, SrPoly **bucket);
/* Frame begin and end: the bucket array, and the release of every edge
 * still active or bucketed. */
CtStatus ar_buckets_allocate(void);
void ar_edges_release_all(void);
/* One edge out of the active list and back to the pool; its polygon is
 * released with its last edge. */
void ar_edge_release(SrEdge *edge);

#endif
