/* vc_cull.h - back-face culling and clipping of primitives against the
 * current view, for the renderers that scan-convert polygons.
 *
 * Culling projects every vertex into CV_PROP_VERT_SCREEN and points each
 * front-facing polygon's CV_PROP_POLY_VREFSCLIP at its own reference ring
 * (null for a back face). Clipping replaces that ring by the polygon cut
 * by the six planes of the view, with new vertices (not on the
 * primitive's vertex ring) where edges cross a plane. */
#ifndef VC_CULL_H
#define VC_CULL_H

#include "cv.h"

/* Project, cull and clip every polygon; nonzero when something remains. */
CtInt32 vc_prim_cull_and_clip(CtPrim prim);
/* Project and cull only; nonzero when a polygon faces the eye. */
CtInt32 vc_prim_cull(CtPrim prim);
/* Clip one polygon of a culled primitive, or all of them for a null poly. */
CtInt32 vc_prim_clip(CtPrim prim, CtPoly poly);
CtInt32 vc_poly_clip(CtPrim prim, CtPoly poly);

#endif
