/* cv_geops.h - the geometric-operations module "cvgeops" (id 22): 2-D
 * segments and segment loops, and the controls of the intersection of
 * faceted primitives. */
#ifndef CV_GEOPS_H
#define CV_GEOPS_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_geom.h"
#include "cv_status.h"
#include "cv_types.h"

/* A point of the parameter plane with a caller's pointer, linked to the
 * next one. */
typedef struct CtSegmentRecord {
  CtDouble u, v;
  /* Holder rule: handed back (the caller's own, never read). */
  CtPointer data;
  struct CtSegmentRecord *next;
} CtSegmentRecord, *CtSegment;

typedef CtNat32 CtSegmentFlag;
#define CV_SEGMENT_FLAG_OUTER_LOOP 0x8u
#define CV_SEGMENT_FLAG_HOLE_LOOP 0x10u
#define CV_SEGMENT_FLAG_SHARED 0x800u /* the loop does not own its segments */

/* A chain of segments; loops chain into lists (an outer loop, then its
 * holes). */
typedef struct CtSegmentLoopRecord {
  CtSegmentFlag flags;
  CtSegment first, last;
  struct CtSegmentLoopRecord *next;
} CtSegmentLoopRecord, *CtSegmentLoop;

/* Called with a segment's data when segments are destroyed. */
typedef void (*CtSegmentDataFunc)(CtPointer data);

/* Called with the data of a triangle's three segments; its answer is not
 * consulted. */
typedef CtStatus (*CtSegmentTriangleFunc)(CtPointer a, CtPointer b, CtPointer c);

/* How CvPrimitiveTriangulate cuts polygons; only ear clipping exists. */
typedef CtNat32 CtTriangulate;
#define CV_TRIANGULATE_SIMPLE 0u

/* Controls. */
#define CV_CONTROL_ISECT_POLL_INTERVAL 0x160001u  /* CV_TYPE_NAT32, facet pairs between polls */
#define CV_CONTROL_ISECT_SELF_TEST 0x160002u      /* CV_TYPE_BOOLEAN */
#define CV_CONTROL_ISECT_UPDATE_BOTH 0x160003u    /* CV_TYPE_BOOLEAN */
#define CV_CONTROL_ISECT_QUIT_ON_ERROR 0x160004u  /* CV_TYPE_BOOLEAN */
#define CV_CONTROL_ISECT_GLOBAL_EPSILON 0x160005u /* CV_TYPE_FLOAT, 0 .. 0.01 */
#define CV_CONTROL_ISECT_EDGE_EPSILON 0x160006u   /* CV_TYPE_FLOAT, 0 .. 0.1 */
#define CV_CONTROL_ISECT_MIN_ANGLE 0x160007u      /* CV_TYPE_FLOAT, degrees, 0 .. 10 */

/* Executes. */
#define CV_EXECUTE_TRIANGULATE 0x160001u
#define CV_EXECUTE_INTERPENETRATE 0x160002u

CV_API CtStatus go_module_query(CtNat32 code, CtData *answer);

CV_API CtSegment CvSegmentCreate(const CtDouble uv[2], CtPointer data, CtSegment next);
/* Calls callback(data) first when both are set. */
CV_API CtStatus CvSegmentDestroy(CtSegment segment, CtSegmentDataFunc callback);
CV_API CtSegmentLoop CvSegmentLoopCreate(CtSegmentFlag flags, CtSegment first, CtSegment last,
                                         CtSegmentLoop next);
/* Destroys this one loop and, unless it is CV_SEGMENT_FLAG_SHARED, its
 * segments from the first up to the last (or a null next), calling
 * callback(data) for each when given. */
CV_API CtStatus CvSegmentLoopDestroy(CtSegmentLoop loop, CtSegmentDataFunc callback);

/* Cuts the ring that starts at the loop's first segment (closed through
 * next, counter-clockwise for an outer boundary) into triangles by ear
 * clipping, calling callback(data of a, b, c) once per triangle, each
 * counter-clockwise. A ring that cannot be cut to the end (clockwise,
 * collinear) keeps what was emitted. 0, also for a null loop or
 * callback; 0x40000006 when the node pool is exhausted. */
CV_API CtStatus CvSegmentLoopTriangulate(CtSegmentLoop loop, CtSegmentTriangleFunc callback);
/* Replaces every polygon of a polygon or mesh primitive by triangles in
 * its own plane (the vertices must run counter-clockwise about the
 * polygon's plane normal); the primitive becomes a mesh, its edges are
 * rebuilt when it had any. A polygon that cannot be cut to the end keeps
 * its untriangulated rest as one polygon, and the call answers 0x20000002.
 * Other primitives and null are left alone with 0; 0x40000006 when
 * memory runs out (the polygons not reached are kept whole). The mode is
 * CV_TRIANGULATE_SIMPLE. */
CV_API CtStatus CvPrimitiveTriangulate(CtPrim prim, CtTriangulate mode);

/* Cuts every polygon or mesh primitive of list a where its facets cross
 * those of every one of list b (and, with CV_CONTROL_ISECT_UPDATE_BOTH,
 * cuts b too), splitting the facets along the seams (cut edges carry
 * 0x200). Facet pairs are found through the facets' boxes; tolerances
 * follow the size of the primitives intersected. 0 when done; 0x10 with a
 * warning when a list holds no polygon or mesh primitive; 0x40000006 when
 * memory runs out; with CV_CONTROL_ISECT_QUIT_ON_ERROR, the first failure
 * of a facet pair; 0x40000002 with error 556 when the cuts do not close
 * into loops (every primitive was closed) or leave an open edge in a
 * primitive that had none. A run that fails, or is interrupted (it then
 * answers 0), leaves every primitive as it was. */
CV_API CtStatus CvPrimitiveReferenceIntersect(CtPref a, CtPref b);

#endif
