/* go_candidates.h - the facet pairs of two primitives worth intersecting:
 * each facet's box from its loops, and the pairs whose boxes meet, found
 * by sorting the boxes along one axis and sweeping. */
#ifndef GO_CANDIDATES_H
#define GO_CANDIDATES_H

#include "go_mesh.h"

/* One side of the pairs: the facets of a primitive in ring order, each
 * with the facet that followed it when the list was made (pieces cut off
 * a facet later are placed between the two) and its box. */
typedef struct GoFacetList {
  CtPoly *facets, *after;
  CtFloat (*boxes)[6]; /* min x, y, z, max x, y, z */
  CtNat32 count;
} GoFacetList;

/* A pair of indices into the two lists. */
typedef struct GoCandidate {
  CtNat32 s, t;
} GoCandidate;

/* Fills list with the facets of m that have loops; 0x40000006 when memory
 * runs out. */
CtStatus go_facet_list_make(const GoMesh *m, GoFacetList *list);
void go_facet_list_free(GoFacetList *list);

/* The pairs (s of a, t of b) whose boxes meet within slack, sorted by s,
 * then t; *pairs is to be given back with mm_free. */
CtStatus go_candidates_find(const GoFacetList *a, const GoFacetList *b, CtFloat slack,
                            GoCandidate **pairs, CtNat32 *count);

#endif
