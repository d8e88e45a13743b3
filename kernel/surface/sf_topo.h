/* sf_topo.h - the trimming topology's services for the surface module:
 * its pools, faces, facet removal and printing. */
#ifndef SF_TOPO_H
#define SF_TOPO_H

#include "sf_vars.h"

CtStatus sf_topo_initialise(void);
CtStatus sf_topo_purge(void);
CtStatus sf_topo_terminate(void);

/* A face on the evaluated surface, reference count 1, no loops. */
SfFace *sf_face_create(SfEvaluatedSurface *surface);
/* One reference less; the last one destroys the loops, face edges, edges
 * left without face edges, the evaluated surface and the face. */
void sf_face_release(SfFace *face);
/* Asks faceting to destroy the facets of prim, or of the face's surface
 * primitive when prim is null; 0 when faceting is absent. */
CtStatus sf_face_remove_facets(SfFace *face, CtPrim prim);
/* Puts the evaluated surface under every face edge's curve of the face. */
void sf_face_set_curve_surfaces(SfFace *face, SfEvaluatedSurface *surface);
void sf_face_print(SfFace *face);

#endif
