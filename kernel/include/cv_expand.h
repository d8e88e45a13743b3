/* cv_expand.h - bounds of primitives and of the scene, and the expansion
 * of primitives that renderers cannot draw directly (transformed polygons
 * and meshes, polylines, groups, instances, surfaces, procedural
 * primitives) into lists of simpler ones.
 *
 * Results are CtPref lists; a primitive made by expansion carries
 * CV_PRIM_FLAG_TEMPORARY unless retained, and CvPrimitiveReferenceRelease
 * destroys exactly those. */
#ifndef CV_EXPAND_H
#define CV_EXPAND_H

#include "cv_export.h"
#include "cv_geom.h"
#include "cv_status.h"
#include "cv_types.h"

/* Primitive types beyond the geometry database's list. */
#define CV_PRIM_TYPE_NC 14u
#define CV_PRIM_TYPE_PROCEDURAL 15u

typedef CtNat32 CtExpand;
#define CV_EXPAND_LINES 0x1u      /* surfaces give curves (wireframe) */
#define CV_EXPAND_POLYGONS 0x2u   /* polylines become quads, surfaces facets */
#define CV_EXPAND_FULL 0x4u       /* expand the results again until nothing expands */
#define CV_EXPAND_RETAIN 0x10u    /* keep the results on the primitive, hand out copies of the list */
#define CV_EXPAND_PARENT 0x20u    /* each result names the source as its parent */
#define CV_EXPAND_VERT_PROPS 0x40u /* a transformed copy keeps every vertex property */

/* Scene bounds: set fixes them until the scene list changes; get computes
 * them from the scene list when they are not valid. */
CV_API CtStatus CvBoundsSet(CtBounds *bounds);
CV_API CtStatus CvBoundsGet(CtBounds *bounds);

/* Null when the primitive does not expand (already simple) or is null. */
CV_API CtPref CvPrimitiveExpand(CtPrim prim, CtContents contents, CtExpand flags);
/* A new list holding, for each primitive of list in order, what
 * CvPrimitiveExpand(prim, null contents, flags) gives, or a reference to
 * the primitive itself when it does not expand; nodes naming no primitive
 * are skipped. Null for an empty list or when references run out (nothing
 * made is kept). CvPrimitiveReferenceRelease frees it with its temporaries. */
CV_API CtPref CvPrimitiveReferenceExpand(CtPref list, CtExpand flags);

/* Groups stand for their members; instances for copies of their members
 * placed by the instance's transform. Members are shared, not copied. */
CV_API CtPrim CvPrimitiveCreateGroup(CtPref members);
CV_API CtPrim CvPrimitiveCreateInstance(CtPref members);

#endif
