/* cv_raytrace.h - the ray tracer "cvrenray" (module 7): it answers the
 * shading system's secondary rays (reflections, refractions, shadow tests)
 * while another renderer draws the image, and it can render the whole
 * image itself (one ray per pixel, or adaptively anti-aliased).
 *
 * Either way it first collects the scene into a flat set of polygons and
 * builds an octree over them, lazily: a cell is split the first time a
 * ray walks into it. The ray-tracing data lives from CvRayTraceInitialise
 * (called on demand by the first ray) to CvRayTraceTerminate. */
#ifndef CV_RAYTRACE_H
#define CV_RAYTRACE_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_geom.h"
#include "cv_status.h"
#include "cv_types.h"

/* Controls. */
#define CV_CONTROL_OCTTREE_DEPTH \
  0x70001u /* CV_TYPE_NAT32, 8: 2^depth finest cells per axis (0 to 30) */
#define CV_CONTROL_OCTTREE_OCCUPANCY 0x70002u /* CV_TYPE_NAT32, 8: a cell holding more is split */
#define CV_CONTROL_RAYTRACE_LEVEL 0x70003u    /* CV_TYPE_NAT32, 16: most nested secondary rays */
#define CV_CONTROL_MIN_PIXEL_CONTRIB 0x70004u /* CV_TYPE_FLOAT, 0.05: lighter rays are not traced */
#define CV_CONTROL_PIXEL_THRESHOLD \
  0x70005u /* CV_TYPE_FLOAT, 0.1: colour change per pixel edge
                                                  above which the full render refines the edge */
#define CV_CONTROL_RAY_SHADOW_OFFSET \
  0x70006u                                  /* CV_TYPE_FLOAT, 0.001: added to every shadow
                                                  ray's near distance */
#define CV_CONTROL_OCTTREE_BYTES 0x70007u   /* CV_TYPE_NAT32, 4194304: the octree's byte budget */
#define CV_CONTROL_RAYTRACE_ENABLE 0x70008u /* CV_TYPE_BOOLEAN, 1: when 0 no ray is answered */

/* The deepest octree the fixed-point walk can represent. */
#define CV_OCTTREE_DEPTH_MAX 30u

/* Executes. */
#define CV_EXECUTE_REN_RTPREVIEW 0x70001u /* one ray through every pixel centre */
#define CV_EXECUTE_REN_RTFULL 0x70002u    /* pixel corners, edges refined where colour changes */

/* Entry points handed out by callback id (CvCallBackGet; they cannot be
 * set). */
#define CV_CALL_RT_INITIALISE 0x70001u  /* CtStatus (void) */
#define CV_CALL_RT_TERMINATE 0x70002u   /* CtStatus (void) */
#define CV_CALL_RT_VISIBILITY 0x70003u  /* CvRayTraceVisibility */
#define CV_CALL_RT_TRACE 0x70004u       /* RtTraceFunc */
#define CV_CALL_RT_SHADOW 0x70005u      /* RtShadowFunc */
#define CV_CALL_RT_HIT_POINT 0x70006u   /* CtStatus (CtPoint *out) */
#define CV_CALL_RT_HIT_POLYGON 0x70007u /* CtPoly (void) */

/* The colour seen along a secondary ray of the given weight; 1 when
 * something was hit. */
typedef CtInt32 (*RtTraceFunc)(CtColour *out, const CtPoint *origin, const CtVector *direction,
                               CtDouble weight);
/* 1.0 when the segment from near to far is blocked, 0.0 when clear. */
typedef CtFloat (*RtShadowFunc)(const CtPoint *origin, const CtVector *direction, CtDouble near,
                                CtDouble far, CtPoly ignore);

CV_API CtStatus rt_module_query(CtNat32 code, CtData *answer);

/* Collects the scene and builds the octree; nothing when already done or
 * when ray tracing is disabled. */
CV_API CtStatus CvRayTraceInitialise(void);
/* Releases the octree and the collected scene; nothing when not
 * initialised. */
CV_API CtStatus CvRayTraceTerminate(void);
/* The nearest polygon that the ray meets at a distance t along the unit
 * direction with near + 1e-5 <= t <= far + 1e-5, other than ignore; null
 * when none. */
CV_API CtPoly CvRayTraceVisibility(const CtPoint *origin, const CtVector *direction, CtDouble near,
                                   CtDouble far, CtPoly ignore);

#endif
